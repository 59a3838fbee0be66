/*
 * Checks the help notes at two levels: the bundled JSON resources and the functions that look
 * notes up and turn them into tooltips. The table below is the reference for the resources: one
 * test compares their parsed content with it, another their raw bytes and section order. The later
 * tests cover lookups by section and key, a resource that cannot be opened, and finding controls
 * by object name. A note added to or removed from a section therefore needs the same change in the
 * table.
 */
#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace {

// One group of keys expected in one resource. A resource appears in as many entries as it has
// groups.
struct note_section {
    QString resource;
    QString section; // empty: keys are notes at the top level
    QStringList keys;
};

// Every section and key the panels look notes up by.
const note_section note_table[] = {
    {help_note_store::lock_in_notes, "Signal Inputs",
     {"Input Source", "Range_V", "Auto Range", "Shield", "Impedance", "Coupling", "Voltage Bar", "Overload"}},
    {help_note_store::lock_in_notes, "Ref Inputs", {"Slope", "Impedance"}},
    {help_note_store::lock_in_notes, "Oscillators", {"Ref Mode", "Source", "Manual Freq", "Ext Freq", "Pll Status"}},
    {help_note_store::lock_in_notes, "", {"Loop Bandwidth Mode", "Demod Manual Freq"}},
    {help_note_store::lock_in_notes, "Demodulators",
     {"Signal Source", "Reference Source", "Harmonic", "Demod Freq", "Phase", "Auto Phase", "Filter Slope", "TC",
      "TC Type", "Auto Filter", "Sync"}},
    {help_note_store::lock_in_notes, "Freq Combine",
     {"FreqComb F1 Source", "FreqComb F1 Order", "FreqComb F2 Source", "FreqComb F2 Order"}},
    {help_note_store::lock_in_notes, "Trigger", {"Source", "Trigger Mode", "Trig Rate", "Record Button"}},
    {help_note_store::lock_in_notes, "Sine Out",
     {"TTL Out", "SW", "Output Source", "Voltage", "Offset", "Sine Out Phase", "TTL Out Phase", "Load Imp"}},
    {help_note_store::lock_in_notes, "Status",
     {"OSC1 PLL Status", "OSC2 PLL Status", "CH1 Overload", "CH2 Overload", "Record", "Communication", "API Log",
      "Clear"}},
    {help_note_store::pid_notes, "PID Setting",
     {"Input Source", "Sample Interval", "P", "I", "D", "Filter BW", "Set Point Value", "Integral Up Limit",
      "Integral Down Limit"}},
    {help_note_store::pid_notes, "PID Output", {"Output Source", "Offset", "Range Max", "Range Min", "Enable"}},
    {help_note_store::scope_notes, "Oscillscope",
     {"Sample Rate", "Sample Length", "Chart Run Stop", "Cursor Type", "Cursor Line", "Fft Window", "Trigger Source",
      "Trigger Edge", "Trigger Level", "Measure New", "Save"}},
    {help_note_store::scope_notes, "Spectrum",
     {"Wave Source", "Sample Length", "Cursor Type", "Cursor Line", "Fft Window", "Save"}},
    {help_note_store::scope_notes, "Wave Button",
     {"Auto Scale", "Y Axis Zoom", "X Axis Zoom", "Log X", "Log Y", "Peak Detect", "Pick Dot"}},
    {help_note_store::sweeper_notes, "Sweeper",
     {"Loop Mode", "Wave Source", "Sweep Source", "Sweep Type", "Start Value", "Stop Value", "Step Value",
      "Step Time", "Save"}},
    {help_note_store::aux_inout_notes, "AUX",
     {"Value", "Output Source", "Sensitivity", "Offset", "Expand", "Output", "Result"}},
    {help_note_store::aux_inout_notes, "CHOUT", {"Output Source", "Sensitivity", "Offset", "Expand", "Output", "Result"}},
    {help_note_store::modulate_notes, "Modulate",
     {"Demod Signal Source",
      "Demod Reference Source",
      "Demod Harmonic",
      "Demod Freq",
      "Demod Phase",
      "Demod Auto Phase",
      "Demod Filter Slope",
      "Demod Auto Filter",
      "Demod TC",
      "Demod TC Type",
      "Demod Sync",
      "Demod Manual Freq",
      "Generation Enable",
      "Modulate Mode",
      "Carrier Freq Source",
      "Sine Out Amplitude",
      "Sine Out Offset",
      "Sine Out Phase",
      "Sine Out Load Imp",
      "AM Depth",
      "FM Dev",
      "PM Dev",
      "Modulate Freq",
      "Mod Freq Source",
      "Mod Upper Source",
      "Mod Upper Frequency",
      "Carrier Source",
      "Carrier Frequency",
      "Mod Lower Source",
      "Mod Lower Frequency",
      "PM Mod Ref Source",
      "PM Carrier Ref Source",
      "Mod Upper Order",
      "Carrier Order",
      "Mod Lower Order",
      "Demod Frequency 1",
      "Demod Frequency 2",
      "Demod Frequency 3",
      "Demod Channel 1",
      "Demod Channel 2",
      "Demod Channel 3",
      "Carrier Signal Amplitude",
      "Modulate Signal Amplitude",
      "Modulate Frequency Deviation",
      "Modulate Phase Deviation"}},
};

