// The numeric and measurement tiles show every caption and the widest value
// each kind of tile can write, whole, in the fonts installed here.

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_numeric_monitor_tools.h"

#include "tests/common/text_fit_walker.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

using tools = lock_in_numeric_monitor_tools;

// The widest texts come from values with every digit the format writes:
// three before the point for a prefixed value, a sign where one can show.
TEST(tile_texts, numeric_tiles_show_their_widest_values_whole)
{
    QWidget area;
    area.setObjectName(QStringLiteral("area"));
    area.resize(1092, 500);
    auto head = std::make_unique<numeric_unit_t>();
    head->x = -255;
    head->y = 10;
    numeric_unit_t *last = head.get();
    // R, X, Y and phase of a demodulator, noise X, both oscillators, an AUX input.
    const QVector<int> codes{0, 8, 16, 24, 32, 48, 49, 50};
    for (const int code : codes) {
        auto unit = tools::create_numeric_unit(code, &area);
        unit->range_maximum_hz = 100e6;
        last = tools::append_numeric_unit(std::move(unit), last);
    }
    tools::layout_numeric_units(nullptr, 1092, last);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    const struct {
        const char *what;
        double volts_or_degrees;
        double hertz;
        bool current;
    } cases[] = {
        {"hundreds in milli", -888.888e-3, 88.888888e6, false},
        {"tens in milli", -88.8888e-3, 888.88888e3, true},
        {"units in micro", -8.88888e-6, 8.888888e3, false},
        {"past every prefix", 2e9, 2e9, false},
        {"zero", 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<double> values;
        for (const int code : codes) {
            const bool phase = tools::is_phase_code(code);
            values.append(tools::is_oscillator_code(code) ? c.hertz : phase ? -179.9999 : c.volts_or_degrees);
        }
        tools::update_numeric_units(values, QVector<bool>(codes.size(), c.current), last);
        const QString clipped = clipped_texts(&area);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
    }
}

// In the oscilloscope's side panel, whose style sheet gives every widget a
// 13 px font: the badge keeps its own small font.
TEST(tile_texts, measurement_tiles_show_every_kind_and_the_widest_value_whole)
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("panel"));
    panel.setStyleSheet(QStringLiteral("QWidget{font-family:\"Microsoft New Tai Lue\";font-size:13px;}"));
    panel.resize(235, 400);
    auto head = std::make_unique<measure_unit_t>();
    head->y = 9;
    measure_unit_t *last = head.get();
    for (int kind = 0; kind <= 8; ++kind)
        last = tools::append_measure_unit(tools::create_measure_unit(kind, &panel), last);
    tools::layout_measure_units(&panel, last);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Every tile shows the widest text of each unit the window writes; only
    // levels can be negative.
    const struct {
        const char *unit;
        double value;
    } widest[] = {{"Hz", 888.888e3}, {"s", 888.888e-3}, {"V", -888.888e-3},
                  {"A", -888.888e-3}, {"Vrms", 888.888e-3}, {"Arms", 888.888e-3}};
    for (const auto &w : widest) {
        SCOPED_TRACE(w.unit);
        for (measure_unit_t *tile = last; tile && tile->index != -1; tile = tile->previous)
            lock_in_component_tools::show_si_value_label(w.value, QString::fromLatin1(w.unit), tile->value_label);
        const QString clipped = clipped_texts(&panel);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
    }
    EXPECT_EQ(last->value_label->text(), QStringLiteral("888.888 mArms"));
}

} // namespace
