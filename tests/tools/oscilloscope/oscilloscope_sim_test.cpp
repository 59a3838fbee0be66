// End to end: the application connects to the simulated DA2011, whose input
// carries its fixed 1 kHz test sine, and a user works the oscilloscope: opens it, sets
// rate, length and trigger, reads a measurement tile and the cursors, saves
// a snapshot and closes it again.

#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/osci_menu.h"

#include "tests/common/file_creation_told.h"
#include "tests/common/input_change_watch.h"
#include "tests/common/sim_tool_window.h"
#include "tests/tools/analyser/drawing_pace_watch.h"
#include "tests/shell/loopback_link.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

#include "link/analysis_packet_app.h"
#include "link/app_config_signal_info_t.h"
#include "link/communication_app.h"
#include "model/app_log.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>

namespace {

constexpr int wait_ms = 30000;
constexpr double dt_500_khz = 2e-6;
constexpr int shown_points = 4096; // the length row "4096": the instrument captures 8192

// Whether the drawn capture of `count` points crosses the trigger level 0
// at time 0 in the edge's direction.
bool crosses_at_time_0(const QCPGraph *graph, bool rising, int count = shown_points)
{
    const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
    const auto at_0 = points.find(0.0);
    if (points.size() != count || at_0 == points.end() || at_0 == points.begin())
        return false;
    const double before = std::prev(at_0).value();
    return rising ? before < 0 && at_0.value() >= 0 : before > 0 && at_0.value() <= 0;
}

// The spacings in seconds between the drawn wave's rising crossings of 0,
// a crossing counted once the wave was below -0.3 since the last one (so
// noise near 0 counts no crossing of its own).
QVector<double> rising_crossing_spacings(const QCPGraph *graph)
{
    const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
    QVector<double> crossings;
    bool armed = false;
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point.value() < -0.3)
            armed = true;
        if (!armed || point.value() < 0 || point == points.cbegin())
            continue;
        const auto before = std::prev(point);
        crossings << before.key() + (point.key() - before.key()) * -before.value() / (point.value() - before.value());
        armed = false;
    }
    QVector<double> spacings;
    for (int i = 1; i < crossings.size(); ++i)
        spacings << crossings[i] - crossings[i - 1];
    return spacings;
}

// The frequency of the sine in samples taken at rate_hz, from its first and
// last rising crossings of 0 counted as above (0 for fewer than two).
double sine_hz(const QVector<qreal> &samples, double rate_hz)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    bool armed = false;
    for (int i = 1; i < samples.size(); ++i) {
        if (samples[i] < -0.3)
            armed = true;
        if (!armed || samples[i] < 0)
            continue;
        const double at = i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1]);
        first = crossings++ == 0 ? at : first;
        last = at;
        armed = false;
    }
    return crossings < 2 ? 0 : (crossings - 1) * rate_hz / (last - first);
}

// The application connected to the simulated DA2011, its oscilloscope open.
class oscilloscope_sim : public ::testing::Test
{
protected:
    // Starts the instrument with `options` and its fixed 1 kHz test sine,
    // connects and opens the oscilloscope, which switches the raw-sample
    // stream on.
    void open_scope(const QStringList &options)
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), QStringList{"--device", "flat"} + options));
        window = shown_main_window_listing(da2011);
        scope = connected_tool<oscilloscope_display_app>(*window, display_application_manager::oscilloscope_slot,
                                                         wait_ms);
        ASSERT_NE(scope, nullptr);
        window->initializations()->display_manager()->open_function_window(6);
        QStringList sent;
        EXPECT_TRUE(da2011.lines_through_command(QStringLiteral("OSON1"), wait_ms, sent));
        // The Lock_in window's settings page, loaded on the connect, sets
        // oscillator 1 at that window's tick: before the scope opened, in
        // OSON1's own line (what is asked within the connect's pause goes
        // out as one line) or after it. Once it is at the instrument,
        // oscillator 1 and the sine run at 1 kHz again.
        const auto sets_oscillator_1 = [](const QString &line) {
            const QStringList commands = line.split(QLatin1Char(';'));
            return std::any_of(commands.cbegin(), commands.cend(),
                               [](const QString &command) { return command.startsWith(QStringLiteral("FREQ1,")); });
        };
        if (std::none_of(sent.cbegin(), sent.cend(), sets_oscillator_1)) {
            ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("FREQ1,"), wait_ms));
        }
        ASSERT_TRUE(da2011.control(QStringLiteral("apply FREQ1,1000")));
        menu = scope->ui_manager()->menu();
        ASSERT_NE(menu, nullptr);
    }

    void choose_length(const char *points, const QString &command)
    {
        choose(menu->findChild<QComboBox *>(QStringLiteral("sample_length_value_tab_combobox")), points);
        EXPECT_TRUE(da2011.wait_for_command(command, wait_ms));
    }

    // Trigger on the rising edge through 0 V, whatever the page "last" held.
    void trigger_rising_through_0()
    {
        choose(menu->findChild<QComboBox *>(QStringLiteral("trigger_edge_value_tab_combobox")), "Rising");
        QLineEdit *level = menu->findChild<QLineEdit *>(QStringLiteral("trigger_level_value_tab_edit"));
        level->setText(QStringLiteral("0 mV"));
        level->setModified(true);
        emit level->editingFinished();
    }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    oscilloscope_display_app *scope = nullptr;
    osci_menu *menu = nullptr;
};