// True as soon as one UTF-16 unit lies in the basic block of CJK ideographs. An empty string gives
// false, so a missing note fails the check too, as does text with nothing but Chinese punctuation.
bool holds_chinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

TEST(help_notes, every_resource_holds_a_chinese_note_for_every_key)
{
    for (const note_section &entry : note_table) {
        const QJsonObject notes = help_note_store::load(entry.resource);
        // Fatal, so an unreadable resource ends the test here instead of reporting every one of
        // its keys.
        ASSERT_FALSE(notes.isEmpty()) << qPrintable(entry.resource);
        if (!entry.section.isEmpty()) {
            ASSERT_TRUE(notes.value(entry.section).isObject()) << qPrintable(entry.section);
        }
        for (const QString &key : entry.keys) {
            const QString note = entry.section.isEmpty() ? help_note_store::top_level_note(notes, key)
                                                         : help_note_store::note(notes, entry.section, key);
            EXPECT_TRUE(holds_chinese(note)) << qPrintable(entry.resource + " " + entry.section + " " + key);
            // Notes are shown as rich text, where a raw newline is mere white space; line breaks
            // are written as <br>.
            EXPECT_FALSE(note.contains('\n')) << qPrintable(key);
        }
        if (!entry.section.isEmpty()) {
            // Together with the lookups above, equal counts mean that the section holds no key the
            // table lacks. Top-level entries are left out because the sections themselves are keys
            // there as well.
            EXPECT_EQ(notes.value(entry.section).toObject().keys().size(), entry.keys.size())
                << qPrintable(entry.section);
        }
    }
}

TEST(help_notes, resources_are_crlf_json_with_sections_in_table_order)
{
    const QString resources[] = {help_note_store::lock_in_notes,   help_note_store::pid_notes,
                                 help_note_store::scope_notes,     help_note_store::sweeper_notes,
                                 help_note_store::aux_inout_notes, help_note_store::modulate_notes};
    for (const QString &resource : resources) {
        help_note_store::load(resource); // registers the resources
        QFile file(resource);
        // Opened without the Text flag, which would turn CRLF into LF and defeat the checks below.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(resource);
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains("\r\n")) << qPrintable(resource);
        // Every CRLF contains one LF, so equal counts mean that no line ends in a bare LF.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << qPrintable(resource);
        // indexOf also returns -1 for a missing name, so the strict comparison below catches
        // absence as well as wrong order.
        int last_position = -1;
        for (const note_section &entry : note_table) {
            if (entry.resource != resource)
                continue;
            const QString name = entry.section.isEmpty() ? entry.keys.first() : entry.section;
            // The quotes make the whole name match: "Trigger" is not found inside "Trigger Mode".
            // The search starts at the top of the file, so it takes the first string with that
            // name at any depth.
            const int position = bytes.indexOf("\"" + name.toUtf8() + "\"");
            EXPECT_GT(position, last_position) << qPrintable(name);
            last_position = position;
        }
    }
}

