// End to end: the application connects to the simulated DA2011 and a user
// works the demodulator spectrum: opens it, starts it on R of demodulator 1,
// sees the spectrum of the record stream and saves it to a file; with the
// sine output amplitude-modulated, the spectrum shows the modulation; after
// Stop and Run the first spectrum is of records that came after Run.

#include "tools/spectrum/spectrum_app.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/spectrum/spectrum_menu.h"

#include "link/analysis_packet_app.h"
#include "link/app_measure_signal_info_t.h"
#include "link/communication_app.h"
#include "model/device_state_store.h"
#include "model/newest_config_block.h"
#include "model/sys_config_types.h"

#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <utility>

namespace {

constexpr int wait_ms = 30000;
constexpr int N = 2048; // the length row "1024"

// The console against a simulated DA2011 over its terminal.
class spectrum_sim : public ::testing::Test
{
protected:
    void SetUp() override { keep_link_on_loopback(); }

    // The simulator started with `options` and the console connected to it.
    void connect_spectrum(const QStringList &options = {"--echo-commands"}, const QString &model = "DA2011")
    {
        ASSERT_TRUE(da2011.start(model, options));
        window = shown_main_window_listing(da2011);
        init = window->initializations();
        spectrum = connected_tool<spectrum_app>(*window, display_application_manager::spectrum_slot, wait_ms);
        ASSERT_NE(spectrum, nullptr);
    }

    // The window opened on R of demodulator 1, length 1024; the reports
    // that come from then on are counted in `config_blocks`.
    void open_on_r_of_demodulator_1()
    {
        QObject::connect(init->packet_analysis(), &analysis_packet_app::config_packet_anaylysis_finish_send,
                         spectrum, [this] { ++config_blocks; });
        init->display_manager()->open_function_window(8);
        menu = spectrum->ui_manager()->menu();
        ASSERT_NE(menu, nullptr);
        menu->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"))->setCurrentText("R Demod1");
        menu->findChild<QComboBox *>(QStringLiteral("sample_length_value_tab_combobox"))->setCurrentText("1024");
    }

    // The kind of signal input 1 that the store reports.
    int32_t input_1_kind() const
    {
        int32_t kind = -1;
        device_state_store().get_lock_in_parameter(&kind, cfg_lock_in_input_source, 0, 0);
        return kind;
    }
    // The console writes `text` as a panel would.
    void console_writes(const QString &text)
    {
        communication_app *link = init->link_controller();
        QMetaObject::invokeMethod(link, [link, text] {
            link->communication_app_tranfser_write_slot(
                {app_config_signal_info_t::sender_display, {{app_event_command, text}}});
        });
    }
    void run() { menu->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click(); }
    // Connected with reports every `report_ms` (and `more_options`) to a flat device of 1 V, the
    // window open on R of demodulator 1 and running: the unit each spectrum
    // is drawn in (read after the drawing, as the user sees it) and its 0 Hz
    // level go into `drawn_units`; the first sets `volt_level`. A change
    // that also moves demodulator 1 to its tenth harmonic (HARM1,10) makes
    // R of the records after it a tenth of the sine's level, so a
    // spectrum's level tells the kind of its records.
    void run_flat_with_a_report_every(int report_ms, const QStringList &more_options = {})
    {
        ASSERT_NO_FATAL_FAILURE(connect_spectrum(QStringList{"--echo-commands", "--device", "flat", "--amplitude", "1",
                                                             "--config-interval-ms", QString::number(report_ms)} +
                                                 more_options));
        ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
        const QCPGraph *graph = spectrum->chart_interaction().graph();
        QObject::connect(
            spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, spectrum,
            [this, graph](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &points) {
                drawn_units.append({qobject_cast<lock_in_axis *>(graph->valueAxis())->unit(), points->second.value(0, -1)});
            },
            Qt::QueuedConnection); // after the window's own drawing
        run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn_units.isEmpty(); }, 2 * wait_ms));
        volt_level = drawn_units.last().second;
        ASSERT_GT(volt_level, 0);
        ASSERT_EQ(drawn_units.last().first, "V");
    }
    void run_flat_with_a_report_every_6_s() { run_flat_with_a_report_every(6000); }
    // Waits for `amperes_spectra` spectra in amperes after a change cleared `drawn_units`; each
    // spectrum drawn since is in the unit of its records' kind: in volts at
    // the sine's level, in amperes at a tenth of it, none mixing the two
    // (records of the other kind in a block move its level by more than
    // 1 % of the sine's). What was drawn is printed.
    void expect_each_drawn_in_its_records_unit(int amperes_spectra = 2)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::count_if(drawn_units.cbegin(), drawn_units.cend(),
                                     [](const auto &d) { return d.first == "A"; }) >= amperes_spectra;
            },
            4 * wait_ms));
        QStringList told;
        for (const auto &[unit, level] : qAsConst(drawn_units))
            told << QStringLiteral("%1 at %2 of the sine's").arg(unit).arg(level / volt_level);
        std::cout << "drawn after the change: " << told.join(QStringLiteral("; ")).toStdString() << std::endl;
        for (const auto &[unit, level] : qAsConst(drawn_units)) {
            const double expected = unit == "A" ? volt_level / 10 : volt_level;
            EXPECT_NEAR(level, expected, volt_level / 100) << unit.toStdString() << ": "
                                                            << told.join(QStringLiteral("; ")).toStdString();
        }
    }
    // A link whose output takes `delay_ms`, reports every `report_ms`; see
    // the tests that use it.
    void kind_write_on_a_slow_link(int delay_ms, int report_ms);
    // See the tests that use it.
    void a_source_picked_on_an_input_whose_kind_just_changed(const QStringList &options, const QString &rate_command,
                                                             const QString &length_row, bool console_write);

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    system_initializations *init = nullptr;
    spectrum_app *spectrum = nullptr;
    spectrum_menu *menu = nullptr;
    int config_blocks = 0;
    QVector<std::pair<QString, double>> drawn_units;
    double volt_level = 0;
};

