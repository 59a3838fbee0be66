// The spectrum side panel alone: its signals for every choice, its start
// values, and the settings page it applies and keeps.

#include "tools/spectrum/spectrum_menu.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

// Drives a spectrum_menu with no parent and no instrument, and turns its signals into lines of
// text. The fixture builds a fresh panel for each test and links the panel's signals to one shared
// string list, so a single comparison checks which signals came, with what values and in what
// order. Tests act through the child widgets, found by object name, or through the settings page,
// then read both the list and the panel's getters. A test that needs other lengths calls build
// again, which replaces the panel.
class spectrum_menu_test : public ::testing::Test
{
protected:
    void SetUp() override { build({"16384", "8192", "4096", "2048"}); }
    void build(const QStringList &lengths)
    {
        panel = std::make_unique<spectrum_menu>(
            nullptr, spectrum_menu::panel_description{lengths, {"X+iY Demod1", "R Demod1", "Theta Demod2"}});
        // Drops what an earlier panel logged, since a test may build a second one after SetUp. The
        // connections are made after construction, so signals sent by the constructor are not
        // recorded.
        log.clear();
        QObject::connect(panel.get(), &spectrum_menu::chart_active_signal,
                         [this](bool on) { log << QStringLiteral("active %1").arg(on); });
        QObject::connect(panel.get(), &spectrum_menu::chart_display_source_signal,
                         [this](const QString &s) { log << "source " + s; });
        QObject::connect(panel.get(), &spectrum_menu::chart_display_length_signal,
                         [this](int n) { log << QStringLiteral("length %1").arg(n); });
        QObject::connect(panel.get(), &spectrum_menu::chart_cursor_type_signal,
                         [this](int i) { log << QStringLiteral("cursor type %1").arg(i); });
        QObject::connect(panel.get(), &spectrum_menu::chart_cursor_line_signal,
                         [this](int i) { log << QStringLiteral("cursor line %1").arg(i); });
        QObject::connect(panel.get(), &spectrum_menu::fft_windows_type_signal,
                         [this](int i) { log << QStringLiteral("window %1").arg(i); });
        QObject::connect(panel.get(), &spectrum_menu::save_data_signal, [this] { log << "save"; });
        QObject::connect(panel.get(), &spectrum_menu::command_signal, [this](const QString &c) { log << c; });
    }
    // Gives null when no combo box has this object name, and the tests use the result unchecked,
    // so a renamed box must be renamed here too.
    QComboBox *box(const char *name) const { return panel->findChild<QComboBox *>(QString::fromLatin1(name)); }

    std::unique_ptr<spectrum_menu> panel;
    QStringList log;
};

TEST_F(spectrum_menu_test, starts_stopped_on_the_first_source_and_signals_every_choice_without_a_command)
{
    EXPECT_FALSE(panel->run_state());
    // 4096 is the third row of the list from SetUp, so the start row is found by its value and not
    // by its position.
    EXPECT_EQ(box("sample_length_value_tab_combobox")->currentText(), "4096");
    EXPECT_EQ(box("trigger_source_value_tab_combobox")->currentText(), "X+iY Demod1");
    EXPECT_EQ(box("fft_window_value_combobox")->currentText(), "Hanning");
    EXPECT_EQ(panel->fft_window(), 1); // what the box shows is what is kept
    EXPECT_EQ(box("cursor_type_value_tab_combobox")->itemText(1), "Voltage");

    panel->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    box("sample_length_value_tab_combobox")->setCurrentText("8192");
    box("trigger_source_value_tab_combobox")->setCurrentIndex(2);
    box("cursor_type_value_tab_combobox")->setCurrentIndex(3);
    box("cursor_line_value_tab_combobox")->setCurrentIndex(1);
    box("fft_window_value_combobox")->setCurrentIndex(2);
    panel->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    // The length signal carries twice the row's number: choosing 8192 logs 16384. The run button's
    // bool is formatted as 1.
    EXPECT_EQ(log, QStringList({"active 1", "length 16384", "source Theta Demod2", "cursor type 3", "cursor line 1",
                                "window 2", "save"}));
    // The getter keeps the row's own number, not the doubled one that was signalled.
    EXPECT_EQ(panel->sample_length(), 8192);

    panel->set_parameter_value(QStringLiteral("/data/data_spectrum_1.csv"), spectrum_menu::save_path_kind);
    auto *path = panel->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"));
    EXPECT_EQ(path->toPlainText(), "/data/data_spectrum_1.csv");
    // An empty path clears the text shown before.
    panel->set_parameter_value(QString(), spectrum_menu::save_path_kind);
    EXPECT_TRUE(path->toPlainText().isEmpty());
}

TEST_F(spectrum_menu_test, a_loaded_page_applies_its_checked_values_in_key_order)
{
    panel->apply_page_settings({{"spectrum_window", "2"},
                                {"spectrum_source", "1"},
                                {"spectrum_length", "2048"},
                                {"spectrum_cursor_type", "2"},
                                {"spectrum_cursor_line", "1"},
                                {"other", "5"}});
    // The page lists the window first, yet the cursor line comes first here, because the keys are
    // taken in sorted order. The length 2048 is signalled as 4096, and the key "other" adds no
    // line.
    EXPECT_EQ(log, QStringList({"cursor line 1", "cursor type 2", "length 4096", "source R Demod1", "window 2"}));
    EXPECT_EQ(box("fft_window_value_combobox")->currentText(), "Blackman");
    EXPECT_EQ(box("trigger_source_value_tab_combobox")->currentText(), "R Demod1");

    // Values that are not their key's change nothing.
    log.clear();
    // Each value fails in its own way: source 3 is past the last of three sources (0 to 2), 1000
    // is not a listed length, -1 is negative and "1;x" is not a number.
    panel->apply_page_settings({{"spectrum_window", "4"},
                                {"spectrum_source", "3"},
                                {"spectrum_length", "1000"},
                                {"spectrum_cursor_type", "-1"},
                                {"spectrum_cursor_line", "1;x"}});
    EXPECT_TRUE(log.isEmpty());
    // These are still the values from the first page.
    EXPECT_EQ(panel->wave_source(), 1);
    EXPECT_EQ(panel->sample_length(), 2048);
    EXPECT_EQ(panel->fft_window(), 2);
}

TEST_F(spectrum_menu_test, a_length_list_without_4096_keeps_its_first_row_and_the_panel_4096_points)
{
    build({"16384", "8192"});
    EXPECT_EQ(box("sample_length_value_tab_combobox")->currentText(), "16384");
    // The box and the getter differ here: the box shows 16384, while the panel keeps its start
    // value until a length is chosen.
    EXPECT_EQ(panel->sample_length(), spectrum_menu::start_points);
}

} // namespace
