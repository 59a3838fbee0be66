// The FFT side panel alone: the commands of the user's stream choices, the
// display signals of the others, the read-back of the window and the input
// kind, and the settings page it applies.

#include "tools/fft/fft_menu.h"

#include "tests/tools/analyser/da2011_raw_sample_lists.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

// Drives an fft_menu that has no parent and checks it from outside: widgets are looked up by
// object name, changed as a user would, and the effects read from two records. The spy collects
// the command strings the panel emits, while log collects the display signals in the order they
// fire. With both filled side by side, a test can tell a choice that sends a command from one that
// only signals. The framework builds the fixture anew for each test, so selections and records do
// not carry over.
fft_menu::panel_description da2011_panel()
{
    fft_menu::panel_description record;
    record.adc_clock_hz = da2011_adc_clock_hz;
    record.options = da2011_raw_sample_lists();
    return record;
}

class fft_menu_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<fft_menu>(nullptr, da2011_panel());
        // The spy and the log are attached after construction, so a signal emitted by the
        // constructor would not be recorded.
        commands = std::make_unique<QSignalSpy>(panel.get(), &fft_menu::command_signal);
        // These connections run inside the emitting call, so log is complete as soon as a setter
        // or click returns and no event loop is needed.
        QObject::connect(panel.get(), &fft_menu::chart_trigger_source_signal,
                         [this](const QString &s) { log << "source " + s; });
        QObject::connect(panel.get(), &fft_menu::chart_cursor_type_signal,
                         [this](int i) { log << QStringLiteral("cursor type %1").arg(i); });
        QObject::connect(panel.get(), &fft_menu::chart_cursor_line_signal,
                         [this](int i) { log << QStringLiteral("cursor line %1").arg(i); });
        QObject::connect(panel.get(), &fft_menu::fft_windows_type_signal,
                         [this](int i) { log << QStringLiteral("window %1").arg(i); });
        // The bool is formatted as a number, so stopping is logged as "active 0".
        QObject::connect(panel.get(), &fft_menu::chart_active_signal,
                         [this](bool on) { log << QStringLiteral("active %1").arg(on); });
        QObject::connect(panel.get(), &fft_menu::save_data_signal, [this] { log << "save"; });
    }
    // The name must be that of a combo box in the panel: findChild gives null otherwise, and
    // callers dereference the result directly.
    QComboBox *box(const char *name) const { return panel->findChild<QComboBox *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const
    {
        return panel->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Each spy entry is the argument list of one emission; its first argument is the command text.
    QStringList sent() const
    {
        QStringList texts;
        for (const QList<QVariant> &signal : *commands)
            texts << signal.at(0).toString();
        return texts;
    }

    std::unique_ptr<fft_menu> panel;
    // Declared after the panel, so the spy is destroyed before the object it watches.
    std::unique_ptr<QSignalSpy> commands;
    QStringList log;
};

// Each section heading: its title label, its coloured marker and its rule.
TEST_F(fft_menu_test, section_headings_carry_their_own_names)
{
    // The object names follow no common pattern (Trigger's title ends in 5, its marker in 2, its
    // rule in 6), so each one is spelled out.
    const struct {
        const char *label;
        const char *marker;
        const char *rule;
        const char *title;
    } headings[] = {
        {"trigger_tab_segarator_sign_4", "trigger_tab_segarator_sign", "trigger_tab_segarator_sign_3", "Sample Configure"},
        {"trigger_tab_segarator_sign_5", "trigger_tab_segarator_sign_2", "trigger_tab_segarator_sign_6", "Trigger"},
        {"cursor_segarator_label", "cursor_segarator_sign", "cursor_segarator_line", "Cursor Configure"},
        {"advanced_segarator_label", "advanced_segarator_sign", "advanced_segarator_line", "Advanced Configure"},
        {"save_segarator_label", "save_segarator_sign", "save_segarator_line", "Save"},
    };
    for (const auto &h : headings) {
        SCOPED_TRACE(h.title);
        const auto *label = panel->findChild<QLabel *>(QString::fromLatin1(h.label));
        // Fatal because the next check dereferences the label; the marker and the rule only have
        // to exist, so their checks let the test go on.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(h.title));
        EXPECT_NE(panel->findChild<QLabel *>(QString::fromLatin1(h.marker)), nullptr);
        EXPECT_NE(panel->findChild<QFrame *>(QString::fromLatin1(h.rule)), nullptr);
    }
}

TEST_F(fft_menu_test, stream_choices_send_commands_and_display_choices_only_signal_the_window)
{
    EXPECT_EQ(box("fft_window_value_combobox")->currentText(), "Hanning");
    EXPECT_EQ(panel->fft_window(), fft_menu::hanning_position); // the box and the panel agree
    EXPECT_EQ(box("cursor_type_value_tab_combobox")->itemText(1), "Amplitude");

    box("sample_rate_value_tab_combobox")->setCurrentIndex(3);    // 500 kHz
    // The command carries twice the points shown: 4096 is sent as OSDL8192, and a read-back of
    // 8192 shows 4096.
    box("sample_length_value_tab_combobox")->setCurrentIndex(2);  // 4096 points
    // This must follow the rate choice, since the new divider is derived from the rate then
    // selected. Source and divider leave as one command joined by a semicolon.
    box("trigger_source_value_tab_combobox")->setCurrentIndex(2); // Auxin1: the AUX rate nearest 500 kHz
    box("cursor_type_value_tab_combobox")->setCurrentIndex(2);
    box("cursor_line_value_tab_combobox")->setCurrentIndex(1);
    box("fft_window_value_combobox")->setCurrentIndex(2);
    button("chart_wave_run_stop_button")->click();
    button("save_file_button_tab")->click();

    // The source is the one choice found in both records: it sends a command and also signals the
    // display.
    EXPECT_EQ(sent(), QStringList({"OSSI8", "OSDL8192", "OSRC2;OSSI13"}));
    EXPECT_EQ(log, QStringList({"source Auxin1", "cursor type 2", "cursor line 1", "window 2", "active 0", "save"}));
    EXPECT_EQ(panel->fft_window(), 2);
    panel->set_parameter_value(QStringLiteral("/tmp/data_fft_x.csv"), fft_menu::save_path_kind);
    EXPECT_EQ(panel->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText(),
              "/tmp/data_fft_x.csv");
}

TEST_F(fft_menu_test, read_backs_apply_at_the_sixth_differing_report_and_send_nothing)
{
    const struct {
        int kind;
        int value;
        const char *box;
        QString shown;
        QStringList signalled;
    } cases[] = {
        {fft_menu::readback_window, 3, "fft_window_value_combobox", "Hamming", {"window 3"}},
        {fft_menu::readback_length, 8192, "sample_length_value_tab_combobox", "4096", {}},
        {fft_menu::readback_source, 1, "trigger_source_value_tab_combobox", "Sigin2", {"source Sigin2"}},
        {fft_menu::readback_rate_divider, 16, "sample_rate_value_tab_combobox", "250 kHz", {}},
        // The input kind only re-announces the source, whose unit may change.
        {fft_menu::readback_input_kind, 2, "trigger_source_value_tab_combobox", "Sigin2", {"source Sigin2"}},
    };
    // The cases share one panel, so their order counts: the input kind announces Sigin2 because
    // the source case selected it before. Each value must also differ from what the panel holds,
    // or its reports would not count.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        log.clear();
        for (int report = 1; report <= 5; ++report)
            EXPECT_FALSE(panel->readback_parameter_value(c.value, c.kind)) << report;
        EXPECT_TRUE(log.isEmpty());
        EXPECT_TRUE(panel->readback_parameter_value(c.value, c.kind));
        EXPECT_EQ(box(c.box)->currentText(), c.shown);
        EXPECT_EQ(log, c.signalled);
        // A seventh identical report returns false because there is no difference left to apply.
        EXPECT_FALSE(panel->readback_parameter_value(c.value, c.kind)); // now equal
    }
    // A window outside the list is no report at all.
    for (int report = 0; report < 6; ++report)
        EXPECT_FALSE(panel->readback_parameter_value(7, fft_menu::readback_window));
    // The positions run from 0 to 3, so six reports of 7 leave the Hamming set by the first case.
    EXPECT_EQ(panel->fft_window(), 3);
    // Following a report must not emit a command, which would answer the instrument's own setting
    // with a write.
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(fft_menu_test, a_loaded_page_sets_display_choices_in_key_order_and_returns_checked_stream_commands)
{
    // Stream values are stored as the instrument's numbers, not as box positions: 8 is the divider
    // and 8192 the instrument's length.
    const QString full = panel->apply_page_settings({{"fft_source", "1"},
                                                     {"fft_rate", "8"},
                                                     {"fft_length", "8192"},
                                                     {"fft_window", "2"},
                                                     {"fft_cursor_type", "3"},
                                                     {"fft_cursor_line", "1"}});
    // The stream settings are returned as text for the caller to send, each part closed by a
    // semicolon; the display choices take effect at once and appear in the log instead.
    EXPECT_EQ(full, "OSDL8192;OSSI8;OSRC1;");
    EXPECT_EQ(log, QStringList({"cursor line 1", "cursor type 3", "window 2"}));
    EXPECT_EQ(box("fft_window_value_combobox")->currentText(), "Blackman");

    // Values that are not their key's are skipped: nothing of them reaches the wire.
    log.clear();
    // Each bad value fails differently: a source not in the list, a divider with a second command
    // behind it, a length not offered, a window one past the last position 3, and a cursor type
    // that is no number. Only the cursor line is valid, so it alone is applied.
    const QString damaged = panel->apply_page_settings({{"fft_source", "9"},
                                                        {"fft_rate", "8;OSON0"},
                                                        {"fft_length", "12345678"},
                                                        {"fft_window", "4"},
                                                        {"fft_cursor_type", "x"},
                                                        {"fft_cursor_line", "0"}});
    EXPECT_EQ(damaged, QString());
    EXPECT_EQ(log, QStringList({"cursor line 0"}));
    EXPECT_EQ(panel->apply_page_settings({}), QString());
    // Covers both pages above: neither emitted a command by itself.
    EXPECT_TRUE(commands->isEmpty());
}

} // namespace