TEST_F(spectrum_sim, a_user_starts_the_spectrum_of_a_demodulators_r_and_saves_it)
{
    ASSERT_NO_FATAL_FAILURE(connect_spectrum());

    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    EXPECT_EQ(spectrum->ui_manager()->length(), N);
    menu->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    ASSERT_TRUE(spectrum->ui_manager()->is_running());

    // R is never negative: its spectrum peaks at 0 Hz with R's mean.
    const QCPGraph *graph = spectrum->chart_interaction().graph();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
            return points.size() == N / 2 && std::max_element(points.cbegin(), points.cend()).key() == 0.0 &&
                   points.first() > 0;
        },
        wait_ms));
    EXPECT_EQ(qobject_cast<lock_in_axis *>(graph->valueAxis())->unit(), "V");

    menu->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = menu->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_spectrum_"))) << path.toStdString();
    const QStringList lines = file_lines_once(path, 5 + N / 2, wait_ms);
    ASSERT_EQ(lines.size(), 5 + N / 2);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: spectrum", "Spectrum 1", "Device: DA2011"}));
    EXPECT_EQ(lines[4], "X,Y");
}

// The sine output at the simulator's resonance (5 kHz), amplitude-modulated
// at 10 Hz from oscillator 2: R of demodulator 1, on the carrier, swings at
// 10 Hz, and its spectrum shows the side bands there.
TEST_F(spectrum_sim, the_spectrum_of_an_am_output_shows_its_side_bands_at_the_modulation_frequency)
{
    ASSERT_NO_FATAL_FAILURE(connect_spectrum({"--echo-commands", "--centre", "5000"}));
    // The Lock_in window's settings page, loaded on the connect, sets the
    // oscillators and the output at that window's tick, which may come
    // after the connect's end; the sine output's part (TPHS) ends it.
    ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("TPHS"), wait_ms));
    for (const char *command : {"FREQ1,5000", "FREQ2,10", "SLVL0.2", "SIGO1", "AMSR1", "AMDP0.5", "SMOD1"})
        ASSERT_TRUE(da2011.control(QStringLiteral("apply ") + QLatin1String(command))) << command;

    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    menu->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    ASSERT_TRUE(spectrum->ui_manager()->is_running());

    // The strongest line away from 0 Hz (and the window's spread of it).
    const QCPGraph *graph = spectrum->chart_interaction().graph();
    double strongest_hz = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
            if (points.size() != N / 2)
                return false;
            strongest_hz = std::max_element(points.lowerBound(3.0), points.cend()).key();
            return std::abs(strongest_hz - 10.0) <= 1.0;
        },
        wait_ms))
        << strongest_hz;
}

