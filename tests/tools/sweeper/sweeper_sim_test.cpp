// End to end: the application connects to the simulated DA2011 and a user
// works the sweeper: a frequency sweep, a level sweep, the two runs compared
// in the history, one exported, and the set-up kept in a device-window preset.
// Sweeps over the simulator's resonator find its peak and width, also when
// one answer is lost.

#include "tools/sweeper/sweeper_display_app.h"

#include "link/command_ledger.h"
#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/app_log.h"
#include "model/sqlite.h"
#include "shell/config_save_load.h"
#include "shell/device_information_app.h"
#include "shell/display_application_manager.h"
#include "shell/input_dialog.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace {

constexpr int wait_ms = 30000;
constexpr int run_wait_ms = 120000;
constexpr int sweeper_window_index = 5; // open_function_window's index of "Sweeper"

QVector<double> keys_of(const QCPGraph *graph)
{
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

void type_into(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

// The commands of the command lines that start with one of `heads`, in order.
QStringList commands_starting(const QStringList &lines, const QStringList &heads)
{
    QStringList commands;
    for (const QString &line : lines)
        for (const QString &command : line.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            for (const QString &head : heads)
                if (command.trimmed().startsWith(head)) {
                    commands << command.trimmed();
                    break;
                }
    return commands;
}

QVector<double> values_of(const QCPGraph *graph)
{
    QVector<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        values << it->value;
    return values;
}

class sweeper_sim : public ::testing::Test
{
protected:
    virtual QStringList simulator_options() const { return {"--echo-commands"}; }
    // Over the instrument's TCP port on loopback instead of its serial port.
    virtual bool over_tcp() const { return false; }
    // The link paused this long between the instrument's description and
    // the connect's end (0: not).
    virtual int link_pause_before_connect_end_ms() const { return 0; }

    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), simulator_options()));
        if (over_tcp()) {
            point_ethernet_at(da2011.udp_port, da2011.tcp_port);
            window = std::make_unique<main_window>();
            window->show();
        } else {
            window = shown_main_window_listing(da2011);
        }
        init = window->initializations();
        if (link_pause_before_connect_end_ms() > 0)
            pause_link_before_connect_end<sweeper_display_app>(*window, display_application_manager::sweeper_slot,
                                                               link_pause_before_connect_end_ms());
        // Connected, with the sweeper built.
        sweeper = connected_tool<sweeper_display_app>(*window, display_application_manager::sweeper_slot, wait_ms,
                                                      over_tcp() ? connect_over_network : connect_over_usb);
        ASSERT_NE(sweeper, nullptr);
        // Shown, it has loaded its page "last" and shows it.
        ASSERT_TRUE(tool_opened(*window, sweeper_window_index, sweeper, wait_ms));
        QTest::qWait(300);
        ASSERT_TRUE(stopped());
    }

    template <typename widget_type>
    widget_type *child(const char *name)
    {
        return sweeper->findChild<widget_type *>(QString::fromLatin1(name));
    }

    bool stopped() { return child<QPushButton>("sweeper_stop_button")->isChecked(); }
    QCPGraph *graph(int g) { return sweeper->context()->graphs.value(g); }

    // The device window's preset panel, made anew when the window opens.
    config_save_load *preset_panel()
    {
        init->display_manager()->open_function_window(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *device = qobject_cast<device_information_app *>(
            init->window_table()[display_application_manager::device_slot].data());
        return device ? device->findChild<config_save_load *>() : nullptr;
    }

    // Saves every window's pages as a preset, as the user does in the device window.
    void save_preset(const QString &name)
    {
        config_save_load *panel = preset_panel();
        ASSERT_NE(panel, nullptr);
        panel->findChild<QPushButton *>(QStringLiteral("save_button"))->click();
        auto *dialog = window->findChild<input_dialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("confirm_button"))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !sqlite_instance()->page_load(family, "0", "sweep", "frequency", name).isEmpty(); },
            wait_ms));
    }

    // Loads a preset in the device window: every tool window closes, and
    // the lock-in and numeric windows open again.
    void load_preset(const QString &name)
    {
        config_save_load *panel = preset_panel();
        ASSERT_NE(panel, nullptr);
        auto *users = panel->findChild<QListView *>(QStringLiteral("save_load_list_view"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->listed_users().contains(name); }, wait_ms));
        users->setCurrentIndex(users->model()->index(panel->listed_users().indexOf(name), 0));
        panel->findChild<QPushButton *>(QStringLiteral("load_button"))->click();
    }

    const QString family = normalize_model(QStringLiteral("DA2011"));

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    system_initializations *init = nullptr;
    sweeper_display_app *sweeper = nullptr;
};

TEST_F(sweeper_sim, a_user_sweeps_a_frequency_and_a_level_compares_the_runs_and_exports_one)
{
    // Single with the factory set-up: the start value at once, then after
    // the settle a query and the next frequency, step by step.
    // (The peer is read only after the event loop has run: reading it blocks.)
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() == 100 && stopped(); }, run_wait_ms));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("FREQ1,100"), wait_ms));
    for (int next : {200, 300, 400}) {
        QString line;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("RALL?"), wait_ms, &line));
        // The next frequency follows the query, on its line or the next one.
        const QString set = QStringLiteral("FREQ1,%1").arg(next);
        if (!line.split(QLatin1Char(';')).contains(set)) {
            EXPECT_TRUE(da2011.wait_for_command(set, wait_ms)) << next;
        }
    }
    QVector<double> frequencies;
    for (int i = 1; i <= 100; ++i)
        frequencies << 100.0 * i;
    EXPECT_EQ(keys_of(graph(0)), frequencies);
    // Each answer carries the oscillator frequency it was measured at.
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(sweeper->runs()[0].points()[i].osc_freq[0], frequencies[i], 1e-6) << i;

    // A level sweep of sine output 1 from 0.1 V to 0.35 V in 0.1 V steps:
    // its last step is cut to the stop value.
    child<QComboBox>("sweeper_parameters_combox")->setCurrentIndex(2);
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("350 mV"));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sweeper->context()->graphs.size() == 2 && graph(1)->dataCount() == 4 && stopped(); },
        run_wait_ms));
    const QVector<double> levels = keys_of(graph(1));
    ASSERT_EQ(levels.size(), 4);
    const double expected_levels[] = {0.1, 0.2, 0.3, 0.35};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(levels[i], expected_levels[i], 1e-12);
    // The DA2011's one sine output takes its level without a channel.
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.1"), wait_ms));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.35"), wait_ms));

    // History: two rows; the first run comes back as the current one and is saved.
    ASSERT_EQ(sweeper->history()->rowCount(), 2);
    child<QPushButton>("sweeper_history_tool_button")->click();
    auto *view = child<QListView>("history_list_view");
    emit view->clicked(sweeper->history()->index(0));
    EXPECT_EQ(sweeper->context()->current_index, 0);
    child<QPushButton>("sweeper_save_tool_button")->click();
    child<QPushButton>("save_save_file_button")->click();
    const QString path = child<QTextEdit>("save_save_path_edit")->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_sweep_")));
    const QStringList lines = file_lines_once(path, 5 + 100, wait_ms);
    ASSERT_EQ(lines.size(), 5 + 100);
    EXPECT_EQ(lines[1], "Sweep 1");
    EXPECT_EQ(lines[4].split(QLatin1Char(',')).size(), 39);
    for (int row = 0; row < 100; ++row) {
        const QStringList fields = lines[5 + row].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 39) << row;
        EXPECT_NEAR(fields[37].toDouble(), frequencies[row], 1e-3) << row;
    }
    QFile::remove(path);
}

TEST_F(sweeper_sim, a_device_window_preset_restores_the_set_up)
{
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("250 Hz"));
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("1.5 kHz"));
    save_preset(QStringLiteral("sweep_p1"));

    // Changed afterwards, then the preset is loaded and the sweeper opened again.
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("700 Hz"));
    load_preset(QStringLiteral("sweep_p1"));
    init->display_manager()->open_function_window(sweeper_window_index);
    auto *start = child<QLineEdit>("sweeper_start_value_edit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->text() == QLatin1String("250.000Hz"); }, wait_ms))
        << start->text().toStdString();
    double stored = 0;
    device_state_store().get_sweeper_parameter(&stored, cfg_sweep_start, 0);
    EXPECT_DOUBLE_EQ(stored, 250);
    device_state_store().get_sweeper_parameter(&stored, cfg_sweep_stop, 0);
    EXPECT_DOUBLE_EQ(stored, 1500);
    sqlite_instance()->user_delete(family, QStringLiteral("sweep_p1"));
}

