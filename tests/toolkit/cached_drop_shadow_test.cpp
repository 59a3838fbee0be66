// Tiles of live readings carry a drop shadow. A reading that changes must
// repaint only its own label, not the whole tile, and the shadow must look
// as the stock effect draws it, for the tile's size and set-up of the moment.

#include "toolkit/cached_drop_shadow.h"
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int watchdog_ms = 20000;

// Counts the paint events a widget receives.
class paint_counter : public QObject {
public:
    explicit paint_counter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A white page with one tile of two readings, as the numeric window lays
// them out: white, a light border, rounded corners.
struct tile_page {
    tile_page()
    {
        page.setFixedSize(320, 160);
        page.setStyleSheet(QStringLiteral("QWidget#page{background: white;}"));
        page.setObjectName(QStringLiteral("page"));
        tile = new QWidget(&page);
        tile->setGeometry(20, 20, 200, 60);
        tile->setStyleSheet(QStringLiteral("QWidget{background-color: rgb(255, 255, 255); border-style: solid;"
                                           "border-width: 1px; border-color: rgb(225, 225, 225);"
                                           "border-radius: 5px;}"));
        reading = new QLabel(QStringLiteral("1.000 mV"), tile);
        reading->setGeometry(5, 5, 90, 20);
        other = new QLabel(QStringLiteral("12.5 deg"), tile);
        other->setGeometry(100, 5, 90, 20);
    }

    QImage grabbed() { return page.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget page;
    QWidget *tile = nullptr;
    QLabel *reading = nullptr;
    QLabel *other = nullptr;
};

int largest_channel_difference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(cached_drop_shadow, a_changing_reading_repaints_its_label_and_not_the_tile)
{
    tile_page shown;
    lock_in_component_tools::add_drop_shadow(QPointF(3, 3), QColor(210, 210, 210), 5, shown.tile);
    shown.page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.page));
    paint_counter reading_paints(shown.reading);
    paint_counter other_paints(shown.other);
    for (int update = 1; update <= 5; ++update) {
        shown.reading->setText(QStringLiteral("%1.500 mV").arg(update));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading_paints.count >= update; }, watchdog_ms));
    }
    EXPECT_EQ(other_paints.count, 0);
}

// Drawn next to the stock effect with the same set-up: the same picture,
// within a third of the shadow's depth (the blurs differ a little), after the tile grows and after its colour changes too.
TEST(cached_drop_shadow, the_shadow_looks_as_the_stock_one_as_the_tile_changes)
{
    tile_page cached;
    tile_page stock;
    lock_in_component_tools::add_drop_shadow(QPointF(3, 3), QColor(210, 210, 210), 5, cached.tile);
    auto *stock_effect = new QGraphicsDropShadowEffect(stock.tile);
    stock_effect->setOffset(3, 3);
    stock_effect->setColor(QColor(210, 210, 210));
    stock_effect->setBlurRadius(5);
    stock.tile->setGraphicsEffect(stock_effect);
    EXPECT_GE(largest_channel_difference(cached.grabbed(), tile_page().grabbed()), 20) << "no shadow drawn";

    const struct {
        const char *step;
        std::function<void(tile_page &)> change;
    } steps[] = {
        {"as made", [](tile_page &) {}},
        {"grown", [](tile_page &page) { page.tile->resize(260, 100); }},
        {"darker", [](tile_page &page) {
             qobject_cast<QGraphicsDropShadowEffect *>(page.tile->graphicsEffect())->setColor(QColor(90, 90, 90));
         }},
        {"wider blur and offset", [](tile_page &page) {
             auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(page.tile->graphicsEffect());
             effect->setBlurRadius(12);
             effect->setOffset(6, 4);
         }},
    };
    for (const auto &s : steps) {
        s.change(cached);
        s.change(stock);
        const auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(cached.tile->graphicsEffect());
        const int depth = 255 - std::min({effect->color().red(), effect->color().green(), effect->color().blue()});
        EXPECT_LE(largest_channel_difference(cached.grabbed(), stock.grabbed()), depth * 3 / 10) << s.step;
    }
}

} // namespace