// R of demodulator 1, length 1024, running: Stop with part of a block
// gathered, more than a block's records while stopped, then Run. The first
// spectrum after Run transforms records that came after Run alone, so at
// least N of them have reached the window when it is drawn.
TEST_F(spectrum_sim, the_first_spectrum_after_stop_and_run_is_of_records_that_came_after_run)
{
    ASSERT_NO_FATAL_FAILURE(connect_spectrum());
    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    QPushButton *run_stop = menu->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"));

    // Records of the demodulator stream as they reach the GUI thread, where
    // the window takes them in the same order.
    qint64 records_since = 0;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::xy_packet_anaylysis_finish_send, spectrum,
                     [&](const QSharedPointer<app_measure_signal_info_t> &batch) {
                         if (batch)
                             records_since += batch->count;
                     });
    qint64 records_at_first_spectrum = -1;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, [&] {
        if (records_at_first_spectrum < 0)
            records_at_first_spectrum = records_since;
    });

    run_stop->click();
    ASSERT_TRUE(spectrum->ui_manager()->is_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum->ui_manager()->gathered() >= N / 3; }, wait_ms));
    run_stop->click();
    ASSERT_FALSE(spectrum->ui_manager()->is_running());
    records_since = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return records_since > N; }, wait_ms));

    records_since = 0;
    records_at_first_spectrum = -1;
    run_stop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records_at_first_spectrum >= 0; }, wait_ms));
    EXPECT_GE(records_at_first_spectrum, N);
}

// R of demodulator 1, length 1024, at 1000 records/s: a block takes 2 s,
// with a report every 0.5 s. The instrument stops reporting while its
// records go on: the blocks that complete wait for a report, the spectrum
// drawn last stands, and the caption says what the chart waits for. It goes
// only once the next report reached the store, and the blocks that report
// confirms are drawn. The time from the last report to the caption is
// printed.
TEST_F(spectrum_sim, reports_that_stop_under_a_running_spectrum_are_told_until_the_next_comes)
{
    ASSERT_NO_FATAL_FAILURE(connect_spectrum());
    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    const QLabel *caption = spectrum->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const QString late_text = QStringLiteral(
        "The chart stands still until the instrument's next report of its settings, which is slow to come.");
    int drawings = 0;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, spectrum,
                     [&] { ++drawings; });
    QElapsedTimer since_report;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::config_packet_anaylysis_finish_send, spectrum,
                     [&] { since_report.start(); });
    run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawings > 0; }, 2 * wait_ms));

    ASSERT_TRUE(da2011.control(QStringLiteral("reports off")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return caption->isVisible() && caption->text() == late_text; }, 2 * wait_ms))
        << caption->text().toStdString();
    std::cout << "told " << since_report.elapsed() / 1000.0 << " s after the last report" << std::endl;
    const quint64 reports_told = newest_config_block::read().block;
    const int drawn_told = drawings;

    ASSERT_TRUE(da2011.control(QStringLiteral("reports on")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption->isVisible(); }, wait_ms)) << caption->text().toStdString();
    EXPECT_GT(newest_config_block::read().block, reports_told);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawings > drawn_told; }, wait_ms));
}