// A preset whose sweeper page holds stop 10 V and step 250 V is loaded while
// a level sweep of 0.1 V to 0.9 V runs. The load stops the run: the
// sweeper opens again stopped, and no query or level goes out without Start.
TEST_F(sweeper_sim, a_preset_load_stops_a_run_and_the_run_never_takes_the_preset_range)
{
    choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Sine Out1 Amplitude"));
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("100 mV"));
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("900 mV"));
    type_into(child<QLineEdit>("sweeper_step_value_edit"), QStringLiteral("100 mV"));
    type_into(child<QLineEdit>("sweeper_step_time_value_edit"), QStringLiteral("2 s"));
    const QString preset = QStringLiteral("sweep_wide");
    save_preset(preset);
    ASSERT_TRUE(sqlite_instance()->config_page_save(family, "0", "sweep", "sine", preset,
                                                    {{"sweep_type", "0"}, {"sweep_start", "0.1"},
                                                     {"sweep_stop", "10"}, {"sweep_step", "250"},
                                                     {"sweep_step_percent", "10"}, {"sweep_step_time", "2"}}));
    ASSERT_TRUE(tool_opened(*window, sweeper_window_index, sweeper, wait_ms));

    // (The peer is read only once the event loop has run: reading it blocks.)
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sweeper->engine().outstanding_queries() > 0 || !sweeper->runs().last().points().isEmpty(); },
        run_wait_ms));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("RALL?"), wait_ms));
    load_preset(preset);
    ASSERT_TRUE(tool_opened(*window, sweeper_window_index, sweeper, wait_ms));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped());
    EXPECT_FALSE(child<QPushButton>("sweeper_singal_button")->isChecked());
    EXPECT_TRUE(child<QLineEdit>("sweeper_start_value_edit")->isEnabled());

    // Over two step times docked again, then a frequency run as a mark on the wire.
    QTest::qWait(5000);
    choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Osc1 Frequency"));
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("123 Hz"));
    child<QPushButton>("sweeper_singal_button")->click();
    QStringList after_load;
    ASSERT_TRUE(da2011.lines_through_command(QStringLiteral("FREQ1,123"), wait_ms, after_load));
    for (const QString &line : qAsConst(after_load)) {
        EXPECT_FALSE(line.contains(QLatin1String("RALL?"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("SLVL10"))) << line.toStdString();
    }
    child<QPushButton>("sweeper_stop_button")->click();
    sqlite_instance()->user_delete(family, preset);
}

// A frequency run, then a level sweep of 0.1 V to 0.9 V by 0.1 V: the level
// run has a key axis of its own, in V, and sets each level once.
TEST_F(sweeper_sim, a_level_run_after_a_frequency_run_has_its_own_key_axis_and_sets_each_level_once)
{
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("500 Hz"));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() == 5 && stopped(); }, run_wait_ms));

    choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Sine Out1 Amplitude"));
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("100 mV"));
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("900 mV"));
    type_into(child<QLineEdit>("sweeper_step_value_edit"), QStringLiteral("100 mV"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("FREQ1,500"), wait_ms));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return graph(1) && graph(1)->dataCount() >= 9 && stopped() && sweeper->engine().outstanding_queries() == 0; },
        run_wait_ms));
    const QVector<double> levels = keys_of(graph(1));
    ASSERT_EQ(levels.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(levels[i], 0.1 * (i + 1), 1e-12) << i;

    // On the wire: each level once, 0.9 V last, and no more.
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("123 mV"));
    child<QPushButton>("sweeper_singal_button")->click();
    QStringList level_run;
    ASSERT_TRUE(da2011.lines_before_command(QStringLiteral("SLVL0.123"), wait_ms, level_run));
    child<QPushButton>("sweeper_stop_button")->click();
    EXPECT_EQ(commands_starting(level_run, {"SLVL"}),
              (QStringList{"SLVL0.1", "SLVL0.2", "SLVL0.3", "SLVL0.4", "SLVL0.5", "SLVL0.6", "SLVL0.7", "SLVL0.8",
                           "SLVL0.9"}));

    // The key axis is in V and spans the levels; the frequency run is not drawn on it.
    auto *key_axis = qobject_cast<lock_in_axis *>(graph(1)->keyAxis());
    ASSERT_NE(key_axis, nullptr);
    EXPECT_EQ(key_axis->unit(), "V");
    EXPECT_FALSE(graph(0)->visible());
    EXPECT_TRUE(graph(1)->visible());
    EXPECT_LT(key_axis->range().upper, 2.0);
    // The frequency run, chosen in the history, comes back in Hz alone.
    emit child<QListView>("history_list_view")->clicked(sweeper->history()->index(0));
    EXPECT_EQ(key_axis->unit(), "Hz");
    EXPECT_TRUE(graph(0)->visible());
    EXPECT_FALSE(graph(1)->visible());
    // The run stopped before its first query left no row and no graph.
    EXPECT_EQ(sweeper->history()->rowCount(), 2);
    EXPECT_EQ(sweeper->context()->graphs.size(), 2);
    EXPECT_GT(key_axis->range().upper, 500.0);
}

// The simulator's resonator (5 kHz, Q 5: half-power points 4524.94 Hz and
// 5524.94 Hz) driven by its sine output at 0.2 V peak, with little noise.
class sweeper_resonance_sim : public sweeper_sim
{
protected:
    static constexpr double centre_hz = 5000, q = 5, level_v = 0.2;

    QStringList simulator_options() const override
    {
        return {"--echo-commands", "--centre", "5000", "--q", "5", "--noise", "0.00001"};
    }

    void SetUp() override
    {
        sweeper_sim::SetUp();
        if (HasFatalFailure())
            return;
        // The Lock_in window's settings page, loaded on the connect, switches
        // the output at that window's tick, after the connect has ended; the
        // sine output's part (TPHS) ends it.
        ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("TPHS"), wait_ms));
        ASSERT_TRUE(da2011.control(QStringLiteral("apply SIGO1")));
        ASSERT_TRUE(da2011.control(QStringLiteral("apply SLVL0.2")));
    }

    // A single linear run of oscillator 1's frequency, set up as a user
    // types it, to its end with every answer in.
    void run_frequencies(const QString &start, const QString &stop, const QString &step)
    {
        choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Osc1 Frequency"));
        child<QComboBox>("sweeper_step_type_combox")->setCurrentIndex(0);
        type_into(child<QLineEdit>("sweeper_start_value_edit"), start);
        type_into(child<QLineEdit>("sweeper_stop_value_edit"), stop);
        type_into(child<QLineEdit>("sweeper_step_value_edit"), step);
        type_into(child<QLineEdit>("sweeper_step_time_value_edit"), QStringLiteral("100 ms"));
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stopped() && sweeper->engine().outstanding_queries() == 0; },
                                    run_wait_ms));
    }

    // A level run of sine output 1 from 0.1 V to 0.9 V by 0.1 V, set up as a
    // user types it, with the oscillator at the resonance.
    void set_up_levels(const QString &step_time)
    {
        ASSERT_TRUE(da2011.control(QStringLiteral("apply FREQ1,5000")));
        choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Sine Out1 Amplitude"));
        child<QComboBox>("sweeper_step_type_combox")->setCurrentIndex(0);
        type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("100 mV"));
        type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("900 mV"));
        type_into(child<QLineEdit>("sweeper_step_value_edit"), QStringLiteral("100 mV"));
        type_into(child<QLineEdit>("sweeper_step_time_value_edit"), step_time);
    }

    // Whether the command has reached the instrument, without blocking the
    // application: the lines up to it are used up.
    bool on_the_wire(const QString &command) { return da2011.wait_for_command(command, 0); }

    // What the window says of lost points: the text over the chart and the
    // history rows, each distinct text once, as they come.
    void note_window_texts(QStringList &said)
    {
        auto *label = child<QLabel>("sweeper_missing_points_label");
        QStringList now;
        if (!label->isHidden())
            now << label->text();
        for (int row = 0; row < sweeper->history()->rowCount(); ++row)
            now << QStringLiteral("History row %1: %2").arg(row + 1).arg(sweeper->history()->index(row).data().toString());
        for (const QString &text : qAsConst(now))
            if (!said.contains(text))
                said << text;
    }

    bool run_ended() { return stopped() && sweeper->engine().outstanding_queries() == 0; }

    // Every text the window says of a run's points as it changes, whether
    // or not the test is looking then.
    QMetaObject::Connection note_every_change(QStringList &said)
    {
        note_window_texts(said);
        return QObject::connect(sweeper->history(), &QAbstractItemModel::dataChanged,
                                [this, &said] { note_window_texts(said); });
    }

    // A healthy run of three levels: the answers time the instrument's
    // stamps on our clock.
    void time_the_stamps()
    {
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
        type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("300 mV"));
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run_ended(); }, run_wait_ms));
        ASSERT_EQ(sweeper->missing_points(0), 0);
        // The wire read past this run.
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.3"), wait_ms));
        type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("900 mV"));
    }

    // Single, and the fault once the level 0.3 V has gone out.
    void start_with_fault_at_0_3(const QString &fault)
    {
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.3")); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(fault));
    }

    // Single, with the answer to the third query (0.3 V) lost. Armed before
    // the start: a loaded test that looks at the wire late would otherwise
    // lose a later level's answer.
    void start_losing_the_answer_at_0_3()
    {
        ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer 3")));
        child<QPushButton>("sweeper_singal_button")->click();
    }

    void expect_one_answer_lost_right_after_the_connect(int lost);
    void first_run_after_the_connect_loses(const QVector<int> &lost, int status_lost);
    void lose_an_answer_and_a_status_line_with_reads_spread();
    void a_stray_status_line_on_a_slow_way_back(int read_spread_ms, bool passed_answer_lost = false);

    // A phase typed into the Lock_in window's row of demodulator 2, which
    // the instrument refuses: its line draws "fail".
    void have_a_panel_command_refused()
    {
        ASSERT_TRUE(da2011.control(QStringLiteral("refuse PHAS2")));
        QWidget *lock_in = init->window_table()[display_application_manager::lock_in_slot].data();
        ASSERT_NE(lock_in, nullptr);
        auto *phase = lock_in->findChild<QLineEdit *>(QStringLiteral("demod_phase_edit_2"));
        ASSERT_NE(phase, nullptr);
        type_into(phase, QStringLiteral("30"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("PHAS2,30")); }, wait_ms));
    }

    // In the test's log, for the figures of a run: what it lacks and how
    // long it took from its start to its last answer.
    void log_run_figures(int run, const QElapsedTimer &since_start)
    {
        qInfo().noquote() << QStringLiteral("run %1: %2 of %3 points missing, %4 answer(s) could not be placed, %5 s")
                                 .arg(run + 1)
                                 .arg(sweeper->missing_points(run))
                                 .arg(sweeper->asked_points(run))
                                 .arg(sweeper->engine().answers().unplaced(sweeper->runs()[run].id()))
                                 .arg(since_start.elapsed() / 1000.0, 0, 'f', 1);
    }

    // Waits for the runs to end, noting what the window says meanwhile.
    void note_texts_until_run_ended(QStringList &said)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                note_window_texts(said);
                return run_ended();
            },
            run_wait_ms));
        qInfo().noquote() << "the window said:" << said.join(QStringLiteral(" | "));
    }

    // R of demodulator 1 at `frequency_hz`: the level in rms times the response.
    static double expected_r(double frequency_hz)
    {
        const double x = frequency_hz / centre_hz;
        const std::complex<double> damping(0.0, x / q);
        return level_v / std::sqrt(2.0) * std::abs(damping / (1.0 - x * x + damping));
    }

    // Where the chart crosses `level` between two points, from index `from` in direction `step`.
    static double crossing(const QVector<double> &keys, const QVector<double> &values, int from, int step,
                           double level)
    {
        for (int i = from; i + step >= 0 && i + step < keys.size(); i += step) {
            const double a = values[i], b = values[i + step];
            if (a >= level && b < level)
                return keys[i] + (keys[i + step] - keys[i]) * (a - level) / (a - b);
        }
        return std::nan("");
    }
};

