/*
 * Runs the oscilloscope's side panel without an instrument, acting on its child widgets by object
 * name and recording what it emits. Command texts land in one spy, while signals meant for the
 * chart are written to one text log, so a test can tell what would reach the instrument from what
 * stays on screen, and in which order. Values also enter from outside, as read-back reports, page
 * settings and measured values, and those tests check when the panel accepts them and that it does
 * not send them back as commands. Each test starts with a new panel on the DA2011 record.
 */
#include "tools/oscilloscope/osci_menu.h"

#include "model/device_state_store.h"
#include "tests/tools/oscilloscope/oscilloscope_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

class osci_menu_test : public ::testing::Test
{
protected:
    void SetUp() override { build(da2011_panel_record()); }

    // Replaces the panel, so a test can call it again with its own record. The spy and the log
    // attach after show(), so they hold only what the panel emits from then on; clearing the log
    // drops entries of the panel before.
    void build(const osci_menu::description_record &record)
    {
        panel = std::make_unique<osci_menu>(nullptr, record);
        panel->show();
        commands = std::make_unique<QSignalSpy>(panel.get(), &osci_menu::command_signal);
        log.clear();
        QObject::connect(panel.get(), &osci_menu::chart_trigger_source_signal,
                         [this](const QString &s) { log << "source " + s; });
        QObject::connect(panel.get(), &osci_menu::chart_trigger_edge_signal,
                         [this](int i) { log << QStringLiteral("edge %1").arg(i); });
        QObject::connect(panel.get(), &osci_menu::chart_trigger_level_signal,
                         [this](double v) { log << QStringLiteral("level %1").arg(v); });
        QObject::connect(panel.get(), &osci_menu::chart_cursor_type_signal,
                         [this](int i) { log << QStringLiteral("cursor type %1").arg(i); });
        QObject::connect(panel.get(), &osci_menu::chart_cursor_line_signal,
                         [this](int i) { log << QStringLiteral("cursor line %1").arg(i); });
        QObject::connect(panel.get(), &osci_menu::chart_active_signal,
                         [this](bool on) { log << QStringLiteral("active %1").arg(on); });
    }
    template <typename widget_type>
    widget_type *child(const char *name) const
    {
        return panel->findChild<widget_type *>(QString::fromLatin1(name));
    }
    QComboBox *box(const char *name) const { return child<QComboBox>(name); }
    QStringList sent() const
    {
        QStringList texts;
        for (const QList<QVariant> &signal : *commands)
            texts << signal.at(0).toString();
        return texts;
    }
    // Stands in for typing and leaving the field. The order matters: setText() clears the modified
    // flag, so the flag has to be set after it, and editingFinished must be emitted by hand
    // because setText() does not emit it.
    void type_level(const QString &text)
    {
        QLineEdit *edit = child<QLineEdit>("trigger_level_value_tab_edit");
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
    // The measurement tiles from top to bottom. They share their parent with the "new_button",
    // which is left out, and findChildren() does not order by position, hence the sort by y.
    QList<QWidget *> tiles() const
    {
        QList<QWidget *> found;
        for (QWidget *widget : child<QWidget>("measure_widget")->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (widget->objectName() != QLatin1String("new_button") && !widget->isHidden())
                found << widget;
        }
        std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return found;
    }
    // The first button of a tile carries the caption; its last button is the one that removes the
    // tile.
    static QString caption_of(QWidget *tile) { return tile->findChild<QPushButton *>()->text(); }
    static QString value_of(QWidget *tile) { return tile->findChild<QLabel *>()->text(); }

    std::unique_ptr<osci_menu> panel;
    std::unique_ptr<QSignalSpy> commands;
    // One log for all chart signals, so a comparison also checks their order across different
    // signals.
    QStringList log;
};

TEST_F(osci_menu_test, starts_running_on_the_first_source_with_its_fastest_rate)
{
    EXPECT_TRUE(child<QPushButton>("chart_wave_run_stop_button")->isChecked());
    EXPECT_EQ(box("sample_rate_value_tab_combobox")->currentText(), "4 MHz");
    EXPECT_EQ(box("sample_length_value_tab_combobox")->currentText(), "16384");
    EXPECT_EQ(box("trigger_source_value_tab_combobox")->currentText(), "Sigin1");
    EXPECT_EQ(box("trigger_edge_value_tab_combobox")->currentText(), "Rising");
    EXPECT_EQ(child<QLineEdit>("trigger_level_value_tab_edit")->text(), "0.000V");
    EXPECT_EQ(box("cursor_type_value_tab_combobox")->currentText(), "OFF");
    EXPECT_EQ(box("cursor_line_value_tab_combobox")->currentText(), "Single");
    // isVisibleTo() asks about the bar relative to the panel, so the answer does not depend on the
    // panel itself being on screen.
    EXPECT_FALSE(child<QTabWidget>("tool_bar_function_tab_widget")->tabBar()->isVisibleTo(panel.get()));
    EXPECT_FALSE(box("sample_rate_value_tab_combobox")->toolTip().isEmpty()); // help notes
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(osci_menu_test, stream_choices_send_commands_and_trigger_choices_only_signal_the_chart)
{
    box("sample_rate_value_tab_combobox")->setCurrentIndex(3);   // 500 kHz
    box("sample_length_value_tab_combobox")->setCurrentIndex(1); // 8192
    box("trigger_source_value_tab_combobox")->setCurrentIndex(2); // Auxin1: the AUX rate nearest 500 kHz
    box("trigger_edge_value_tab_combobox")->setCurrentIndex(1);
    box("cursor_type_value_tab_combobox")->setCurrentIndex(2);
    box("cursor_line_value_tab_combobox")->setCurrentIndex(1);
    box("cursor_line_value_tab_combobox")->setCurrentIndex(1); // already current: nothing
    // Six changed choices give three commands. 4 MHz / 8 is 500 kHz, hence OSSI8; the length shown
    // as 8192 is sent as twice that, 16384; the source goes out together with the rate that had to
    // change with it. Edge and cursor choices appear only in the log.
    EXPECT_EQ(sent(), QStringList({"OSSI8", "OSDL16384", "OSRC2;OSSI13"}));
    EXPECT_EQ(log, QStringList({"source Auxin1", "edge 1", "cursor type 2", "cursor line 1"}));
    EXPECT_EQ(box("sample_rate_value_tab_combobox")->currentText(), "312.5 kHz");
    // The rate and length boxes show the instrument's values, not the choices.
    box("sample_rate_value_tab_combobox")->setCurrentIndex(1);
    // The same box now lists the rates of the AUX source, where index 1 stands for divider 26.
    EXPECT_EQ(sent().last(), "OSSI26");
}

TEST_F(osci_menu_test, a_source_list_with_a_missing_source_keeps_the_instruments_indexes)
{
    osci_menu::description_record record = da2011_panel_record();
    // "empty" holds the place of a source the instrument lacks. It gets no row in the box, yet
    // still counts as an index: Auxin1 is row 1 of the box but must be sent as source 2.
    record.options.sources = QStringList({"Sigin1", "empty", "Auxin1"});
    build(record);
    QComboBox *sources = box("trigger_source_value_tab_combobox");
    ASSERT_EQ(sources->count(), 2);
    sources->setCurrentIndex(1);
    ASSERT_EQ(sent().size(), 1);
    EXPECT_TRUE(sent().first().startsWith("OSRC2;")) << sent().first().toStdString();
}

TEST_F(osci_menu_test, the_level_takes_typed_values_and_shows_its_value_again_for_anything_else)
{
    // The steps build on each other, as the level stays from one to the next. "500 mV" equals the
    // 0.5 already set, so it signals nothing, and "2 apples" is refused whole instead of being
    // read as 2.
    const struct {
        const char *typed;
        const char *shown;
        const char *signalled; // null: no signal
    } steps[] = {
        {"0.5", "500.000mV", "level 0.5"},
        {"500 mV", "500.000mV", nullptr}, // no change
        {"junk", "500.000mV", nullptr},
        {"-20 mV", "-20.000mV", "level -0.02"},
        {"2 apples", "-20.000mV", nullptr},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.typed);
        log.clear();
        type_level(QString::fromLatin1(s.typed));
        EXPECT_EQ(child<QLineEdit>("trigger_level_value_tab_edit")->text(), s.shown);
        EXPECT_EQ(log, s.signalled ? QStringList({s.signalled}) : QStringList());
    }
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(osci_menu_test, a_read_back_value_is_shown_at_its_sixth_differing_report)
{
    // The cases share one panel and each starts from what the earlier ones left. The divider 8
    // reads as 4 MHz / 8 = 500 kHz, and a reported length of 16384 shows as half, 8192. In the
    // last case Sigin2 is already selected by the source case, and the chart is still told.
    const struct {
        int kind;
        double value;
        const char *widget;
        const char *shown;
        const char *signalled;
    } cases[] = {
        {osci_menu::readback_rate_divider, 8, "sample_rate_value_tab_combobox", "500 kHz", nullptr},
        {osci_menu::readback_length, 16384, "sample_length_value_tab_combobox", "8192", nullptr},
        {osci_menu::readback_source, 1, "trigger_source_value_tab_combobox", "Sigin2", "source Sigin2"},
        {osci_menu::readback_edge, 1, "trigger_edge_value_tab_combobox", "Falling", "edge 1"},
        {osci_menu::readback_input_kind, 2, "trigger_source_value_tab_combobox", "Sigin2", "source Sigin2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widget);
        log.clear();
        // Five differing reports change nothing and return false; the sixth is taken over and
        // returns true. A stray old report therefore cannot undo a choice at once.
        for (int report = 1; report <= 5; ++report)
            EXPECT_FALSE(panel->readback_parameter_value(c.value, c.kind));
        EXPECT_TRUE(log.isEmpty());
        EXPECT_TRUE(panel->readback_parameter_value(c.value, c.kind));
        EXPECT_EQ(box(c.widget)->currentText(), c.shown);
        EXPECT_EQ(log, c.signalled ? QStringList({c.signalled}) : QStringList());
        EXPECT_FALSE(panel->readback_parameter_value(c.value, c.kind)); // now equal
    }
    for (int report = 1; report <= 5; ++report)
        panel->readback_parameter_value(0.25, osci_menu::readback_level);
    EXPECT_TRUE(panel->readback_parameter_value(0.25, osci_menu::readback_level));
    EXPECT_EQ(child<QLineEdit>("trigger_level_value_tab_edit")->text(), "250.000mV");
    // A source index the list does not hold is never shown.
    for (int report = 1; report <= 12; ++report)
        EXPECT_FALSE(panel->readback_parameter_value(9, osci_menu::readback_source));
    // Taking over a reported value must not send it back to the instrument as a command.
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(osci_menu_test, a_rate_the_instrument_did_not_take_gives_way_to_the_one_it_runs)
{
    box("sample_rate_value_tab_combobox")->setCurrentIndex(3);
    // Both blocks are counted before the reports start, so the next six reports decide: five leave
    // 500 kHz on show, the sixth brings back divider 1, which is 4 MHz.
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block(); // a block after the command
    for (int report = 1; report <= 5; ++report)
        EXPECT_FALSE(panel->readback_parameter_value(1, osci_menu::readback_rate_divider));
    EXPECT_EQ(box("sample_rate_value_tab_combobox")->currentText(), "500 kHz");
    EXPECT_TRUE(panel->readback_parameter_value(1, osci_menu::readback_rate_divider));
    EXPECT_EQ(box("sample_rate_value_tab_combobox")->currentText(), "4 MHz");
    // Falling back to the instrument's rate sends nothing; the only command is the one from the
    // user's choice.
    EXPECT_EQ(sent(), QStringList({"OSSI8"}));
}

TEST_F(osci_menu_test, a_loaded_page_sets_trigger_and_cursors_at_once_and_returns_the_stream_commands)
{
    const QMap<QString, QString> page = {
        {"oscillscope_cursor_line", "1"}, {"oscillscope_cursor_type", "2"}, {"oscillscope_edge", "1"},
        {"oscillscope_length", "16384"},  {"oscillscope_level", "0.25"},    {"oscillscope_rate", "8"},
        {"oscillscope_source", "1"},      {"unknown_key", "7"},
    };
    log.clear();
    // Settings apply in the map's sorted key order, which fixes the order of both the returned
    // commands and the log. The source shows up in both, since instrument and chart each need it;
    // an unknown key is passed over.
    EXPECT_EQ(panel->apply_page_settings(page), "OSDL16384;OSSI8;OSRC1;");
    EXPECT_EQ(log, QStringList({"cursor line 1", "cursor type 2", "edge 1", "level 0.25", "source Sigin2"}));
    EXPECT_TRUE(commands->isEmpty()); // the window sends the returned text
}

TEST_F(osci_menu_test, a_page_value_that_is_not_its_keys_value_is_skipped)
{
    // Each value fails in its own way: an index outside its list, text that is no number, a length
    // not on offer. "inf" does parse as a double, so the level also has to be finite, and
    // "8;OSON0" would slip a second command into the returned text if it were copied unparsed.
    const QMap<QString, QString> page = {
        {"oscillscope_cursor_line", "2"}, {"oscillscope_cursor_type", "x"}, {"oscillscope_edge", "-1"},
        {"oscillscope_length", "100"},    {"oscillscope_level", "inf"},     {"oscillscope_rate", "8;OSON0"},
        {"oscillscope_source", "7"},
    };
    log.clear();
    EXPECT_EQ(panel->apply_page_settings(page), QString());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(osci_menu_test, tiles_stack_newest_last_and_take_values_newest_first)
{
    for (const int kind : {3, 3, 3, 0})
        panel->add_measure_unit(kind);
    EXPECT_EQ(panel->measure_unit_kinds(), QList<int>({0, 3, 3, 3}));
    // The first pair belongs to the newest tile: 1234 Hz goes to Frequency at the bottom, and
    // -0.0025 V to the oldest Mean at the top. The invalid value uses up its pair as well,
    // otherwise the later values would shift by one tile.
    QList<QPair<QVariant, QString>> values = {
        {1234.0, "Hz"}, {0.001, "V"}, {QVariant(), "V"}, {-0.0025, "V"}, {5.0, "V"}};
    panel->show_measure_values(values);
    EXPECT_EQ(values.size(), 1); // one pair taken per tile; the one beyond them is not shown
    const QList<QWidget *> shown = tiles();
    ASSERT_EQ(shown.size(), 4);
    const QStringList captions = {caption_of(shown[0]), caption_of(shown[1]), caption_of(shown[2]), caption_of(shown[3])};
    EXPECT_EQ(captions, QStringList({"Mean", "Mean", "Mean", "Frequency"}));
    EXPECT_EQ(value_of(shown[3]), "1.234 kHz");
    EXPECT_EQ(value_of(shown[2]), "1.000 mV");
    EXPECT_EQ(value_of(shown[1]), QString()); // no value: keeps its text
    EXPECT_EQ(value_of(shown[0]), "-2.500 mV");
    EXPECT_EQ(shown[0]->y(), 44);
    // Tiles are 35 apart from 44 on, so the fourth lies at 149.
    EXPECT_EQ(shown[3]->y(), 44 + 3 * 35);
}

TEST_F(osci_menu_test, removing_a_tile_moves_the_later_ones_up)
{
    for (const int kind : {4, 7, 1})
        panel->add_measure_unit(kind);
    QList<QWidget *> shown = tiles();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(caption_of(shown[0]), "RMS");
    EXPECT_EQ(caption_of(shown[1]), "MAX");
    shown[1]->findChildren<QPushButton *>().last()->click();
    // Delivers pending deleteLater() calls, so that a tile removed this way is gone before the
    // list is read again. The pointers in `shown` may be stale from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(caption_of(shown[1]), "Period");
    // Period was third, at 44 + 2 * 35 = 114, and moves up one step to 79.
    EXPECT_EQ(shown[1]->y(), 79);
    EXPECT_EQ(panel->measure_unit_kinds(), QList<int>({1, 4}));

    for (QWidget *tile : shown) {
        tile->findChildren<QPushButton *>().last()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(panel->measure_unit_kinds().isEmpty());
    EXPECT_EQ(child<QWidget>("measure_widget")->minimumHeight(), 109);
}

TEST_F(osci_menu_test, buttons_ask_the_window_and_the_save_path_shows_as_plain_text)
{
    QSignalSpy saves(panel.get(), &osci_menu::save_data_signal);
    QSignalSpy measures(panel.get(), &osci_menu::new_measure_signal);
    log.clear();
    child<QPushButton>("chart_wave_run_stop_button")->click();
    child<QPushButton>("save_file_button_tab")->click();
    child<QPushButton>("new_button")->click();
    // The button starts checked, so one click unchecks it and reports inactive.
    EXPECT_EQ(log, QStringList({"active 0"}));
    EXPECT_EQ(saves.size(), 1);
    EXPECT_EQ(measures.size(), 1);
    panel->set_parameter_value(QStringLiteral("/tmp/<b>data</b>.csv"), osci_menu::save_path_kind);
    // Had the path been taken as rich text, the <b> tags would be missing from the plain text.
    EXPECT_EQ(child<QTextEdit>("save_path_text_tab")->toPlainText(), "/tmp/<b>data</b>.csv");
    // Kind 7 is not the save path's kind, so the path on show must stay.
    panel->set_parameter_value(QStringLiteral("other"), 7);
    EXPECT_EQ(child<QTextEdit>("save_path_text_tab")->toPlainText(), "/tmp/<b>data</b>.csv");
    EXPECT_TRUE(commands->isEmpty());
}

} // namespace
