// End to end: the application connects to the simulated DA2011 and a user
// works the plotter: opens it, adds signals of each unit, switches signal
// input 1 to its current input, lets a minute and more of instrument time
// pass with the 1 min span, stops and saves a CSV file, and closes it. A
// user who connects one instrument after another, or opens the plotter
// before the instrument has reported its record rate, saves what the chart
// shows. And a plotter hidden behind another tab falls behind the
// simulator's flood on a starved GUI thread: the COM light tells the loss
// once per episode.

#include "tools/plotter/plotter_display_app.h"

#include "link/analysis_packet_app.h"
#include "model/app_log.h"
#include "model/data_loss_watch.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "shell/device_connect_dialog.h"
#include "shell/display_application_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "tests/common/loss_quiet_span.h"
#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "toolkit/chart_series.h"
#include "toolkit/lock_in_axis.h"
#include "tools/status_bar/monitor_display_app.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int wait_ms = 30000;
constexpr double dds_clock_hz = 2e8;
constexpr int plotter_window_index = 3; // open_function_window's index of "Plotter"
constexpr int current_input_source = 2;
constexpr int device_window_index = 0;
constexpr int aux_window_index = 9;
// The COM light's colours.
const QString red = QStringLiteral("rgb(230, 30, 30)");
const QString grey = QStringLiteral("rgb(217, 217, 217)");
// A jump of graph 0's instrument time of more than this is a lost stretch:
// drawn records lie a thinning step apart.
constexpr double lost_stretch_s = 1.0;

QString value_unit(const QCPGraph *graph)
{
    return qobject_cast<lock_in_axis *>(graph->valueAxis())->unit();
}

void close_tabs_of(main_window &window, const std::function<bool(QWidget *)> &which)
{
    for (QTabWidget *pane : window.findChildren<QTabWidget *>()) {
        for (int tab = pane->count() - 1; tab >= 0; --tab) {
            if (which(pane->widget(tab)))
                emit pane->tabCloseRequested(tab);
        }
    }
}

// What an episode of the instrument's drops told: the fewest and the most
// records left out, equal where the count is exact.
struct told_count {
    qint64 fewest = 0;
    qint64 most = 0;
    bool operator==(const told_count &other) const { return fewest == other.fewest && most == other.most; }
    told_count &operator+=(const told_count &other)
    {
        fewest += other.fewest;
        most += other.most;
        return *this;
    }
};

told_count exactly(qint64 count)
{
    return {count, count};
}

void PrintTo(const told_count &told, std::ostream *os)
{
    *os << "{fewest " << told.fewest << ", most " << told.most << "}";
}

// The log's lines for episodes of the instrument's drops: their starts, and
// the totals of those that ended, in order.
struct instrument_drop_log {
    int started = 0;
    QVector<told_count> totals;
    QStringList lines;
};

instrument_drop_log instrument_drops_logged()
{
    instrument_drop_log logged;
    QFile log(app_log_file_path());
    if (!log.open(QIODevice::ReadOnly))
        return logged;
    static const QRegularExpression ended(
        QStringLiteral("the instrument dropped (?:at least (\\d+) and up to (\\d+)|(\\d+)) records? for want of room "
                       "on the link from "));
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        logged.started += line.contains(QLatin1String("the instrument began dropping records")) ? 1 : 0;
        if (line.contains(QLatin1String("the instrument")))
            logged.lines << line;
        const QRegularExpressionMatch match = ended.match(line);
        if (!match.hasMatch())
            continue;
        if (match.capturedLength(3) > 0)
            logged.totals.append(exactly(match.captured(3).toLongLong()));
        else
            logged.totals.append({match.captured(1).toLongLong(), match.captured(2).toLongLong()});
    }
    return logged;
}

// The instrument's drops the console told since `before`: the totals of
// the episodes that ended, once every episode begun since has ended (none
// while one is still on).
std::optional<told_count> told_since(const instrument_drop_log &before)
{
    const instrument_drop_log logged = instrument_drops_logged();
    if (logged.totals.size() - before.totals.size() != logged.started - before.started)
        return std::nullopt;
    told_count told;
    for (int i = before.totals.size(); i < logged.totals.size(); ++i)
        told += logged.totals.at(i);
    return told;
}

// Waits until no loss is on and every episode of the instrument's drops
// begun since `before` has ended; what they told.
std::optional<told_count> told_once_ended(const instrument_drop_log &before)
{
    std::optional<told_count> told;
    const bool ended = QTest::qWaitFor(
        [&] {
            told = told_since(before);
            return told && !data_loss_watch::instance().losing();
        },
        wait_ms);
    return ended ? told : std::nullopt;
}

// What the instrument dropped and the console told of it from here on,
// with the COM light's turns: the set-up of a loss count.
struct losses_from_here {
    explicit losses_from_here(sim_test_peer &instrument)
        : instrument(instrument), dropped_before(instrument.dropped_records()),
          countable_before(instrument.countable_drops())
    {
    }
    qint64 dropped() const { return instrument.dropped_records() - dropped_before; }
    qint64 countable() const { return instrument.countable_drops() - countable_before; }
    // Episodes of the instrument's drops begun since.
    int episodes() const { return instrument_drops_logged().started - before.started; }
    std::optional<told_count> told_once_ended() const { return ::told_once_ended(before); }
    std::string log() const { return instrument_drops_logged().lines.join(QLatin1Char('\n')).toStdString(); }

    sim_test_peer &instrument;
    const instrument_drop_log before = instrument_drops_logged();
    const qint64 dropped_before;
    const qint64 countable_before;
    QSignalSpy losing{&data_loss_watch::instance(), &data_loss_watch::losing_changed};
};

// Sends a command text through the link controller, as a window does.
void send_command(system_initializations *init, const QString &text)
{
    app_config_signal_info_t info;
    info.events.append({app_event_command, text});
    init->link_controller()->communication_app_tranfser_write_slot(info);
}

// Connects (over the instrument's terminal, or over TCP), and closes the
// windows the connect opened again, so that the plotter, once opened, is
// the stream's only user. Null when the connect, the windows or the
// stream's switching on and off did not come.
plotter_display_app *connected_plotter_with_no_window_open(main_window &window, sim_test_peer &instrument,
                                                           bool over_tcp = false)
{
    auto *plotter = connected_tool<plotter_display_app>(window, display_application_manager::plotter_slot, wait_ms,
                                                        over_tcp ? connect_over_network : connect_over_usb);
    auto *upper = upper_pane(window);
    auto *lower = lower_pane(window);
    if (!plotter || !upper || !lower ||
        !QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, wait_ms) ||
        !instrument.wait_for_command(QStringLiteral("HTON1"), wait_ms))
        return nullptr;
    QTest::qWait(500);
    close_tabs_of(window, [](QWidget *) { return true; });
    return instrument.wait_for_command(QStringLiteral("HTON0"), wait_ms) ? plotter : nullptr;
}

// The console against a simulated DA2011 over its terminal.
class plotter_sim : public ::testing::Test
{
protected:
    void SetUp() override { keep_link_on_loopback(); }

    // The simulator started with `options`, the console connected to it
    // (over its terminal, or over TCP on loopback) and the plotter's window
    // not open.
    void connect_plotter(const QStringList &options = {"--echo-commands"}, bool over_tcp = false)
    {
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), options));
        if (over_tcp) {
            point_ethernet_at(da2011.udp_port, da2011.tcp_port);
            window = std::make_unique<main_window>();
            window->show();
        } else {
            window = shown_main_window_listing(da2011);
        }
        init = window->initializations();
        plotter = connected_plotter_with_no_window_open(*window, da2011, over_tcp);
        ASSERT_NE(plotter, nullptr);
    }

    // The plotter's window opened, which asks for the demodulator records.
    void open_plotter()
    {
        init->display_manager()->open_function_window(plotter_window_index);
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), wait_ms));
    }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    system_initializations *init = nullptr;
    plotter_display_app *plotter = nullptr;
};

TEST_F(plotter_sim, a_user_plots_signals_over_a_minute_changes_the_span_and_saves_a_csv_file)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter());

    // Opening it asks for the demodulator records and draws the first signal
    // against a time axis that ends at 0.
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    chart_context *chart = plotter->context();
    QCPGraph *graph_0 = chart->graphs.at(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return graph_0->dataCount() > 10 && graph_0->data()->constBegin()->key < -0.05; }, wait_ms));
    EXPECT_EQ((graph_0->data()->constEnd() - 1)->key, 0.0);
    EXPECT_EQ(qobject_cast<lock_in_axis *>(graph_0->keyAxis())->unit(), "s");
    EXPECT_EQ(value_unit(graph_0), "V");

    // Signal input 1 becomes the current input at the instrument; the graphs
    // added afterwards take their units at once, graph 0 once confirmed.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply ISRC1,2")));
    device_state_store store;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int32_t source = 0;
            store.get_lock_in_parameter(&source, cfg_lock_in_input_source, 0, 0);
            return source == current_input_source;
        },
        wait_ms));
    auto *offered = plotter->findChild<QComboBox *>(QStringLiteral("chart_wave_class_combobox"));
    for (const char *name : {"X Demod2", "Theta Demod1", "Osc1 Freq"}) {
        offered->setCurrentIndex(offered->findText(QString::fromLatin1(name)));
        plotter->findChild<QPushButton *>(QStringLiteral("add_signal_button"))->click();
    }
    ASSERT_EQ(chart->graphs.size(), 4);
    EXPECT_EQ(value_unit(chart->graphs.at(1)), "A");
    EXPECT_EQ(value_unit(chart->graphs.at(2)), "\u00b0");
    EXPECT_EQ(value_unit(chart->graphs.at(3)), "Hz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return value_unit(graph_0) == QLatin1String("A"); }, wait_ms));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QCPGraph *graph : chart->graphs)
                if (graph->dataCount() < 10)
                    return false;
            return true;
        },
        wait_ms));

    // The 1 min span: with the instrument sending as fast as the link takes,
    // more than a minute of instrument time passes within seconds, and every
    // graph keeps less than the last minute.
    auto *spans = plotter->findChild<QComboBox *>(QStringLiteral("chart_wave_sample_length_combobox"));
    spans->setCurrentIndex(spans->findText(QStringLiteral("1 min")));
    // A loaded machine may lose a stretch of the flood: graph 0's instrument
    // time then jumps, and a jump of more than the span leaves only what came
    // after it. The minute is counted from the last jump.
    bool drawing = false;
    quint64 minute_from = 0;
    quint64 last_tick = 0;
    int lost_stretches = 0;
    int untold_stretches = 0; // lost since the COM light was last seen red
    QObject::connect(plotter, &plotter_hs_manager::chart_data_display_flush_signal_send,
                     [&](uint channel, const QSharedPointer<QVector<rxy_measure_info_t>> &records) {
                         if (channel != 0)
                             return;
                         for (const rxy_measure_info_t &record : qAsConst(*records)) {
                             const quint64 tick = record.timestamp;
                             if (!drawing || double(tick - last_tick) / dds_clock_hz > lost_stretch_s) {
                                 lost_stretches += drawing;
                                 untold_stretches += drawing;
                                 minute_from = tick;
                             }
                             drawing = true;
                             last_tick = tick;
                         }
                     });
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    const auto all_told = [&] {
        if (com->styleSheet().contains(red))
            untold_stretches = 0;
        return untold_stretches == 0;
    };
    ASSERT_TRUE(da2011.control(QStringLiteral("flood on")));
    // One stretch is lost for sure: the instrument drops 1.5 s of records.
    ASSERT_TRUE(da2011.control(QStringLiteral("drop 1500")));
    const bool minute_passed = QTest::qWaitFor(
        [&] {
            all_told();
            return drawing && double(last_tick - minute_from) / dds_clock_hz > 70;
        },
        4 * wait_ms);
    ASSERT_TRUE(da2011.control(QStringLiteral("flood off")));
    ASSERT_TRUE(minute_passed);
    // A lost stretch is accepted only as the COM light tells it: red after
    // each stretch, not once for all of them.
    EXPECT_TRUE(QTest::qWaitFor(all_told, wait_ms))
        << untold_stretches << " of " << lost_stretches << " lost stretches came after the COM light was last red";
    EXPECT_GE(lost_stretches, 1);
    EXPECT_GE(instrument_drops_logged().started, 1);
    RecordProperty("lost_stretches", lost_stretches);
    QTest::qWait(500);
    for (int g = 0; g < chart->graphs.size(); ++g) {
        const chart_series *series = chart->series.at(g);
        EXPECT_LT(series->keys.last() - series->keys.first(), 60.0) << g;
        EXPECT_GT(series->keys.last() - series->keys.first(), 50.0) << g;
        EXPECT_GT(chart->graphs.at(g)->data()->constBegin()->key, -60.0 - 1e-6) << g;
        const plotter_series &buffer = *plotter->export_buffers().at(std::size_t(g));
        EXPECT_LE(qint64(buffer.keys.size()), buffer.point_limit) << g;
    }

    // Stopped, the chart and the buffers hold still; "Save Data" writes them.
    plotter->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    QTest::qWait(300);
    QVector<plotter_series_points> exported;
    QObject::connect(plotter, &plotter_hs_manager::to_app_save_sample_data_signal,
                     [&](const save_sample_t<plotter_series_points> &request) {
                         if (request.action == save_action_write)
                             exported = request.samples;
                     });
    plotter->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = plotter->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_plotter_")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.size() == 4; }, wait_ms));
    int longest = 0;
    for (const plotter_series_points &points : qAsConst(exported))
        longest = std::max(longest, int(points.size()));
    const QStringList lines = file_lines_once(path, 5 + longest, wait_ms);
    ASSERT_EQ(lines.size(), 5 + longest) << lines.size() << " lines for " << longest << " points";
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: Plotter", "Graph,1,2,3,4,", "Device: DA2011"}));
    EXPECT_EQ(lines[4], "Timestamp,R Demod1,Timestamp,X Demod2,Timestamp,Theta Demod1,Timestamp,Osc1 Freq,");
    for (int h = 0; h < longest; ++h) {
        const QStringList fields = lines[5 + h].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 8) << h;
        for (int g = 0; g < 4; ++g) {
            const QString expected =
                h < exported[g].size() ? QString::number(exported[g][h].second, 'e', 9) : QString();
            ASSERT_EQ(fields[2 * g + 1], expected) << "row " << h << ", graph " << g;
        }
    }
    // The newest values drawn are among the newest values saved.
    for (int g = 0; g < 4; ++g) {
        QSet<double> saved;
        for (int i = std::max(0, int(exported[g].size()) - 2000); i < exported[g].size(); ++i)
            saved.insert(exported[g][i].second);
        int checked = 0;
        for (auto point = chart->graphs.at(g)->data()->constEnd(); checked < 100;) {
            --point;
            ASSERT_TRUE(saved.contains(point->value)) << "graph " << g << " at " << point->key;
            ++checked;
        }
    }

    // Closing its tab ends the stream.
    close_tabs_of(*window, [this](QWidget *tab) { return tab == plotter; });
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), wait_ms));
}