// R of demodulator 1, length 1024, at 1000 records/s: a block takes 2 s,
// and a report every 5 s confirms two or three together. Each is drawn, in
// its own tick, one after the other, and over four reports the window draws
// exactly the blocks whose last record came between the first and the last
// of them. A block completes at the tick its gathering starts again, and
// the record batches the window took since the tick before tell between
// which reports its last record stood: where they hold records of both
// sides of a report, the block may be of either side. The time from a
// block's completion to its drawing (the blocks since Run drawn in the
// order they completed) is printed with the drawings.
TEST_F(spectrum_sim, blocks_a_report_confirms_together_are_drawn_one_by_one)
{
    ASSERT_NO_FATAL_FAILURE(connect_spectrum({"--echo-commands", "--config-interval-ms", "5000"}));
    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    // The reports before the newest record batch that reached the window.
    quint64 batch_reports = 0;
    QObject::connect(init->packet_analysis(), &analysis_packet_app::xy_packet_anaylysis_finish_send, spectrum,
                     [&](const QSharedPointer<app_measure_signal_info_t> &batch) {
                         if (batch)
                             batch_reports = std::max<quint64>(batch_reports, batch->blocks_before);
                     });
    const auto reports_in_store = [] {
        const newest_config_block::entry newest = newest_config_block::read();
        return newest.place ? newest.place->sequence : 0;
    };
    QElapsedTimer clock;
    clock.start();
    int drawings = 0;
    QVector<qint64> drawn_ms;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, [&] {
        ++drawings;
        drawn_ms << clock.elapsed();
    });
    // Per tick: the spectra drawn since Run at its end.
    QVector<int> drawings_at_tick;
    // Per block completed: the reports before its last record, at least and at most.
    struct completion {
        quint64 reports_from, reports_to;
        qint64 ms;
    };
    QVector<completion> completions;
    int gathered = 0;
    quint64 reports_at_tick = 0;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_tools_display_flush_signal_send, [&] {
        drawings_at_tick << drawings;
        const int before = std::exchange(gathered, spectrum->ui_manager()->gathered());
        if (gathered == 0 && before > 0)
            completions << completion{reports_at_tick, batch_reports, clock.elapsed()};
        reports_at_tick = batch_reports;
    });
    const auto drew_at = [&](int tick) { return drawings_at_tick.at(tick) > (tick > 0 ? drawings_at_tick.at(tick - 1) : 0); };
    // The spectra drawn once every block whose last record came before
    // report `report` was: the store holds that report, the window took
    // records sent after it, and then a tick drew nothing; -1 when that
    // did not come.
    const auto drawings_through = [&](quint64 report) {
        if (!QTest::qWaitFor([&] { return reports_in_store() >= report && batch_reports >= report; }, 2 * wait_ms))
            return -1;
        int tick = drawings_at_tick.size() + 1;
        const auto quiet_tick_came = [&] {
            for (; tick < drawings_at_tick.size(); ++tick) {
                if (!drew_at(tick))
                    return true;
            }
            return false;
        };
        return QTest::qWaitFor(quiet_tick_came, wait_ms) ? drawings_at_tick.at(tick) : -1;
    };
    run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawings > 0; }, 2 * wait_ms));

    const quint64 first = reports_in_store() + 1;
    const quint64 last = first + 4;
    const int drawn_before = drawings_through(first);
    ASSERT_GE(drawn_before, 0);
    const int drawn_through_last = drawings_through(last);
    ASSERT_GE(drawn_through_last, 0);
    const int drawn = drawn_through_last - drawn_before;
    // Blocks whose last record came after report `first` and before `last`.
    int surely = 0;
    int maybe = 0;
    for (const completion &block : qAsConst(completions)) {
        if (block.reports_from >= first && block.reports_to < last)
            ++surely;
        else if (block.reports_to >= first && block.reports_from < last)
            ++maybe;
    }
    QStringList lags;
    for (int i = 0; i < std::min(drawn_ms.size(), completions.size()); ++i)
        lags << QString::number((drawn_ms[i] - completions[i].ms) / 1000.0, 'f', 2);
    std::cout << drawn << " blocks drawn over reports " << first << " to " << last << "; " << surely
              << " completed between them and " << maybe << " at a tick that took records of both sides of one"
              << "; drawn after completing: " << lags.join(", ").toStdString() << " s" << std::endl;
    EXPECT_GE(drawn, surely);
    EXPECT_LE(drawn, surely + maybe);
    for (int tick = 1; tick < drawings_at_tick.size(); ++tick)
        EXPECT_LE(drawings_at_tick[tick], drawings_at_tick[tick - 1] + 1) << "two blocks drawn in tick " << tick;
}