TEST_F(oscilloscope_sim, a_user_watches_a_triggered_sine_reads_a_tile_and_the_cursors_and_saves_it)
{
    ASSERT_NO_FATAL_FAILURE(open_scope({"--echo-commands", "--max-adc-rate", "100000"}));
    choose(menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox")), "500 kHz");
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSSI8"), wait_ms));
    choose_length("4096", QStringLiteral("OSDL8192"));
    trigger_rising_through_0();

    // A stable trace: capture after capture the rising crossing sits at t = 0.
    const QCPGraph *graph = scope->chart_interaction().graph();
    int draws = 0;
    QObject::connect(scope, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, [&] { ++draws; });
    for (int capture = 0; capture < 3; ++capture) {
        const int seen = draws;
        ASSERT_TRUE(QTest::qWaitFor([&] { return draws > seen && crosses_at_time_0(graph, true); }, wait_ms))
            << capture;
    }

    // A "Frequency" tile from the picker reads the sine.
    menu->findChild<QPushButton *>(QStringLiteral("new_button"))->click();
    auto *picker = window->findChild<measure_menu *>();
    ASSERT_NE(picker, nullptr);
    auto *tree = picker->findChild<QTreeView *>(QStringLiteral("treeView"));
    emit tree->doubleClicked(tree->model()->index(0, 0, tree->model()->index(0, 0)));
    QLabel *frequency = nullptr;
    for (QLabel *label : menu->findChild<QWidget *>(QStringLiteral("measure_widget"))->findChildren<QLabel *>())
        frequency = label;
    ASSERT_NE(frequency, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<double> hz = lock_in_component_tools::parse_value_with_unit(frequency->text());
            return hz && std::abs(*hz - 1000) < 5;
        },
        wait_ms))
        << frequency->text().toStdString();

    // The falling edge moves the trigger; the time cursors read the time axis.
    choose(menu->findChild<QComboBox *>(QStringLiteral("trigger_edge_value_tab_combobox")), "Falling");
    EXPECT_TRUE(QTest::qWaitFor([&] { return crosses_at_time_0(graph, false); }, wait_ms));
    choose(menu->findChild<QComboBox *>(QStringLiteral("cursor_type_value_tab_combobox")), "Time");
    const cursor_readout &readout = scope->chart_interaction().readout();
    EXPECT_TRUE(readout.panel->isVisible());
    EXPECT_TRUE(readout.first_labels.at(0)->text().startsWith(QStringLiteral("△x: ")));
    EXPECT_TRUE(readout.first_labels.at(0)->text().endsWith(QStringLiteral("s")));

    // "Save Data": the file holds the header and the rows of the trace shown.
    QVector<scope_measure_info_t> saved_rows;
    QObject::connect(scope, &oscilloscope_hs_manager::to_app_save_sample_data_signal,
                     [&](const save_sample_t<scope_measure_info_t> &request) {
                         if (request.action == save_action_write)
                             saved_rows = request.samples;
                     });
    menu->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = menu->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_oscilloscope_")));
    const QStringList lines = file_lines_once(path, 5 + shown_points, wait_ms);
    ASSERT_EQ(lines.size(), 5 + shown_points);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: Oscilloscope", "Osci 1", "Device: DA2011"}));
    EXPECT_EQ(lines[4], "X,Y");
    ASSERT_EQ(saved_rows.size(), shown_points);
    for (int i = 0; i < shown_points; ++i) {
        const QString row = QString::number(saved_rows[i].first, 'e', 9) + QLatin1Char(',') +
                            QString::number(saved_rows[i].second, 'e', 9);
        ASSERT_EQ(lines[5 + i], row) << i;
    }
    EXPECT_NEAR(saved_rows.first().first, -2048 * dt_500_khz, 1e-12);

    // Closing its tab switches the stream off.
    for (auto *pane : window->findChildren<QTabWidget *>()) {
        const int tab = pane->indexOf(scope);
        if (tab >= 0)
            emit pane->tabCloseRequested(tab);
    }
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSON0"), wait_ms));
}