// The simulators' test signals: a flat device answers oscillator 1 with the
// amplitude (volts peak) at the phase; R is its rms value.
constexpr double da2011_r_v = 0.3 / M_SQRT2;
constexpr double zi2012_r_v = 0.05 / M_SQRT2;
// Noise and filter settling keep R this close to its value.
constexpr double r_tolerance_v = 0.005;
// Rows of a file lie one record step apart; a stretch of another connection
// would lie seconds away.
constexpr double largest_row_step_s = 0.1;

// The instrument page's USB card of the model; null while none is listed.
instrument_type_widget *usb_card_of(const main_window &window, const QString &model)
{
    for (instrument_type_widget *card : window.page_manager()->cards()) {
        const auto *label = card->findChild<QLabel *>(QStringLiteral("instrument_model_label"));
        if (!card->usb_port().isEmpty() && label && label->text() == model)
            return card;
    }
    return nullptr;
}

// The plotter's first drawn record of graph 0 after it is made.
struct first_drawn_record {
    explicit first_drawn_record(plotter_hs_manager *plotter)
    {
        QObject::connect(plotter, &plotter_hs_manager::chart_data_display_flush_signal_send, &receiver,
                         [this](uint channel, const QSharedPointer<QVector<rxy_measure_info_t>> &records) {
                             if (channel == 0 && !seen && records && !records->isEmpty()) {
                                 seen = true;
                                 timestamp = qint64(records->first().timestamp);
                                 r = records->first().r[0];
                             }
                         });
    }
    QObject receiver;
    bool seen = false;
    qint64 timestamp = 0;
    double r = 0;
};

// A user's session with two instruments on USB: connects to either by its
// card, opens the plotter, saves its data, disconnects through the
// connection dialog.
class plotter_two_instruments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {"--device", "flat", "--amplitude", "0.3"}));
        ASSERT_TRUE(zi2012.start(QStringLiteral("ZI2012"),
                                 {"--device", "flat", "--amplitude", "0.05", "--signal-phase", "45"}));
        window = main_window_listing(da2011.pty_path);
        window->initializations()->link_controller()->device_manager()->transport().serial_driver()
            .add_listed_port_for_tests(zi2012.pty_path);
        window->show();
        plotter = qobject_cast<plotter_display_app *>(
            window->initializations()->window_table()[display_application_manager::plotter_slot].data());
        ASSERT_NE(plotter, nullptr);
    }

    // Connects to the model's card and opens the plotter once the windows of
    // the connect are up; false when any step did not come.
    bool connect_and_open_plotter(const QString &model)
    {
        QSignalSpy rebuilt(plotter, &plotter_display_app::to_manager_interface_rebuild_signal);
        if (!QTest::qWaitFor([&] { return usb_card_of(*window, model) != nullptr; }, wait_ms))
            return false;
        QTest::mouseClick(
            usb_card_of(*window, model)->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
            Qt::LeftButton);
        auto *upper = upper_pane(*window);
        auto *lower = lower_pane(*window);
        if (!QTest::qWaitFor([&] { return !rebuilt.isEmpty() && upper->count() + lower->count() == 2; }, wait_ms) ||
            !plotter->is_built() || plotter->description().model != model)
            return false;
        window->initializations()->display_manager()->open_function_window(plotter_window_index);
        return true;
    }

    void disconnect_in_the_dialog()
    {
        lock_in_menu_bar_manager *bar = window->menu_bar();
        bar->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
        auto *button = bar->connect_dialog_window()->findChild<QPushButton *>(QStringLiteral("USB_Connect_Button"));
        ASSERT_EQ(button->text(), "Disconnect");
        QTest::mouseClick(button, Qt::LeftButton);
        communication_app *link = window->initializations()->link_controller();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return link->current_link_state() == communication_app::link_idle_poll &&
                       upper_pane(*window)->count() + lower_pane(*window)->count() == 0;
            },
            wait_ms));
    }

    // Waits until graph 0 spans `seconds` of instrument time.
    bool chart_spans(double seconds) const
    {
        const chart_series *series = plotter->context()->series.at(0);
        return QTest::qWaitFor(
            [&] { return !series->keys.isEmpty() && series->keys.last() - series->keys.first() > seconds; },
            wait_ms);
    }

    // "Save Data": what the plotter handed the recorder, and the file's lines
    // once they are all written.
    void save_data(QVector<plotter_series_points> &exported, QStringList &lines) const
    {
        QObject receiver;
        QObject::connect(plotter, &plotter_hs_manager::to_app_save_sample_data_signal, &receiver,
                         [&](const save_sample_t<plotter_series_points> &request) {
                             if (request.action == save_action_write && !request.samples.isEmpty())
                                 exported = request.samples;
                         });
        plotter->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
        const QString path = plotter->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return exported.size() == 1; }, wait_ms));
        lines = file_lines_once(path, 5 + exported[0].size(), wait_ms);
        ASSERT_EQ(lines.size(), 5 + exported[0].size());
    }

    // The file of one graph holds the instrument's R at one record step from
    // time 0, beginning with the chart's first point, which is the first
    // record drawn since the connect.
    void expect_rows_of_one_connection(const QVector<plotter_series_points> &exported, const QStringList &lines,
                                       const first_drawn_record &first, double r_v, const std::string &tag) const
    {
        ASSERT_TRUE(first.seen);
        ASSERT_FALSE(exported[0].isEmpty());
        EXPECT_EQ(exported[0].first().first, first.timestamp);
        EXPECT_EQ(exported[0].first().second, first.r);
        EXPECT_EQ(plotter->context()->graphs.at(0)->data()->constBegin()->value, first.r);
        // Rows of another R, or not after the row before, are counted; the
        // first of them is named.
        int other_r_rows = 0;
        int unordered_rows = 0;
        QString first_stray;
        double previous_s = -1;
        double largest_step_s = 0;
        for (int row = 5; row < lines.size(); ++row) {
            const QStringList fields = lines[row].split(QLatin1Char(','));
            ASSERT_EQ(fields.size(), 2) << row;
            const double time_s = fields[0].toDouble();
            const bool other_r = std::abs(fields[1].toDouble() - r_v) > r_tolerance_v;
            const bool unordered = time_s <= previous_s;
            other_r_rows += other_r;
            unordered_rows += unordered;
            if ((other_r || unordered) && first_stray.isEmpty())
                first_stray = QStringLiteral("row %1: %2").arg(row).arg(lines[row]);
            if (row > 5)
                largest_step_s = std::max(largest_step_s, time_s - previous_s);
            previous_s = time_s;
        }
        EXPECT_EQ(other_r_rows, 0) << first_stray.toStdString();
        EXPECT_EQ(unordered_rows, 0) << first_stray.toStdString();
        EXPECT_EQ(fields_of(lines, 5).value(0).toDouble(), 0.0);
        EXPECT_LT(largest_step_s, largest_row_step_s);
        EXPECT_EQ(fields_of(lines, 5).value(1).toStdString(), QString::number(first.r, 'e', 9).toStdString());
        RecordProperty(tag + "_rows", int(lines.size() - 5));
        RecordProperty(tag + "_first_r", fields_of(lines, 5).value(1).toStdString());
        RecordProperty(tag + "_last_r", fields_of(lines, lines.size() - 1).value(1).toStdString());
        RecordProperty(tag + "_last_time_s", fields_of(lines, lines.size() - 1).value(0).toStdString());
        RecordProperty(tag + "_largest_step_s", QString::number(largest_step_s).toStdString());
    }

    static QStringList fields_of(const QStringList &lines, int row) { return lines.value(row).split(QLatin1Char(',')); }

    sim_test_peer da2011;
    sim_test_peer zi2012;
    std::unique_ptr<main_window> window;
    plotter_display_app *plotter = nullptr;
};