// R of demodulator 1, length 1024, running at 1000 records/s; the instrument
// itself takes another rate (10 or 5 times that) right after a spectrum was
// drawn, with a configuration block to report it not due for a while. The blocks of the
// new records complete before that report; each spectrum is on the axis of
// the rate its records came at: top (N/2 - 1) x rate / N. Blocks of the
// rate before that the last report confirmed may still be drawn after the
// change, one a tick, but none once the next report has come, and none
// after a spectrum at the new rate.
TEST_F(spectrum_sim, every_spectrum_after_the_instrument_changes_rate_is_on_the_axis_of_its_records_rate)
{
    ASSERT_NO_FATAL_FAILURE(
        connect_spectrum({"--echo-commands", "--device", "flat", "--max-rate", "20000", "--config-interval-ms", "3000"}));
    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    QVector<double> tops;
    // The reports counted when each spectrum was drawn.
    QVector<int> reports_at_drawing;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         tops.append(spectrum->first.isEmpty() ? -1 : spectrum->first.last());
                         reports_at_drawing.append(config_blocks);
                     });
    menu->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tops.isEmpty(); }, wait_ms));

    const struct {
        const char *command;
        double rate_hz;
    } changes[] = {{"apply HTSI100", 10000}, {"apply HTSI200", 5000}};
    const device_state_store store;
    const auto stored_divider = [&] {
        int32_t divider = 0;
        store.get_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
        return divider;
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.command);
        ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI1000")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored_divider() == 1000; }, wait_ms));
        // At 1000 records/s a report has just come and a block has just
        // begun, so the next report comes after a block at the new rate has
        // completed, and no block of the old rate can complete after the
        // change.
        // A spectrum at 1000 records/s: the records of the rate before have
        // all been drawn (a loaded link may still bring some after the report).
        const int blocks_before = config_blocks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks > blocks_before; }, wait_ms));
        tops.clear();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !tops.isEmpty() && std::abs(tops.last() - (N / 2 - 1) * 1000.0 / N) < 1e-6; }, wait_ms));
        ASSERT_TRUE(da2011.control(QLatin1String(change.command)));
        const int reports_at_change = config_blocks;
        tops.clear();
        reports_at_drawing.clear();
        const double new_top = (N / 2 - 1) * change.rate_hz / N;
        const auto new_tops = [&] {
            return std::count_if(tops.cbegin(), tops.cend(), [&](double top) { return std::abs(top - new_top) < 1e-6; });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return new_tops() >= 6; }, wait_ms));
        std::cout << change.command << ": tops";
        for (double top : qAsConst(tops))
            std::cout << " " << top;
        std::cout << " Hz" << std::endl;
        bool new_rate_drawn = false;
        for (int i = 0; i < tops.size(); ++i) {
            SCOPED_TRACE(i);
            new_rate_drawn = new_rate_drawn || std::abs(tops[i] - new_top) < 1e-6;
            if (new_rate_drawn || reports_at_drawing[i] > reports_at_change)
                EXPECT_NEAR(tops[i], new_top, 1e-6);
            else
                EXPECT_NEAR(tops[i], (N / 2 - 1) * 1000.0 / N, 1e-6);
        }
    }
}

// R of demodulator 1, length 1024, running at 1000 records/s: the console
// makes signal input 1 a current input 1.5 s before the block gathering then
// would complete (a configuration block has just come, so the next is due
// after that), in one line with HARM1,10. No spectrum drawn after the write
// is in another unit than its records': a block with records after it
// waits for the report of the current input; the blocks confirmed before
// the write are of volts, and drawn so.
TEST_F(spectrum_sim, a_kind_change_the_console_writes_near_a_blocks_end_draws_no_block_in_the_old_unit)
{
    ASSERT_NO_FATAL_FAILURE(run_flat_with_a_report_every_6_s());

    const int blocks_before = config_blocks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks > blocks_before; }, wait_ms));
    drawn_units.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn_units.isEmpty(); }, wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum->ui_manager()->gathered() >= N - 1500; }, wait_ms));
    console_writes(QStringLiteral("ISRC1,2;HARM1,10"));
    drawn_units.clear();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HARM1,10"), wait_ms));
    expect_each_drawn_in_its_records_unit();
}