TEST_F(sweeper_resonance_sim, a_frequency_sweep_finds_the_resonance_peak_and_its_half_power_width)
{
    // The factory sweep: 100 Hz to 10 kHz in 100 Hz steps, R of demodulator 1.
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() == 100 && stopped(); }, run_wait_ms));
    const QVector<double> keys = keys_of(graph(0));
    const QVector<double> values = values_of(graph(0));
    const int peak = int(std::max_element(values.begin(), values.end()) - values.begin());
    EXPECT_NEAR(keys[peak], centre_hz, 100.0);
    EXPECT_NEAR(values[peak], level_v / std::sqrt(2.0), 1e-3);
    const double half_power = values[peak] / std::sqrt(2.0);
    const double width = crossing(keys, values, peak, 1, half_power) - crossing(keys, values, peak, -1, half_power);
    EXPECT_NEAR(width, centre_hz / q, 0.1 * centre_hz / q);
}

// One answer lost mid-sweep: its point is missing, and every other point
// stands at the frequency it was measured at, not at a neighbour's.
TEST_F(sweeper_resonance_sim, a_lost_answer_leaves_every_other_point_at_its_own_frequency)
{
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() >= 40; }, run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer")));
    // The sweep goes on past the lost answer to the stop value.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stopped() && !keys_of(graph(0)).isEmpty() && keys_of(graph(0)).last() == 10000; },
        run_wait_ms));
    // The curve has a gap where the point is missing.
    const QVector<double> keys = keys_of(graph(0));
    const QVector<double> values = values_of(graph(0));
    ASSERT_EQ(keys.size(), 100);
    int missing = -1;
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], 100.0 * (i + 1)) << i;
        if (std::isnan(values[i])) {
            EXPECT_EQ(missing, -1) << i;
            missing = i;
        } else {
            EXPECT_NEAR(values[i], expected_r(keys[i]), 1e-4) << keys[i];
        }
    }
    EXPECT_GE(missing, 40);
    // The window says the run lacks the point.
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), "Run 1 incomplete: 1 of 100 points missing");
    EXPECT_FALSE(child<QLabel>("sweeper_missing_points_label")->isHidden());
    EXPECT_TRUE(sweeper->history()->index(0).data().toString().endsWith(" (1 of 100 points missing)"));
}

// The run file of the run picked in the history: after Save Data, its
// rows once the recorder has written them all (header of five lines).
QStringList saved_rows(sweeper_display_app *sweeper, int row, int count, const QString &run_state = QString())
{
    sweeper->findChild<QPushButton *>(QStringLiteral("sweeper_history_tool_button"))->click();
    auto *view = sweeper->findChild<QListView *>(QStringLiteral("history_list_view"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sweeper->history()->index(row)).center());
    sweeper->findChild<QPushButton *>(QStringLiteral("sweeper_save_tool_button"))->click();
    sweeper->findChild<QPushButton *>(QStringLiteral("save_save_file_button"))->click();
    const QString path =
        sweeper->findChild<QTextEdit *>(QStringLiteral("save_save_path_edit"))->toPlainText().section('\n', 0, 0);
    QStringList lines = file_lines_once(path, 5 + count, wait_ms);
    QFile::remove(path);
    // In the test's log: the header and R of demodulator 1 of each row.
    qInfo().noquote() << "run file:" << lines.value(1);
    for (const QString &line : lines.mid(5))
        qInfo().noquote() << "  R1" << line.section(QLatin1Char(','), 1, 1);
    EXPECT_EQ(lines.value(1), QStringLiteral("Sweep %1").arg(row + 1) + run_state);
    return lines.mid(5);
}

// Columns of a DA2011 run file row: demodulator 1's R, oscillator 1's frequency.
constexpr int r1_column = 1, osc1_column = 37;

// A run of 100 Hz to 900 Hz by 300 Hz measures its stop value: on the wire
// each frequency is set and then queried, 900 Hz last, and the run file
// holds the four answers.
TEST_F(sweeper_resonance_sim, a_linear_run_ends_at_its_stop_value)
{
    ASSERT_NO_FATAL_FAILURE(
        run_frequencies(QStringLiteral("100 Hz"), QStringLiteral("900 Hz"), QStringLiteral("300 Hz")));
    const QVector<double> frequencies{100, 400, 700, 900};
    EXPECT_EQ(keys_of(graph(0)), frequencies);

    const QStringList rows = saved_rows(sweeper, 0, 4);
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList fields = rows[i].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 39) << i;
        EXPECT_NEAR(fields[osc1_column].toDouble(), frequencies[i], 1e-6) << i;
        EXPECT_NEAR(fields[r1_column].toDouble(), expected_r(frequencies[i]), 1e-4) << i;
    }

    // A run from 123 Hz marks the end of the wire read.
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("123 Hz"));
    child<QPushButton>("sweeper_singal_button")->click();
    QStringList wire;
    ASSERT_TRUE(da2011.lines_before_command(QStringLiteral("FREQ1,123"), wait_ms, wire));
    child<QPushButton>("sweeper_stop_button")->click();
    EXPECT_EQ(commands_starting(wire, {"FREQ1,", "RALL?"}),
              (QStringList{"FREQ1,100", "RALL?", "FREQ1,400", "RALL?", "FREQ1,700", "RALL?", "FREQ1,900", "RALL?"}));
}