// DA2011 plotted for 3 s, then the ZI2012 connected: its chart and its file
// hold the ZI2012's R alone, on one time base. Connected again, it starts
// afresh once more.
TEST_F(plotter_two_instruments, save_data_holds_only_what_the_instrument_now_connected_measured)
{
    ASSERT_TRUE(connect_and_open_plotter(QStringLiteral("DA2011")));
    ASSERT_TRUE(chart_spans(3.0));
    EXPECT_NEAR((plotter->context()->graphs.at(0)->data()->constEnd() - 1)->value, da2011_r_v, r_tolerance_v);
    ASSERT_NO_FATAL_FAILURE(disconnect_in_the_dialog());

    for (const char *round : {"another_model", "same_again"}) {
        SCOPED_TRACE(round);
        first_drawn_record first(plotter);
        ASSERT_TRUE(connect_and_open_plotter(QStringLiteral("ZI2012")));
        ASSERT_TRUE(chart_spans(1.0));
        QVector<plotter_series_points> exported;
        QStringList lines;
        ASSERT_NO_FATAL_FAILURE(save_data(exported, lines));
        EXPECT_EQ(lines[2], "Device: ZI2012");
        expect_rows_of_one_connection(exported, lines, first, zi2012_r_v, round);
        ASSERT_NO_FATAL_FAILURE(disconnect_in_the_dialog());
    }
}

// The instrument reports its record rate only with its first configuration
// block, here 5 s after the connect: the plotter opened at once draws from
// the first record, and its file begins with that record too.
TEST_F(plotter_sim, a_plotter_opened_before_the_record_rate_is_known_saves_from_its_first_drawn_point)
{
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {"--device", "flat", "--config-interval-ms", "5000"}));
    window = shown_main_window_listing(da2011);
    plotter = connected_tool<plotter_display_app>(*window, display_application_manager::plotter_slot, wait_ms);
    ASSERT_NE(plotter, nullptr);
    device_state_store store;
    std::optional<quint64> blocks_at_first_draw;
    first_drawn_record first(plotter);
    QObject::connect(plotter, &plotter_hs_manager::chart_data_display_flush_signal_send, &first.receiver,
                     [&](uint, const QSharedPointer<QVector<rxy_measure_info_t>> &) {
                         if (!blocks_at_first_draw)
                             blocks_at_first_draw = store.config_block_count();
                     });
    window->initializations()->display_manager()->open_function_window(plotter_window_index);
    // A span the test cannot outlast: the chart keeps its first point.
    auto *spans = plotter->findChild<QComboBox *>(QStringLiteral("chart_wave_sample_length_combobox"));
    spans->setCurrentIndex(spans->findText(QStringLiteral("1 min")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.seen; }, wait_ms));
    ASSERT_EQ(blocks_at_first_draw.value_or(1), 0u) << "the rate was known before the plotter drew";

    // Once the rate is known, a few ticks more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.config_block_count() > 0; }, wait_ms));
    const chart_series *series = plotter->context()->series.at(0);
    const double known_at_s = series->keys.last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return series->keys.last() > known_at_s + 0.5; }, wait_ms));

    QVector<plotter_series_points> exported;
    QObject::connect(plotter, &plotter_hs_manager::to_app_save_sample_data_signal,
                     [&](const save_sample_t<plotter_series_points> &request) {
                         if (request.action == save_action_write && !request.samples.isEmpty())
                             exported = request.samples;
                     });
    plotter->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = plotter->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.size() == 1; }, wait_ms));
    const QStringList lines = file_lines_once(path, 5 + exported[0].size(), wait_ms);
    ASSERT_EQ(lines.size(), 5 + exported[0].size());

    const QCPGraphData &chart_first = *plotter->context()->graphs.at(0)->data()->constBegin();
    const QStringList first_row = lines[5].split(QLatin1Char(','));
    ASSERT_EQ(first_row.size(), 2);
    EXPECT_EQ(exported[0].first().first, first.timestamp);
    EXPECT_EQ(chart_first.value, first.r);
    EXPECT_EQ(first_row[0].toDouble(), 0.0);
    EXPECT_EQ(first_row[1].toStdString(), QString::number(chart_first.value, 'e', 9).toStdString());
    RecordProperty("chart_first_key_s", QString::number(chart_first.key).toStdString());
    RecordProperty("chart_first_value", QString::number(chart_first.value, 'e', 9).toStdString());
    RecordProperty("file_first_row", lines[5].toStdString());
    RecordProperty("file_last_row", lines.last().toStdString());
    RecordProperty("rows", int(lines.size() - 5));
}

constexpr const char *fell_behind = "plotter window fell behind the data stream";
// Starved spells of the GUI thread tried at most.
constexpr int max_spells = 6;
// The GUI thread is starved in spells of two stalls, each followed by a
// moment of events. The first stall lasts until the analysis stage holds
// back its hand-over and has a whole parse pass of the stream waiting. The
// second begins as the analysis stage hands that pass over, and lasts until
// it is held back in flight; at the next moment of events it reaches the
// plotter between two of its ticks. A pass of 160-byte frames is some
// 105,000 records, more than the plotter's intake holds (75,400), so the
// plotter drops. Measured in stream bytes rather than time, the stalls fit
// the machine's load, and they end long before the analysis stage's own
// receive bound.
constexpr qsizetype stall_backlog_bytes = analysis_packet_app::default_parse_bytes_per_pass;
constexpr qsizetype stall_backlog_limit_bytes = 3 * analysis_packet_app::default_receive_limit_bytes / 4;
// How long the events run after a spell for the backlog to reach the plotter.
constexpr int settle_ms = 2000;
// Plotter ticks in a row without a drop between two falls behind: more than
// the clean reads that would end an episode if the quiet span did not.
constexpr int clean_ticks_between = loss_episode::default_clean_reads_to_end + 2;
// The quiet span up to the second fall behind, however long the machine
// takes to starve the plotter twice; then a short one, so the episode's end
// comes soon after the flood's.
constexpr int between_falls_quiet_ms = 3600 * 1000;
constexpr int end_quiet_ms = 3000;

int log_lines_with(const char *text)
{
    QFile log(app_log_file_path());
    return log.open(QIODevice::ReadOnly) ? log.readAll().count(text) : 0;
}

// The GUI thread sleeps while the stream goes on, until the analysis stage
// holds back its hand-over with `backlog_bytes` of the stream waiting, or
// its backlog nears its bound (a pass may take long on a loaded machine). A
// stream that stopped ends it after wait_ms.
void stall(const analysis_packet_app &analysis, qsizetype backlog_bytes)
{
    QElapsedTimer stalled;
    stalled.start();
    const auto backlogged = [&] {
        const qsizetype waiting = analysis.waiting_bytes();
        return waiting >= stall_backlog_limit_bytes ||
               (waiting >= backlog_bytes &&
                analysis.cycles_in_flight() == analysis_packet_app::max_cycles_in_flight);
    };
    while (!backlogged() && stalled.elapsed() < wait_ms)
        QThread::msleep(10);
    QCoreApplication::processEvents();
}

// The loaded machine, in spells until the plotter's intake drops (at most
// max_spells); after each spell the events run until the backlog has
// reached the plotter. Whether it dropped.
bool starve_until_dropped(const plotter_hs_manager &plotter, const analysis_packet_app &analysis)
{
    for (int spell = 0; spell < max_spells; ++spell) {
        const qint64 dropped = plotter.intake().dropped();
        stall(analysis, stall_backlog_bytes);
        stall(analysis, 0);
        if (QTest::qWaitFor([&] { return plotter.intake().dropped() > dropped; }, settle_ms))
            return true;
    }
    return false;
}

TEST_F(plotter_sim, a_hidden_plotter_falling_behind_a_flood_lights_the_com_light_once_per_episode)
{
    loss_quiet_span long_quiet(between_falls_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    auto *upper = upper_pane(*window);

    // The plotter goes up, the device window down and the aux window up in
    // front of the plotter. Neither of those takes demodulator records: the
    // hidden plotter is the stream's only user.
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    init->display_manager()->open_function_window(device_window_index);
    init->display_manager()->open_function_window(aux_window_index);
    ASSERT_EQ(upper->count(), 2);
    ASSERT_EQ(upper->indexOf(plotter), 0);
    ASSERT_NE(upper->currentWidget(), plotter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plotter->isVisible(); }, wait_ms));

    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    ASSERT_FALSE(data_loss_watch::instance().losing());
    ASSERT_FALSE(com->styleSheet().contains(red));
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    std::atomic<int> analysis_losses{0};
    QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal,
                     [&](const app_config_signal_info_t &) { ++analysis_losses; });
    // Ticks of the plotter since it last dropped.
    int clean_ticks = 0;
    qint64 dropped_at_tick = 0;
    QObject::connect(plotter, &plotter_hs_manager::chart_tools_display_flush_signal_send, [&] {
        const qint64 dropped = plotter->intake().dropped();
        clean_ticks = dropped == dropped_at_tick ? clean_ticks + 1 : 0;
        dropped_at_tick = dropped;
    });
    const int logged_before = log_lines_with(fell_behind);

    // Hidden, it still takes the flood's records.
    const qint64 taken_before = plotter->intake().taken();
    ASSERT_TRUE(da2011.control(QStringLiteral("flood on")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return plotter->intake().taken() > taken_before; }, wait_ms));

    // Starved, it falls behind: the light turns red.
    const analysis_packet_app &analysis = *init->packet_analysis();
    ASSERT_TRUE(starve_until_dropped(*plotter, analysis))
        << "the plotter dropped nothing in " << max_spells << " starved spells";
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(red); }, wait_ms))
        << com->styleSheet().toStdString();
    // The window's drop alone lit it: the analysis stage had lost nothing.
    EXPECT_EQ(analysis_losses.load(), 0);

    // It keeps up for longer than the clean reads, then falls behind again
    // within the quiet span: the same episode.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clean_ticks > clean_ticks_between; }, wait_ms));
    const qint64 first_drop = plotter->intake().dropped();
    ASSERT_TRUE(starve_until_dropped(*plotter, analysis));
    const qint64 second_drop = plotter->intake().dropped() - first_drop;
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_TRUE(da2011.control(QStringLiteral("flood off")));
    EXPECT_EQ(losing.size(), 1);
    EXPECT_EQ(log_lines_with(fell_behind) - logged_before, 1);

    // The flood over and the quiet span past, the light goes grey: the end
    // is told once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, wait_ms))
        << com->styleSheet().toStdString();
    ASSERT_EQ(losing.size(), 2);
    EXPECT_TRUE(losing.at(0).at(0).toBool());
    EXPECT_FALSE(losing.at(1).at(0).toBool());
    EXPECT_EQ(log_lines_with(fell_behind) - logged_before, 1);
    RecordProperty("first_drop", int(first_drop));
    RecordProperty("second_drop", int(second_drop));
}

// The DA2011's record period grows by this many time-stamp ticks per step
// of its divider (a DDS clock of 200 MHz over a record clock of 1 MHz).
constexpr quint64 ticks_per_divider_step = 200;
constexpr quint64 time_stamp_mask = (quint64(1) << 40) - 1;

// How often each time-stamp step occurs between the demodulator records the
// analysis stage hands on, in the order handed on.
struct handed_on_steps {
    explicit handed_on_steps(const analysis_packet_app *analysis)
    {
        QObject::connect(analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                         [this](const QSharedPointer<app_measure_signal_info_t> &batch) {
                             if (!batch)
                                 return;
                             const auto *records = reinterpret_cast<const rxy_measure_info_t *>(batch->data());
                             for (uint32_t i = 0; i < batch->count; ++i)
                                 add(records[i].timestamp);
                         });
    }
    void add(quint64 stamp)
    {
        if (seen)
            ++count[(stamp - last) & time_stamp_mask];
        seen = true;
        last = stamp;
    }
    qint64 at_divider(quint64 divider) const
    {
        const auto step = count.find(divider * ticks_per_divider_step);
        return step == count.end() ? 0 : step->second;
    }
    // The steps that are none of the dividers' periods.
    QStringList others(std::initializer_list<quint64> dividers) const
    {
        QStringList steps;
        for (const auto &[ticks, times] : count) {
            if (std::none_of(dividers.begin(), dividers.end(),
                             [ticks = ticks](quint64 d) { return d * ticks_per_divider_step == ticks; }))
                steps << QStringLiteral("%1 ticks x%2").arg(ticks).arg(times);
        }
        return steps;
    }