// The instrument itself makes signal input 1 a current input halfway
// through a block and moves demodulator 1 off the test sine (HARM1,10),
// with a report every 6 s: each spectrum drawn after is in the unit of its
// records' kind (the block straddling the change goes when its report
// shows the current input). The caption says so from then until the first
// spectrum of the current input, which takes it away: at every tick of the
// window from its first showing up to that spectrum's drawing, it shows,
// but at the tick that computed that spectrum.
TEST_F(spectrum_sim, the_instruments_own_kind_change_during_a_block_is_told_and_draws_no_block_in_the_old_unit)
{
    ASSERT_NO_FATAL_FAILURE(run_flat_with_a_report_every_6_s());
    const QLabel *caption = spectrum->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    // The blocks that waited for the report went with the one the change
    // split: the caption counts them.
    const QRegularExpression told_pattern(QStringLiteral(
        "^The last (?:block was|\\d+ blocks were) dropped: the instrument reported another input kind \\(voltage or "
        "current\\)\\.$"));
    // In order: the caption at each tick ("" for none), and "amperes" at
    // each spectrum of the current input drawn.
    QStringList seen;
    const auto first_told = [&] {
        const int at = int(seen.indexOf(told_pattern));
        return at < 0 ? QString() : seen.at(at);
    };
    bool recording = false;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_range_overload_signal_send, spectrum, [&] {
        if (recording)
            seen << (caption->isVisible() ? caption->text() : QString());
    });
    QObject::connect(
        spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, spectrum,
        [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &points) {
            if (recording && points->second.value(0, -1) < volt_level / 3)
                seen << QStringLiteral("amperes");
        },
        Qt::QueuedConnection);
    const int32_t voltage_kind = input_1_kind();

    for (int attempt = 1;; ++attempt) {
        // A report has just come, the next is 6 s away: the blocks before
        // it are drawn (one a tick) while the next block completes, and
        // half of the one after is gathered.
        const int blocks_before = config_blocks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks > blocks_before; }, wait_ms));
        int gathered_before = spectrum->ui_manager()->gathered();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return spectrum->ui_manager()->gathered() < std::exchange(gathered_before, spectrum->ui_manager()->gathered()); },
            wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum->ui_manager()->gathered() >= N / 2; }, wait_ms));
        drawn_units.clear();
        seen.clear();
        recording = true;
        ASSERT_TRUE(da2011.control(QStringLiteral("apply ISRC1,2;HARM1,10")));
        expect_each_drawn_in_its_records_unit();
        recording = false;
        const bool volts_after = std::any_of(drawn_units.cbegin(), drawn_units.cend(),
                                             [](const auto &d) { return d.first == "V"; });
        if (!first_told().isEmpty() || !volts_after)
            break;
        // A window that stood still for seconds saw the half block late: a
        // report of the voltage input came between its block and the
        // change, and once a block is whole the rest of a tick's records
        // wait for no block, so none straddled the change. The instrument
        // goes back and the change is made again.
        ASSERT_LT(attempt, 4) << "no block of the window straddled the change";
        std::cout << "no block straddled the change; again" << std::endl;
        drawn_units.clear();
        ASSERT_TRUE(da2011.control(QStringLiteral("apply ISRC1,%1;HARM1,1").arg(voltage_kind)));
        // Back where the attempt began: the store reports the voltage input,
        // and a spectrum in volts at the sine's level is drawn.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return input_1_kind() == voltage_kind && !drawn_units.isEmpty() && drawn_units.last().first == "V" &&
                       std::abs(drawn_units.last().second - volt_level) < volt_level / 100;
            },
            4 * wait_ms))
            << "input 1 kind " << input_1_kind() << ", last drawn "
            << (drawn_units.isEmpty() ? std::string("none")
                                      : drawn_units.last().first.toStdString() + " at " +
                                            std::to_string(drawn_units.last().second / volt_level) + " of the sine's");
    }

    const QString told = first_told();
    const int first_told_at = int(seen.indexOf(told_pattern));
    const int first_amperes = int(seen.indexOf(QStringLiteral("amperes")));
    ASSERT_GE(first_told_at, 0) << seen.join(QStringLiteral(" | ")).toStdString();
    ASSERT_LT(first_told_at, first_amperes) << seen.join(QStringLiteral(" | ")).toStdString();
    const QStringList until_drawn = seen.mid(first_told_at, first_amperes - first_told_at);
    EXPECT_EQ(until_drawn.count(told), until_drawn.size() - 1) << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(until_drawn.last(), QString()) << seen.join(QStringLiteral(" | ")).toStdString();
    std::cout << "\"" << told.toStdString() << "\" told for " << until_drawn.size() - 1
              << " ticks until the first spectrum in amperes" << std::endl;
}

