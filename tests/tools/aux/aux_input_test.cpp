// The AUX input panel offscreen: rows by the present flags, the voltage
// text and the level marker of a value.

#include "tools/aux/aux_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The vector keeps an entry for every row; only the first `present` are flagged as existing.
QVector<component_entry> inputs(int present)
{
    QVector<component_entry> entries(aux_input::rows);
    for (int k = 0; k < present; ++k)
        entries[k].flag = true;
    return entries;
}

QString numbered(const char *stem, int row)
{
    return QString::fromLatin1(stem) + QString::number(row);
}

TEST(aux_input_panel, a_value_is_shown_as_volts_and_as_the_marker_on_a_10_v_bar)
{
    aux_input panel(nullptr, inputs(4));
    struct value_case {
        double volts;
        const char *text;
        int marker_x;
    };
    // The marker runs from 0 at -10 V through 75 at 0 V to 150 at +10 V, 7.5 pixels a volt with
    // the fraction dropped: 1.5 V gives 75 + 11.25, so 86. Beyond the bar it stays at the end
    // while the text still shows the value. 0.9999996 must read 1.000V, not 1000.000mV, so
    // rounding has to count when the unit is chosen.
    const value_case cases[] = {
        {0, "0.000V", 75},          {1.5, "1.500V", 86},         {-0.25, "-250.000mV", 73},
        {0.0000123, "12.300uV", 75}, {0.9999996, "1.000V", 82},   {1, "1.000V", 82},
        {-1, "-1.000V", 67},         {5, "5.000V", 112},          {10, "10.000V", 150},
        {12.5, "12.500V", 150},      {-10, "-10.000V", 0},        {-11, "-11.000V", 0},
    };
    for (const value_case &c : cases) {
        for (quint16 channel = 0; channel < 4; ++channel) {
            EXPECT_TRUE(panel.display_input_value(c.volts, channel));
            // Channels count from 0, the numbers in widget names from 1.
            const int row = channel + 1;
            EXPECT_EQ(panel.findChild<QLineEdit *>(numbered("aux_in_edit_", row))->text(), c.text) << c.volts;
            EXPECT_EQ(panel.findChild<QWidget *>(numbered("aux_in_cursor_widget_", row))->x(), c.marker_x) << c.volts;
            // The entry keeps the value unrounded, even where the field reads 1.000V for
            // 0.9999996.
            EXPECT_EQ(panel.entries().at(channel).value, c.volts);
        }
    }
    // No fifth input.
    EXPECT_FALSE(panel.display_input_value(3.0, 4));
    // The last case left -11 V in row 4; the refused call must not have changed it.
    EXPECT_EQ(panel.findChild<QLineEdit *>(numbered("aux_in_edit_", 4))->text(), "-11.000V");
}

TEST(aux_input_panel, only_the_inputs_the_instrument_has_are_shown)
{
    aux_input panel(nullptr, inputs(2));
    for (int row = 1; row <= 4; ++row) {
        auto *widget = panel.findChild<QWidget *>(numbered("aux_in_widget_", row));
        auto *field = panel.findChild<QLineEdit *>(numbered("aux_in_edit_", row));
        ASSERT_TRUE(widget && field);
        // The panel is never shown here, so isVisible() would be false for every row; isHidden()
        // still tells them apart.
        EXPECT_EQ(widget->isHidden(), row > 2) << row;
        // Shown rows start at 0 V; hidden ones keep the form's text.
        EXPECT_EQ(field->text(), row <= 2 ? "0.000V" : "+1.000V") << row;
        // A read-out: not editable, with its help note also in hidden rows.
        EXPECT_FALSE(field->isEnabled());
        EXPECT_TRUE(field->toolTip().contains(QStringLiteral("AUX"))) << row;
    }
}

TEST(aux_input_panel, the_square_button_checks_and_sends_nothing)
{
    aux_input panel(nullptr, inputs(4));
    QSignalSpy commands(&panel, &aux_input::command_signal);
    panel.show();
    auto *square = panel.findChild<QPushButton *>(QStringLiteral("aux_in_auto_pushbutton_1"));
    ASSERT_NE(square, nullptr);
    QTest::mouseClick(square, Qt::LeftButton);
    // The checked state proves that the click arrived, so the empty spy below means something.
    EXPECT_TRUE(square->isChecked());
    EXPECT_EQ(commands.size(), 0);
}

} // namespace