// A frequency run to the resonance, then a level run of sine output 1 from
// 0.1 V to 0.9 V in 3 s steps, during which the frequency run is picked in
// the history once 0.3 V is set. The level run still gets every answer, to
// 0.9 V; the frequency run keeps exactly its own; each run file holds its
// run's rows. (A level step waits for its answer up to its step time: the
// long steps keep a loaded machine's slow answers in the run.)
TEST_F(sweeper_resonance_sim, a_level_run_keeps_its_answers_while_the_frequency_run_is_picked)
{
    ASSERT_NO_FATAL_FAILURE(run_frequencies(QStringLiteral("1 kHz"), QStringLiteral("5 kHz"), QStringLiteral("1 kHz")));
    const QVector<double> frequencies{1000, 2000, 3000, 4000, 5000};
    ASSERT_EQ(keys_of(graph(0)), frequencies);

    choose(child<QComboBox>("sweeper_parameters_combox"), QStringLiteral("Sine Out1 Amplitude"));
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("100 mV"));
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("900 mV"));
    type_into(child<QLineEdit>("sweeper_step_value_edit"), QStringLiteral("100 mV"));
    type_into(child<QLineEdit>("sweeper_step_time_value_edit"), QStringLiteral("3 s"));
    child<QPushButton>("sweeper_singal_button")->click();
    // Once 0.3 V is set, the user clicks the frequency run's row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweeper->engine().current_value() > 0.29; }, run_wait_ms));
    child<QPushButton>("sweeper_history_tool_button")->click();
    auto *view = child<QListView>("history_list_view");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sweeper->history()->index(0)).center());
    ASSERT_EQ(sweeper->context()->current_index, 0);
    ASSERT_LT(sweeper->runs()[1].points().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped() && sweeper->engine().outstanding_queries() == 0; },
                                run_wait_ms));

    // The History page shows the frequency run, as it was.
    EXPECT_EQ(sweeper->context()->current_index, 0);
    EXPECT_EQ(qobject_cast<lock_in_axis *>(graph(0)->keyAxis())->unit(), "Hz");
    EXPECT_EQ(keys_of(graph(0)), frequencies);
    ASSERT_EQ(sweeper->runs()[0].points().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(sweeper->runs()[0].points()[i].osc_freq[0], frequencies[i], 1e-6) << i;
    // The level run has every level, each with R of that level at the resonance.
    ASSERT_EQ(sweeper->runs()[1].points().size(), 9);
    const QVector<double> levels = keys_of(graph(1));
    const QVector<double> r = values_of(graph(1));
    ASSERT_EQ(levels.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(levels[i], 0.1 * (i + 1), 1e-12) << i;
        EXPECT_NEAR(r[i], 0.1 * (i + 1) / std::sqrt(2.0), 1e-4) << i;
    }

    // The run files: the frequency run's five rows, the level run's nine.
    const QStringList frequency_rows = saved_rows(sweeper, 0, 5);
    ASSERT_EQ(frequency_rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QStringList fields = frequency_rows[i].split(QLatin1Char(','));
        EXPECT_NEAR(fields.value(osc1_column).toDouble(), frequencies[i], 1e-6) << i;
        EXPECT_NEAR(fields.value(r1_column).toDouble(), expected_r(frequencies[i]), 1e-4) << i;
    }
    const QStringList level_rows = saved_rows(sweeper, 1, 9);
    ASSERT_EQ(level_rows.size(), 9);
    for (int i = 0; i < 9; ++i) {
        const QStringList fields = level_rows[i].split(QLatin1Char(','));
        EXPECT_NEAR(fields.value(osc1_column).toDouble(), 5000, 1e-6) << i;
        EXPECT_NEAR(fields.value(r1_column).toDouble(), 0.1 * (i + 1) / std::sqrt(2.0), 1e-4) << i;
    }

    // On the wire: the level run set each level once, each followed by its query.
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("123 mV"));
    child<QPushButton>("sweeper_singal_button")->click();
    QStringList wire;
    ASSERT_TRUE(da2011.lines_before_command(QStringLiteral("SLVL0.123"), wait_ms, wire));
    child<QPushButton>("sweeper_stop_button")->click();
    QStringList expected;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("SLVL0.%1").arg(i) << QStringLiteral("RALL?");
    const QStringList level_wire = commands_starting(wire, {"SLVL", "RALL?"});
    EXPECT_EQ(level_wire.mid(level_wire.indexOf(QStringLiteral("SLVL0.1"))), expected);
}

// The rows of a level run's file as a plain CSV reader sees them: row k
// is level k (the file has no column of the level), with R of demodulator 1
// for that level, or every field "nan" where the point is missing (a NaN
// level).
void expect_level_rows(const QStringList &rows, const QVector<double> &levels)
{
    ASSERT_EQ(rows.size(), levels.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 39) << i;
        if (std::isnan(levels[i])) {
            EXPECT_EQ(fields.count(QStringLiteral("nan")), 39) << i;
            continue;
        }
        EXPECT_NEAR(fields.value(r1_column).toDouble(), levels[i] / std::sqrt(2.0), 1e-4) << levels[i];
        EXPECT_NEAR(fields.value(osc1_column).toDouble(), 5000, 1e-6) << levels[i];
    }
}

void expect_levels_at_resonance(const QCPGraph *graph, const QVector<double> &levels)
{
    const QVector<double> keys = keys_of(graph);
    const QVector<double> r = values_of(graph);
    ASSERT_EQ(keys.size(), levels.size());
    for (int i = 0; i < keys.size(); ++i) {
        if (std::isnan(levels[i])) {
            EXPECT_NEAR(keys[i], 0.1 * (i + 1), 1e-12) << i;
            EXPECT_TRUE(std::isnan(r[i])) << i;
            continue;
        }
        EXPECT_NEAR(keys[i], levels[i], 1e-12) << i;
        EXPECT_NEAR(r[i], levels[i] / std::sqrt(2.0), 1e-4) << levels[i];
    }
}

const QVector<double> all_levels{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

// A loaded link holds the answers back for seconds once 0.3 V is set; they
// all come later. Each lands at its own level, the run goes on to 0.9 V,
// and nothing is missing in the end: in the chart, the window and the run
// file. While an answer is past its wait, the window tells its point
// missing; every answer is placed.
TEST_F(sweeper_resonance_sim, answers_held_back_for_seconds_land_at_their_own_levels)
{
    const struct {
        const char *step_time;
        const char *stall;
    } cases[] = {{"1 s", "stall 2500"}, {"100 ms", "stall 1500"}};
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step_time);
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(c.step_time)));
        ASSERT_NO_FATAL_FAILURE(start_with_fault_at_0_3(QString::fromLatin1(c.stall)));
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), all_levels));
        EXPECT_EQ(sweeper->missing_points(run), 0);
        for (const QString &text : qAsConst(said))
            EXPECT_FALSE(text.contains(QLatin1String("could not be placed"))) << text.toStdString();
        EXPECT_TRUE(child<QLabel>("sweeper_missing_points_label")->isHidden());
        EXPECT_EQ(sweeper->history()->index(run).data().toString(), sweeper->runs()[run].started());
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, run, 9), all_levels));
        ++run;
    }
}

// The old run's answer at 0.3 V is held (30 s) while the user starts a new
// run at once; it comes only once the new run's first query is out. It goes
// to the old run at 0.3 V, late; the new run's first point is its own.
TEST_F(sweeper_resonance_sim, an_answer_held_past_a_new_start_goes_to_its_own_run)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("3 s")));
    ASSERT_NO_FATAL_FAILURE(start_with_fault_at_0_3(QStringLiteral("stall 30000")));
    // The query at 0.3 V is out (with the next level): Single again at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.4")); }, run_wait_ms));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_EQ(sweeper->history()->rowCount(), 2);
    QStringList said;
    QString first_query_line;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            note_window_texts(said);
            return da2011.wait_for_command(QStringLiteral("RALL?"), 0, &first_query_line);
        },
        run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("stall 0")));
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));

    // The old run: 0.1 V, 0.2 V and, late, 0.3 V; the new one from 0.1 V.
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), {0.1, 0.2, 0.3}));
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(1), all_levels));
    EXPECT_EQ(sweeper->missing_points(0), 0);
    EXPECT_EQ(sweeper->missing_points(1), 0);
    // While the old answer was held past the bound, the old run counted it lost.
    EXPECT_TRUE(said.filter(QStringLiteral("History row 1")).join('|').contains(QLatin1String("(1 of 3 points missing)")))
        << said.join('\n').toStdString();
    EXPECT_EQ(sweeper->history()->index(0).data().toString(), sweeper->runs()[0].started());
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, 0, 3), {0.1, 0.2, 0.3}));
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, 1, 9), all_levels));

    // On the wire, from the new run's first query on: each level once with
    // its query (the next level on the query's line or the next one).
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("123 mV"));
    child<QPushButton>("sweeper_singal_button")->click();
    QStringList wire{first_query_line};
    QStringList later;
    ASSERT_TRUE(da2011.lines_before_command(QStringLiteral("SLVL0.123"), wait_ms, later));
    child<QPushButton>("sweeper_stop_button")->click();
    wire += later;
    QStringList expected;
    for (int i = 2; i <= 9; ++i)
        expected << QStringLiteral("RALL?") << QStringLiteral("SLVL0.%1").arg(i);
    expected << QStringLiteral("RALL?");
    EXPECT_EQ(commands_starting(wire, {"SLVL", "RALL?"}), expected);
}

// The instrument never answers the query at 0.3 V. The run goes on to 0.9 V
// without it, every other point at its own level, the curve has a gap at
// 0.3 V, and the window says the run lacks one point; its file holds a row
// for each level, that of 0.3 V all "nan", under a header that names the run
// incomplete.
TEST_F(sweeper_resonance_sim, a_lost_level_answer_is_told_and_the_run_goes_on)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("1 s")));
    ASSERT_NO_FATAL_FAILURE(start_losing_the_answer_at_0_3());
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    const double nan = std::nan("");
    const QVector<double> kept{0.1, 0.2, nan, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), kept));
    EXPECT_EQ(sweeper->missing_points(0), 1);
    auto *label = child<QLabel>("sweeper_missing_points_label");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Run 1 incomplete: 1 of 9 points missing");
    EXPECT_TRUE(sweeper->history()->index(0).data().toString().endsWith(" (1 of 9 points missing)"))
        << sweeper->history()->index(0).data().toString().toStdString();
    EXPECT_NO_FATAL_FAILURE(
        expect_level_rows(saved_rows(sweeper, 0, 9, QStringLiteral(" (incomplete: 1 of 9 points missing)")), kept));
}