// At 10 kHz a 200 ms tick brings 2000 samples, an eighth of the 16384 that
// the length row "8192" captures: the ticks gather them, the chart says so
// meanwhile, and then the sine is drawn on its own time scale.
TEST_F(oscilloscope_sim, a_sine_at_a_low_rate_is_drawn_once_its_capture_is_gathered)
{
    ASSERT_NO_FATAL_FAILURE(open_scope({"--echo-commands"}));
    choose_length("8192", QStringLiteral("OSDL16384"));
    trigger_rising_through_0();
    // 4 MHz / 400: the rate is set at the instrument, as its own panel would.
    ASSERT_TRUE(da2011.control(QStringLiteral("apply OSSI400")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->ui_manager()->scope_value(cfg_scope_rate_divider) == 400; },
                                wait_ms));

    const QLabel *caption = scope->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return caption->isVisible() && caption->text().endsWith(QStringLiteral(" of 8192 points")); }, wait_ms));
    // 8192 samples 100 us apart around the trigger, and a 1 kHz sine: up a
    // quarter period after the rising crossing, down three quarters after it.
    // (A loaded machine may lose samples of a capture: the next one counts.)
    const QCPGraph *graph = scope->chart_interaction().graph();
    const auto a_1_khz_sine = [&] {
        const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
        const auto at = [&](double seconds) { return points.lowerBound(seconds - 1e-7).value(); };
        for (int period = 0; period < 3; ++period) {
            if (!(at(1e-3 * period + 0.25e-3) > 0 && at(1e-3 * period + 0.75e-3) < 0))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return crosses_at_time_0(graph, true, 8192) && a_1_khz_sine(); }, wait_ms));
    EXPECT_FALSE(caption->isVisible());
    const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
    EXPECT_NEAR(points.firstKey(), -4096 * 1e-4, 1e-9);
    EXPECT_NEAR(points.lastKey(), 4095 * 1e-4, 1e-9);
}

// "Save Data" of a drawn capture in a working folder where no file can be
// created: no path is shown, and the box over the window speaks of the
// export, naming the file with its folder and the reason; the log keeps the
// reason too.
TEST_F(oscilloscope_sim, a_snapshot_file_that_cannot_be_created_is_told_in_a_box)
{
    ASSERT_NO_FATAL_FAILURE(open_scope({"--echo-commands"}));
    const read_only_folder folder(QStringLiteral("read_only"));
    if (!folder.why_not().isEmpty())
        GTEST_SKIP() << folder.why_not().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !lock_in_chart_tools::graph_data_map(scope->chart_interaction().graph()).isEmpty(); }, wait_ms));

    // Snapshots go to the working directory; so does the log.
    const QString logged = log_after_creating_in(
        folder, [this] { menu->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click(); });

    EXPECT_TRUE(menu->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText().isEmpty());
    expect_creation_failure_told(scope, folder, "Export Failed", "data_oscilloscope_", "so nothing was exported.",
                                 logged);
}

