// The sweeper window docked in a tab, ticked by hand, its commands answered
// by a fake instrument: what the chart, the history, the set-up edits, the
// settings page and the run file show.

#include "tools/sweeper/sweep_manager.h"

#include "link/app_save_signal_info_t.h"
#include "link/communication_app.h"
#include "link/data_save_load_file_app.h"
#include "model/sqlite.h"
#include "tests/common/edited_instrument.h"
#include "tests/tools/sweeper/sweep_test_instrument.h"
#include "tests/tools/sweeper/sweep_test_models.h"
#include "toolkit/lock_in_axis.h"
#include "tools/sweeper/sweep_ui_manager.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class sweep_window_test : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        instrument_fixture = std::make_unique<edited_instrument>(GetParam());
        ASSERT_TRUE(instrument_fixture->parsed_ok);
        window = new sweep_manager(nullptr, 0.05);
        window->set_clock_for_tests([this] { return clock_ns; });
        tabs.addTab(window, QStringLiteral("Sweeper"));
        window->interface_rebuild_slot(instrument_fixture->text);
        ASSERT_TRUE(window->is_built());
        // A command reaches the instrument as the link writes it.
        QObject::connect(window, &sweep_manager::to_app_config_command_signal,
                         [this](const QString &command, quint64 id) {
                             instrument.receive(command);
                             window->commands_written_slot({command}, {id}, sweep_engine::steady_now_ns(),
                                                           instrument.last_line().number);
                         });
        tick(2); // the first tick leaves the window stopped
    }

    template <typename widget_type>
    widget_type *child(const char *name)
    {
        return window->findChild<widget_type *>(QString::fromLatin1(name));
    }

    // The answers due now, as the link hands them over: the lines taken
    // before each, then the batch.
    void deliver_answers()
    {
        const QVector<sweep_measure_info_t> due = instrument.tick();
        window->answer_lines_taken_slot(instrument.due_lines_taken, instrument.due_lines_sure);
        window->sample_data_append(due);
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock_ns += 50000000;
            deliver_answers();
            window->display_refresh_tick();
            QCoreApplication::processEvents();
        }
    }

    bool tick_until(const std::function<bool()> &done, int limit = 5000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            tick();
        return done();
    }

    bool stopped() { return child<QPushButton>("sweeper_stop_button")->isChecked(); }

    // Text typed into a set-up edit and confirmed, as a user does it.
    QLineEdit *type_into(const char *name, const char *text)
    {
        auto *edit = child<QLineEdit>(name);
        edit->setText(QString::fromLatin1(text));
        edit->setModified(true);
        emit edit->editingFinished();
        return edit;
    }

    // A single run from start to stop, all its answers in.
    void single_run(const sweep_setup &setup)
    {
        setup.store();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
    }

    QCPGraph *graph(int g) { return window->context()->graphs.value(g); }

    std::unique_ptr<edited_instrument> instrument_fixture;
    QTabWidget tabs;
    sweep_manager *window = nullptr;
    sweep_test_instrument instrument;
    // The window's monotonic clock: 50 ms a tick.
    qint64 clock_ns = 0;
};

QVector<double> keys_of(const QCPGraph *graph)
{
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

QVector<double> values_of(const QCPGraph *graph)
{
    QVector<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        values << it->value;
    return values;
}

QString value_unit(const QCPGraph *graph)
{
    return qobject_cast<lock_in_axis *>(graph->valueAxis())->unit();
}

using sweep_window_da2011 = sweep_window_test;

TEST_P(sweep_window_da2011, a_single_run_charts_each_answer_at_the_value_it_was_measured_at)
{
    auto *start_button = child<QPushButton>("sweeper_singal_button");
    sweep_setup{0, 100, 10000, 100, 10, 0, 0.1}.store();
    start_button->click();
    EXPECT_TRUE(start_button->isChecked());
    EXPECT_FALSE(child<QLineEdit>("sweeper_start_value_edit")->isEnabled());
    EXPECT_EQ(instrument.received, QStringList{"FREQ1,100;"});
    ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
    EXPECT_TRUE(child<QLineEdit>("sweeper_start_value_edit")->isEnabled());

    QVector<double> expected_keys;
    QVector<double> expected_r;
    for (int i = 1; i <= 100; ++i) {
        expected_keys << 100.0 * i;
        expected_r << 0.1 * i;
    }
    ASSERT_EQ(window->runs().size(), 1);
    EXPECT_EQ(window->runs()[0].points().size(), 100);
    EXPECT_EQ(keys_of(graph(0)), expected_keys);
    const QVector<double> r = values_of(graph(0));
    ASSERT_EQ(r.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(r[i], expected_r[i], 1e-9) << i;
    EXPECT_EQ(value_unit(graph(0)), "V");

    // Another display class draws the same run's other values, in its unit.
    auto *classes = child<QComboBox>("sweeper_chart_display_class");
    classes->setCurrentIndex(classes->findText(QStringLiteral("Osc1")));
    EXPECT_EQ(values_of(graph(0)), expected_keys);
    EXPECT_EQ(value_unit(graph(0)), "Hz");
}

// Past the settle, no tick is needed: each query goes out once its value
// has stood its step time on the window's clock, and never before, and an
// answer sets the next value at once.
TEST_P(sweep_window_da2011, queries_go_out_when_their_step_time_is_over_without_a_tick)
{
    sweep_setup{0, 100, 200, 100, 10, 0, 0.1}.store();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(tick_until([this] { return window->engine().ns_until_query() >= 0; }));
    for (int value : {100, 200}) {
        SCOPED_TRACE(value);
        const int queries = instrument.received.count(QStringLiteral("RALL?;"));
        // Real time passes, the window's clock stands: too soon.
        QTest::qWait(250);
        EXPECT_EQ(instrument.received.count(QStringLiteral("RALL?;")), queries);
        clock_ns += 100000000;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return instrument.received.count(QStringLiteral("RALL?;")) == queries + 1; }, 5000));
        deliver_answers();
    }
    EXPECT_EQ(instrument.received, (QStringList{"FREQ1,100;", "RALL?;", "FREQ1,200;", "RALL?;"}));
    ASSERT_EQ(window->runs().size(), 1);
    EXPECT_EQ(keys_of(graph(0)), (QVector<double>{100, 200}));
}

