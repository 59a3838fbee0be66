// The reference-input panel and page: slope and impedance clicks and their
// channel rules, the page's picture without an impedance choice, and the
// page's switch to another reference input.

#include "panels/ref_in_list.h"
#include "panels/ref_in_process.h"
#include "tests/panels/fixture_panels.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

const char *const slope_buttons[] = {"ttl_pos_slope_button", "ttl_neg_slope_button", "sine_slope_button"};

// Which slope button is checked: 0 to 2, or -1 for none or more than one.
int checked_slope(QWidget *panel)
{
    int checked = -1;
    for (int slope = 0; slope < 3; ++slope) {
        if (child<QPushButton>(panel, slope_buttons[slope])->isChecked()) {
            if (checked >= 0)
                return -1;
            checked = slope;
        }
    }
    return checked;
}

class reference_input : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fixture.parsed); }

    fixture_panels fixture{"da2011_capability.json"};
};

// The slope always carries the channel; the impedance only from the second
// input on, whatever the indexed flag says.
TEST_F(reference_input, clicks_send_the_slope_with_the_channel_and_the_impedance_with_it_from_the_second_input)
{
    const char *const high_impedance = "ref_high_impedance_all_list_page_button";
    const char *const low_impedance = "ref_low_impedance_all_list_page_button";
    struct {
        int channel;
        QStringList expected;
    } const cases[] = {
        {0, {"RSLP1,1", "RSLP1,1", "RSLP1,2", "REFZ1", "REFZ0"}},
        {1, {"RSLP2,1", "RSLP2,1", "RSLP2,2", "REFZ2,1", "REFZ2,0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        ref_in_list panel(nullptr, fixture.reference_input(), c.channel, true);
        EXPECT_EQ(child<QLabel>(&panel, "ref_inputs_sign_label")->text(), QStringLiteral("Ref In %1").arg(c.channel + 1));
        EXPECT_EQ(checked_slope(&panel), 0);
        QSignalSpy commands(&panel, &parameter_panel::command_signal);

        child<QPushButton>(&panel, "ttl_neg_slope_button")->click();
        // The option shown already stays checked and is sent again.
        child<QPushButton>(&panel, "ttl_neg_slope_button")->click();
        EXPECT_EQ(checked_slope(&panel), 1);
        child<QPushButton>(&panel, "sine_slope_button")->click();
        EXPECT_EQ(checked_slope(&panel), 2);
        child<QPushButton>(&panel, high_impedance)->click();
        EXPECT_TRUE(child<QPushButton>(&panel, high_impedance)->isChecked());
        EXPECT_FALSE(child<QPushButton>(&panel, low_impedance)->isChecked());
        child<QPushButton>(&panel, low_impedance)->click();
        EXPECT_TRUE(child<QPushButton>(&panel, low_impedance)->isChecked());
        EXPECT_EQ(sent(commands), c.expected);
    }
}

// A slope the panel has no button for is the shown value: the buttons keep
// their state and the read-back compares with it.
TEST_F(reference_input, an_unknown_slope_keeps_the_buttons_and_is_compared_with)
{
    ref_in_list panel(nullptr, fixture.reference_input(), 0, true);
    const int unknown = 7;
    panel.set_parameter_value(&unknown, 0);
    EXPECT_EQ(checked_slope(&panel), 0);
    report_six_times(panel, unknown, 0);
    EXPECT_EQ(checked_slope(&panel), 0);
    const int sine = 2;
    report_six_times(panel, sine, 0);
    EXPECT_EQ(checked_slope(&panel), 2);
}

TEST_F(reference_input, without_an_impedance_choice_the_slope_stands_alone)
{
    ref_in_list::panel_description description = fixture.reference_input();
    description.entries[1].flag = false;

    ref_in_list panel(nullptr, description, 0, true);
    panel.show();
    EXPECT_TRUE(child<QWidget>(&panel, "slope_widget")->isVisible());
    EXPECT_FALSE(child<QWidget>(&panel, "impedance_widget")->isVisible());

    ref_in_process page(nullptr, description, 0, true);
    page.show();
    EXPECT_EQ(child<QWidget>(&page, "ref_in_layout_widget")->styleSheet(),
              "border-image: url(:/lock_in/icon/lock_in/ref_in.png);");
    EXPECT_EQ(child<QWidget>(&page, "slope_widget")->pos(), QPoint(75, 120));
    EXPECT_EQ(child<QWidget>(&page, "external_slope_label")->pos(), QPoint(75, 40));
    EXPECT_FALSE(child<QWidget>(&page, "impedance_widget")->isVisible());
    EXPECT_FALSE(child<QWidget>(&page, "impedance_label")->isVisible());

    ref_in_process with_choice(nullptr, fixture.reference_input(), 0, true);
    with_choice.show();
    EXPECT_EQ(child<QWidget>(&with_choice, "ref_in_layout_widget")->styleSheet(),
              "border-image: url(:/lock_in/icon/lock_in/ref_in_2.png);");
    EXPECT_EQ(child<QWidget>(&with_choice, "slope_widget")->pos(), QPoint(35, 120));
    EXPECT_TRUE(child<QWidget>(&with_choice, "impedance_widget")->isVisible());
}

// The window reads the page's channel and sets the new input's values at
// once; reports counted for the old input do not carry over.
TEST_F(reference_input, a_page_switch_retitles_starts_the_count_again_and_sends_for_the_new_input)
{
    ref_in_process page(nullptr, fixture.reference_input(), 0, true);
    QSignalSpy commands(&page, &parameter_panel::command_signal);
    const int falling = 1;
    for (int report = 1; report <= 5; ++report)
        page.readback_parameter_value(&falling, 0);

    page.set_channel(1);
    EXPECT_EQ(page.channel(), 1);
    EXPECT_EQ(child<QLabel>(&page, "ref_inputs_sign_label")->text(), "Ref In 2");
    page.readback_parameter_value(&falling, 0);
    EXPECT_EQ(checked_slope(&page), 0);
    page.set_parameter_value(&falling, 0);
    EXPECT_EQ(checked_slope(&page), 1);

    child<QPushButton>(&page, "sine_slope_button")->click();
    child<QPushButton>(&page, "ref_high_impedance_demodulators_page_button")->click();
    EXPECT_EQ(sent(commands), (QStringList{"RSLP2,2", "REFZ2,1"}));
}

} // namespace