    QObject receiver;
    bool seen = false;
    quint64 last = 0;
    std::map<quint64, qint64> count;
};

// The DA2011 streams at its rate in real time; twice, its link takes
// nothing for a moment (a choke), and the records its FIFO has no room for
// are dropped: its time stamps jump.
constexpr int choke_ms = 1000;
constexpr int between_chokes_ms = 2000;

// The user plots with the plotter while the record rate changes at the
// instrument: every record arrives, whatever the divider the console still
// holds, and nothing is told lost. Then at 100,000 records a second the
// instrument drops records for want of room on its link: the COM light
// turns red, once for the episode, and grey again once the losses are over.
TEST_F(plotter_sim, records_the_instrument_drops_light_the_com_light_once_per_episode)
{
    loss_quiet_span long_quiet(between_falls_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--max-rate", "100000", "--reuse-frame-values"}));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    ASSERT_FALSE(data_loss_watch::instance().losing());
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    handed_on_steps steps(init->packet_analysis());
    std::atomic<int> analysis_losses{0};
    QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal,
                     [&](const app_config_signal_info_t &) { ++analysis_losses; });
    const instrument_drop_log logged_before = instrument_drops_logged();

    // 1 kHz, then 2.94 kHz and 500 Hz, each reported by the next
    // configuration block only: every step is a period of one of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(1000) > 100; }, wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI340")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(340) > 3000; }, wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI2000")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(2000) > 500; }, wait_ms));
    ASSERT_EQ(da2011.dropped_records(), 0) << "the link had no room at these rates: nothing to tell apart";
    EXPECT_EQ(steps.others({1000, 340, 2000}).join(", ").toStdString(), "");
    EXPECT_EQ(losing.size(), 0);

    // 100 kHz, choked twice: the losses are told, once.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI10")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(10) > 10000; }, wait_ms));
    for (int choke = 0; choke < 2; ++choke) {
        const qint64 dropped = da2011.dropped_records();
        ASSERT_TRUE(da2011.control(QStringLiteral("choke %1").arg(choke_ms)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return da2011.dropped_records() > dropped; }, wait_ms));
        EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(red); }, wait_ms))
            << com->styleSheet().toStdString();
        // The instrument's drops lit it: their episode began.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return instrument_drops_logged().started == logged_before.started + 1; }, wait_ms));
        QTest::qWait(between_chokes_ms);
    }
    EXPECT_FALSE(steps.others({1000, 340, 2000, 10}).isEmpty()); // the gaps reached the console
    EXPECT_EQ(losing.size(), 1);
    qint64 gaps = 0;
    quint64 largest_gap_ticks = 0;
    const quint64 period_ticks = 10 * ticks_per_divider_step;
    for (const auto &[ticks, times] : steps.count) {
        if (ticks > period_ticks + period_ticks / 2 && ticks % period_ticks == 0) {
            gaps += times;
            largest_gap_ticks = std::max(largest_gap_ticks, ticks);
        }
    }
    RecordProperty("instrument_dropped", int(da2011.dropped_records()));
    RecordProperty("gaps_at_100k", int(gaps));
    RecordProperty("largest_gap_ms", QString::number(double(largest_gap_ticks) / dds_clock_hz * 1e3).toStdString());
    RecordProperty("com_light_red_turns",
                   int(std::count_if(losing.begin(), losing.end(),
                                     [](const QList<QVariant> &turn) { return turn.at(0).toBool(); })));

    // Back at 1 kHz the link drains and has room again: a second of records
    // comes without a drop. The quiet span past, the light goes grey: the
    // end is told once.
    const qint64 countable_at_100k = da2011.countable_drops();
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
    const auto a_clean_second = [&] {
        const qint64 dropped = da2011.dropped_records();
        const qint64 records = steps.at_divider(1000);
        return QTest::qWaitFor([&] { return steps.at_divider(1000) > records + 1000; }, wait_ms) &&
               da2011.dropped_records() == dropped;
    };
    ASSERT_TRUE(QTest::qWaitFor(a_clean_second, 4 * wait_ms));
    loss_quiet_span short_quiet(end_quiet_ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, 4 * wait_ms))
        << com->styleSheet().toStdString();
    ASSERT_EQ(losing.size(), 2);
    EXPECT_TRUE(losing.at(0).at(0).toBool());
    EXPECT_FALSE(losing.at(1).at(0).toBool());
    // Its end is logged with its total. The link is full at 100 kHz, so the
    // spacing across the switch to 1 kHz holds records dropped at either
    // rate; no spacing can tell how many, and they are not put down as lost
    // (nor are the gaps of stream bytes the console lost itself). Every
    // record dropped at 100 kHz with the period seen again after it is
    // counted.
    const instrument_drop_log logged = instrument_drops_logged();
    ASSERT_EQ(logged.totals.size(), logged_before.totals.size() + 1);
    EXPECT_LE(logged.totals.last().fewest, da2011.dropped_records());
    ASSERT_GT(countable_at_100k, 0);
    RecordProperty("logged_total", int(logged.totals.last().fewest));
    RecordProperty("logged_most", int(logged.totals.last().most));
    RecordProperty("instrument_dropped_at_the_end", int(da2011.dropped_records()));
    RecordProperty("countable_at_100k", int(countable_at_100k));
    RecordProperty("analysis_losses", analysis_losses.load());
    // Bytes the console lost itself hide records from the count, so the
    // total is then no bound; said, not passed over.
    if (analysis_losses.load() != 0)
        GTEST_SKIP() << "the analysis stage told of " << analysis_losses.load()
                     << " losses of its own: the logged total is not held to the " << countable_at_100k
                     << " countable drops";
    EXPECT_GE(logged.totals.last().fewest, countable_at_100k);
}

// Waits until more than `count` records came at the divider since the call,
// and a configuration block has reported it: a slower rate that no block
// reported looks like equal gaps.
bool more_records_at(const handed_on_steps &steps, quint64 divider, qint64 count)
{
    const qint64 from = steps.at_divider(divider);
    device_state_store store;
    return QTest::qWaitFor(
        [&] {
            int32_t reported = 0;
            store.get_lock_in_parameter(&reported, cfg_lock_in_trigger_rate_divider, 0, 0);
            return steps.at_divider(divider) > from + count && reported == int32_t(divider);
        },
        wait_ms);
}

// The instrument sets 10 Hz by itself, 260 ms later 20 Hz, and 170 ms later
// the console picks 500 Hz (`rate`) or writes the switch-on; then back to 1 kHz.
void own_rates_stepped_up_then_a_console_line(sim_test_peer &instrument, system_initializations *init,
                                              const handed_on_steps &steps, bool rate)
{
    ASSERT_TRUE(instrument.control(QStringLiteral("apply HTSI100000")));
    QTest::qWait(260);
    ASSERT_TRUE(instrument.control(QStringLiteral("apply HTSI50000")));
    QTest::qWait(170);
    send_command(init, rate ? QStringLiteral("HTSI2000") : QStringLiteral("HTON1"));
    ASSERT_TRUE(more_records_at(steps, rate ? 2000 : 50000, rate ? 20 : 2));
    send_command(init, QStringLiteral("HTSI1000"));
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
}

// Nothing is lost when the instrument's rate slows down with a ragged first
// spacing (sent by the console or changed at the instrument), nor when the
// stream is switched off for two seconds while the instrument's counter
// runs on: every spacing reaches the console, and the COM light stays grey.
TEST_F(plotter_sim, a_slower_rate_or_a_stream_switched_on_again_is_no_loss)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    ASSERT_FALSE(data_loss_watch::instance().losing());
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    handed_on_steps steps(init->packet_analysis());
    const instrument_drop_log before = instrument_drops_logged();
    ASSERT_TRUE(more_records_at(steps, 1000, 100));

    // Sent by the console: 10 kHz, then 1 kHz again, whose first spacing is
    // 55 % of its period.
    send_command(init, QStringLiteral("HTSI100"));
    ASSERT_TRUE(more_records_at(steps, 100, 1000));
    ASSERT_TRUE(da2011.control(QStringLiteral("switch-spacing 55")));
    send_command(init, QStringLiteral("HTSI1000"));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    // Changed at the instrument, told by a later configuration block only:
    // 100 Hz, whose first spacing is 5.5 ms.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI10000")));
    ASSERT_TRUE(more_records_at(steps, 10000, 20));
    ASSERT_TRUE(da2011.control(QStringLiteral("switch-spacing 0")));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    const quint64 ragged_to_1_khz = 55 * 1000 * ticks_per_divider_step / 100;
    const quint64 ragged_to_100_hz = 55 * 10000 * ticks_per_divider_step / 100;
    EXPECT_EQ(steps.count[ragged_to_1_khz], 1);
    EXPECT_EQ(steps.count[ragged_to_100_hz], 1);

    // Off for two seconds, the counter running on.
    ASSERT_TRUE(da2011.control(QStringLiteral("running-counter on")));
    close_tabs_of(*window, [this](QWidget *tab) { return tab == plotter; });
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), wait_ms));
    // The records sent before the switch have all come (a loaded machine
    // reads them late): the next one is the restarted stream's.
    const auto handed_on = [&] {
        qint64 total = 0;
        for (const auto &step : steps.count)
            total += step.second;
        return total;
    };
    qint64 before_quiet = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 now = handed_on();
            const bool quiet = now == before_quiet;
            before_quiet = now;
            QTest::qWait(500);
            return quiet;
        },
        wait_ms));
    QTest::qWait(2000);
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    ASSERT_TRUE(more_records_at(steps, 1000, 1000));
    const quint64 two_seconds_ticks = quint64(2 * dds_clock_hz);
    EXPECT_TRUE(std::any_of(steps.count.begin(), steps.count.end(),
                            [&](const auto &step) { return step.first > two_seconds_ticks; }))
        << "the time the stream was off never reached the console";

    EXPECT_EQ(da2011.dropped_records(), 0);
    EXPECT_EQ(losing.size(), 0);
    EXPECT_FALSE(com->styleSheet().contains(red)) << com->styleSheet().toStdString();
    const instrument_drop_log after = instrument_drops_logged();
    EXPECT_EQ(after.started, before.started) << after.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(after.totals, before.totals);
}

// The instrument drops records in a chosen pattern: one record; two equal
// gaps around one record; three equal gaps in a row; and gaps of 3 and 5,
// or 3, 4 and 5 records in turn, one record kept between, as a stream a
// little over the link's room makes them. Each is one red
// episode of the COM light, lit by the instrument's drops (its log line
// and the light's tool tip say so), whose logged total is what the
// instrument dropped.
TEST_F(plotter_sim, records_the_instrument_drops_in_a_pattern_are_counted_exactly_in_one_episode_each)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(1000) > 100; }, wait_ms));

    const auto in_turn = [](const QStringList &gaps, int count) {
        QStringList words{QStringLiteral("drop")};
        for (int i = 0; i < count; ++i)
            words << gaps.at(i % gaps.size());
        return words.join(QLatin1Char(' '));
    };
    const struct {
        const char *name;
        QString control;
        qint64 lost;
    } patterns[] = {{"drop 1", "drop 1", 1},
                    {"drop 49 49", "drop 49 49", 98},
                    {"drop 49 49 49", "drop 49 49 49", 147},
                    {"300 gaps of 3 and 5", in_turn({"3", "5"}, 300), 1200},
                    {"1000 gaps of 3, 4 and 5", in_turn({"3", "4", "5"}, 1000), 3999}};
    for (const auto &pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        const int fell_behind_before = log_lines_with(fell_behind);
        ASSERT_TRUE(da2011.control(pattern.control));
        EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(red); }, wait_ms))
            << com->styleSheet().toStdString();
        EXPECT_EQ(losses.episodes(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, 4 * wait_ms))
            << com->styleSheet().toStdString();
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_EQ(losses.dropped(), pattern.lost);
        EXPECT_EQ(*told, exactly(pattern.lost)) << losses.log();
        EXPECT_EQ(losses.episodes(), 1) << losses.log();
        EXPECT_EQ(losses.losing.size(), 2);
        EXPECT_EQ(log_lines_with(fell_behind), fell_behind_before);
        EXPECT_TRUE(com->toolTip().contains(QStringLiteral("The instrument dropped %1 %2 for want of room on the link")
                                                .arg(pattern.lost)
                                                .arg(pattern.lost == 1 ? "record" : "records")))
            << com->toolTip().toStdString();
        RecordProperty(std::string(pattern.name) + " simulator dropped", int(losses.dropped()));
        RecordProperty(std::string(pattern.name) + " told", int(told->fewest));
    }
}