TEST_P(sweep_window_da2011, a_start_or_stop_between_an_end_and_its_queued_follow_up_stands)
{
    // A single run finishes; Single is pressed before the finish is served.
    sweep_setup{0, 500, 500, 100, 10, 0, 0.1}.store();
    child<QPushButton>("sweeper_singal_button")->click();
    // Ticks that leave the queued finish unserved, to the end of the run.
    tick();
    for (int t = 0; t < 5000 && window->engine().current_state() != sweep_engine::state::idle; ++t) {
        clock_ns += 50000000;
        deliver_answers();
        window->display_refresh_tick();
    }
    ASSERT_EQ(window->engine().current_state(), sweep_engine::state::idle);
    child<QPushButton>("sweeper_singal_button")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QPushButton>("sweeper_singal_button")->isChecked());
    EXPECT_EQ(window->engine().current_state(), sweep_engine::state::stepping);
    instrument.received.clear();
    tick(60);
    EXPECT_TRUE(instrument.received.contains(QStringLiteral("RALL?;")));

    // A loop pass ends; Stop is pressed before the restart is served.
    sweep_setup{0, 100, 200, 100, 10, 0, 0.1}.store();
    child<QPushButton>("sweeper_loop_button")->click();
    const int runs = window->history()->rowCount();
    // Ticks that leave the queued restart unserved, to the end of the pass.
    tick();
    for (int t = 0; t < 5000 && window->engine().current_state() != sweep_engine::state::idle; ++t) {
        clock_ns += 50000000;
        deliver_answers();
        window->display_refresh_tick();
    }
    ASSERT_EQ(window->engine().current_state(), sweep_engine::state::idle);
    child<QPushButton>("sweeper_stop_button")->click();
    QCoreApplication::processEvents();
    instrument.received.clear();
    tick(100);
    EXPECT_TRUE(instrument.received.isEmpty());
    EXPECT_EQ(window->history()->rowCount(), runs);
    EXPECT_TRUE(stopped());
}

TEST_P(sweep_window_da2011, history_rows_select_runs_and_clear_removes_the_selected_one)
{
    for (double start : {100.0, 200.0, 300.0})
        single_run({0, start, start + 200, 100, 10, 0, 0.1});
    ASSERT_EQ(window->history()->rowCount(), 3);
    ASSERT_EQ(window->context()->graphs.size(), 3);
    EXPECT_EQ(window->context()->current_index, 2);
    // The rows are the runs themselves: not edited, and told apart by row
    // even when runs started in one second share their text.
    EXPECT_FALSE(window->history()->flags(window->history()->index(0)) & Qt::ItemIsEditable);

    // A clicked row's run is the one shown.
    auto *view = child<QListView>("history_list_view");
    view->setCurrentIndex(window->history()->index(0));
    emit view->clicked(window->history()->index(0));
    EXPECT_EQ(window->context()->current_index, 0);

    view->setCurrentIndex(window->history()->index(1));
    child<QPushButton>("history_clear_button")->click();
    ASSERT_EQ(window->runs().size(), 2);
    EXPECT_EQ(window->runs()[0].points()[0].osc_freq[0], 100.0);
    EXPECT_EQ(window->runs()[1].points()[0].osc_freq[0], 300.0);
    EXPECT_EQ(keys_of(graph(1)), (QVector<double>{300, 400, 500}));
    EXPECT_EQ(window->context()->current_index, 0);

    // Clearing all keeps one empty graph, and the next run takes it.
    child<QPushButton>("history_clear_all_button")->click();
    EXPECT_EQ(window->history()->rowCount(), 0);
    EXPECT_EQ(window->context()->graphs.size(), 1);
    EXPECT_EQ(window->context()->current_index, -1);
    EXPECT_EQ(graph(0)->dataCount(), 0);
    single_run({0, 1000, 1200, 100, 10, 0, 0.1});
    EXPECT_EQ(window->context()->graphs.size(), 1);
    EXPECT_EQ(keys_of(graph(0)), (QVector<double>{1000, 1100, 1200}));
}