// R of demodulator 1, length 1024, with the instrument at 10000 records/s: a
// block takes 0.2 s, and a report every 2 s confirms ten or so together,
// so whole blocks wait for their report at almost any moment. Two blocks
// after a report came, the user picks Theta of the same demodulator (whose
// unit follows no input), then R again, twice. The instrument changed
// nothing: from each pick until a tick after the first spectrum of the new
// source, no caption says it did. The ticks watched are printed.
TEST_F(spectrum_sim, r_and_theta_of_one_demodulator_picked_while_blocks_wait_are_never_told_as_the_instruments)
{
    ASSERT_NO_FATAL_FAILURE(run_flat_with_a_report_every(2000, {"--max-rate", "20000"}));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply HTSI100")));
    const double top_10_khz = (N / 2 - 1) * 10000.0 / N;
    QVector<double> tops;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &points) {
                         tops.append(points->first.isEmpty() ? -1 : points->first.last());
                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tops.isEmpty() && std::abs(tops.last() - top_10_khz) < 1e-6; }, wait_ms));

    const QLabel *caption = spectrum->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    QStringList seen; // the captions at the ticks watched
    bool recording = false;
    QObject::connect(spectrum, &spectrum_interface_manager::chart_range_overload_signal_send, spectrum, [&] {
        if (recording)
            seen << (caption->isVisible() ? caption->text() : QString());
    });
    QComboBox *sources = menu->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"));
    const struct {
        const char *source;
        const char *unit;
    } picks[] = {{"Theta Demod1", "\u00b0"}, {"R Demod1", "V"}, {"Theta Demod1", "\u00b0"}, {"R Demod1", "V"}};
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.source);
        const int blocks_before = config_blocks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks > blocks_before; }, 2 * wait_ms));
        for (int completed = 0; completed < 2; ++completed) {
            int gathered_before = spectrum->ui_manager()->gathered();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return spectrum->ui_manager()->gathered() <
                           std::exchange(gathered_before, spectrum->ui_manager()->gathered());
                },
                wait_ms));
        }
        seen.clear();
        drawn_units.clear();
        recording = true;
        sources->setCurrentText(QString::fromLatin1(pick.source));
        const QString unit = QString::fromUtf8(pick.unit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn_units.isEmpty() && drawn_units.last().first == unit; },
                                    2 * wait_ms));
        const int ticks_at_drawing = int(seen.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() > ticks_at_drawing; }, wait_ms));
        recording = false;
        std::cout << pick.source << ": " << seen.size() << " ticks watched" << std::endl;
        const QStringList instruments = seen.filter(QStringLiteral("the instrument reported"));
        EXPECT_TRUE(instruments.isEmpty()) << instruments.size() << " of " << seen.size() << " ticks: "
                                           << instruments.value(0).toStdString();
    }
}

// R of demodulator 1, length 1024, at 1000 records/s: a block takes 2 s. On
// a link whose output comes late (the simulator's delay after a quick
// connect), the console writes signal input 1's kind (ISRC1,2) near the
// end of the window's block, in one line with HARM1,10, which moves
// demodulator 1 to its tenth harmonic: R of the records after the line is
// a tenth of the sine's level, and before it the sine's. So a spectrum's
// 0 Hz level tells its records: each spectrum drawn is in the unit of its
// records' kind; none mixes the two. What was drawn is printed.
void spectrum_sim::kind_write_on_a_slow_link(int delay_ms, int report_ms)
{
    ASSERT_NO_FATAL_FAILURE(run_flat_with_a_report_every(report_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("delay %1").arg(delay_ms)));
    const int blocks_before = config_blocks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return config_blocks >= blocks_before + 2; }, 2 * wait_ms));
    drawn_units.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawn_units.isEmpty(); }, 2 * wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum->ui_manager()->gathered() >= N - 600; }, wait_ms));
    console_writes(QStringLiteral("ISRC1,2;HARM1,10"));
    drawn_units.clear();
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("HARM1,10"), wait_ms));
    expect_each_drawn_in_its_records_unit();
}

TEST_F(spectrum_sim, a_kind_the_console_writes_near_a_blocks_end_on_a_1_5_s_link_draws_no_old_records_in_the_new_unit)
{
    kind_write_on_a_slow_link(1500, 2000);
}