// At 50,000 records a second, with the instrument's counter running on, the
// user closes the plotter and opens it again 300 ms later. The link brings
// everything 600 ms late, as on a loaded console, so the records sent
// before the switch-off come only after the console wrote the switch-on:
// the time the stream was off is no loss, whatever the link delivers late.
// Whatever the instrument did drop (a console that cannot keep up), no
// more is told.
TEST_F(plotter_sim, a_stream_switched_off_and_on_at_50_khz_whose_old_records_come_late_tells_no_loss)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--max-rate", "50000", "--reuse-frame-values"}));
    // Counted from before the first record at 50 kHz: a console that cannot
    // keep up tells gaps seconds after the instrument made them.
    const instrument_drop_log before = instrument_drops_logged();
    const qint64 dropped_before = da2011.dropped_records();
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    send_command(init, QStringLiteral("HTSI20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(20) > 20000; }, wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("running-counter on")));

    ASSERT_TRUE(da2011.control(QStringLiteral("delay 600")));
    close_tabs_of(*window, [this](QWidget *tab) { return tab == plotter; });
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), wait_ms));
    QTest::qWait(300);
    const qint64 steps_at_switch_on = steps.at_divider(20);
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    ASSERT_TRUE(da2011.control(QStringLiteral("delay 0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(20) > steps_at_switch_on + 50000; }, wait_ms));
    const quint64 off_ticks = quint64(0.3 * dds_clock_hz);
    EXPECT_TRUE(std::any_of(steps.count.begin(), steps.count.end(),
                            [&](const auto &step) { return step.first > off_ticks; }))
        << "the time the stream was off never reached the console";

    // Switched off, the stream ends an episode of the drops a console that
    // cannot keep up makes, if one is on, with its end line.
    close_tabs_of(*window, [this](QWidget *tab) { return tab == plotter; });
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), wait_ms));
    const auto all_ended = [&] {
        const instrument_drop_log logged = instrument_drops_logged();
        return logged.totals.size() - before.totals.size() == logged.started - before.started;
    };
    ASSERT_TRUE(QTest::qWaitFor(all_ended, wait_ms)) << instrument_drops_logged().lines.join('\n').toStdString();
    const qint64 dropped = da2011.dropped_records() - dropped_before;
    const instrument_drop_log after = instrument_drops_logged();
    qint64 told = 0;
    for (int i = before.totals.size(); i < after.totals.size(); ++i)
        told += after.totals.at(i).fewest;
    EXPECT_LE(told, dropped) << after.lines.join(QLatin1Char('\n')).toStdString();
    if (dropped == 0) {
        EXPECT_EQ(after.started, before.started) << after.lines.join(QLatin1Char('\n')).toStdString();
    }
    RecordProperty("instrument_dropped", int(dropped));
    RecordProperty("told", int(told));
}

// At 1 kHz the instrument drops 49 records three times, one kept between,
// then a long stretch; while it drops that stretch the console sends the
// rate 100 Hz. The three gaps came before the rate command: those a report
// of 1 kHz followed before the command's status line are gaps, told
// exactly; the others may have been the instrument's own 20 Hz, and are
// told with both bounds. The stretch the command fell in
// holds none at the fewest (the instrument may have set a rate alone after
// its last record) and at the most the records that fill it at 1 ms. What
// was dropped lies within what is told, which is never one count. The same
// where the line joins the rate to a command the instrument refuses: the
// rate may be in force.
TEST_F(plotter_sim, gaps_before_a_rate_command_of_the_console_are_told_within_their_bounds)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    constexpr qint64 stretch = 300;
    constexpr double old_period_ticks = 1000 * ticks_per_divider_step;
    const struct {
        const char *line;
        const char *refused; // the mnemonic the instrument refuses, or none
    } rounds[] = {{"HTSI10000", nullptr}, {"HTSI10000;SLVL0.3", "SLVL"}};
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.line);
        handed_on_steps steps(init->packet_analysis());
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(1000) > 100; }, wait_ms));
        if (round.refused) {
            ASSERT_TRUE(da2011.control(QStringLiteral("refuse %1").arg(round.refused)));
        }
        // The episode may begin and end while the test waits for the new
        // rate: the light's turns are taken as they come.
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);

        ASSERT_TRUE(da2011.control(QStringLiteral("drop 49 49 49 %1").arg(stretch)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() > 147; }, wait_ms));
        send_command(init, QString::fromLatin1(round.line));
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTSI10000"), wait_ms));
        ASSERT_LT(losses.dropped(), 147 + stretch) << "the rate command came after the stretch: nothing to tell apart";
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(10000) > 20; }, wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.losing.size() >= 2; }, wait_ms)) << losses.losing.size();
        EXPECT_EQ(losses.losing.at(0).at(0).toBool(), true);
        EXPECT_EQ(losses.losing.at(1).at(0).toBool(), false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return com->styleSheet().contains(grey); }, wait_ms))
            << com->styleSheet().toStdString();
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_EQ(losses.episodes(), 1) << losses.log();
        // The stretch is the longest spacing handed on.
        const double hole_ticks = double(steps.count.rbegin()->first);
        // Each gap a report followed before the command's status line is exact.
        EXPECT_EQ(told->fewest % 49, 0) << losses.log();
        EXPECT_LE(told->fewest, 147) << losses.log();
        EXPECT_EQ(told->most, 147 + qint64(std::floor(hole_ticks / old_period_ticks - 1 + 0.01)))
            << hole_ticks << " ticks across the command\n"
            << losses.log();
        EXPECT_EQ(losses.dropped(), 147 + stretch);
        EXPECT_LE(told->fewest, losses.dropped());
        EXPECT_GE(told->most, losses.dropped());
        EXPECT_LE(losses.countable(), told->most);
        EXPECT_TRUE(com->toolTip().contains(QStringLiteral("The instrument dropped at least %1 and up to %2 records "
                                                           "for want of room on the link")
                                                .arg(told->fewest)
                                                .arg(told->most)))
            << com->toolTip().toStdString();
        const std::string tag = round.refused ? "refused " : "";
        RecordProperty(tag + "simulator_dropped", int(losses.dropped()));
        RecordProperty(tag + "told_fewest", int(told->fewest));
        RecordProperty(tag + "told_most", int(told->most));
        RecordProperty(tag + "gaps_reported_before_the_command", int(told->fewest / 49));
        RecordProperty(tag + "countable", int(losses.countable()));

        if (round.refused) {
            ASSERT_TRUE(da2011.control(QStringLiteral("refuse off")));
        }
        send_command(init, QStringLiteral("HTSI1000"));
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
    }
}

// Nothing was dropped: what was told may be records possibly missing,
// never records surely lost.
void expect_no_certain_loss(const losses_from_here &losses)
{
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(losses.dropped(), 0);
    EXPECT_EQ(told->fewest, 0) << losses.log();
    ::testing::Test::RecordProperty("episodes", losses.episodes());
    ::testing::Test::RecordProperty("told_most", int(told->most));
}

// The instrument slows its rate to 10 Hz by itself; one, two or three of
// its spacings later, before a configuration block reports it, the console
// picks 500 Hz or writes the stream's switch-on (as a window opening does).
// Nothing is dropped, and no report can tell the equal spacings before the
// console's line from gaps at 1 kHz: they may be told as records possibly
// missing, never as records surely lost.
TEST_F(plotter_sim, the_instruments_own_slower_rate_before_a_console_rate_or_switch_on_is_never_a_certain_loss)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--config-interval-ms", "1000"}));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const losses_from_here losses(da2011);

    for (const int own_spacings : {1, 2, 3}) {
        for (const bool rate : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 spacings at 10 Hz, then %2")
                             .arg(own_spacings)
                             .arg(rate ? "HTSI2000" : "HTON1")
                             .toStdString());
            ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI100000")));
            QTest::qWait(100 * own_spacings + 50);
            send_command(init, rate ? QStringLiteral("HTSI2000") : QStringLiteral("HTON1"));
            ASSERT_TRUE(more_records_at(steps, rate ? 2000 : 100000, rate ? 20 : 2));
            send_command(init, QStringLiteral("HTSI1000"));
            ASSERT_TRUE(more_records_at(steps, 1000, 100));
        }
    }
    expect_no_certain_loss(losses);
}

// Right after a configuration block, the instrument sets 10 Hz by itself,
// 260 ms later 20 Hz, and 170 ms later, before a block reports either, the
// console picks 500 Hz or writes the switch-on. Nothing is dropped: the
// spacings before the line may be any rates the instrument set alone, and
// are never told as records surely lost. (Blocks come every 5 s, so that
// none falls among the changes however slow the machine.)
TEST_F(plotter_sim, the_instruments_own_rate_changed_twice_before_a_console_line_is_never_a_certain_loss)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--config-interval-ms", "5000"}));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const losses_from_here losses(da2011);
    device_state_store store;
    for (const bool rate : {true, false}) {
        SCOPED_TRACE(rate ? "HTSI2000" : "HTON1");
        const quint64 blocks = store.config_block_count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.config_block_count() > blocks; }, wait_ms));
        ASSERT_NO_FATAL_FAILURE(own_rates_stepped_up_then_a_console_line(da2011, init, steps, rate));
    }
    expect_no_certain_loss(losses);
}

// The same at the instrument's default reports, twice a second: a report
// now falls among the changes or between them and the console's line
// wherever the round falls, and shows a rate the instrument set alone.
// Nothing is dropped, and nothing is told as surely lost, in any round.
TEST_F(plotter_sim, the_instruments_own_rate_stepped_up_between_reports_is_never_a_certain_loss)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const losses_from_here losses(da2011);
    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        for (const bool rate : {true, false}) {
            SCOPED_TRACE(QStringLiteral("round %1, %2").arg(round).arg(rate ? "HTSI2000" : "HTON1").toStdString());
            ASSERT_NO_FATAL_FAILURE(own_rates_stepped_up_then_a_console_line(da2011, init, steps, rate));
        }
    }
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(losses.dropped(), 0);
    EXPECT_EQ(told->fewest, 0) << losses.log();
    RecordProperty("episodes", losses.episodes());
    RecordProperty("told_most", int(told->most));
}

// Foreign bytes before every record (a noisy line) are given up by the
// console, which tells its own loss; too few to hold a record, they hide
// none of the instrument's drops: "drop 49 49 49" is told, 147.
TEST_F(plotter_sim, drops_of_the_instrument_under_foreign_bytes_too_few_to_hold_a_record_are_told)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    ASSERT_TRUE(da2011.control(QStringLiteral("garbage on")));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    const losses_from_here losses(da2011);
    ASSERT_TRUE(da2011.control(QStringLiteral("drop 49 49 49")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == 147; }, wait_ms));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    ASSERT_TRUE(da2011.control(QStringLiteral("garbage off")));
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(*told, exactly(147)) << losses.log();
    EXPECT_EQ(losses.episodes(), 1) << losses.log();
    RecordProperty("told", int(told->fewest));
}