// DA2011 at 7.8125 kHz and 4096 points (a capture of 1.05 s) of its 1 kHz
// test sine. An eighth of the way into a capture the instrument raises its
// rate by itself (its own controls: OSSI128, 31.25 kHz), and reports it only
// with its next block, one every 3 s. Every capture drawn after the change shows the sine
// with 1 ms periods on its time axis: none holds samples of both rates, nor
// is drawn on the axis of a rate it was not taken at. One on the new axis
// follows. What was drawn is printed.
TEST_F(oscilloscope_sim, the_instruments_own_rate_change_during_a_capture_draws_no_capture_on_the_wrong_time_axis)
{
    ASSERT_NO_FATAL_FAILURE(open_scope(
        {"--echo-commands", "--amplitude", "1", "--max-adc-rate", "100000", "--config-interval-ms", "3000"}));
    QComboBox *source = menu->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"));
    if (source->currentText() != QLatin1String("Sigin1")) {
        choose(source, QStringLiteral("Sigin1"));
        ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("OSRC0"), wait_ms));
    }
    choose(menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox")), "7.8125 kHz");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("OSSI512"), wait_ms));
    choose_length("4096", QStringLiteral("OSDL8192"));
    trigger_rising_through_0();

    // Per capture drawn: its time span, and its crossing spacings off 1 ms
    // by more than 15 % out of all (a sample lost on a loaded machine makes
    // one such spacing, a wrong axis most of them).
    const QCPGraph *graph = scope->chart_interaction().graph();
    struct drawn_capture {
        double span_s;
        int off;
        int spacings;
    };
    QVector<drawn_capture> drawn;
    QObject::connect(
        scope, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, scope,
        [&](const QSharedPointer<QVector<qreal>> &capture) {
            if (capture->isEmpty() || graph->dataCount() == 0)
                return;
            const QVector<double> spacings = rising_crossing_spacings(graph);
            const int off = int(std::count_if(spacings.cbegin(), spacings.cend(),
                                              [](double spacing) { return std::abs(spacing - 1e-3) > 0.15e-3; }));
            const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
            drawn.append({points.lastKey() - points.firstKey(), off, int(spacings.size())});
        },
        Qt::QueuedConnection); // after the window's own drawing
    const auto wrong = [](const drawn_capture &c) { return c.spacings == 0 || 10 * c.off > c.spacings; };
    const auto spans = [](double rate_hz) { return (shown_points - 1) / rate_hz; };
    const auto at = [](const drawn_capture &c, double span_s) { return std::abs(c.span_s - span_s) < 1e-3 * span_s; };

    // The sine at 1 kHz on the 7.8125 kHz axis.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !drawn.isEmpty() && at(drawn.last(), spans(7812.5)) && !wrong(drawn.last()); }, wait_ms));
    const int seen = drawn.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.size() > seen; }, wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->gathered() >= shown_points / 4; }, wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply OSSI128")));
    drawn.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn.isEmpty() && at(drawn.last(), spans(31250)); }, wait_ms));
    QStringList told;
    for (const drawn_capture &c : qAsConst(drawn))
        told << QStringLiteral("%1 s, %2 of %3 periods off").arg(c.span_s).arg(c.off).arg(c.spacings);
    std::cout << "drawn after the change: " << told.join(QStringLiteral("; ")).toStdString() << std::endl;
    EXPECT_EQ(std::count_if(drawn.cbegin(), drawn.cend(), wrong), 0) << told.join(QStringLiteral("; ")).toStdString();
}

