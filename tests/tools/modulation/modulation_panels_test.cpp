// Every modulation panel built from the descriptions of an instrument with
// one and with two modulation sections, shown as a user sees it: its texts
// fit, its block picture is there and its help notes are the tool's own.

#include "tests/common/text_fit_walker.h"
#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/modulation_notes.h"
#include "tools/modulation/modulation_resources.h"
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

namespace fixture = modulation_fixture;

// One row of the table below. The name is both the object name the panel must carry and the label
// in failure messages; make builds the panel without a parent, so the caller owns it and has to
// delete it.
struct panel_case {
    const char *name;
    std::function<QWidget *(int sections)> make;
};

// Three of the builders ignore the section count, because their descriptions take none; the round
// for two sections builds those panels a second time unchanged. A new panel class needs only a row
// here to go through the text check.
const panel_case panels[] = {
    {"mod_list", [](int s) { return new mod_list(nullptr, fixture::channel_list(s), 0, false); }},
    {"mod_demod_process", [](int s) { return new mod_demod_process(nullptr, fixture::side_band_page(s), 0); }},
    {"demod_list", [](int) { return new demod_list(nullptr, fixture::demod_rows(), 0, false); }},
    {"mod_pm_demod_process", [](int) { return new mod_pm_demod_process(nullptr, fixture::pm_rows(), 0); }},
    {"generation_list", [](int s) { return new generation_list(nullptr, fixture::generation_rows(s), 0, true); }},
    {"mod_generation_process",
     [](int s) { return new mod_generation_process(nullptr, fixture::generation_page(s), 0, true); }},
    {"mod_demod_result", [](int) { return new mod_demod_result(nullptr, fixture::results(), 0); }},
};

TEST(modulation_panels, every_panel_shows_its_texts_whole_for_one_and_two_sections)
{
    for (int sections : {1, 2}) {
        for (const panel_case &c : panels) {
            std::unique_ptr<QWidget> panel(c.make(sections));
            panel->show();
            // The panel has to be on screen before its texts are measured, since Qt settles a
            // widget's layout when it is shown. A panel that isn't exposed ends the whole test,
            // not just its own turn.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get())) << c.name;
            EXPECT_EQ(panel->objectName(), c.name);
            // Guards the clipping check below: a panel that shows no text at all would have
            // nothing clipped and would pass it.
            EXPECT_FALSE(shown_texts(panel.get()).isEmpty()) << c.name;
            const QString clipped = clipped_texts(panel.get());
            EXPECT_TRUE(clipped.isEmpty()) << c.name << " with " << sections << " sections:\n" << clipped.toStdString();
        }
    }
}

TEST(modulation_panels, the_block_pictures_are_painted_at_their_sizes)
{
    // Runs before the first picture is loaded. A path that Qt can't resolve gives a null pixmap of
    // size 0 x 0, so the one size comparison catches a missing picture as well as a wrong one.
    init_modulation_resources();
    const struct {
        const char *path;
        QSize size;
    } pictures[] = {
        {":/modem/icon/modem/am_fm.png", {520, 370}},         {":/modem/icon/modem/pm.png", {1010, 370}},
        {":/modem/icon/modem/am_generation.png", {570, 370}}, {":/modem/icon/modem/fm_generation.png", {570, 370}},
        {":/modem/icon/modem/pm_generation.png", {570, 370}}, {":/lock_in/icon/lock_in/auto_on.png", {21, 21}},
        {":/lock_in/icon/lock_in/auto_off.png", {21, 21}},
    };
    for (const auto &picture : pictures)
        EXPECT_EQ(QPixmap(QString::fromLatin1(picture.path)).size(), picture.size) << picture.path;
}

TEST(modulation_panels, tool_tips_carry_the_tools_help_notes)
{
    generation_list generation(nullptr, fixture::generation_rows(), 0, false);
    const QString amplitude = generation.findChild<QLineEdit *>("sine_out_voltage_value_edit")->toolTip();
    // Two lines, split at the note's "<br>".
    EXPECT_TRUE(amplitude.contains(QStringLiteral("表示正弦波信号的有效值电压。<br>当启用调制功能后")));
    EXPECT_TRUE(generation.findChild<QPushButton *>("sine_out_high_impedance_button")
                    ->toolTip()
                    .contains(QStringLiteral("High Z：Sine Out接口的输出负载阻抗为高阻抗")));

    mod_list list(nullptr, fixture::channel_list(), 0, false);
    auto *carrier = list.findChild<QComboBox *>("carrier_source_combobox");
    EXPECT_TRUE(carrier->toolTip().contains(QStringLiteral("同时也作为解调器2的参考频率")));
    // The same combo box is read again after the mode changes: its note depends on the mode, so
    // the panel has to replace the tool tip and not only set it once when it is built.
    list.set_parameter_value(2, mod_list::mode_kind);
    EXPECT_TRUE(carrier->toolTip().contains(QStringLiteral("该频率作为解调器1和解调器3的参考频率")));

    mod_pm_demod_process pm(nullptr, fixture::pm_rows(), 0);
    EXPECT_TRUE(pm.findChild<QComboBox *>("time_constant_type_combobox_2")
                    ->toolTip()
                    .contains(QStringLiteral("-3dB 带宽 (BW 3dB，单位为Hz）")));
}

TEST(modulation_panels, a_key_the_notes_lack_gives_the_template_with_an_empty_text)
{
    // The box starts with a tip of its own and the notes hold only another key. The missing key
    // must therefore overwrite the old tip; leaving it in place would fail the comparison.
    QComboBox box;
    box.setToolTip(QStringLiteral("form's own"));
    modulation_notes::set_tooltips(QJsonObject{{"Mod Upper Source", "upper"}}, {{"Carrier Source", &box}});
    EXPECT_EQ(box.toolTip(), lock_in_component_tools::note_tooltip_html(QString()));
}

} // namespace