// Waits until the instrument's drops have stopped: a second of records at
// 1 kHz comes without one.
bool a_clean_second_at_1_khz(sim_test_peer &instrument, const handed_on_steps &steps)
{
    return QTest::qWaitFor(
        [&] {
            const qint64 dropped = instrument.dropped_records();
            return more_records_at(steps, 1000, 1000) && instrument.dropped_records() == dropped;
        },
        4 * wait_ms);
}

// The console writes a panel's command (a sine output's level, as a sweep
// step does) while the instrument drops records: its status line then
// stands among the records, inside a gap. It set neither the stream nor its
// rate, so the gap is judged as any other: every drop a reader can count
// for sure (the simulator's count) is told, in one episode per round. A
// gap of one rate at 1 kHz, all of it certain; and a choke of the link at
// 100 kHz, whose drops go on while the link drains, until the console sets
// 1 kHz again.
struct gap_across_a_command {
    const char *name;
    QStringList options;
    quint64 divider; // the console sets it first
    const char *fault;
    // The command goes out once the instrument has dropped this many.
    qint64 written_after_dropped;
    bool all_countable;
};

void PrintTo(const gap_across_a_command &gap, std::ostream *os)
{
    *os << gap.name;
}

class plotter_sim_gap_across_a_command : public plotter_sim,
                                         public ::testing::WithParamInterface<gap_across_a_command>
{
};

TEST_P(plotter_sim_gap_across_a_command, every_countable_drop_is_told)
{
    const gap_across_a_command &gap = GetParam();
    constexpr int rounds = 3;
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter(gap.options));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    handed_on_steps steps(init->packet_analysis());
    std::atomic<int> analysis_losses{0};
    QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal,
                     [&](const app_config_signal_info_t &) { ++analysis_losses; });
    ASSERT_TRUE(more_records_at(steps, 1000, 100));

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        const int analysis_losses_before = analysis_losses.load();
        if (gap.divider != 1000) {
            send_command(init, QStringLiteral("HTSI%1").arg(gap.divider));
            ASSERT_TRUE(more_records_at(steps, gap.divider, 1000));
        }

        const qint64 dropped_at_fault = da2011.dropped_records();
        ASSERT_TRUE(da2011.control(QString::fromLatin1(gap.fault)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return da2011.dropped_records() > dropped_at_fault + gap.written_after_dropped; }, wait_ms));
        send_command(init, QStringLiteral("SLVL0.3"));
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.3"), wait_ms));
        const qint64 dropped_at_command = da2011.dropped_records();
        ASSERT_TRUE(QTest::qWaitFor([&] { return da2011.dropped_records() > dropped_at_command; }, wait_ms))
            << "the command came after the drops";
        // On a loaded machine a choke can leave no record sent at the period
        // behind its drops before the rate is set back: no reader could
        // count them. Wait until some stand.
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.countable() > 0; }, wait_ms)) << "no drop stood for a reader";

        // At 1 kHz the link has room again. A rate command inside the gap
        // would restart the spacing there: the hole across it counts its
        // fewest records, which no reader can count for sure.
        if (gap.divider != 1000)
            send_command(init, QStringLiteral("HTSI1000"));
        ASSERT_TRUE(a_clean_second_at_1_khz(da2011, steps));
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << "an episode did not end";
        const qint64 dropped = losses.dropped();
        const qint64 countable = losses.countable();
        const std::string tag = "round " + std::to_string(round);
        RecordProperty(tag + " dropped", int(dropped));
        RecordProperty(tag + " countable", int(countable));
        RecordProperty(tag + " told_fewest", int(told->fewest));
        RecordProperty(tag + " told_most", int(told->most));
        RecordProperty(tag + " analysis_losses", analysis_losses.load() - analysis_losses_before);
        ASSERT_GT(countable, 0);
        // Stream bytes the console lost itself restart the spacing: the
        // records they held are no drop of the instrument's, and may hide
        // some that were.
        const bool own_loss = analysis_losses.load() != analysis_losses_before;
        if (!own_loss && gap.divider == 1000) {
            EXPECT_EQ(*told, exactly(countable)) << dropped << " dropped\n" << losses.log();
        } else if (!own_loss) {
            EXPECT_GE(told->fewest, countable) << dropped << " dropped\n" << losses.log();
            EXPECT_GE(told->most, dropped) << losses.log();
        }
        EXPECT_LE(told->fewest, dropped) << losses.log();
        if (gap.all_countable) {
            EXPECT_EQ(countable, dropped);
        }
        EXPECT_EQ(losses.episodes(), 1) << losses.log();
        EXPECT_EQ(losses.losing.size(), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !com->styleSheet().contains(red); }, wait_ms))
            << com->styleSheet().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    gaps, plotter_sim_gap_across_a_command,
    ::testing::Values(gap_across_a_command{"drop_1000_at_1_khz", {"--echo-commands"}, 1000, "drop 1000", 100, true},
                      gap_across_a_command{"choke_1000_ms_at_100_khz",
                                           {"--echo-commands", "--max-rate", "100000", "--reuse-frame-values"},
                                           10,
                                           "choke 1000",
                                           10000,
                                           false}),
    [](const ::testing::TestParamInfo<gap_across_a_command> &info) { return std::string(info.param.name); });

// Two rate commands within one configuration block's period, nothing
// dropped: the second is taken where its status line stands, at the rate
// it set, whatever the block reported last. No loss is told, the COM light
// stays grey.
TEST_F(plotter_sim, two_rate_commands_within_one_configuration_block_period_tell_no_loss)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    ASSERT_FALSE(data_loss_watch::instance().losing());
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    const instrument_drop_log before = instrument_drops_logged();

    const struct {
        quint64 first;
        quint64 second;
    } pairs[] = {{2000, 10000}, {2000, 500}};
    constexpr int rounds = 4;
    for (const auto &pair : pairs) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(QStringLiteral("HTSI%1 then HTSI%2, round %3").arg(pair.first).arg(pair.second).arg(round)
                             .toStdString());
            send_command(init, QStringLiteral("HTSI%1").arg(pair.first));
            QTest::qWait(150);
            send_command(init, QStringLiteral("HTSI%1").arg(pair.second));
            ASSERT_TRUE(more_records_at(steps, pair.second, 20));
            send_command(init, QStringLiteral("HTSI1000"));
            ASSERT_TRUE(more_records_at(steps, 1000, 100));
        }
    }
    EXPECT_EQ(da2011.dropped_records(), 0);
    EXPECT_EQ(losing.size(), 0);
    EXPECT_FALSE(com->styleSheet().contains(red)) << com->styleSheet().toStdString();
    const instrument_drop_log after = instrument_drops_logged();
    EXPECT_EQ(after.started, before.started) << after.lines.join('\n').toStdString();
    EXPECT_EQ(after.totals, before.totals);
}

// The console slows the rate from 1 kHz to 500 Hz; the instrument's first
// record after the change follows the last one at the old period, the next
// ones at the new. Every record it sent is handed on: each step is 1 ms or
// 2 ms, none held back for coming sooner than the period the command set.
TEST_F(plotter_sim, a_rate_command_that_slows_the_stream_hands_on_every_record)
{
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    send_command(init, QStringLiteral("HTSI2000"));
    ASSERT_TRUE(more_records_at(steps, 2000, 100));
    EXPECT_EQ(da2011.dropped_records(), 0);
    EXPECT_EQ(steps.others({1000, 2000}).join(", ").toStdString(), "");
}

// At 1 kHz the instrument drops 49 records three times, one kept between,
// and soon after slows its rate by itself to 100 Hz (its own controls; a
// later configuration block reports it). Gaps a report of the old period
// followed, or the old rate ran on after, are told exactly: every drop the
// simulator counts for sure. Where the change fell among them (100 ms
// after the drops were asked for: they take 150 ms), the report of the
// new rate shows the instrument set it alone, and any others it may have
// set among the gaps: each gap it judges holds none for sure, and at the
// most the records of the shorter period. So a gap is told whole or not
// at all for sure, and what was dropped lies within what is told.
TEST_F(plotter_sim, gaps_before_the_instruments_own_slower_rate_are_told_within_their_bounds)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));

    // The rate slows this long after the drops were asked for; they take
    // 150 ms at 1 kHz.
    const int slower_after_ms[] = {100, 100, 300, 300};
    for (int round = 0; round < int(std::size(slower_after_ms)); ++round) {
        const int after_ms = slower_after_ms[round];
        SCOPED_TRACE(after_ms);
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);

        ASSERT_TRUE(da2011.control(QStringLiteral("drop 49 49 49")));
        QTest::qWait(after_ms);
        ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI10000")));
        ASSERT_TRUE(more_records_at(steps, 10000, 20));
        ASSERT_TRUE(more_records_at(steps, 10000, 10));
        // The gaps are told once the slower period holds; on a loaded machine
        // that can come after these records have been handed on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !losses.losing.isEmpty(); }, wait_ms)) << "no loss was told";
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << "an episode did not end";
        const qint64 dropped = losses.dropped();
        const qint64 countable = losses.countable();
        const std::string tag = "round " + std::to_string(round) + ", " + std::to_string(after_ms) + " ms";
        RecordProperty(tag + " dropped", int(dropped));
        RecordProperty(tag + " countable", int(countable));
        RecordProperty(tag + " told_fewest", int(told->fewest));
        RecordProperty(tag + " told_most", int(told->most));
        EXPECT_EQ(dropped, 147);
        EXPECT_GE(told->fewest, countable) << losses.log();
        EXPECT_EQ(told->fewest % 49, 0) << losses.log();
        EXPECT_LE(told->fewest, dropped) << losses.log();
        EXPECT_GE(told->most, dropped) << losses.log();
        EXPECT_EQ(losses.episodes(), 1) << losses.log();
        EXPECT_EQ(losses.losing.size(), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !com->styleSheet().contains(red); }, wait_ms))
            << com->styleSheet().toStdString();

        ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
    }
}

// "drop G G ... G", `count` gaps of `gap` records, one record kept between.
QString equal_gaps(int gap, int count)
{
    QStringList words{QStringLiteral("drop")};
    for (int i = 0; i < count; ++i)
        words << QString::number(gap);
    return words.join(QLatin1Char(' '));
}

// Holds the reports back for more than a report interval of records at
// 1 kHz: the next comes as soon as they are let go.
bool reports_held(sim_test_peer &instrument, const handed_on_steps &steps)
{
    const qint64 from = steps.at_divider(1000);
    return instrument.control(QStringLiteral("reports off"))
        && QTest::qWaitFor([&] { return steps.at_divider(1000) > from + 600; }, wait_ms);
}

// "drop" with the gaps of `cycle` in turn, `count` gaps in all.
QString gaps_in_turn(const std::vector<int> &cycle, int count)
{
    QStringList words{QStringLiteral("drop")};
    for (int i = 0; i < count; ++i)
        words << QString::number(cycle[size_t(i) % cycle.size()]);
    return words.join(QLatin1Char(' '));
}