// The ZI2012's Scope on Sigin2, 16384 points at 15.625 kHz: a capture takes
// 2.1 s. The console makes signal input 2 a current input 1.7 s before the
// capture gathering then is whole, a configuration block having just come
// (the next is due 8 s after it, so the capture would be whole before any
// report of the current input). No capture with samples after the write is
// drawn in volts: the one with samples after it waits for the report of the
// current input, and is drawn in amperes; only captures the reports before
// the write confirmed may still be drawn in volts, before that report. The
// samples that complete a capture before the write may still be on their
// way to the window when the write goes out; the write lies far enough
// before the capture's end that a window behind the link by less than 1.7 s
// never completes it with them.
TEST(oscilloscope_kind_sim, a_kind_change_the_console_writes_near_a_captures_end_draws_no_capture_in_the_old_unit)
{
    constexpr int capture_samples = 2 * 16384;
    constexpr double rate_hz = 15625;
    keep_link_on_loopback();
    sim_test_peer zi2012;
    ASSERT_TRUE(zi2012.start(QStringLiteral("ZI2012"),
                             {"--echo-commands", "--device", "flat", "--config-interval-ms", "8000"}));
    auto window = shown_main_window_listing(zi2012);
    system_initializations *init = window->initializations();
    auto *scope =
        connected_tool<oscilloscope_display_app>(*window, display_application_manager::oscilloscope_slot, wait_ms);
    ASSERT_NE(scope, nullptr);
    init->display_manager()->open_function_window(6);
    ASSERT_TRUE(zi2012.wait_for_command(QStringLiteral("OSON1"), wait_ms));
    osci_menu *menu = scope->ui_manager()->menu();
    ASSERT_NE(menu, nullptr);
    const auto pick = [&](const char *box, const char *row, const char *command) {
        QComboBox *picked = menu->findChild<QComboBox *>(QString::fromLatin1(box));
        if (picked->currentText() == QLatin1String(row))
            return;
        choose(picked, QString::fromLatin1(row));
        EXPECT_TRUE(zi2012.wait_for_command_starting(QString::fromLatin1(command), wait_ms)) << row;
    };
    pick("trigger_source_value_tab_combobox", "Sigin2", "OSRC1");
    pick("sample_rate_value_tab_combobox", "15.625 kHz", "OSSI256");
    pick("sample_length_value_tab_combobox", "16384", "OSDL32768");

    const device_state_store store;
    const auto input_2_kind = [&] {
        int32_t kind = -1;
        store.get_lock_in_parameter(&kind, cfg_lock_in_input_source, 0, 1);
        return kind;
    };
    int config_blocks = 0;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::config_packet_anaylysis_finish_send, scope,
                     [&] { ++config_blocks; });
    // Whether each capture drawn was drawn in amperes, whether the store
    // held the report of the current input then, and when, from the write.
    QElapsedTimer since_write;
    QVector<bool> in_amperes;
    QVector<bool> after_report;
    QStringList drawn;
    QObject::connect(scope, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, scope,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (capture->isEmpty())
                             return;
                         in_amperes.append(scope->shows_current_input());
                         after_report.append(input_2_kind() == 2);
                         drawn << QStringLiteral("%1 s %2%3")
                                      .arg(since_write.isValid() ? since_write.elapsed() / 1000.0 : -1.0)
                                      .arg(in_amperes.last() ? "A" : "V")
                                      .arg(after_report.last() ? " (reported)" : "");
                     });
    const int reports_at_start = config_blocks;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return scope->ui_manager()->scope_value(cfg_scope_source) == 1 &&
                   scope->ui_manager()->scope_value(cfg_scope_rate_divider) == 256 &&
                   scope->ui_manager()->scope_value(cfg_scope_length) == capture_samples && !in_amperes.isEmpty() &&
                   config_blocks > reports_at_start;
        },
        2 * wait_ms));
    ASSERT_EQ(input_2_kind(), 0);
    ASSERT_FALSE(in_amperes.last());

    const int blocks_before = config_blocks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks > blocks_before; }, wait_ms));
    // The next capture, once it is 1.7 s short of whole.
    constexpr int write_at = capture_samples - int(1.7 * rate_hz);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->gathered() < write_at; }, wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scope->gathered() >= write_at; }, wait_ms));
    communication_app *link = init->link_controller();
    QMetaObject::invokeMethod(link, [link] {
        link->communication_app_tranfser_write_slot(
            {app_config_signal_info_t::sender_display, {{app_event_command, QStringLiteral("ISRC2,2")}}});
    });
    since_write.start();
    in_amperes.clear();
    after_report.clear();
    drawn.clear();
    QString reported_at;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::config_packet_anaylysis_finish_send, scope,
                     [&] {
                         if (reported_at.isEmpty() && input_2_kind() == 2)
                             reported_at = QString::number(since_write.elapsed() / 1000.0);
                     });
    ASSERT_TRUE(zi2012.wait_for_command(QStringLiteral("ISRC2,2"), wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return in_amperes.contains(true); }, wait_ms));
    std::cout << "reported at " << reported_at.toStdString() << " s; drawn "
              << drawn.join(QStringLiteral(", ")).toStdString() << std::endl;
    // Captures in volts drawn after the write are those the reports before
    // it confirmed, drawn one a tick; none once the current input is
    // reported, and none after one in amperes.
    const QString told = drawn.join(QStringLiteral(", "));
    for (int i = 0; i < in_amperes.size(); ++i) {
        if (after_report[i] || (i > 0 && in_amperes[i - 1])) {
            EXPECT_TRUE(in_amperes[i]) << "capture " << i << ": " << told.toStdString();
        }
    }
}

// The DA2011 at 250 kHz and 4096 points completes a capture every 33 ms;
// the window takes one a tick. With a report every 0.5 s or 2 s a report
// confirms several together: over 50 ticks after the first drawing (and
// at least 10 drawings), every capture the stream gave is drawn, in order,
// at most one a tick, none skipped while a confirmed one waits, each on the
// 250 kHz time axis. A loaded machine's link or reports may leave ticks with
// nothing confirmed: those draw nothing, and the drawings a second are only
// printed. Each drawing shows the samples the stream gave where the window
// says the capture ended. Then the sine moves between 1 and 2 kHz at the
// instrument, and every capture gathered after the report of a change shows it.
class scope_drawing_pace_sim : public oscilloscope_sim, public ::testing::WithParamInterface<int>
{
};