// After a healthy run, everything the instrument sends reaches the
// application 12 s late, longer than any wait, and nothing is lost. Each
// query's wait ends before its answer can come, so the window tells the
// points missing while they are late (the first as soon as its wait ends,
// since no wait lasts 12 s); in the end every late answer is placed by its
// stamp at its own level, in the chart, the window and the run file.
TEST_F(sweeper_resonance_sim, a_run_whose_answers_all_come_later_than_the_bound_has_every_level)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("500 mV"));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 12000")));
    QStringList said;
    const QMetaObject::Connection noting = note_every_change(said);
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    QObject::disconnect(noting);
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    const QVector<double> levels{0.1, 0.2, 0.3, 0.4, 0.5};
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(1), levels));
    EXPECT_EQ(sweeper->missing_points(1), 0);
    // The first query's wait ended before the next was asked.
    EXPECT_TRUE(said.contains(QStringLiteral("Run 2 incomplete: 1 of 1 points missing"))) << said.join('\n').toStdString();
    for (const QString &text : qAsConst(said))
        EXPECT_FALSE(text.contains(QLatin1String("could not be placed"))) << text.toStdString();
    EXPECT_TRUE(child<QLabel>("sweeper_missing_points_label")->isHidden());
    EXPECT_EQ(sweeper->history()->index(1).data().toString(), sweeper->runs()[1].started());
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, 1, 5), levels));
}

// A Log run of 0.1 V to 0.9 V by 50 %, 0.1 s steps. Once 0.15 V is set, the
// link keeps the application's writes back 250 ms and lets them go at
// once, and the answer after next comes damaged. That point is missing;
// every other stands at its own level. Three runs.
TEST_F(sweeper_resonance_sim, a_damaged_answer_after_bunched_writes_moves_no_point_off_its_level)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    child<QComboBox>("sweeper_step_type_combox")->setCurrentIndex(1);
    type_into(child<QLineEdit>("sweeper_step_value_edit"), QStringLiteral("50 %"));
    const QVector<double> levels{0.1, 0.15, 0.225, 0.3375, 0.50625, 0.759375, 0.9};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.15")); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(QStringLiteral("hold-input 250")));
        ASSERT_TRUE(da2011.control(QStringLiteral("damage-answer 2")));
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        const QVector<double> keys = keys_of(graph(run));
        const QVector<double> r = values_of(graph(run));
        ASSERT_EQ(keys.size(), levels.size());
        int damaged = 0;
        for (int i = 0; i < keys.size(); ++i) {
            EXPECT_NEAR(keys[i], levels[i], 1e-12) << i;
            if (std::isnan(r[i]))
                ++damaged;
            else
                EXPECT_NEAR(r[i], levels[i] / std::sqrt(2.0), 1e-4) << levels[i];
        }
        EXPECT_EQ(damaged, 1);
        EXPECT_EQ(sweeper->missing_points(run), 1);
        EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(),
                  QStringLiteral("Run %1 incomplete: 1 of 7 points missing").arg(run + 1));
        const QStringList rows = saved_rows(sweeper, run, 7, QStringLiteral(" (incomplete: 1 of 7 points missing)"));
        ASSERT_EQ(rows.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QStringList fields = rows[i].split(QLatin1Char(','));
            if (std::isnan(r[i]))
                EXPECT_EQ(fields.count(QStringLiteral("nan")), 39) << i;
            else
                EXPECT_NEAR(fields.value(r1_column).toDouble(), levels[i] / std::sqrt(2.0), 1e-4) << i;
        }
    }
}

// After a healthy run, the instrument reads nothing for 1.25 s once 0.3 V
// is set (a busy instrument, a stalled USB or TCP link), then all it was
// sent at once; in half the runs the answer after the held one (at 0.4 V)
// is lost too. The held query's answer may come after the next query was
// written: every point stands at its own level, but the lost one, whose
// row is "nan", in the chart, the window and the file alike.
TEST_F(sweeper_resonance_sim, a_stall_on_the_way_in_moves_no_point_off_its_level)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    const struct {
        const char *step_time;
        bool next_lost;
    } cases[] = {{"100 ms", false}, {"1 s", false}, {"100 ms", true}, {"1 s", true}};
    int run = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step_time << (c.next_lost ? ", the next answer lost" : ""));
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(c.step_time)));
        // Armed before the start: a loaded test that looks at the wire late
        // would otherwise lose a later level's answer.
        if (c.next_lost) {
            ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer 4")));
        }
        QElapsedTimer since_start;
        since_start.start();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.3")); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(QStringLiteral("hold-input 1250")));
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        QVector<double> kept = all_levels;
        if (c.next_lost)
            kept[3] = std::nan("");
        const QString state = c.next_lost ? QStringLiteral("1 of 9 points missing") : QString();
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), kept));
        EXPECT_EQ(sweeper->missing_points(run), c.next_lost ? 1 : 0);
        EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[run].id()), 0);
        auto *label = child<QLabel>("sweeper_missing_points_label");
        EXPECT_EQ(label->isHidden(), state.isEmpty());
        if (!state.isEmpty()) {
            EXPECT_EQ(label->text(), QStringLiteral("Run %1 incomplete: %2").arg(run + 1).arg(state));
        }
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(
            saved_rows(sweeper, run, 9, state.isEmpty() ? QString() : QStringLiteral(" (incomplete: %1)").arg(state)),
            kept));
        ++run;
    }
}

// After a healthy run, the instrument takes up nothing from the query at
// 0.3 V on until the next level and its query have come, then all three
// lines at once: the held answer is read as the next query is written, and
// its stamp fits either query. The lines the instrument had taken before it
// sent the answer tell them apart: the next level's line was not among
// them, so the answer is 0.3 V's, whether the next answer comes or is lost.
TEST_F(sweeper_resonance_sim, an_answer_read_as_the_next_query_is_written_is_placed_by_the_lines_taken_before_it)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    const double nan = std::nan("");
    const struct {
        bool next_lost;
        QVector<double> kept;
        int unplaced;
        QString state;
    } cases[] = {
        {false, all_levels, 0, QString()},
        {true, {0.1, 0.2, 0.3, nan, 0.5, 0.6, 0.7, 0.8, 0.9}, 0, QStringLiteral("1 of 9 points missing")},
    };
    int run = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next_lost ? "the next answer lost" : "the next answer comes");
        ASSERT_TRUE(da2011.control(QStringLiteral("hold-input-after SLVL0.3; 3")));
        if (c.next_lost) {
            ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer 4")));
        }
        child<QPushButton>("sweeper_singal_button")->click();
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), c.kept));
        EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[run].id()), c.unplaced);
        auto *label = child<QLabel>("sweeper_missing_points_label");
        EXPECT_EQ(label->isHidden(), c.state.isEmpty());
        if (!c.state.isEmpty()) {
            EXPECT_EQ(label->text(), QStringLiteral("Run %1 incomplete: %2").arg(run + 1).arg(c.state));
        }
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(
            saved_rows(sweeper, run, 9, c.state.isEmpty() ? QString() : QStringLiteral(" (incomplete: %1)").arg(c.state)),
            c.kept));
        ++run;
    }
}

// From the connect on, everything the instrument sends reaches the
// application 12 s late, past each wait, and nothing is lost; three level
// runs one after the other, of five levels, then four. In the first, with
// nothing yet to time the instrument's stamps, the window tells the points
// missing while they are late, and once as many answers came as queries
// were asked, the order places each at its own level. The later runs are
// as whole.
TEST_F(sweeper_resonance_sim, level_runs_whose_answers_all_come_late_from_the_connect_on_have_every_level)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 12000")));
    const struct {
        const char *stop;
        QVector<double> levels;
    } runs[] = {{"500 mV", {0.1, 0.2, 0.3, 0.4, 0.5}}, {"400 mV", {0.1, 0.2, 0.3, 0.4}}, {"400 mV", {0.1, 0.2, 0.3, 0.4}}};
    int run = 0;
    for (const auto &r : runs) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        type_into(child<QLineEdit>("sweeper_stop_value_edit"), QString::fromLatin1(r.stop));
        QStringList said;
        const QMetaObject::Connection noting = note_every_change(said);
        QElapsedTimer since_start;
        since_start.start();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        QObject::disconnect(noting);
        log_run_figures(run, since_start);
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), r.levels));
        EXPECT_EQ(sweeper->missing_points(run), 0);
        if (run == 0) {
            EXPECT_TRUE(said.contains(QStringLiteral("Run 1 incomplete: 1 of 1 points missing")))
                << said.join('\n').toStdString();
        }
        for (const QString &text : qAsConst(said))
            EXPECT_FALSE(text.contains(QLatin1String("could not be placed"))) << text.toStdString();
        EXPECT_TRUE(child<QLabel>("sweeper_missing_points_label")->isHidden());
        EXPECT_EQ(sweeper->history()->index(run).data().toString(), sweeper->runs()[run].started());
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, run, r.levels.size()), r.levels));
        ++run;
    }
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
}