// At 1 kHz, reports every 500 ms, right after a report the link starts
// passing about one record in ten, and a few records later the instrument
// sets 10 kHz by itself: the spacings stay near 1 ms. Two records passed in
// a row (one spacing at 10 kHz), or spacings a little shorter than 1 ms,
// show no rate: the report of 10 kHz is the first sign, and every spacing
// since the report before may hold records at it. What was dropped lies
// within what is told.
TEST_F(plotter_sim, the_instruments_own_faster_rate_behind_about_one_record_in_ten_is_told_within_bounds)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    // 0.8 s and more of gaps at 10 kHz: a report falls among them.
    const struct {
        const char *name;
        QString drops;
    } cases[] = {
        {"one record in ten, two passed in a row once",
         equal_gaps(9, 10) + QStringLiteral(" 0 ") + equal_gaps(9, 800).mid(5)},
        {"one record in 8 to 12 in a cycle", gaps_in_turn({8, 9, 10, 11, 12}, 800)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The way back to 1 kHz may leave a spacing in doubt.
        ASSERT_TRUE(QTest::qWaitFor([] { return !data_loss_watch::instance().losing(); }, wait_ms));
        const losses_from_here losses(da2011);
        ASSERT_TRUE(reports_held(da2011, steps));
        ASSERT_TRUE(da2011.control(QStringLiteral("reports on")));
        ASSERT_TRUE(da2011.control(c.drops));
        ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI100")));
        ASSERT_TRUE(more_records_at(steps, 100, 3000));
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        const qint64 dropped = losses.dropped();
        RecordProperty(std::string(c.name) + " dropped", int(dropped));
        RecordProperty(std::string(c.name) + " told_fewest", int(told->fewest));
        RecordProperty(std::string(c.name) + " told_most", int(told->most));
        EXPECT_GT(dropped, 7000);
        EXPECT_LE(told->fewest, dropped) << losses.log();
        EXPECT_GE(told->most, dropped) << losses.log();
        ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
    }
}

// At 1 kHz the link starts dropping: 30 records, then the record after them
// goes out damaged (the console gives it up, its own loss), then 9 more,
// one record, 1000 more, and 60 gaps of 9, one record kept between: the drop
// run begins at the lost bytes. The reports held back, their interval
// closes after the lost bytes and before the gaps are judged: a report
// right after the record that follows them, the console's line among the
// gaps, or a report of 500 Hz the instrument set alone among them. What
// was dropped lies within what is told.
TEST_F(plotter_sim, lost_bytes_at_the_start_of_a_drop_run_are_told_within_bounds_whatever_closes_their_interval)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    constexpr qint64 first_gap = 30;
    constexpr qint64 gap = 9;
    // Long enough for the report to come before the record after it.
    constexpr qint64 long_gap = 1000;
    constexpr qint64 gaps = 60;
    constexpr qint64 total = first_gap + gap + long_gap + gaps * gap;
    enum class closing { report_right_after, consoles_line, set_alone_report };
    const struct {
        const char *name;
        closing how;
    } cases[] = {{"a report right after", closing::report_right_after},
                 {"the console's line", closing::consoles_line},
                 {"a report of a rate set alone", closing::set_alone_report}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QTest::qWaitFor([] { return !data_loss_watch::instance().losing(); }, wait_ms));
        const losses_from_here losses(da2011);
        ASSERT_TRUE(reports_held(da2011, steps));
        ASSERT_TRUE(da2011.control(QStringLiteral("drop %1 %2 %3 ").arg(first_gap).arg(gap).arg(long_gap)
                                   + equal_gaps(int(gap), int(gaps)).mid(5)));
        ASSERT_TRUE(da2011.control(QStringLiteral("damage-record 0")));
        // The record after the gap of 9 went out: the spacing across the
        // lost bytes has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() > first_gap + gap; }, wait_ms));
        if (c.how != closing::report_right_after) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= total - gaps * gap + 5 * gap; }, wait_ms));
        }
        if (c.how == closing::consoles_line) {
            send_command(init, QStringLiteral("HTSI2000"));
            ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTSI2000"), wait_ms));
        } else if (c.how == closing::set_alone_report) {
            ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI2000")));
        }
        ASSERT_TRUE(da2011.control(QStringLiteral("reports on")));
        if (c.how == closing::report_right_after) {
            ASSERT_LT(losses.dropped(), first_gap + gap + long_gap) << "the report came after the long gap";
        }
        ASSERT_LT(losses.dropped(), total) << "the gaps ended before the interval closed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == total; }, wait_ms));
        if (c.how == closing::consoles_line) {
            send_command(init, QStringLiteral("HTSI1000"));
        } else if (c.how == closing::set_alone_report) {
            ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
        }
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        const qint64 dropped = losses.dropped();
        RecordProperty(std::string(c.name) + " dropped", int(dropped));
        RecordProperty(std::string(c.name) + " told_fewest", int(told->fewest));
        RecordProperty(std::string(c.name) + " told_most", int(told->most));
        EXPECT_LE(told->fewest, dropped) << losses.log();
        EXPECT_GE(told->most, dropped) << losses.log();
    }
}

// At 1 kHz, reports every 500 ms, the link passes one record in ten for 2 s
// (200 gaps of 9); a second in, the console picks 500 Hz or 2 kHz, or
// writes the switch-on. The gaps before the last report before the line
// are gaps, told exactly; those after it may have been the instrument's own
// 100 Hz, and are told with both bounds; the gaps after the line are at the
// rate it left, which the next report confirms, each told exactly but the
// one across the line. What was dropped lies within what is told.
TEST_F(plotter_sim, gaps_around_the_consoles_line_are_told_exactly_where_a_report_judged_them)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const struct {
        const char *line;
        quint64 divider_after;
    } rounds[] = {{"HTSI2000", 2000}, {"HTSI500", 500}, {"HTON1", 1000}};
    constexpr qint64 gaps = 200;
    constexpr qint64 gap = 9;
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.line);
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        ASSERT_TRUE(da2011.control(equal_gaps(int(gap), int(gaps))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= gaps * gap / 2; }, wait_ms));
        send_command(init, QString::fromLatin1(round.line));
        ASSERT_TRUE(da2011.wait_for_command(QString::fromLatin1(round.line), wait_ms));
        const qint64 dropped_at_line = losses.dropped();
        ASSERT_LT(dropped_at_line, gaps * gap) << "the line came after the gaps: nothing to tell apart";
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == gaps * gap; }, wait_ms));
        ASSERT_TRUE(more_records_at(steps, round.divider_after, 100));
        if (round.divider_after != 1000) {
            send_command(init, QStringLiteral("HTSI1000"));
            ASSERT_TRUE(more_records_at(steps, 1000, 100));
        }
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_EQ(losses.dropped(), gaps * gap);
        EXPECT_LE(told->fewest, gaps * gap) << losses.log();
        EXPECT_GE(told->most, gaps * gap) << losses.log();
        // The gap the line fell in, and the one across its status line.
        EXPECT_GE(told->fewest, gaps * gap - dropped_at_line - 2 * gap) << losses.log();
        // And those before the last report before the line are exact: only
        // the last report interval's (500 ms, 50 gaps and the one across the
        // report) may be in doubt.
        EXPECT_GE(told->fewest, gaps * gap - 2 * gap - 51 * gap) << losses.log();
        const std::string tag = round.line;
        RecordProperty(tag + " dropped_at_line", int(dropped_at_line));
        RecordProperty(tag + " told_fewest", int(told->fewest));
        RecordProperty(tag + " told_most", int(told->most));
    }
}

// At 1 kHz, reports every 500 ms, the link passes one record in ten (200
// gaps of 9); about 400 ms in, the stream stops: the user closes the
// plotter, the only window using it, and opens it again 4 s later or
// never, or disconnects. What the instrument dropped by then is told in
// the episode that ends there, within its bounds; opening the window again
// tells nothing of the time it was off.
enum class stream_stop { closed, closed_and_opened_again, disconnected };

struct stop_after_gaps {
    const char *name;
    stream_stop how;
};

void PrintTo(const stop_after_gaps &stop, std::ostream *os)
{
    *os << stop.name;
}

class plotter_sim_stop_after_gaps : public plotter_sim, public ::testing::WithParamInterface<stop_after_gaps>
{
};

TEST_P(plotter_sim_stop_after_gaps, what_was_dropped_is_told_when_the_stream_stops)
{
    const stop_after_gaps &stop = GetParam();
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    ASSERT_FALSE(data_loss_watch::instance().losing());
    const losses_from_here losses(da2011);
    constexpr qint64 gaps = 200;
    constexpr qint64 gap = 9;
    ASSERT_TRUE(da2011.control(equal_gaps(int(gap), int(gaps))));
    // Gaps the console has seen: a disconnect throws away what it has not
    // read yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.at_divider(10 * 1000) >= 30; }, wait_ms));
    if (stop.how == stream_stop::disconnected) {
        QMetaObject::invokeMethod(init->link_controller(), "communication_app_disconnect_device_set_slot");
        communication_app *link = init->link_controller();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link->current_link_state() == communication_app::link_idle_poll; }, wait_ms));
    } else {
        close_tabs_of(*window, [this](QWidget *tab) { return tab == plotter; });
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), wait_ms));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.episodes() > 0; }, wait_ms)) << "nothing told";
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    const qint64 dropped = losses.dropped();
    RecordProperty("dropped", int(dropped));
    RecordProperty("told_fewest", int(told->fewest));
    RecordProperty("told_most", int(told->most));
    ASSERT_LT(dropped, gaps * gap) << "the stream stopped after the gaps";
    // The gaps among the records handed on: those dropped after the last
    // record that came before the stop stand before none, and a disconnect
    // throws away what the instrument sent last.
    const qint64 seen = steps.at_divider(10 * 1000) * gap;
    RecordProperty("seen", int(seen));
    EXPECT_LE(told->fewest, seen) << losses.log();
    EXPECT_GE(told->most, seen) << losses.log();
    EXPECT_EQ(losses.episodes(), 1) << losses.log();
    if (stop.how != stream_stop::closed_and_opened_again)
        return;

    // The rest of the gaps come once the stream is on again: told as they
    // come, nothing of the time it was off. Those dropped before the first
    // record after the switch-on stand after no record of the stream.
    const instrument_drop_log before_reopening = instrument_drops_logged();
    QTest::qWait(4000);
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == gaps * gap; }, wait_ms));
    ASSERT_TRUE(more_records_at(steps, 1000, 1000));
    const std::optional<told_count> after = told_once_ended(before_reopening);
    ASSERT_TRUE(after.has_value()) << losses.log();
    // The spacing across the switch-on is judged by none: a gap there may
    // go untold.
    const qint64 seen_after = steps.at_divider(10 * 1000) * gap - seen;
    EXPECT_LE(after->fewest, seen_after) << losses.log();
    EXPECT_GE(after->most, seen_after - gap) << losses.log();
    EXPECT_LE(after->most, seen_after) << "more than the gaps after the switch-on\n" << losses.log();
}

INSTANTIATE_TEST_SUITE_P(
    stops, plotter_sim_stop_after_gaps,
    ::testing::Values(stop_after_gaps{"closed", stream_stop::closed},
                      stop_after_gaps{"closed_and_opened_again", stream_stop::closed_and_opened_again},
                      stop_after_gaps{"disconnected", stream_stop::disconnected}),
    [](const ::testing::TestParamInfo<stop_after_gaps> &info) { return std::string(info.param.name); });

