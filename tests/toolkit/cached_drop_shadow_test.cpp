// Tiles of live readings carry a drop shadow. A reading that changes must
// repaint only its own label, not the whole tile, and the shadow must look
// as the stock effect draws it, for the tile's size and set-up of the moment;
// what a window shows after many readings is what it shows when made afresh.

#include "toolkit/cached_drop_shadow.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_numeric_monitor_tools.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Numeric tiles as the numeric window lays them out on its white area: a
// magnitude, a phase and a frequency, whose bars reach the tile's right end
// near full scale. The area is a window of its own, so an update is painted
// into its backing store as on screen, only where something changed.
struct numeric_page {
    numeric_page()
    {
        area.setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
        area.resize(600, 260);
        head->x = -255;
        head->y = 10;
        for (const int code : codes) {
            auto unit = lock_in_numeric_monitor_tools::create_numeric_unit(code, &area);
            unit->range_maximum_hz = 100e6;
            value_paints.push_back(std::make_unique<paint_counter>(unit->value_label));
            last = lock_in_numeric_monitor_tools::append_numeric_unit(std::move(unit), last);
        }
        lock_in_numeric_monitor_tools::layout_numeric_units(nullptr, quint32(area.width()), last);
    }

    // A reading scaled to each tile's full scale.
    void set(double fraction_of_full_scale)
    {
        const double f = fraction_of_full_scale;
        lock_in_numeric_monitor_tools::update_numeric_units({f, f * 180, f * 100e6}, {false, false, false}, last);
    }

    // Sets the reading in the shown window and waits until it has painted it.
    bool show(double fraction_of_full_scale)
    {
        std::vector<int> before;
        for (const auto &paints : value_paints)
            before.push_back(paints->count);
        set(fraction_of_full_scale);
        return QTest::qWaitFor([&] {
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (value_paints[i]->count == before[i])
                    return false;
            }
            return true;
        }, watchdog_ms);
    }

    // The window's backing store as last painted; grab() would paint it all afresh.
    QImage on_screen() const
    {
        return QGuiApplication::primaryScreen()->grabWindow(area.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    const QVector<int> codes{0, 24, 48};
    QWidget area;
    std::unique_ptr<numeric_unit_t> head = std::make_unique<numeric_unit_t>();
    numeric_unit_t *last = head.get();
    std::vector<std::unique_ptr<paint_counter>> value_paints;
};

// "" for equal pictures, else how many pixels differ and the first of them.
std::string difference(const QImage &shown, const QImage &expected)
{
    int differing = 0;
    QString first;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1, %2) is %3, not %4")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(shown.pixel(x, y)).name(), QColor(expected.pixel(x, y)).name());
        }
    }
    return differing == 0 ? std::string() : QStringLiteral("%1 pixels differ, first %2").arg(differing).arg(first).toStdString();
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

// A bar that shrinks from its full length repaints the strip where it
// stood; the window then shows what a window made afresh with the last
// reading shows, shadows included, however often the readings change.
TEST(cached_drop_shadow, many_readings_leave_the_picture_as_a_fresh_window_shows_it)
{
    numeric_page updated;
    updated.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updated.area));
    const double readings[] = {0.995, -0.5, 0.2};
    for (int round = 0; round < 10; ++round) {
        for (const double reading : readings)
            ASSERT_TRUE(updated.show(reading));
    }

    numeric_page fresh;
    fresh.set(readings[2]);
    fresh.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh.area));
    const QImage expected = fresh.on_screen();
    ASSERT_EQ(updated.on_screen().size(), expected.size());
    EXPECT_EQ(difference(updated.on_screen(), expected), "");
}

} // namespace