// Right after the connect, the answer to query `lost` (counted from 1) of a
// 9-level run is lost. Exactly that point is missing, and no other query
// waits out its wait: the window never counts a second point missing, but
// for answers that truly came past their wait (a loaded machine) and were
// kept, as the log tells.
void sweeper_resonance_sim::expect_one_answer_lost_right_after_the_connect(int lost)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer %1").arg(lost)));
    const qint64 logged_before = QFileInfo(app_log_file_path()).size();
    QStringList said;
    const QMetaObject::Connection noting = note_every_change(said);
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    QObject::disconnect(noting);
    QFile log(app_log_file_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly) && log.seek(logged_before));
    const int came_late = QString::fromUtf8(log.readAll()).count(QStringLiteral("came late and is kept"));
    QVector<double> kept = all_levels;
    kept[lost - 1] = std::nan("");
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), kept));
    EXPECT_EQ(sweeper->missing_points(0), 1);
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), "Run 1 incomplete: 1 of 9 points missing");
    const QRegularExpression counted(QStringLiteral("(\\d+) of \\d+ points missing"));
    for (const QString &text : qAsConst(said)) {
        const QRegularExpressionMatch match = counted.match(text);
        if (match.hasMatch()) {
            EXPECT_LE(match.captured(1).toInt(), 1 + came_late) << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QLatin1String("could not be placed"))) << text.toStdString();
    }
    EXPECT_NO_FATAL_FAILURE(
        expect_level_rows(saved_rows(sweeper, 0, 9, QStringLiteral(" (incomplete: 1 of 9 points missing)")), kept));
}

// With nothing yet to time the instrument's stamps, the next answer could
// be the first query's or its own; the one after it, read as far after it
// as the two queries' writes lay apart (a step, where the first query lay
// a wait before), pairs them.
TEST_F(sweeper_resonance_sim, the_first_answer_lost_right_after_the_connect_costs_that_point_alone)
{
    expect_one_answer_lost_right_after_the_connect(1);
}

// The first answer timed the stamps, but every later one could be the
// second query's or its own by its stamp: the "success" of the level line
// written after the second query, which the instrument sends before the
// next answer, tells them apart.
TEST_F(sweeper_resonance_sim, the_second_answer_lost_right_after_the_connect_costs_that_point_alone)
{
    expect_one_answer_lost_right_after_the_connect(2);
}

// Right after the connect, the answers to the queries `lost` (counted
// from 1) are lost, and the status line of level `status_lost`'s line: by
// the count of status lines each answer after it could be the query's
// before its own. By the time the answer at 0.9 V lands, every answer that
// came stands at its own level and the window counts the lost points
// alone; nothing waits for the bound of a late query. But for one: the
// answer at level `status_lost` is told from the lost query's before it by
// its read's spacing alone, within what the reads placed before strayed
// by; a loaded machine may spread the reads further, as an instrument that
// held the lost query back would, and then it is dropped and told.
void sweeper_resonance_sim::first_run_after_the_connect_loses(const QVector<int> &lost, int status_lost)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    QStringList numbers;
    QVector<double> kept = all_levels;
    for (int n : lost) {
        numbers << QString::number(n);
        kept[n - 1] = std::nan("");
    }
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer ") + numbers.join(QLatin1Char(' '))));
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-status %1").arg(status_lost)));
    QStringList said;
    QElapsedTimer since_start;
    since_start.start();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            note_window_texts(said);
            const QVector<double> r = values_of(graph(0));
            return r.size() == 9 && !std::isnan(r[8]);
        },
        run_wait_ms));
    log_run_figures(0, since_start);
    qInfo().noquote() << "the window said:" << said.join(QStringLiteral(" | "));
    const int dropped = std::isnan(values_of(graph(0))[status_lost - 1]) ? 1 : 0;
    if (dropped)
        kept[status_lost - 1] = std::nan("");
    QString missing = QStringLiteral("%1 of 9 points missing").arg(lost.size() + dropped);
    if (dropped)
        missing += QStringLiteral("; 1 answer(s) came that could not be placed");
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), kept));
    EXPECT_EQ(sweeper->missing_points(0), lost.size() + dropped);
    EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[0].id()), dropped);
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), QStringLiteral("Run 1 incomplete: ") + missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run_ended(); }, run_wait_ms));
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, 0, 9, QStringLiteral(" (incomplete: %1)").arg(missing)), kept));
}

TEST_F(sweeper_resonance_sim, the_first_run_after_the_connect_places_each_answer_that_came_past_lost_ones)
{
    first_run_after_the_connect_loses({2, 4, 8}, 3);
}

// The first answer lost: nothing placed times the stamps yet.
TEST_F(sweeper_resonance_sim, the_first_run_after_the_connect_places_each_answer_that_came_past_its_lost_first)
{
    first_run_after_the_connect_loses({1, 3, 7}, 2);
}

// Right after the connect, the answers at 0.1 V, 0.3 V and 0.5 V are lost,
// the status lines of the levels 0.2 V and 0.3 V come damaged, and the
// instrument reads every other query 120 ms late: nothing places the first
// answers by the lines or times the stamps, and the spacing of two reads
// lies within their spread of more than one pair of writes. An answer that
// came may be told unplaced, but no point stands at another level: each
// point shown and each row of the run file is its own level's, and the
// window counts every point missing, the lost ones among them.
TEST_F(sweeper_resonance_sim, the_first_run_after_the_connect_with_reads_spread_puts_no_answer_at_another_level)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    ASSERT_TRUE(da2011.control(QStringLiteral("read-spread 120")));
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer 1 3 5")));
    ASSERT_TRUE(da2011.control(QStringLiteral("damage-status 2 3")));
    QStringList said;
    QElapsedTimer since_start;
    since_start.start();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    log_run_figures(0, since_start);
    ASSERT_TRUE(da2011.control(QStringLiteral("read-spread 0")));
    const QVector<double> keys = keys_of(graph(0));
    const QVector<double> r = values_of(graph(0));
    for (int i = 0; i < keys.size(); ++i) {
        if (!std::isnan(r[i])) {
            EXPECT_NEAR(r[i], keys[i] / std::sqrt(2.0), 1e-4) << "the point at " << keys[i] << " V";
        }
    }
    const int missing = sweeper->missing_points(0);
    const int unplaced = sweeper->engine().answers().unplaced(sweeper->runs()[0].id());
    EXPECT_EQ(missing, 3 + unplaced);
    QString told = QStringLiteral("%1 of 9 points missing").arg(missing);
    if (unplaced > 0)
        told += QStringLiteral("; %1 answer(s) came that could not be placed").arg(unplaced);
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), QStringLiteral("Run 1 incomplete: ") + told);
    const QStringList rows = saved_rows(sweeper, 0, 9, QStringLiteral(" (incomplete: %1)").arg(told));
    QVector<double> kept = all_levels;
    for (int i = 0; i < rows.size() && i < kept.size(); ++i) {
        if (rows[i].section(QLatin1Char(','), r1_column, r1_column) == QLatin1String("nan"))
            kept[i] = std::nan("");
    }
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(rows, kept));
    EXPECT_EQ(std::count_if(kept.cbegin(), kept.cend(), [](double v) { return std::isnan(v); }), missing);
    for (int lost : {1, 3, 5})
        EXPECT_TRUE(std::isnan(kept[lost - 1])) << "level " << lost;
}

// The instrument has refused a command a panel sent on this connection: a
// line answered "fail", not "success". Then the answer at 0.3 V is lost, in
// a run of short steps and one of long steps: that point alone is missing,
// every other stands at its own level, and every answer that came is
// placed.
TEST_F(sweeper_resonance_sim, a_lost_answer_after_a_refused_panel_command_costs_that_point_alone)
{
    ASSERT_NO_FATAL_FAILURE(have_a_panel_command_refused());
    const double nan = std::nan("");
    const QVector<double> kept{0.1, 0.2, nan, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    int run = 0;
    for (const char *step_time : {"100 ms", "1 s"}) {
        SCOPED_TRACE(step_time);
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(step_time)));
        QStringList said;
        const QMetaObject::Connection noting = note_every_change(said);
        QElapsedTimer since_start;
        since_start.start();
        ASSERT_NO_FATAL_FAILURE(start_losing_the_answer_at_0_3());
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        QObject::disconnect(noting);
        log_run_figures(run, since_start);
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), kept));
        EXPECT_EQ(sweeper->missing_points(run), 1);
        EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(),
                  QStringLiteral("Run %1 incomplete: 1 of 9 points missing").arg(run + 1));
        for (const QString &text : qAsConst(said))
            EXPECT_FALSE(text.contains(QLatin1String("could not be placed"))) << text.toStdString();
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(
            saved_rows(sweeper, run, 9, QStringLiteral(" (incomplete: 1 of 9 points missing)")), kept));
        ++run;
    }
}

