// The manual demodulator frequencies: the rows of the present demodulators,
// DMFR for a typed frequency, and counts that belong to each panel.

#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// The lower limit is always 0, and max_hz is in plain hertz, so 60002000 stands for 60.002 MHz.
component_entry frequency_range(double max_hz)
{
    component_entry entry;
    entry.flag = true;
    entry.description.min = 0;
    entry.description.max = max_hz;
    entry.description.unit = QStringLiteral("Hz");
    return entry;
}

// Rows 1 to 4 present, up to 60.002 MHz.
multi_freq_list::panel_description four_rows()
{
    multi_freq_list::panel_description description;
    // Fills entries 0 to 3 and 8 to 11. The rest stay at their defaults, which is what makes rows
    // 5 to 8 count as not present.
    for (int row = 0; row < 4; ++row) {
        description.entries[row].flag = true;
        description.entries[8 + row] = frequency_range(60002000);
    }
    return description;
}

QLineEdit *row_edit(QWidget *panel, int number)
{
    // Edits are numbered from 1, while the row passed to readback_parameter_value counts from 0:
    // row 1 there is edit 2 here.
    return panel->findChild<QLineEdit *>(QStringLiteral("multi_frequency_edit_%1").arg(number));
}

TEST(manual_frequency_rows, present_rows_show_zero_and_the_others_are_hidden)
{
    multi_freq_list rows(nullptr, four_rows());
    rows.show();
    EXPECT_EQ(rows.channel_count(), 4);
    for (int number = 1; number <= 8; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(rows.findChild<QWidget *>(QStringLiteral("value_widget_%1").arg(number))->isVisible(), number <= 4);
        // A hidden row keeps its placeholder text, which shows that the zero is written to present
        // rows only.
        EXPECT_EQ(row_edit(&rows, number)->text(), number <= 4 ? "0.000Hz" : "999.999 khz");
    }
}

TEST(manual_frequency_rows, a_typed_frequency_is_clamped_and_sent_with_all_its_digits)
{
    multi_freq_list rows(nullptr, four_rows());
    QSignalSpy commands(&rows, &parameter_panel::command_signal);
    // Rows are edited out of order so that the DMFR number must come from the row. 99MHz is cut to
    // the upper limit, and a number without a unit is taken as hertz, keeping the .8 that a
    // display in MHz with three decimals would lose.
    type_and_return(row_edit(&rows, 3), "1.5 kHz");
    type_and_return(row_edit(&rows, 1), "99MHz");
    type_and_return(row_edit(&rows, 2), "1234567.8");
    EXPECT_EQ(sent(commands), (QStringList{"DMFR3,1500", "DMFR1,60002000", "DMFR2,1234567.8"}));
    EXPECT_EQ(row_edit(&rows, 1)->text(), "60.002MHz");

    // Return took the focus: leaving the edit afterwards sends nothing more.
    row_edit(&rows, 4)->setFocus();
    EXPECT_EQ(commands.count(), 3);
}

// Counts belong to the panel: reports to another panel, or to another row,
// do not finish them.
TEST(manual_frequency_rows, each_panel_and_row_counts_its_own_reports)
{
    multi_freq_list first(nullptr, four_rows());
    multi_freq_list second(nullptr, four_rows());
    const double hertz = 2500;
    // After this loop each of the three counters stands at 3, yet nine reports have been made in
    // all. A counter shared between panels or rows would have passed six and changed a text.
    for (int report = 1; report <= 3; ++report) {
        first.readback_parameter_value(&hertz, 0, 1);
        second.readback_parameter_value(&hertz, 0, 1);
        first.readback_parameter_value(&hertz, 0, 2);
    }
    EXPECT_EQ(row_edit(&first, 2)->text(), "0.000Hz");
    EXPECT_EQ(row_edit(&second, 2)->text(), "0.000Hz");
    // Brings only row 1 of the first panel to its sixth report, so edit 2 there is the one that
    // changes.
    for (int report = 4; report <= 6; ++report)
        first.readback_parameter_value(&hertz, 0, 1);
    EXPECT_EQ(row_edit(&first, 2)->text(), "2.500kHz");
    EXPECT_EQ(row_edit(&first, 3)->text(), "0.000Hz");
    EXPECT_EQ(row_edit(&second, 2)->text(), "0.000Hz");
}

TEST(manual_frequency_page, a_switch_retitles_and_the_next_edit_sends_for_the_new_demodulator)
{
    multi_freq_process page(nullptr, frequency_range(600000), 0);
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    EXPECT_EQ(page.findChild<QLabel *>("multi_frequency_label")->text(), "Manual Freq 1");
    // Channels count from 0, while the title and the command count from 1, so channel 2 gives
    // Manual Freq 3 and DMFR3.
    page.set_channel(2);
    EXPECT_EQ(page.findChild<QLabel *>("multi_frequency_label")->text(), "Manual Freq 3");
    QLineEdit *frequency = page.findChild<QLineEdit *>("multi_frequency_value_edit");
    type_and_return(frequency, "10");
    EXPECT_EQ(sent(commands), QStringList{"DMFR3,10"});
    EXPECT_EQ(frequency->text(), "10.000Hz");
}

} // namespace