TEST_F(spectrum_sim, a_kind_the_console_writes_near_a_blocks_end_on_a_3_s_link_draws_no_old_records_in_the_new_unit)
{
    kind_write_on_a_slow_link(3000, 5000);
}

// The two-input ZI2012 with signal input 2 a current input, the window on R
// of demodulator 5, running, and a flat test sine of 1 V peak: R of
// demodulator 1 reads its rms on a voltage input. Input 1 is made a current
// input, at the instrument itself or by the console's write, in one line
// with HARM1,10, so R of demodulator 1 reads a tenth of that after the
// change. Once the store shows the change, the user picks R of demodulator
// 1: its input now has the kind of the block gathering and of the blocks
// waiting, all begun before the change. Each spectrum drawn after the pick
// is in amperes at a tenth of the sine's rms. What was drawn is printed.
void spectrum_sim::a_source_picked_on_an_input_whose_kind_just_changed(const QStringList &options,
                                                                       const QString &rate_command,
                                                                       const QString &length_row, bool console_write)
{
    ASSERT_NO_FATAL_FAILURE(
        connect_spectrum(QStringList{"--echo-commands", "--device", "flat", "--amplitude", "1"} + options, "ZI2012"));
    // The Lock_in window's settings page, loaded on the connect, sets both
    // inputs at that window's tick, which may come after the connect's end;
    // the second sine output's part (TPHS2) ends it. A change made at the
    // instrument before the page reached it would be set back by the page.
    ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("TPHS2,"), wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply ISRC2,2") + rate_command));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int32_t kind = -1;
            device_state_store().get_lock_in_parameter(&kind, cfg_lock_in_input_source, 0, 1);
            return kind == 2;
        },
        wait_ms));
    ASSERT_NO_FATAL_FAILURE(open_on_r_of_demodulator_1());
    QComboBox *sources = menu->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"));
    sources->setCurrentText("R Demod5");
    menu->findChild<QComboBox *>(QStringLiteral("sample_length_value_tab_combobox"))->setCurrentText(length_row);
    const QCPGraph *graph = spectrum->chart_interaction().graph();
    QObject::connect(
        spectrum, &spectrum_interface_manager::chart_data_display_flush_signal_send, spectrum,
        [this, graph](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &points) {
            drawn_units.append({qobject_cast<lock_in_axis *>(graph->valueAxis())->unit(), points->second.value(0, -1)});
        },
        Qt::QueuedConnection);
    run();
    // Whole blocks wait and a block gathers: at 1000 records/s, 3 s of it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return spectrum->ui_manager()->blocks_held() >= 2 || spectrum->ui_manager()->gathered() >= 3000; },
        4 * wait_ms));
    if (console_write)
        console_writes(QStringLiteral("ISRC1,2;HARM1,10"));
    else
        ASSERT_TRUE(da2011.control(QStringLiteral("apply ISRC1,2;HARM1,10")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return input_1_kind() == 2; }, wait_ms));
    sources->setCurrentText("R Demod1");
    // The spectra computed before the pick are drawn; what comes after is of R Demod1.
    QCoreApplication::sendPostedEvents();
    drawn_units.clear();
    volt_level = 1 / std::sqrt(2.0);
    expect_each_drawn_in_its_records_unit(console_write ? 2 : 1);
}

// The default length (8192 records) at 1000 records/s, a report every
// 0.5 s; the instrument makes the change.
TEST_F(spectrum_sim, a_source_picked_on_an_input_the_instrument_just_made_a_current_input_draws_no_volts_records)
{
    a_source_picked_on_an_input_whose_kind_just_changed({"--config-interval-ms", "500"}, QString(), "4096", false);
}

// 2048-record blocks at 10000 records/s, a report every 2 s, so about ten
// whole blocks wait; the console writes the change.
TEST_F(spectrum_sim, a_source_picked_on_an_input_the_console_just_made_a_current_input_draws_no_volts_records)
{
    a_source_picked_on_an_input_whose_kind_just_changed({"--config-interval-ms", "2000", "--max-rate", "20000"},
                                                        QStringLiteral(";HTSI100"), "1024", true);
}

} // namespace