TEST_P(scope_drawing_pace_sim, every_capture_a_report_confirms_is_drawn_in_order_one_a_tick_on_its_own_axis)
{
    const int report_ms = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_scope(
        {"--echo-commands", "--max-adc-rate", "250000", "--config-interval-ms", QString::number(report_ms)}));
    choose(menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox")), "250 kHz");
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("OSSI16"), wait_ms));
    choose_length("4096", QStringLiteral("OSDL8192"));

    constexpr double rate_250_khz = 250e3;
    const QCPGraph *graph = scope->chart_interaction().graph();
    const double span_250_khz = (shown_points - 1) / rate_250_khz;
    drawing_pace_watch pace(2 * shown_points);
    input_change_watch changes(
        [&] { return scope->intake().taken() + scope->intake().dropped() + scope->intake().held(); },
        [](double shown_hz, double hz) { return std::abs(shown_hz / hz - 1) < 0.05; });
    QObject::connect(window->initializations()->packet_analysis(),
                     &analysis_packet_app::config_packet_anaylysis_finish_send, scope,
                     [&](const QVector<config_data_struct::config_packet_struct_info> &blocks) {
                         pace.report();
                         changes.report(blocks);
                     });
    // After the window's own intake took the batch.
    QObject::connect(window->initializations()->packet_analysis(),
                     &analysis_packet_app::adc_packet_anaylysis_finish_send, scope,
                     [&](const QSharedPointer<app_measure_signal_info_t> &batch) {
                         pace.received(batch, scope->intake().taken() + scope->intake().dropped() +
                                                  scope->intake().held());
                     });
    int drawn_in_tick = 0;
    double shown_hz = 0;
    QVector<qreal> shown_samples;
    QObject::connect(scope, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, scope,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (capture->isEmpty())
                             return;
                         ++drawn_in_tick;
                         shown_hz = sine_hz(*capture, rate_250_khz);
                         shown_samples = *capture;
                     });
    const auto shows = [&](const QVector<double> &samples) { return samples == shown_samples; };
    // The tick's status follows its drawing, within the tick.
    QObject::connect(scope, &oscilloscope_hs_manager::control_status_parameter_flush_signal_send, scope, [&] {
        if (const std::optional<qint64> start = pace.tick(scope->intake(), scope->drawings(), drawn_in_tick, shows))
            changes.drawn(*start, shown_hz);
        drawn_in_tick = 0;
    });
    int off_axis = 0;
    bool last_on_axis = false;
    QVector<double> periods; // per drawing: the sine's mean period in seconds
    QObject::connect(
        scope, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, scope,
        [&](const QSharedPointer<QVector<qreal>> &capture) {
            if (capture->isEmpty())
                return;
            const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
            const bool on_axis = points.size() == shown_points &&
                                 std::abs(points.lastKey() - points.firstKey() - span_250_khz) < 1e-3 * span_250_khz;
            off_axis += on_axis ? 0 : 1;
            last_on_axis = on_axis;
            const QVector<double> spacings = rising_crossing_spacings(graph);
            periods << (spacings.isEmpty() ? 0 : std::accumulate(spacings.cbegin(), spacings.cend(), 0.0) /
                                                     spacings.size());
        },
        Qt::QueuedConnection); // after the window's own drawing
    const auto at = [](double period_s, double hz) { return std::abs(period_s * hz - 1) < 0.05; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return last_on_axis && at(periods.last(), 1000); }, wait_ms));

    off_axis = 0;
    ASSERT_NO_FATAL_FAILURE(expect_drawing_paced(pace, report_ms, 4 * wait_ms));
    EXPECT_EQ(off_axis, 0);

    ASSERT_NO_FATAL_FAILURE(changes.expect_changes_drawn(
        report_ms, 4 * wait_ms, [&](QLatin1String command) { return da2011.control(command); }));
    EXPECT_EQ(off_axis, 0);
    expect_pace_kept(pace);
}

INSTANTIATE_TEST_SUITE_P(reports, scope_drawing_pace_sim, ::testing::Values(500, 2000),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "every_" + std::to_string(info.param) + "_ms";
                         });

} // namespace