// A run started 12 s after the last one, on a link that brings every
// answer back 300 ms late (longer than a step), loses the answer at 0.3 V:
// exactly that point is missing.
TEST_F(sweeper_resonance_sim, one_answer_lost_on_a_slow_link_after_a_pause_is_one_point_missing)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    QTest::qWait(12000);
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 300")));
    ASSERT_NO_FATAL_FAILURE(start_losing_the_answer_at_0_3());
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    const double nan = std::nan("");
    const QVector<double> kept{0.1, 0.2, nan, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(1), kept));
    EXPECT_EQ(sweeper->missing_points(1), 1);
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), "Run 2 incomplete: 1 of 9 points missing");
    EXPECT_NO_FATAL_FAILURE(
        expect_level_rows(saved_rows(sweeper, 1, 9, QStringLiteral(" (incomplete: 1 of 9 points missing)")), kept));
}

// A Loop of three levels on a link that brings everything back 25 s late,
// past every wait, with nothing lost: the passes go on, each answer lands
// at its own pass and level by its stamp, and the pass Stop ends before
// its first query leaves no History row.
TEST_F(sweeper_resonance_sim, a_loop_whose_answers_come_past_every_wait_keeps_every_point)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("300 mV"));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 25000")));
    child<QPushButton>("sweeper_loop_button")->click();
    // Two passes have sent every query, and a third has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweeper->history()->rowCount() == 4; }, run_wait_ms));
    child<QPushButton>("sweeper_stop_button")->click();
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    const int rows = sweeper->history()->rowCount();
    ASSERT_GE(rows, 3);
    for (int row = 1; row < rows; ++row) {
        SCOPED_TRACE(row);
        const QVector<double> keys = keys_of(sweeper->runs()[row].graph());
        const int asked = sweeper->asked_points(row);
        ASSERT_GE(asked, 1);
        EXPECT_EQ(sweeper->missing_points(row), 0);
        EXPECT_EQ(sweeper->runs()[row].points().size(), asked);
        EXPECT_NO_FATAL_FAILURE(
            expect_levels_at_resonance(sweeper->runs()[row].graph(), QVector<double>{0.1, 0.2, 0.3}.mid(0, asked)));
        qInfo().noquote() << "pass" << row << "levels" << keys << "R1" << values_of(sweeper->runs()[row].graph());
        EXPECT_EQ(sweeper->history()->index(row).data().toString(), sweeper->runs()[row].started());
    }
}

// Stop, then Save Data at once while the answers, 2 s late, are still
// awaited: the path box, the file's header and the text over the chart say
// how many are awaited, and those rows are "nan". The answers still land in
// the run.
TEST_F(sweeper_resonance_sim, save_data_while_answers_are_awaited_says_so)
{
    ASSERT_NO_FATAL_FAILURE(time_the_stamps());
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 2000")));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweeper->engine().outstanding_queries() > 0; }, run_wait_ms));
    child<QPushButton>("sweeper_stop_button")->click();
    const int asked = sweeper->asked_points(1);
    ASSERT_GE(asked, 1);
    ASSERT_TRUE(sweeper->runs()[1].points().isEmpty());
    const QString state = QStringLiteral("incomplete: %1 of %1 points awaited").arg(asked);
    child<QPushButton>("sweeper_save_tool_button")->click();
    child<QPushButton>("save_save_file_button")->click();
    const QStringList box = child<QTextEdit>("save_save_path_edit")->toPlainText().split('\n');
    ASSERT_EQ(box.size(), 2);
    EXPECT_EQ(box[1], state);
    // The window says the same over the chart.
    EXPECT_EQ(child<QLabel>("sweeper_missing_points_label")->text(), QStringLiteral("Run 2 %1").arg(state));
    EXPECT_FALSE(child<QLabel>("sweeper_missing_points_label")->isHidden());
    const QStringList lines = file_lines_once(box[0], 5 + asked, wait_ms);
    QFile::remove(box[0]);
    ASSERT_EQ(lines.size(), 5 + asked);
    EXPECT_EQ(lines[1], QStringLiteral("Sweep 2 (%1)").arg(state));
    qInfo().noquote() << "path box:" << box.join(QStringLiteral(" / ")) << "| run file:" << lines[1];
    for (const QString &line : lines.mid(5))
        qInfo().noquote() << "  R1" << line.section(QLatin1Char(','), 1, 1);
    for (int i = 0; i < asked; ++i)
        EXPECT_EQ(lines[5 + i].split(QLatin1Char(',')).count(QStringLiteral("nan")), 39) << i;
    ASSERT_TRUE(QTest::qWaitFor([&] { return run_ended(); }, run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    EXPECT_EQ(sweeper->runs()[1].points().size(), asked);
    EXPECT_EQ(sweeper->missing_points(1), 0);
}

// The answers are held from 0.3 V on; one is let through as the run asks at
// 0.4 V, the rest come 14 s later. Each lands at its own level.
TEST_F(sweeper_resonance_sim, a_held_answer_let_through_lands_at_its_own_level)
{
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("1 s")));
    ASSERT_NO_FATAL_FAILURE(start_with_fault_at_0_3(QStringLiteral("stall 600000")));
    QStringList said;
    // The query at 0.4 V goes out with the level 0.5 V.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            note_window_texts(said);
            return on_the_wire(QStringLiteral("SLVL0.5"));
        },
        run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("pass-answer")));
    QTest::qWait(14000);
    ASSERT_TRUE(da2011.control(QStringLiteral("stall 0")));
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), all_levels));
    EXPECT_EQ(sweeper->missing_points(0), 0);
    EXPECT_TRUE(child<QLabel>("sweeper_missing_points_label")->isHidden());
    EXPECT_EQ(sweeper->history()->index(0).data().toString(), sweeper->runs()[0].started());
    EXPECT_NO_FATAL_FAILURE(expect_level_rows(saved_rows(sweeper, 0, 9), all_levels));
}

} // namespace

// A status line goes missing mid-run (whole, with no byte around it
// damaged, or in damaged bytes), or one comes that no line drew; with the
// damaged one, the answer at 0.5 V is lost too. Whatever the console's count
// of status lines says, no point stands at another level than its own: a
// point is lost (and told) rather than placed by a count the stream did not
// prove, and the run after it, with nothing lost, is whole.
TEST_F(sweeper_resonance_sim, a_status_line_lost_damaged_or_extra_mid_run_moves_no_point_off_its_level)
{
    const double nan = std::nan("");
    const struct {
        const char *fault;
        const char *step_time;
        const char *lost_answer; // armed with the fault; nullptr: none
        QVector<double> kept;
    } cases[] = {
        {"lose-status", "100 ms", nullptr, all_levels},
        {"damage-status", "1 s", "lose-answer 3", {0.1, 0.2, 0.3, 0.4, nan, 0.6, 0.7, 0.8, 0.9}},
        {"extra-status", "100 ms", nullptr, all_levels},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(c.step_time)));
        QElapsedTimer since_start;
        since_start.start();
        child<QPushButton>("sweeper_singal_button")->click();
        // The wire is read past each run's last level.
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.3")); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(QString::fromLatin1(c.fault)));
        if (c.lost_answer) {
            ASSERT_TRUE(da2011.control(QString::fromLatin1(c.lost_answer)));
        }
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        const int lost = int(std::count_if(c.kept.cbegin(), c.kept.cend(), [](double v) { return std::isnan(v); }));
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), c.kept));
        EXPECT_EQ(sweeper->missing_points(run), lost);
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(
            saved_rows(sweeper, run, 9,
                       lost ? QStringLiteral(" (incomplete: %1 of 9 points missing)").arg(lost) : QString()),
            c.kept));
        ++run;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.9"), wait_ms));

        // The next run, with nothing lost, is whole.
        since_start.restart();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), all_levels));
        EXPECT_EQ(sweeper->missing_points(run), 0);
        ++run;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.9"), wait_ms));
    }
}

// The answer at 0.3 V is lost, then the status line of the next level's line
// goes missing, whole or in damaged bytes. By the count of status lines the
// answer after them may be the 0.3 V query's or the 0.4 V query's, and the
// ledger says it cannot tell; the next level's answer, read a step after the
// one before it, shows which. The run lacks 0.3 V, and 0.4 V at most; no
// point stands at another level; the ledger is sure again with every line
// counted; the next run is whole, and an answer lost in the run after it
// costs that point alone.
TEST_F(sweeper_resonance_sim, a_lost_answer_then_the_next_status_line_lost_costs_those_points_and_no_later_one)
{
    const double nan = std::nan("");
    const struct {
        const char *fault;
        const char *step_time;
    } cases[] = {{"lose-status", "100 ms"}, {"damage-status", "100 ms"}, {"lose-status", "1 s"},
                 {"damage-status", "1 s"}};
    command_ledger &ledger = command_ledger::of_link();
    const auto log_ledger = [&ledger] {
        qInfo().noquote() << QStringLiteral("ledger: %1 of %2 lines taken, %3")
                                 .arg(ledger.lines_taken())
                                 .arg(ledger.lines_written())
                                 .arg(ledger.sure() ? "sure" : "unsure");
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fault << ", " << c.step_time);
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(c.step_time)));
        QElapsedTimer since_start;
        since_start.start();
        ASSERT_NO_FATAL_FAILURE(start_losing_the_answer_at_0_3());
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.3")); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(QString::fromLatin1(c.fault)));
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        log_ledger();
        // 0.4 V's answer may be told from 0.3 V's by nothing but the answer after it.
        const QVector<double> r = values_of(graph(run));
        const bool fourth_lost = r.size() > 3 && std::isnan(r[3]);
        QVector<double> kept = all_levels;
        kept[2] = nan;
        if (fourth_lost)
            kept[3] = nan;
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), kept));
        const int lost = fourth_lost ? 2 : 1;
        EXPECT_EQ(sweeper->missing_points(run), lost);
        EXPECT_NO_FATAL_FAILURE(expect_level_rows(
            saved_rows(sweeper, run, 9, QStringLiteral(" (incomplete: %1 of 9 points missing)").arg(lost)), kept));
        EXPECT_TRUE(ledger.sure());
        EXPECT_EQ(ledger.lines_taken(), ledger.lines_written());
        ++run;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.9"), wait_ms));

        // The next run is whole.
        since_start.restart();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        log_ledger();
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), all_levels));
        EXPECT_EQ(sweeper->missing_points(run), 0);
        ++run;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.9"), wait_ms));

        // An answer lost in the run after it costs that point alone.
        since_start.restart();
        ASSERT_NO_FATAL_FAILURE(start_losing_the_answer_at_0_3());
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        log_run_figures(run, since_start);
        log_ledger();
        QVector<double> one_lost = all_levels;
        one_lost[2] = nan;
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), one_lost));
        EXPECT_EQ(sweeper->missing_points(run), 1);
        EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[run].id()), 0);
        ++run;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.9"), wait_ms));
    }
}