// At 1 kHz the link passes one record in ten for 2 s (200 gaps of 9), and
// half-way the next record goes out with its length damaged: the console
// gives it up, its own loss, told as such. The records it held are none of
// the instrument's, and the gaps around it may or may not be: the count is
// told with both bounds, never as one, and what was dropped lies between.
TEST_F(plotter_sim, a_record_damaged_inside_a_run_of_gaps_makes_the_count_a_bound_that_holds_the_truth)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    std::atomic<int> analysis_losses{0};
    QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal,
                     [&](const app_config_signal_info_t &) { ++analysis_losses; });
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    constexpr qint64 gaps = 200;
    constexpr qint64 gap = 9;
    ASSERT_FALSE(data_loss_watch::instance().losing());
    const losses_from_here losses(da2011);
    ASSERT_TRUE(da2011.control(equal_gaps(int(gap), int(gaps))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= gaps * gap / 2; }, wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("corrupt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == gaps * gap; }, wait_ms));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_GT(analysis_losses.load(), 0) << "the console's own loss, told";
    EXPECT_EQ(losses.dropped(), gaps * gap);
    EXPECT_LE(told->fewest, gaps * gap) << losses.log();
    EXPECT_GE(told->most, gaps * gap) << losses.log();
    EXPECT_LT(told->fewest, told->most) << "never told as exact\n" << losses.log();
    RecordProperty("told_fewest", int(told->fewest));
    RecordProperty("told_most", int(told->most));
}

// The console over the instrument's terminal, or over TCP.
class plotter_sim_damaged_records : public plotter_sim, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        plotter_sim::SetUp();
        ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands"}, GetParam()));
        ASSERT_NO_FATAL_FAILURE(open_plotter());
        QObject::connect(init->packet_analysis(), &analysis_packet_app::data_lose_signal,
                         [this](const app_config_signal_info_t &) { ++own_losses; });
    }

    std::atomic<int> own_losses{0};
};

// At 1 kHz, reports every 500 ms, the link passes one record in ten for 2 s
// (200 gaps of 9), and the next record goes out with a byte of its kind
// chunk's header damaged, once half-way or three times: the console gives
// those records up, its own loss, told as such. The records they held are
// none of the instrument's, and the gaps around them may or may not be:
// the count is told with both bounds, never as one, and what was dropped
// lies between.
TEST_P(plotter_sim_damaged_records, records_whose_first_bytes_are_damaged_inside_a_run_of_gaps_make_the_count_a_bound)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    constexpr qint64 gaps = 200;
    constexpr qint64 gap = 9;
    const struct {
        const char *name;
        std::vector<int> bytes;
    } cases[] = {{"one, the length's first digit", {0}}, {"three: a middle digit, the CR, the LF", {4, 8, 9}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        const int own_before = own_losses.load();
        ASSERT_TRUE(da2011.control(equal_gaps(int(gap), int(gaps))));
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            const qint64 due = gaps * gap * qint64(i + 1) / qint64(c.bytes.size() + 1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= due; }, wait_ms));
            ASSERT_TRUE(da2011.control(QStringLiteral("damage-record %1").arg(c.bytes[i])));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == gaps * gap; }, wait_ms));
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_GT(own_losses.load(), own_before) << "the console's own loss, told";
        EXPECT_EQ(losses.dropped(), gaps * gap);
        EXPECT_LE(told->fewest, gaps * gap) << losses.log();
        EXPECT_GE(told->most, gaps * gap) << losses.log();
        EXPECT_LT(told->fewest, told->most) << "never told as exact\n" << losses.log();
        RecordProperty(std::string(c.name) + " told_fewest", int(told->fewest));
        RecordProperty(std::string(c.name) + " told_most", int(told->most));
    }
}

// Nothing is dropped at 1 kHz, and one record at a time goes out with a
// byte of its kind chunk's header damaged: the console loses its records
// itself and tells so; the instrument dropped none, and none is told.
TEST_P(plotter_sim_damaged_records, records_whose_first_bytes_are_damaged_with_nothing_dropped_tell_no_loss_of_the_instruments)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    ASSERT_FALSE(data_loss_watch::instance().losing());
    const losses_from_here losses(da2011);
    for (const int byte : {0, 5, 9}) {
        SCOPED_TRACE(byte);
        const int own_before = own_losses.load();
        ASSERT_TRUE(da2011.control(QStringLiteral("damage-record %1").arg(byte)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return own_losses.load() > own_before; }, wait_ms))
            << "the console's own loss, told";
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
    }
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(losses.dropped(), 0);
    EXPECT_EQ(*told, exactly(0)) << losses.log();
    EXPECT_EQ(losses.episodes(), 0) << losses.log();
    RecordProperty("told_most", int(told->most));
}

// At 1 kHz the next record goes out with its kind digit turned into each
// other digit but 1 (two frames and whole raw words are alike in every
// byte), or into a non-digit (its top bit flipped): the console gives it
// up, its own loss, never read as another kind. With nothing dropped no
// loss of the instrument's is told; during 200 gaps of 9 the count is told
// with both bounds and what was dropped lies between.
TEST_P(plotter_sim_damaged_records, a_records_kind_digit_damaged_is_the_consoles_loss_never_the_instruments)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    constexpr int kind_byte = 10;
    QStringList damages{QStringLiteral("damage-record %1").arg(kind_byte)};
    for (char digit = '2'; digit <= '9'; ++digit)
        damages << QStringLiteral("damage-record %1 %2").arg(kind_byte).arg(int(digit));
    {
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        for (const QString &damage : damages) {
            SCOPED_TRACE(damage.toStdString() + ", nothing dropped");
            const int own_before = own_losses.load();
            ASSERT_TRUE(da2011.control(damage));
            EXPECT_TRUE(QTest::qWaitFor([&] { return own_losses.load() > own_before; }, wait_ms))
                << "the console's own loss, told";
            ASSERT_TRUE(more_records_at(steps, 1000, 300));
        }
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_EQ(losses.dropped(), 0);
        EXPECT_EQ(*told, exactly(0)) << losses.log();
        EXPECT_EQ(losses.episodes(), 0) << losses.log();
        RecordProperty("nothing dropped told_most", int(told->most));
    }
    constexpr qint64 gaps = 200;
    constexpr qint64 gap = 9;
    for (const QString &damage : damages) {
        SCOPED_TRACE(damage.toStdString() + ", during 200 gaps of 9");
        ASSERT_FALSE(data_loss_watch::instance().losing());
        const losses_from_here losses(da2011);
        const int own_before = own_losses.load();
        ASSERT_TRUE(da2011.control(equal_gaps(int(gap), int(gaps))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= gaps * gap / 2; }, wait_ms));
        ASSERT_TRUE(da2011.control(damage));
        ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == gaps * gap; }, wait_ms));
        ASSERT_TRUE(more_records_at(steps, 1000, 300));
        const std::optional<told_count> told = losses.told_once_ended();
        ASSERT_TRUE(told.has_value()) << losses.log();
        EXPECT_GT(own_losses.load(), own_before) << "the console's own loss, told";
        EXPECT_LE(told->fewest, gaps * gap) << losses.log();
        EXPECT_GE(told->most, gaps * gap) << losses.log();
        EXPECT_LT(told->fewest, told->most) << "never told as exact\n" << losses.log();
        RecordProperty(damage.toStdString() + " told_fewest", int(told->fewest));
        RecordProperty(damage.toStdString() + " told_most", int(told->most));
    }
}

INSTANTIATE_TEST_SUITE_P(links, plotter_sim_damaged_records, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "tcp" : "serial");
                         });

// The console raises the rate to 10 kHz and 30 ms later the link passes one
// record in five for 1.5 s, across three reports of 10 kHz: the spacings
// are gaps at the rate the console set, which the reports confirm, and all
// are told, exactly.
TEST_F(plotter_sim, a_choke_after_the_console_raises_the_rate_is_told_in_full)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--max-rate", "100000", "--reuse-frame-values"}));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const losses_from_here losses(da2011);
    send_command(init, QStringLiteral("HTSI100"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTSI100"), wait_ms));
    QTest::qWait(30);
    ASSERT_TRUE(da2011.control(equal_gaps(4, 3000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == 12000; }, 4 * wait_ms));
    ASSERT_TRUE(more_records_at(steps, 100, 1000));
    send_command(init, QStringLiteral("HTSI1000"));
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(losses.dropped(), 12000);
    EXPECT_EQ(*told, exactly(12000)) << losses.log();
    RecordProperty("told_fewest", int(told->fewest));
    RecordProperty("told_most", int(told->most));
}

// The same choke at the console's 10 kHz, one record in five for 3 s,
// while the instrument's reports, 500 ms apart before, stop: the gaps are
// told as they wait past two report intervals, with both bounds (the
// instrument may have set a rate alone, and no report shows it), not held
// until the choke ends. What was dropped lies within what is told.
TEST_F(plotter_sim, a_choke_while_the_reports_stop_is_told_with_both_bounds_before_it_ends)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter({"--echo-commands", "--max-rate", "100000", "--reuse-frame-values"}));
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 1200));
    const losses_from_here losses(da2011);
    send_command(init, QStringLiteral("HTSI100"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTSI100"), wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("reports off")));
    QTest::qWait(30);
    ASSERT_TRUE(da2011.control(equal_gaps(4, 6000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == 24000; }, 4 * wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("reports on")));
    send_command(init, QStringLiteral("HTSI1000"));
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_EQ(losses.dropped(), 24000);
    EXPECT_LE(told->fewest, 24000) << losses.log();
    EXPECT_GE(told->most, 24000) << losses.log();
    const QStringList began = instrument_drops_logged().lines.filter(QStringLiteral("began dropping"));
    ASSERT_FALSE(began.isEmpty());
    static const QRegularExpression first_gaps(QStringLiteral("at least (\\d+) and up to (\\d+) in the first gaps"));
    const QRegularExpressionMatch first = first_gaps.match(began.last());
    ASSERT_TRUE(first.hasMatch()) << "the first gaps told as one count: " << losses.log();
    EXPECT_LT(first.captured(2).toLongLong(), 24000) << "told only once the choke ended";
    RecordProperty("first_most", first.captured(2).toInt());
    RecordProperty("told_fewest", int(told->fewest));
    RecordProperty("told_most", int(told->most));
}

// At 1 kHz the instrument drops 49 records 20 times, one kept between, and
// 400 ms in the console writes the switch-on (a window opening): the gaps
// before it may have been the instrument's own 20 Hz, the spacing across it
// a time the instrument was off; those after it are gaps, as the next
// report shows. The count is told with both bounds, never as one, and what
// was dropped lies between them.
TEST_F(plotter_sim, gaps_around_a_switch_on_are_told_with_both_bounds_never_as_one_count)
{
    loss_quiet_span short_quiet(end_quiet_ms);
    ASSERT_NO_FATAL_FAILURE(connect_plotter());
    ASSERT_NO_FATAL_FAILURE(open_plotter());
    QWidget *com = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(com, nullptr);
    handed_on_steps steps(init->packet_analysis());
    ASSERT_TRUE(more_records_at(steps, 1000, 100));
    const losses_from_here losses(da2011);
    ASSERT_TRUE(da2011.control(equal_gaps(49, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() >= 8 * 49; }, wait_ms));
    send_command(init, QStringLiteral("HTON1"));
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), wait_ms));
    ASSERT_LT(losses.dropped(), 20 * 49) << "the switch-on came after the gaps: nothing to tell apart";
    ASSERT_TRUE(QTest::qWaitFor([&] { return losses.dropped() == 20 * 49; }, wait_ms));
    ASSERT_TRUE(more_records_at(steps, 1000, 300));
    const std::optional<told_count> told = losses.told_once_ended();
    ASSERT_TRUE(told.has_value()) << losses.log();
    EXPECT_LT(told->fewest, told->most) << losses.log();
    EXPECT_LE(told->fewest, 20 * 49) << losses.log();
    EXPECT_GE(told->most, 20 * 49) << losses.log();
    const QString sentence =
        QStringLiteral("The instrument dropped at least %1 and up to %2 records").arg(told->fewest).arg(told->most);
    EXPECT_TRUE(QTest::qWaitFor([&] { return com->toolTip().contains(sentence); }, wait_ms))
        << com->toolTip().toStdString();
    RecordProperty("told_fewest", int(told->fewest));
    RecordProperty("told_most", int(told->most));
}

} // namespace