TEST(help_notes, quoted_examples_and_same_named_keys)
{
    const QJsonObject notes = help_note_store::load(help_note_store::lock_in_notes);
    EXPECT_EQ(help_note_store::note(notes, "Ref Inputs", "Slope"),
              "参考输入接口Refin的触发边沿设置。<br>TTL Pos：Refin接口的参考信号为TTL信号，从上升沿触发。<br>"
              "TTL Neg：Refin接口的参考信号为TTL信号，从下降沿触发。<br>Sine：Refin接口的参考信号为正弦波信号，"
              "默认从正弦波的上升沿触发。");
    EXPECT_EQ(help_note_store::note(notes, "Demodulators", "Harmonic"),
              "当前解调器的谐波设置，可设置1~10000的整数，表示解调频率为参考信号频率的倍数。");
    // Both sections have a key named Impedance, so a lookup that ignored the section would return
    // the same note twice.
    EXPECT_NE(help_note_store::note(notes, "Signal Inputs", "Impedance"),
              help_note_store::note(notes, "Ref Inputs", "Impedance"));
    // An unknown key and an unknown section both give an empty string, so callers need no check
    // beforehand.
    EXPECT_TRUE(help_note_store::note(notes, "Demodulators", "Missing").isEmpty());
    EXPECT_TRUE(help_note_store::note(notes, "Missing", "Harmonic").isEmpty());
}

TEST(help_notes, a_missing_resource_warns_each_time_and_gives_no_notes)
{
    // Static because a message handler is a plain function pointer, so the lambda can't capture a
    // local. Cleared because the list outlives the test when it is repeated in one process.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    const QJsonObject first = help_note_store::load(":/notes/absent_notes.json");
    const QJsonObject second = help_note_store::load(":/notes/absent_notes.json");
    // Restored before any assertion, since a fatal one would return with the handler still
    // installed and later tests would lose their output.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(second.isEmpty());
    // One message per load shows that the failure is not remembered and silenced. The handler
    // takes messages of every kind, so other Qt output during the loads would also change this
    // count.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.first(), "无法打开文件: \":/notes/absent_notes.json\"");
}

TEST(help_notes, set_note_tooltip_finds_the_widget_by_object_name)
{
    QWidget panel;
    panel.setObjectName("demodulator_row");
    auto *combo = new QComboBox(&panel);
    combo->setObjectName("demod_input_source_combobox_3");
    const QString note = "第一行<br>第二行";

    EXPECT_TRUE(help_note_store::set_note_tooltip(note, "demod_input_source_combobox_3", &panel));
    EXPECT_EQ(combo->toolTip(), lock_in_component_tools::note_tooltip_html(note));
    // The panel passed as the search root can be the target itself. QObject::findChild looks only
    // at descendants, so the root needs its own comparison.
    EXPECT_TRUE(help_note_store::set_note_tooltip(note, "demodulator_row", &panel));
    EXPECT_EQ(panel.toolTip(), lock_in_component_tools::note_tooltip_html(note));
    // No control has this name, and the caller learns that from the result.
    EXPECT_FALSE(help_note_store::set_note_tooltip(note, "demod_input_source_combobox_9", &panel));
}

TEST(help_notes, set_note_tooltips_sets_each_named_control_and_nothing_without_notes)
{
    QWidget panel;
    auto *rate = new QComboBox(&panel);
    rate->setObjectName("sample_rate_value_tab_combobox");
    auto *length = new QComboBox(&panel);
    length->setObjectName("sample_length_value_tab_combobox");
    length->setToolTip("kept");
    const QJsonObject notes =
        QJsonDocument::fromJson(R"({"Scope": {"Sample Rate": "rate note", "Sample Length": "length note"}})")
            .object();

    // Empty notes are what a failed load yields. Existing tooltips must then survive instead of
    // being replaced by blank ones.
    help_note_store::set_note_tooltips(QJsonObject(), "Scope", {{"Sample Length", "sample_length_value_tab_combobox"}},
                                       &panel);
    EXPECT_EQ(length->toolTip(), "kept");

    // The last pair has a valid key but no matching control. It must be tolerated, and the two
    // real controls still get their notes.
    help_note_store::set_note_tooltips(notes, "Scope",
                                       {{"Sample Rate", "sample_rate_value_tab_combobox"},
                                        {"Sample Length", "sample_length_value_tab_combobox"},
                                        {"Sample Rate", "absent_control"}},
                                       &panel);
    EXPECT_EQ(rate->toolTip(), lock_in_component_tools::note_tooltip_html("rate note"));
    EXPECT_EQ(length->toolTip(), lock_in_component_tools::note_tooltip_html("length note"));
}

} // namespace