// The instrument's reads of its queries vary by 120 ms (every other one is
// read that much later) and, in the first cases, its answers come later
// than the first query's wait for them; an answer is lost and the next
// level's status line with it, mid-run or on the run's last two steps. The
// spacing of the reads still tells the answer after the fault from the
// lost one's: the run lacks that level alone, and is over within its last
// query's wait and a second after its last level goes out, counted in
// ticks of its own step.
void sweeper_resonance_sim::lose_an_answer_and_a_status_line_with_reads_spread()
{
    const double nan = std::nan("");
    const struct {
        const char *step_time;
        int step_ms;
        int answer_delay_ms;
        int lost; // the level whose answer is lost, the next one's status line with it
    } cases[] = {{"100 ms", 100, 1200, 3}, {"1 s", 1000, 1200, 3}, {"100 ms", 100, 0, 8}, {"1 s", 1000, 0, 8}};
    constexpr int read_spread_ms = 120;
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step_time << ", answers " << c.answer_delay_ms << " ms late, level "
                                        << c.lost);
        ASSERT_NO_FATAL_FAILURE(set_up_levels(QString::fromLatin1(c.step_time)));
        ASSERT_TRUE(da2011.control(QStringLiteral("read-spread %1").arg(read_spread_ms)));
        ASSERT_TRUE(da2011.control(QStringLiteral("delay %1").arg(c.answer_delay_ms)));
        ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer %1").arg(c.lost)));
        QElapsedTimer since_start;
        since_start.start();
        child<QPushButton>("sweeper_singal_button")->click();
        const QString lost_level = QStringLiteral("SLVL0.%1").arg(c.lost);
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(lost_level); }, run_wait_ms));
        ASSERT_TRUE(da2011.control(QStringLiteral("lose-status")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.9")); }, run_wait_ms));
        const qint64 last_wait_ms = sweeper->engine().answers().wait_ns() / 1000000;
        int ticks = 0;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, [&ticks] { ++ticks; });
        step.start(c.step_ms);
        QStringList said;
        ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
        step.stop();
        log_run_figures(run, since_start);
        QVector<double> kept = all_levels;
        kept[c.lost - 1] = nan;
        EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(run), kept));
        EXPECT_EQ(sweeper->missing_points(run), 1);
        EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[run].id()), 0);
        // The last step, the answer's way back, and a wait and a second more.
        const qint64 longest_ms = c.step_ms + c.answer_delay_ms + read_spread_ms + last_wait_ms + 1000;
        EXPECT_LE(ticks, int(longest_ms / c.step_ms) + 1) << "last wait " << last_wait_ms << " ms";
        ASSERT_TRUE(da2011.control(QStringLiteral("read-spread 0")));
        ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
        ++run;
    }
}

TEST_F(sweeper_resonance_sim, a_lost_answer_and_status_line_with_reads_spread_cost_one_point_and_no_long_wait)
{
    lose_an_answer_and_a_status_line_with_reads_spread();
}

class sweeper_resonance_tcp_sim : public sweeper_resonance_sim
{
protected:
    bool over_tcp() const override { return true; }
};

TEST_F(sweeper_resonance_tcp_sim, a_lost_answer_and_status_line_with_reads_spread_cost_one_point_and_no_long_wait)
{
    lose_an_answer_and_a_status_line_with_reads_spread();
}

// Once the level 0.5 V is read, a status line comes that no line drew, and
// everything the instrument sends from then on reaches the console 1.5 s
// late, until 0.9 V is read; no answer is lost. The stray status line comes
// while later lines wait, so the console's count of status lines cannot
// tell it from one whose query's answer was lost: it stays unsure until an
// answer shows where it stands, and never counts a line taken before it
// was. The run lacks at most the point of the query the stray line passed,
// every other answer is placed at its own level, none is told unplaced; the
// ledger is sure and whole after it, and the next run is whole.
void sweeper_resonance_sim::a_stray_status_line_on_a_slow_way_back(int read_spread_ms, bool passed_answer_lost)
{
    command_ledger &ledger = command_ledger::of_link();
    ASSERT_NO_FATAL_FAILURE(set_up_levels(QStringLiteral("100 ms")));
    ASSERT_TRUE(da2011.control(QStringLiteral("read-spread %1").arg(read_spread_ms)));
    QElapsedTimer since_start;
    since_start.start();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.5")); }, run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("extra-status")));
    // The stray line follows 0.6 V's and passes the query at 0.6 V.
    if (passed_answer_lost) {
        ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer 2")));
    }
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 1500")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return on_the_wire(QStringLiteral("SLVL0.9")); }, run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    QStringList said;
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    log_run_figures(0, since_start);
    ASSERT_TRUE(da2011.control(QStringLiteral("read-spread 0")));
    const QVector<double> r = values_of(graph(0));
    QVector<double> kept = all_levels;
    for (int i = 0; i < r.size() && i < kept.size(); ++i) {
        if (std::isnan(r[i]))
            kept[i] = std::nan("");
    }
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(0), kept));
    EXPECT_LE(sweeper->missing_points(0), 1);
    EXPECT_EQ(sweeper->engine().answers().unplaced(sweeper->runs()[0].id()), 0);
    EXPECT_TRUE(ledger.sure());
    EXPECT_EQ(ledger.lines_taken(), ledger.lines_written());

    // The next run is whole.
    since_start.restart();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_NO_FATAL_FAILURE(note_texts_until_run_ended(said));
    log_run_figures(1, since_start);
    EXPECT_NO_FATAL_FAILURE(expect_levels_at_resonance(graph(1), all_levels));
    EXPECT_EQ(sweeper->missing_points(1), 0);
    EXPECT_TRUE(ledger.sure());
    EXPECT_EQ(ledger.lines_taken(), ledger.lines_written());
}

TEST_F(sweeper_resonance_sim, a_stray_status_line_on_a_slow_way_back_costs_at_most_its_querys_point)
{
    a_stray_status_line_on_a_slow_way_back(0);
}

TEST_F(sweeper_resonance_sim, a_stray_status_line_on_a_slow_way_back_with_reads_spread_costs_at_most_its_querys_point)
{
    a_stray_status_line_on_a_slow_way_back(120);
}

TEST_F(sweeper_resonance_tcp_sim, a_stray_status_line_on_a_slow_way_back_costs_at_most_its_querys_point)
{
    a_stray_status_line_on_a_slow_way_back(0);
}

// The same with the answer to the query the stray line passed lost: the
// count runs a line ahead, and no answer that came is dropped.
TEST_F(sweeper_resonance_sim, a_stray_status_line_on_a_slow_way_back_with_its_passed_querys_answer_lost_drops_no_answer)
{
    a_stray_status_line_on_a_slow_way_back(0, true);
}

// The link descheduled for 400 ms between telling the instrument's
// description (the sweeper gets built) and the connect's end (the connect's
// own windows open): the fixture docks the sweeper only after those, so it
// is the tab in front, over the terminal and over TCP.
class sweeper_resonance_slow_connect_end_sim : public sweeper_resonance_sim
{
protected:
    int link_pause_before_connect_end_ms() const override { return 400; }
};

TEST_F(sweeper_resonance_slow_connect_end_sim, a_stray_status_line_on_a_slow_way_back_costs_at_most_its_querys_point)
{
    a_stray_status_line_on_a_slow_way_back(0);
}

class sweeper_resonance_tcp_slow_connect_end_sim : public sweeper_resonance_tcp_sim
{
protected:
    int link_pause_before_connect_end_ms() const override { return 400; }
};

TEST_F(sweeper_resonance_tcp_slow_connect_end_sim, a_stray_status_line_on_a_slow_way_back_costs_at_most_its_querys_point)
{
    a_stray_status_line_on_a_slow_way_back(0);
}