// A run's answers go to it from its start to its end, whatever run is
// picked meanwhile (a history row, or a click on its graph): picking changes
// only what is shown, and the running run shows all its points when picked
// again.
TEST_P(sweep_window_da2011, a_running_run_keeps_its_answers_whatever_run_is_picked)
{
    const int32_t high_impedance = 1;
    device_state_store().set_lock_in_parameter(&high_impedance, cfg_lock_in_sine_impedance, 0, 0);
    auto *view = child<QListView>("history_list_view");
    const struct {
        const char *name;
        std::function<void(int run)> pick;
    } ways[] = {
        {"history row",
         [&](int run) {
             view->setCurrentIndex(window->history()->index(run));
             emit view->clicked(window->history()->index(run));
         }},
        {"graph", [&](int run) { window->chart_graph_select_slot(graph(run), 0, nullptr); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        child<QPushButton>("history_clear_all_button")->click();
        instrument = sweep_test_instrument();
        single_run({0, 100, 300, 100, 10, 0, 0.1});
        sweep_setup{2, 0.1, 0.9, 0.1, 10, 0, 0.1}.store();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(tick_until([this] { return window->engine().current_value() > 0.29; }));
        ASSERT_LT(window->runs()[1].points().size(), 3);
        way.pick(0);
        ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));

        // The frequency run, shown all along, kept its three points.
        EXPECT_EQ(window->context()->current_index, 0);
        EXPECT_EQ(qobject_cast<lock_in_axis *>(graph(0)->keyAxis())->unit(), "Hz");
        ASSERT_EQ(window->runs()[0].points().size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(window->runs()[0].points()[i].osc_freq[0], 100.0 * (i + 1)) << i;
        EXPECT_EQ(keys_of(graph(0)), (QVector<double>{100, 200, 300}));

        // The level run grew to 0.9 V, each answer at its level.
        ASSERT_EQ(window->runs()[1].points().size(), 9);
        way.pick(1);
        EXPECT_EQ(qobject_cast<lock_in_axis *>(graph(1)->keyAxis())->unit(), "V");
        const QVector<double> keys = keys_of(graph(1));
        const QVector<double> r = values_of(graph(1));
        ASSERT_EQ(keys.size(), 9);
        ASSERT_EQ(r.size(), 9);
        for (int i = 0; i < 9; ++i) {
            const double level = 0.1 * (i + 1);
            EXPECT_NEAR(window->runs()[1].points()[i].aux_in[0], level, 1e-12) << i;
            EXPECT_NEAR(keys[i], level, 1e-12) << i;
            // The fake instrument's R: 1e-3 of the frequency (still 300 Hz) plus the level.
            EXPECT_NEAR(r[i], 0.3 + level, 1e-9) << i;
        }
    }
}

// Answers still come after Stop for the queries already sent. They go to
// their run wherever a Clear moved it, and nowhere once it is cleared:
// never into another run.
TEST_P(sweep_window_da2011, answers_after_stop_follow_their_run_through_a_clear)
{
    const struct {
        const char *name;
        int cleared_row; // -1: Clear All
        // Start frequencies of the runs left, the stopped run's (5000) last when it stays.
        QVector<double> runs_left;
    } cases[] = {
        {"an earlier run cleared", 0, {1000, 5000}},
        {"the stopped run cleared", 2, {100, 1000}},
        {"all cleared", -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        child<QPushButton>("history_clear_all_button")->click();
        instrument = sweep_test_instrument();
        instrument.latency_ticks = 6;
        single_run({0, 100, 200, 100, 10, 0, 0.1});
        single_run({0, 1000, 1100, 100, 10, 0, 0.1});
        sweep_setup{0, 5000, 10000, 100, 10, 0, 0.1}.store();
        child<QPushButton>("sweeper_singal_button")->click();
        // Stopped with a query in flight, three queries into the run.
        ASSERT_TRUE(tick_until([this] {
            return instrument.received.count(QStringLiteral("RALL?;")) >= 4 + 3 &&
                   window->engine().outstanding_queries() > 0;
        }));
        child<QPushButton>("sweeper_stop_button")->click();
        const int queries = instrument.received.count(QStringLiteral("RALL?;")) - 4;
        if (c.cleared_row < 0) {
            child<QPushButton>("history_clear_all_button")->click();
        } else {
            child<QListView>("history_list_view")->setCurrentIndex(window->history()->index(c.cleared_row));
            child<QPushButton>("history_clear_button")->click();
        }
        ASSERT_TRUE(tick_until([this] { return window->engine().outstanding_queries() == 0; }));

        ASSERT_EQ(window->runs().size(), c.runs_left.size());
        for (int run = 0; run < c.runs_left.size(); ++run) {
            SCOPED_TRACE(run);
            const double first = c.runs_left[run];
            const int points = first == 5000 ? queries : 2;
            QVector<double> frequencies;
            for (int i = 0; i < points; ++i)
                frequencies << first + 100 * i;
            QVector<double> answered;
            for (const sweep_measure_info_t &point : window->runs()[run].points())
                answered << point.osc_freq[0];
            EXPECT_EQ(answered, frequencies);
            EXPECT_EQ(keys_of(graph(run)), frequencies);
        }
        if (c.runs_left.isEmpty()) {
            EXPECT_EQ(graph(0)->dataCount(), 0);
        }
    }
}

QString axis_unit(const QCPAxis *axis)
{
    return qobject_cast<const lock_in_axis *>(axis)->unit();
}

// The values of a run's points in a display class, in the order of its graph.
QVector<double> class_values(const QVector<sweep_measure_info_t> &points, const QString &text)
{
    QVector<double> values;
    for (const sweep_measure_info_t &point : points)
        values.append(sweep_ui_manager::point_value(text, point));
    return values;
}

// One display class for every curve: a class chosen while another run is
// shown draws every run anew, in that class and its unit, and so do the
// answers of a run going on meanwhile.
TEST_P(sweep_window_da2011, every_curve_shows_the_display_class_chosen_whatever_run_is_shown)
{
    auto *classes = child<QComboBox>("sweeper_chart_display_class");
    auto *view = child<QListView>("history_list_view");
    const auto pick = [&](int run) { emit view->clicked(window->history()->index(run)); };
    const auto choose_class = [&](const char *text) {
        classes->setCurrentIndex(classes->findText(QString::fromLatin1(text)));
    };
    // The unit every graph's value axis must show, by class.
    const auto expect_every_curve_in = [&](const char *text, const char *unit) {
        for (int run = 0; run < window->runs().size(); ++run) {
            SCOPED_TRACE(run);
            EXPECT_EQ(values_of(graph(run)), class_values(window->runs()[run].points(), QString::fromLatin1(text)));
            EXPECT_EQ(axis_unit(graph(run)->valueAxis()), unit);
        }
    };
    choose_class("R Demod1");
    single_run({0, 100, 300, 100, 10, 0, 0.1});
    single_run({0, 1000, 1200, 100, 10, 0, 0.1});
    pick(1);
    choose_class("Theta Demod1");
    expect_every_curve_in("Theta Demod1", "\u00b0");
    pick(0);
    choose_class("X Demod1");
    for (int run : {1, 0}) {
        SCOPED_TRACE(run);
        pick(run);
        expect_every_curve_in("X Demod1", "V");
    }

    // A level run whose class changes from R to Theta mid-run while the
    // first run is shown.
    choose_class("R Demod1");
    sweep_setup{2, 0.1, 0.9, 0.1, 10, 0, 0.1}.store();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(tick_until([this] { return window->runs().value(2, sweep_run(0, 0, 1, {})).points().size() >= 2; }));
    pick(0);
    choose_class("Theta Demod1");
    ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
    ASSERT_EQ(window->runs()[2].points().size(), 9);
    pick(2);
    expect_every_curve_in("Theta Demod1", "\u00b0");
}

// The signal input's source decides between volts and amperes: a change
// taken over by the input watch relabels every run, not only the one shown.
TEST_P(sweep_window_da2011, an_input_source_change_relabels_every_run)
{
    single_run({0, 100, 300, 100, 10, 0, 0.1});
    single_run({0, 1000, 1200, 100, 10, 0, 0.1});
    emit child<QListView>("history_list_view")->clicked(window->history()->index(0));
    const int32_t current_input = 2;
    device_state_store().set_lock_in_parameter(&current_input, cfg_lock_in_input_source, 0, 0);
    // Taken over at the sixth tools flush that sees it, every third tick.
    tick(3 * 6);
    for (int run : {0, 1})
        EXPECT_EQ(axis_unit(graph(run)->valueAxis()), "A") << run;
    const int32_t voltage_input = 0;
    device_state_store().set_lock_in_parameter(&voltage_input, cfg_lock_in_input_source, 0, 0);
    tick(3 * 6);
    for (int run : {0, 1})
        EXPECT_EQ(axis_unit(graph(run)->valueAxis()), "V") << run;
}

// Out of its tab the window does not step, but the answers to the queries
// it sent still come and go to their run: a dropped one would leave its
// query waiting and hand the next answer to it.
TEST_P(sweep_window_da2011, answers_that_come_while_the_window_is_out_of_its_tab_are_kept)
{
    const int32_t high_impedance = 1;
    device_state_store().set_lock_in_parameter(&high_impedance, cfg_lock_in_sine_impedance, 0, 0);
    instrument.latency_ticks = 3;
    sweep_setup{2, 0.1, 0.5, 0.1, 10, 0, 0.2}.store();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(tick_until([this] { return window->engine().outstanding_queries() == 1 && window->runs()[0].points().size() == 1; }));
    window->setParent(nullptr);
    tick(20);
    EXPECT_EQ(window->runs()[0].points().size(), 2);
    EXPECT_EQ(window->engine().outstanding_queries(), 0);
    tabs.addTab(window, QStringLiteral("Sweeper"));
    ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
    ASSERT_EQ(window->runs()[0].points().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(window->runs()[0].points()[i].aux_in[0], 0.1 * (i + 1), 1e-12) << i;
    EXPECT_EQ(keys_of(graph(0)).size(), 5);
    EXPECT_EQ(window->missing_points(0), 0);
}

// A lost point is told in the window: the history row and, while the run is
// shown, the text over the chart count what the run is missing; an answer
// that comes late takes the count back.
TEST_P(sweep_window_da2011, a_run_that_lost_points_says_so_in_the_window)
{
    const int32_t high_impedance = 1;
    device_state_store().set_lock_in_parameter(&high_impedance, cfg_lock_in_sine_impedance, 0, 0);
    auto *label = child<QLabel>("sweeper_missing_points_label");
    const auto row_text = [this](int run) { return window->history()->index(run).data().toString(); };
    single_run({0, 100, 300, 100, 10, 0, 0.1});
    const QString first_started = row_text(0);
    EXPECT_TRUE(label->isHidden());

    // The level run's third answer never comes.
    instrument.lost_answers = {instrument.received.count(QStringLiteral("RALL?;")) + 2};
    QSignalSpy row_changes(window->history(), &QAbstractItemModel::dataChanged);
    single_run({2, 0.1, 0.9, 0.1, 10, 0, 0.1});
    ASSERT_EQ(window->runs()[1].points().size(), 8);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Run 2 incomplete: 1 of 9 points missing");
    EXPECT_TRUE(row_text(1).endsWith(QLatin1String(" (1 of 9 points missing)"))) << row_text(1).toStdString();
    // The list is told its row changed, so it shows the new text.
    ASSERT_FALSE(row_changes.isEmpty());
    EXPECT_EQ(row_changes.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(row_text(0), first_started);
    // The curve has a gap at the lost level, not a line across it; every
    // other point stands at its own.
    const QVector<double> keys = keys_of(graph(1));
    const QVector<double> values = values_of(graph(1));
    ASSERT_EQ(keys.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(keys[i], 0.1 * (i + 1), 1e-12) << i;
        EXPECT_EQ(std::isnan(values[i]), i == 2) << i;
    }
    for (int i = 0, level = 1; i < 8; ++i, ++level) {
        if (level == 3)
            ++level;
        EXPECT_NEAR(window->runs()[1].points()[i].aux_in[0], 0.1 * level, 1e-12) << i;
    }
    // The first run shown: nothing over the chart.
    emit child<QListView>("history_list_view")->clicked(window->history()->index(0));
    EXPECT_TRUE(label->isHidden());

    // Answers held past the bound count lost while they are held and are
    // kept when they come.
    sweep_setup{2, 0.1, 0.3, 0.1, 10, 0, 0.1}.store();
    instrument.stall_on = QStringLiteral("SLVL0.3;");
    instrument.stall_ticks = 260;
    child<QPushButton>("sweeper_singal_button")->click();
    // The answer at 0.2 is held past the bound; then the run asks at 0.3.
    ASSERT_TRUE(tick_until([&] { return !label->isHidden(); }));
    EXPECT_EQ(label->text(), "Run 3 incomplete: 1 of 3 points missing");
    ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(row_text(2).contains(QLatin1String("missing")));
    EXPECT_EQ(window->runs()[2].points().size(), 3);
}

TEST_P(sweep_window_da2011, the_shared_key_axis_shows_the_unit_of_the_selected_run)
{
    single_run({0, 100, 300, 100, 10, 0, 0.1});
    single_run({2, 0.1, 0.3, 0.1, 10, 0, 0.1});
    const auto key_unit = [this] { return qobject_cast<lock_in_axis *>(graph(0)->keyAxis())->unit(); };
    EXPECT_EQ(key_unit(), "V");
    auto *view = child<QListView>("history_list_view");
    // Only runs in the unit of the run shown are drawn on it, and the axis
    // spans them alone.
    const struct {
        int row;
        const char *unit;
        bool frequency_drawn;
        double key_upper_at_most;
    } rows[] = {{1, "V", false, 1}, {0, "Hz", true, 1000}, {1, "V", false, 1}, {0, "Hz", true, 1000}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        emit view->clicked(window->history()->index(r.row));
        EXPECT_EQ(key_unit(), r.unit);
        EXPECT_EQ(graph(0)->visible(), r.frequency_drawn);
        EXPECT_EQ(graph(1)->visible(), !r.frequency_drawn);
        EXPECT_LE(graph(0)->keyAxis()->range().upper, r.key_upper_at_most);
        EXPECT_GT(graph(0)->keyAxis()->range().upper, r.key_upper_at_most / 10);
    }
    // The frequency run left alone keeps its unit and is drawn.
    view->setCurrentIndex(window->history()->index(1));
    child<QPushButton>("history_clear_button")->click();
    EXPECT_EQ(key_unit(), "Hz");
    EXPECT_TRUE(graph(0)->visible());
}

// Runs drawn together are read on the one value axis shown: each drawn run
// lies on that axis's range, which spans them all. A run just started and
// stopped before its first answer shows no placeholder scale of its own, on
// which the previous run's R would read from -1 V to +1 V.
TEST_P(sweep_window_da2011, every_run_drawn_reads_true_on_the_value_axis_shown)
{
    const auto shown_range = [this] { return graph(window->context()->current_index)->valueAxis()->range(); };
    // As drawn: after the queued replot.
    const auto expect_drawn_on_shown_range = [&](double lowest, double highest) {
        QCoreApplication::processEvents();
        const QCPRange shown = shown_range();
        EXPECT_LE(shown.lower, lowest);
        EXPECT_GE(shown.upper, highest);
        for (QCPGraph *g : qAsConst(window->context()->graphs)) {
            if (!g->visible() || g->data()->isEmpty())
                continue;
            EXPECT_DOUBLE_EQ(g->valueAxis()->range().lower, shown.lower) << g->name().toStdString();
            EXPECT_DOUBLE_EQ(g->valueAxis()->range().upper, shown.upper) << g->name().toStdString();
        }
    };
    // R is 0.1 V to 0.3 V in the first run.
    single_run({2, 0.1, 0.3, 0.1, 10, 0, 0.1});
    {
        SCOPED_TRACE("a run started and stopped before its first answer");
        instrument.latency_ticks = 100;
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(tick_until([this] { return instrument.received.count(QStringLiteral("RALL?;")) == 4; }));
        child<QPushButton>("sweeper_stop_button")->click();
        tick(5);
        instrument.latency_ticks = 1;
        ASSERT_EQ(window->context()->current_index, 1);
        ASSERT_TRUE(graph(1)->data()->isEmpty());
        expect_drawn_on_shown_range(0.1, 0.3);
    }
    {
        SCOPED_TRACE("a run whose R is 5.1 V to 5.3 V");
        instrument.freq[0] = 5000;
        single_run({2, 0.1, 0.3, 0.1, 10, 0, 0.1});
        expect_drawn_on_shown_range(0.1, 5.3);
    }
    {
        SCOPED_TRACE("the first run chosen in the history");
        emit child<QListView>("history_list_view")->clicked(window->history()->index(0));
        expect_drawn_on_shown_range(0.1, 5.3);
    }
    {
        SCOPED_TRACE("the value axis zoomed by hand");
        child<QPushButton>("chart_vertical_button")->click();
        graph(window->context()->current_index)->valueAxis()->setRange(0.2, 0.25);
        graph(0)->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
        expect_drawn_on_shown_range(0.2, 0.25);
    }
}

// A linear step is held to the span from start to stop, as start and stop
// are held to the parameter's range.
TEST_P(sweep_window_da2011, a_typed_step_is_clamped_to_the_span)
{
    const struct {
        sweep_setup setup;
        const char *typed;
        double stored;
        const char *shown;
    } cases[] = {
        {{2, 0.1, 0.9, 0.1, 10, 0, 0.1}, "250 Vrms", 0.8, "800.000mVrms"},
        {{2, 0.1, 0.9, 0.1, 10, 0, 0.1}, "50 mV", 0.05, "50.000mVrms"},
        {{2, 0.9, 0.1, 0.1, 10, 0, 0.1}, "1 V", 0.8, "800.000mVrms"},
        {{2, 0.1, 0.9, 0.1, 10, 0, 0.1}, "-5 V", -0.8, nullptr},
        {{0, 100, 10000, 100, 10, 0, 0.1}, "1 MHz", 9900, "9.900kHz"},
        {{0, 100, 10000, 100, 10, 0, 0.1}, "250 Hz", 250, "250.000Hz"},
        // A one-point run has no span: the step is kept for a later stop.
        {{0, 500, 500, 100, 10, 0, 0.1}, "250 Hz", 250, "250.000Hz"},
    };
    const int32_t high_impedance = 1;
    device_state_store().set_lock_in_parameter(&high_impedance, cfg_lock_in_sine_impedance, 0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        c.setup.store();
        child<QComboBox>("sweeper_parameters_combox")->setCurrentIndex(c.setup.p);
        QLineEdit *edit = type_into("sweeper_step_value_edit", c.typed);
        double stored = 0;
        device_state_store().get_sweeper_parameter(&stored, cfg_sweep_step, c.setup.p);
        EXPECT_NEAR(stored, c.stored, 1e-12);
        if (c.shown) {
            EXPECT_EQ(edit->text().toStdString(), c.shown);
        }
    }
}

TEST_P(sweep_window_da2011, set_up_edits_store_what_they_show)
{
    const struct {
        const char *edit;
        int step_type;
        const char *typed;
        int code;
        double stored;
        const char *shown;
    } cases[] = {
        {"sweeper_start_value_edit", 0, "1.000123 MHz", cfg_sweep_start, 1000123, nullptr},
        {"sweeper_stop_value_edit", 0, "20k", cfg_sweep_stop, 20000, nullptr},
        {"sweeper_step_time_value_edit", 0, "0.05 s", cfg_sweep_step_time, 0.1, nullptr},
        {"sweeper_step_value_edit", 1, "150", cfg_sweep_step_percent, 150, "+150.00 %"},
        {"sweeper_step_value_edit", 0, "250 Hz", cfg_sweep_step, 250, nullptr},
        // Text that cannot be read, or in a unit the edit does not show,
        // changes nothing.
        {"sweeper_stop_value_edit", 0, "fast", cfg_sweep_stop, 20000, nullptr},
        {"sweeper_stop_value_edit", 0, "5 V", cfg_sweep_stop, 20000, nullptr},
        {"sweeper_step_value_edit", 1, "20 Hz", cfg_sweep_step_percent, 150, nullptr},
        {"sweeper_step_time_value_edit", 0, "2 Hz", cfg_sweep_step_time, 0.1, nullptr},
    };
    sweep_setup{}.store();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        child<QComboBox>("sweeper_step_type_combox")->setCurrentIndex(c.step_type);
        QLineEdit *edit = type_into(c.edit, c.typed);
        double stored = 0;
        device_state_store().get_sweeper_parameter(&stored, c.code, 0);
        EXPECT_DOUBLE_EQ(stored, c.stored);
        if (c.shown) {
            EXPECT_EQ(edit->text(), c.shown);
        }
        EXPECT_NE(edit->text(), QString::fromLatin1(c.typed));
    }
}

TEST_P(sweep_window_da2011, the_settings_page_keeps_full_precision_and_skips_values_that_do_not_check)
{
    // Nothing is saved before the set-up is known.
    const QString family = normalize_model(QStringLiteral("DA2011"));
    window->interface_event_run_slot({{app_event_config_save, QStringLiteral("early")}});
    EXPECT_TRUE(sqlite_instance()->page_load(family, "0", "sweep", "frequency", "early").isEmpty());

    window->interface_event_run_slot({{app_event_config_load, QStringLiteral("last")}});
    sweep_setup{0, 12345.678, 1000123.25, 7.5, 12.5, 1, 0.35}.store();
    sweep_setup{3, 0.0123456789, 0.9, 0.05, 3, 1, 0.2}.store();
    window->interface_event_run_slot({{app_event_config_save, QStringLiteral("u1")}});
    sweep_ui_manager::write_store_defaults();
    window->interface_event_run_slot({{app_event_config_load, QStringLiteral("u1")}});
    device_state_store store;
    const struct {
        int p;
        int code;
        double value;
    } expected[] = {{0, cfg_sweep_start, 12345.678},    {0, cfg_sweep_stop, 1000123.25}, {0, cfg_sweep_step, 7.5},
                    {0, cfg_sweep_step_percent, 12.5}, {0, cfg_sweep_step_time, 0.35},  {3, cfg_sweep_start, 0.0123456789},
                    {3, cfg_sweep_step_time, 0.2},     {1, cfg_sweep_start, 100}};
    for (const auto &e : expected) {
        double v = 0;
        store.get_sweeper_parameter(&v, e.code, e.p);
        EXPECT_DOUBLE_EQ(v, e.value) << "parameter " << e.p << " code " << e.code;
    }
    int32_t step_type = 0;
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    EXPECT_EQ(step_type, 1);

    // A page edited outside the program: bad values are skipped, good ones taken.
    sqlite_instance()->config_page_save(family, "0", "sweep", "frequency", "u2",
                                        {{"sweep_start", "1e3;FREQ1,9"}, {"sweep_stop", "nan"},
                                         {"sweep_step", "50"}, {"sweep_type", "7"}});
    window->interface_event_run_slot({{app_event_config_load, QStringLiteral("u2")}});
    double v = 0;
    store.get_sweeper_parameter(&v, cfg_sweep_start, 0);
    EXPECT_DOUBLE_EQ(v, 12345.678);
    store.get_sweeper_parameter(&v, cfg_sweep_stop, 0);
    EXPECT_DOUBLE_EQ(v, 1000123.25);
    store.get_sweeper_parameter(&v, cfg_sweep_step, 0);
    EXPECT_DOUBLE_EQ(v, 50);
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    EXPECT_EQ(step_type, 1);
}

TEST_P(sweep_window_da2011, a_run_keeps_its_swept_parameter_through_a_settings_page_load)
{
    // A reopened tab loads "last"; the device window loads a preset. Either
    // shows parameter 0 afterwards, but a level sweep under way stays one.
    for (const char *user : {"last", "preset_1"}) {
        SCOPED_TRACE(user);
        sweep_setup{2, 0.1, 5, 0.1, 10, 0, 0.1}.store();
        instrument.received.clear();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(tick_until([this] { return instrument.received.count(QStringLiteral("RALL?;")) >= 3; }));
        window->interface_event_run_slot({{app_event_config_load, QString::fromLatin1(user)}});
        QCoreApplication::processEvents();
        instrument.received.clear();
        tick(40);
        ASSERT_FALSE(instrument.received.isEmpty());
        for (const QString &command : qAsConst(instrument.received))
            EXPECT_TRUE(command == QLatin1String("RALL?;") || command.startsWith(QLatin1String("SLVL")))
                << command.toStdString();
        EXPECT_EQ(child<QComboBox>("sweeper_parameters_combox")->currentIndex(), 2);
        child<QPushButton>("sweeper_stop_button")->click();
    }
}

TEST_P(sweep_window_da2011, a_rebuild_stops_the_run_and_the_buttons_show_it)
{
    sweep_setup{0, 100, 10000, 100, 10, 0, 0.1}.store();
    child<QPushButton>("sweeper_loop_button")->click();
    ASSERT_TRUE(tick_until([this] { return instrument.received.count(QStringLiteral("RALL?;")) >= 3; }));
    // The next instrument's description arrives.
    window->interface_rebuild_slot(instrument_fixture->text);
    EXPECT_TRUE(stopped());
    EXPECT_FALSE(child<QPushButton>("sweeper_loop_button")->isChecked());
    EXPECT_TRUE(child<QLineEdit>("sweeper_start_value_edit")->isEnabled());
    instrument.received.clear();
    tick(200);
    EXPECT_TRUE(instrument.received.isEmpty()) << instrument.received.join(QLatin1Char(' ')).toStdString();
}

// Typed start and stop values are held to the swept parameter's range, as
// the panels hold theirs, and the run commands no value beyond it.
TEST_P(sweep_window_da2011, start_and_stop_are_clamped_to_the_swept_parameter_range)
{
    const struct {
        int p;
        const char *edit;
        const char *typed;
        int code;
        double stored;
        const char *first_command;
    } cases[] = {
        {0, "sweeper_start_value_edit", "-5", cfg_sweep_start, 0.001, "FREQ1,0.001;"},
        {0, "sweeper_start_value_edit", "9 MHz", cfg_sweep_start, 5e6, "FREQ1,5000000;"},
        {2, "sweeper_start_value_edit", "1e308", cfg_sweep_start, 10, "SLVL10;"},
        {2, "sweeper_stop_value_edit", "-1 V", cfg_sweep_stop, 0, nullptr},
    };
    device_state_store store;
    const int32_t high_impedance = 1;
    store.set_lock_in_parameter(&high_impedance, cfg_lock_in_sine_impedance, 0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        sweep_setup setup;
        setup.p = c.p;
        setup.start = c.p < 2 ? 100 : 0.1;
        setup.stop = c.p < 2 ? 1000 : 0.5;
        setup.store();
        child<QComboBox>("sweeper_parameters_combox")->setCurrentIndex(c.p);
        QLineEdit *edit = type_into(c.edit, c.typed);
        double stored = 0;
        store.get_sweeper_parameter(&stored, c.code, c.p);
        EXPECT_DOUBLE_EQ(stored, c.stored);
        EXPECT_FALSE(edit->text().contains(QLatin1String("NaN"), Qt::CaseInsensitive)) << edit->text().toStdString();
        if (c.first_command) {
            instrument.received.clear();
            child<QPushButton>("sweeper_singal_button")->click();
            ASSERT_FALSE(instrument.received.isEmpty());
            EXPECT_EQ(instrument.received.first(), c.first_command);
            child<QPushButton>("sweeper_stop_button")->click();
        }
    }
    // A value beyond the range that came in another way (an old page) is
    // still never commanded.
    sweep_setup{0, -5, 1e9, 4999999.999, 10, 0, 0.1}.store();
    instrument.received.clear();
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(tick_until([this] { return stopped(); }));
    EXPECT_EQ(instrument.received.first(), "FREQ1,0.001;");
    EXPECT_TRUE(instrument.received.contains(QStringLiteral("FREQ1,5000000;")));
    for (const QString &command : qAsConst(instrument.received))
        EXPECT_FALSE(command.contains(QLatin1String("e+")) || command.contains(QLatin1Char('-')))
            << command.toStdString();
}

// At a 50 ohm load the sine output shows half the level the instrument
// sets, in its panel and in the sweeper alike.
TEST_P(sweep_window_da2011, a_level_sweep_shows_the_level_at_the_load)
{
    const struct {
        int32_t impedance;
        const char *typed_start;
        const char *typed_stop;
        QStringList commands;
        QVector<double> keys;
    } cases[] = {
        {0, "50 mV", "100 mV", {"SLVL0.1;", "SLVL0.2;"}, {0.05, 0.1}},
        {1, "50 mV", "100 mV", {"SLVL0.05;", "SLVL0.1;"}, {0.05, 0.1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.impedance);
        device_state_store().set_lock_in_parameter(&c.impedance, cfg_lock_in_sine_impedance, 0, 0);
        sweep_setup{2, 1, 2, 0.1, 10, 0, 0.1}.store();
        child<QComboBox>("sweeper_parameters_combox")->setCurrentIndex(2);
        const struct {
            const char *edit;
            const char *text;
        } typed[] = {{"sweeper_start_value_edit", c.typed_start},
                     {"sweeper_stop_value_edit", c.typed_stop},
                     {"sweeper_step_value_edit", "50 mV"}};
        for (const auto &t : typed)
            type_into(t.edit, t.text);
        EXPECT_EQ(child<QLineEdit>("sweeper_start_value_edit")->text().toStdString(), "50.000mVrms");
        instrument.received.clear();
        child<QPushButton>("sweeper_singal_button")->click();
        ASSERT_TRUE(tick_until([this] { return stopped() && window->engine().outstanding_queries() == 0; }));
        instrument.received.removeAll(QStringLiteral("RALL?;"));
        EXPECT_EQ(instrument.received, c.commands);
        const QVector<double> keys = keys_of(graph(window->context()->current_index));
        ASSERT_EQ(keys.size(), c.keys.size());
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(keys[i], c.keys[i], 1e-12) << i;
    }
}

TEST_P(sweep_window_da2011, the_step_time_shows_the_time_the_steps_take)
{
    const struct {
        const char *typed;
        double stored;
        const char *shown;
    } cases[] = {
        {"50 ms", 0.1, "100.000ms"},
        // Steps come on whole 50 ms ticks.
        {"120 ms", 0.15, "150.000ms"},
        {"0.3 s", 0.3, "300.000ms"},
    };
    sweep_setup{}.store();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *edit = type_into("sweeper_step_time_value_edit", c.typed);
        double stored = 0;
        device_state_store().get_sweeper_parameter(&stored, cfg_sweep_step_time, 0);
        EXPECT_NEAR(stored, c.stored, 1e-12);
        EXPECT_EQ(edit->text(), c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(da2011, sweep_window_da2011, ::testing::Values("da2011_capability.json"));

// The parameter list offers what the instrument has: the DA2011 lists a
// second sine output it does not have. A stored parameter the instrument
// lacks gives way to the first one, so Single starts a run.
TEST(sweep_window_sources, only_parameters_the_instrument_has_are_offered)
{
    const struct {
        const char *name;
        edited_instrument::record_edit_function edit;
        bool offered[4];
        const char *first_command;
    } cases[] = {
        {"DA2011", {}, {true, true, true, false}, "FREQ1,100;"},
        {"ZI2012 with one sine output", as_zi2012, {true, true, true, false}, "FREQ1,100;"},
        {"ZI2012 with two sine outputs", as_zi2012_with_two_outputs, {true, true, true, true}, "SLVL2,0.1;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edited_instrument instrument("da2011_capability.json", c.edit);
        ASSERT_TRUE(instrument.parsed_ok);
        sweep_ui_manager::write_store_defaults();
        const int32_t second_output = 3;
        device_state_store().set_sweeper_parameter(&second_output, cfg_sweep_parameter, 0);
        QTabWidget tabs;
        auto *window = new sweep_manager(nullptr, 0.05);
        tabs.addTab(window, QStringLiteral("Sweeper"));
        window->interface_rebuild_slot(instrument.text);
        ASSERT_TRUE(window->is_built());
        auto *box = window->findChild<QComboBox *>(QStringLiteral("sweeper_parameters_combox"));
        auto *items = qobject_cast<QStandardItemModel *>(box->model());
        auto *rows = qobject_cast<QListView *>(box->view());
        ASSERT_TRUE(items && rows);
        ASSERT_EQ(items->rowCount(), 4);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(items->item(p)->isEnabled(), c.offered[p]) << p;
            EXPECT_EQ(rows->isRowHidden(p), !c.offered[p]) << p;
        }
        QStringList sent;
        QObject::connect(window, &sweep_manager::to_app_config_command_signal,
                         [&sent](const QString &command) { sent << command; });
        window->findChild<QPushButton *>(QStringLiteral("sweeper_singal_button"))->click();
        EXPECT_EQ(sent, QStringList{QString::fromLatin1(c.first_command)});
        EXPECT_EQ(box->currentIndex(), c.offered[3] ? 3 : 0);
    }
}

// Both families: the run file of the selected run, header and rows of one width.
TEST_P(sweep_window_test, save_data_writes_the_selected_run_with_the_description_demodulators)
{
    data_save_load_file_app recorder;
    recorder.interface_build_slot(QString());
    QObject::connect(window, &sweep_manager::to_app_save_sample_data_signal,
                     [&](const save_sample_t<sweep_measure_info_t> &request) {
                         recorder.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(request));
                     });
    // Save before any run does nothing.
    child<QPushButton>("save_save_file_button")->click();
    EXPECT_TRUE(child<QTextEdit>("save_save_path_edit")->toPlainText().isEmpty());

    for (double start : {100.0, 200.0, 300.0, 400.0})
        single_run({0, start, start + 300, 100, 10, 0, 0.1});
    auto *view = child<QListView>("history_list_view");
    // Save Data of History row `row`, with `meanwhile` done before its rows
    // are written; the file's name and lines.
    struct saved {
        QString path;
        QStringList lines;
    };
    const auto save_row = [&](int row, const std::function<void()> &meanwhile) {
        emit view->clicked(window->history()->index(row));
        child<QPushButton>("save_save_file_button")->click();
        saved file{child<QTextEdit>("save_save_path_edit")->toPlainText().section(QLatin1Char('\n'), 0, 0), {}};
        meanwhile();
        tick(3);
        recorder.process_save_queue();
        QFile written(file.path);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly)) << file.path.toStdString();
        file.lines = QString::fromLatin1(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return file;
    };
    // Another run picked before the rows are written: the file still gets
    // the run it is named after.
    const saved third = save_row(2, [&] { emit view->clicked(window->history()->index(0)); });
    EXPECT_TRUE(QFileInfo(third.path).fileName().startsWith(QStringLiteral("data_sweep_")));
    const QStringList &lines = third.lines;
    const bool six = QString::fromLatin1(GetParam()).startsWith(QLatin1String("va2041"));
    const int columns = six ? 29 : 39;
    ASSERT_EQ(lines.size(), 5 + 4);
    EXPECT_EQ(lines[0], "Module: Sweep");
    EXPECT_EQ(lines[1], "Sweep 3");
    EXPECT_EQ(lines[4].split(QLatin1Char(',')).size(), columns);
    for (int row = 0; row < 4; ++row) {
        const QStringList fields = lines[5 + row].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), columns) << row;
        EXPECT_EQ(fields[0].toULongLong(), window->runs()[2].points()[row].timestamp);
        EXPECT_DOUBLE_EQ(fields[columns - 2].toDouble(), 300.0 + 100 * row);
    }

    // A run that lost its third answer: read as plain CSV, row k is point k,
    // the lost one a row of "nan", and the run is named incomplete.
    instrument.lost_answers = {instrument.received.count(QStringLiteral("RALL?;")) + 2};
    single_run({0, 100, 500, 100, 10, 0, 0.1});
    const QStringList rows = save_row(4, [] {}).lines;
    ASSERT_EQ(rows.size(), 5 + 5);
    EXPECT_EQ(rows[1], "Sweep 5 (incomplete: 1 of 5 points missing)");
    EXPECT_EQ(rows[4], lines[4]);
    for (int row = 0; row < 5; ++row) {
        const QStringList fields = rows[5 + row].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), columns) << row;
        if (row == 2) {
            EXPECT_EQ(fields.count(QStringLiteral("nan")), columns);
        } else {
            EXPECT_DOUBLE_EQ(fields[columns - 2].toDouble(), 100.0 * (row + 1)) << row;
            EXPECT_NEAR(fields[1].toDouble(), 1e-3 * 100.0 * (row + 1), 1e-9) << row;
        }
    }

    // An earlier run cleared before the rows are written: the file still
    // gets the run it is named after.
    const QStringList named = save_row(1, [&] {
                                  view->setCurrentIndex(window->history()->index(0));
                                  child<QPushButton>("history_clear_button")->click();
                              }).lines;
    ASSERT_EQ(named.size(), 5 + 4);
    EXPECT_EQ(named[1], "Sweep 2");
    for (int row = 0; row < 4; ++row)
        EXPECT_DOUBLE_EQ(named[5 + row].split(QLatin1Char(',')).value(columns - 2).toDouble(), 200.0 + 100 * row)
            << row;
    // With run 1 cleared, run 2 stands in the first row and keeps its name
    // there, and so does the run after it.
    EXPECT_EQ(save_row(0, [] {}).lines.value(1), "Sweep 2");
    EXPECT_EQ(save_row(1, [] {}).lines.value(1), "Sweep 3");
}

INSTANTIATE_TEST_SUITE_P(families, sweep_window_test,
                         ::testing::Values("da2011_capability.json", "va2041_capability.json"));

} // namespace
