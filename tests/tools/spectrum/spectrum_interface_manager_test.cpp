// The demodulator spectrum window on the two-input ZI2012's description, docked
// in a tab and running: blocks of N records gathered across ticks, the centred
// X+iY spectrum and the half spectra of R, X, Y and Theta, the units of the
// source, the snapshot file and the settings page "spectrum". The parameter
// store is the process-wide one; each test sets the values it relies on.

#include "tools/spectrum/spectrum_interface_manager.h"
#include "tests/tools/analyser/docked_analyser_window.h"
#include "tests/tools/analyser/late_report_caption.h"
#include "tests/tools/analyser/placed_stream.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/spectrum/spectrum_menu.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>

namespace {

constexpr int divider_1_khz = 1000; // the ZI2012's record clock is 1 MHz
constexpr double fs = 1000;
constexpr quint64 ticks_at_1_khz = 200000; // on the ZI2012's 200 MHz stamp clock
constexpr double pi = 3.14159265358979323846;

// n records whose demodulator d turns at f_hz: X = a cos, Y = a sin, R = a,
// Theta the angle in degrees; every other demodulator reads 0.
QVector<rxy_measure_info_t> turning(int n, int d, double f_hz, double a = 1.0, int first = 0)
{
    QVector<rxy_measure_info_t> records(n);
    for (int k = 0; k < n; ++k) {
        rxy_measure_info_t &r = records[k];
        std::memset(&r, 0, sizeof r);
        const double phase = 2 * pi * f_hz * (first + k) / fs;
        r.x[d] = a * std::cos(phase);
        r.y[d] = a * std::sin(phase);
        r.r[d] = a;
        r.theta[d] = std::remainder(phase, 2 * pi) * 180 / pi;
    }
    return records;
}

class spectrum_window_test : public docked_analyser_window<spectrum_interface_manager>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(two_inputs.parsed_ok);
        set_divider(divider_1_khz);
        for (int channel = 0; channel < 2; ++channel)
            set_input_setting(channel, 0);
        ASSERT_NO_FATAL_FAILURE(dock(QStringLiteral("Spectrum")));
        menu()->set_run_state(1);
    }

    void set_divider(int32_t divider) { store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0); }
    // Picks the source by its text and the number of records each transform
    // takes; the length box lists half that number. A tick follows: the
    // window takes the setting the store reports (the records it gathers
    // came after that report).
    void choose(const char *source, int records, int window_position = 1)
    {
        menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"))
            ->setCurrentText(QString::fromLatin1(source));
        ASSERT_EQ(model()->source_text(), QString::fromLatin1(source));
        menu()->set_sample_length(records / 2);
        menu()->set_fft_window(window_position);
        tick();
    }
    // X+iY of demodulator 1 in blocks of `records`, from the stream's first report on.
    void start_after_the_first_report(placed_stream &stream, int records)
    {
        choose("X+iY Demod1", records);
        stream.report();
        tick();
    }
    spectrum_ui_manager *model() const { return window->ui_manager(); }
    const QLabel *caption() const { return window->findChild<QLabel *>(QStringLiteral("chart_gathering_label")); }
};

TEST_F(spectrum_window_test, x_plus_iy_peaks_at_the_offset_frequency_of_the_demodulators_turning)
{
    constexpr int N = 2048;
    const struct {
        const char *source;
        int demodulator;
        double offset_hz;
    } cases[] = {{"X+iY Demod2", 1, 125 * fs / N}, {"X+iY Demod2", 1, -250 * fs / N}, {"X+iY Demod8", 7, 3 * fs / N}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset_hz);
        choose(c.source, N);
        feed(turning(N, c.demodulator, c.offset_hz, 0.5));
        const QMap<double, double> points = drawn();
        ASSERT_EQ(points.size(), N);
        EXPECT_DOUBLE_EQ(points.firstKey(), -fs / 2);
        EXPECT_DOUBLE_EQ(points.lastKey(), fs / 2 - fs / N);
        const auto peak = std::max_element(points.cbegin(), points.cend());
        EXPECT_DOUBLE_EQ(peak.key(), c.offset_hz);
        EXPECT_NEAR(peak.value(), 0.5, 1e-9); // the window's coefficients sum to 1
        EXPECT_LT(points.value(-c.offset_hz), 1e-3); // a turning, not a line pair
        EXPECT_EQ(value_unit(), "V");
    }
}

TEST_F(spectrum_window_test, real_components_give_half_spectra_from_0_hz)
{
    // A constant R under the rectangular window reads itself at 0 Hz only.
    choose("R Demod3", 8192, 0);
    feed(turning(8192, 2, 10.0, 2.5));
    const QMap<double, double> r = drawn();
    ASSERT_EQ(r.size(), 4096);
    EXPECT_NEAR(r.value(0.0), 2.5, 1e-12);
    EXPECT_LT(std::max_element(std::next(r.cbegin()), r.cend()).value(), 1e-9);

    // X of a turning demodulator is a cosine: half the amplitude at its frequency.
    choose("X Demod3", 8, 0);
    feed(turning(8, 2, fs / 8, 1.0));
    const QMap<double, double> x = drawn();
    EXPECT_EQ(x.keys(), QList<double>({0, fs / 8, 2 * fs / 8, 3 * fs / 8}));
    EXPECT_NEAR(x.value(fs / 8), 0.5, 1e-12);
}

TEST_F(spectrum_window_test, records_gather_across_ticks_into_disjoint_blocks_of_N)
{
    constexpr int N = 1024;
    choose("X+iY Demod1", N);
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    feed(turning(N - 10, 0, 100 * fs / N));
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_EQ(model()->gathered(), N - 10);
    // The block's last 10 records come from this tick; its 50 later ones are dropped.
    feed(turning(60, 0, 100 * fs / N, 1.0, N - 10));
    ASSERT_EQ(draws.size(), 1);
    EXPECT_NEAR(drawn().value(100 * fs / N), 1.0, 1e-9);
    EXPECT_EQ(model()->gathered(), 0);

    // Stopped: nothing is gathered; started again, the block starts afresh.
    feed(turning(N / 2, 0, 200 * fs / N));
    menu()->set_run_state(0);
    feed(turning(N, 0, 300 * fs / N));
    EXPECT_EQ(model()->gathered(), 0);
    menu()->set_run_state(1);
    feed(turning(N, 0, 400 * fs / N));
    ASSERT_EQ(draws.size(), 2);
    const QMap<double, double> points = drawn();
    EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 400 * fs / N);

    // Undocked: nothing is drawn and the records are dropped.
    tabs.removeTab(0);
    window->setParent(nullptr);
    feed(turning(N, 0, 300 * fs / N));
    EXPECT_EQ(draws.size(), 2);
    EXPECT_EQ(model()->gathered(), 0);
    delete window;
}

// A block holds records of one stretch at one setting. Each case gathers
// part of a block, then breaks the stretch or the setting: the block starts
// again, and the spectrum drawn is of the records after the break alone.
TEST_F(spectrum_window_test, a_block_starts_again_at_a_stop_a_rate_an_input_kind_or_a_gap_in_the_stamps)
{
    constexpr int N = 256;
    quint64 spacing_ticks = 0;
    // Records of demodulator 1 turning at f, stamped at the spacing from the
    // first tick given; the stamps continue across the calls.
    quint64 next_stamp = 0;
    const auto stamped = [&](int n, double f_hz) {
        QVector<rxy_measure_info_t> records = turning(n, 0, f_hz);
        for (rxy_measure_info_t &record : records) {
            record.timestamp = next_stamp;
            next_stamp += spacing_ticks;
        }
        return records;
    };
    const struct {
        const char *name;
        std::function<void()> interrupt;
    } cases[] = {
        {"Stop, records received while stopped, Run",
         [&] {
             menu()->set_run_state(0);
             window->sample_data_append(stamped(N, 300 * fs / N));
             menu()->set_run_state(1);
         }},
        {"another record rate",
         [&] {
             set_divider(divider_1_khz / 2);
             spacing_ticks /= 2;
         }},
        {"signal input 1 made a current input", [&] { set_input_setting(0, 2); }},
        {"records missing between two ticks", [&] { next_stamp += 5 * spacing_ticks; }},
        {"out of sight for a tick",
         [&] {
             tabs.removeTab(0);
             window->setParent(nullptr);
             tick();
             tabs.addTab(window, QStringLiteral("Spectrum"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spacing_ticks = ticks_at_1_khz;
        set_divider(divider_1_khz);
        set_input_setting(0, 0);
        menu()->set_run_state(1);
        choose("X+iY Demod1", N);
        feed(stamped(N / 2, 200 * fs / N));
        ASSERT_EQ(model()->gathered(), N / 2);
        QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
        c.interrupt();
        tick(); // the window takes the change, if any, from the store's newest report
        feed(stamped(N / 2, 100 * fs / N));
        EXPECT_TRUE(draws.isEmpty());
        feed(stamped(N / 2, 100 * fs / N));
        ASSERT_EQ(draws.size(), 1);
        const QMap<double, double> points = drawn();
        // One line, at 100 bins of the rate the store reports: no record of before the break.
        int32_t divider = 0;
        store.get_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
        const double rate_hz = 1e6 / divider;
        EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 100 * rate_hz / N);
        EXPECT_LT(points.value(200 * rate_hz / N), 1e-3);
    }
}

// The instrument takes a new rate some time before a configuration block
// reports it: a block can complete at either rate while the store holds the
// other. Its frequency axis is the rate its stamps show; where the store's
// agrees with them, the store's exact one.
TEST_F(spectrum_window_test, the_frequency_axis_is_the_rate_of_the_blocks_stamps_whatever_the_store_holds_yet)
{
    constexpr int N = 256;
    const struct {
        const char *name;
        int stored_divider;
        quint64 even_spacing_ticks, odd_spacing_ticks; // the stamps' spacings, by turns
        double rate_hz;
    } cases[] = {
        {"records at 10 kHz, the store at 1 kHz", divider_1_khz, ticks_at_1_khz / 10, ticks_at_1_khz / 10, 10000},
        {"records at 1 kHz, the store at 10 kHz", divider_1_khz / 10, ticks_at_1_khz, ticks_at_1_khz, 1000},
        {"records at 1 kHz with rounded stamps", divider_1_khz, ticks_at_1_khz - 1, ticks_at_1_khz + 1, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_divider(c.stored_divider);
        choose("R Demod1", N, 0);
        QVector<rxy_measure_info_t> records = turning(N, 0, 0.0);
        quint64 stamp = 7;
        for (int k = 0; k < N; ++k) {
            records[k].timestamp = stamp;
            stamp += k % 2 ? c.odd_spacing_ticks : c.even_spacing_ticks;
        }
        QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
        feed(records);
        ASSERT_EQ(draws.size(), 1);
        EXPECT_DOUBLE_EQ(drawn().lastKey(), (N / 2 - 1) * c.rate_hz / N);
    }
}

// The console makes signal input 1 a current input, and the instrument
// takes the write five records short of a whole block (the analysis marks
// the place). Records up to it complete no block in volts; those after it
// are gathered only from the instrument's first report after the write on
// (the caption says it waits for that report), and are drawn in amperes,
// with nothing of before the write in them.
TEST_F(spectrum_window_test, a_block_starts_where_the_consoles_kind_write_was_taken_and_gathers_from_the_report_after_it)
{
    constexpr int N = 256;
    placed_stream stream;
    start_after_the_first_report(stream, N);
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(stream.batch(turning(N - 10, 0, 200 * fs / N)));
    tick();
    window->sample_data_append(stream.batch(turning(5, 0, 200 * fs / N, 1.0, N - 10)));
    window->sample_records_anew();
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N)));
    tick();
    EXPECT_EQ(model()->gathered(), 0);
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(),
              "Waiting for the instrument's report of the input's new kind (voltage or current).");
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N)));
    tick();
    EXPECT_TRUE(draws.isEmpty());

    set_input_setting(0, 2);
    stream.report();
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N)));
    tick();
    EXPECT_TRUE(draws.isEmpty()); // whole, its report yet to come
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    EXPECT_FALSE(caption()->isVisible());
    EXPECT_EQ(value_unit(), "A");
    const QMap<double, double> points = drawn();
    EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 100 * fs / N);
    EXPECT_LT(points.value(200 * fs / N), 1e-3); // nothing of before the write
}

// The console's kind write placed where the ledger could not pair its
// status line for sure: before the instrument took it, with a report of
// the old kind between. The window takes the records late, after the
// store holds the report of the new kind: it gathers from that report on,
// not from the one after the write's place, so no records of before the
// change go into a block of the new kind.
TEST_F(spectrum_window_test, a_kind_write_placed_early_gathers_nothing_before_the_newest_report_of_the_new_kind)
{
    constexpr int N = 256;
    placed_stream stream;
    start_after_the_first_report(stream, N);
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_records_anew();
    window->sample_data_append(stream.batch(turning(N / 2, 0, 200 * fs / N)));
    stream.report(); // still the voltage input
    window->sample_data_append(stream.batch(turning(N, 0, 200 * fs / N, 1.0, N / 2)));
    window->sample_data_append(stream.batch(turning(N / 4, 0, 100 * fs / N))); // taken from here
    set_input_setting(0, 2);
    stream.report();
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N, 1.0, N / 4)));
    stream.report();
    tick();
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N, 1.0, 5 * N / 4)));
    tick();
    stream.report();
    tick();

    ASSERT_EQ(draws.size(), 1);
    EXPECT_EQ(value_unit(), "A");
    const QMap<double, double> points = drawn();
    EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 100 * fs / N);
    EXPECT_LT(points.value(200 * fs / N), 1e-3); // nothing of the voltage input
}

// On a hand-made stream: a whole block waits for the instrument's first
// report after its last record, and the caption says so. Where that report
// shows the record rate and input kind the block was gathered at, its
// spectrum is drawn; where the instrument changed one during the block,
// the block goes and the caption says why.
TEST_F(spectrum_window_test, a_block_is_drawn_only_once_the_report_after_it_shows_its_rate_and_kind)
{
    constexpr int N = 256;
    choose("R Demod1", N, 0);
    placed_stream stream;
    stream.report();
    tick();
    const struct {
        const char *name;
        std::function<void()> change;
        const char *caption;
    } cases[] = {
        {"another record rate", [&] { set_divider(divider_1_khz / 2); },
         "The last block was dropped: the instrument reported another rate."},
        {"input 1 made a current input", [&] { set_input_setting(0, 2); },
         "The last block was dropped: the instrument reported another input kind (voltage or current)."},
        {"the same setting", [] {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
        window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
        tick();
        EXPECT_TRUE(draws.isEmpty());
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Block complete: waiting for the instrument's report of its settings.");

        c.change();
        stream.report();
        tick();
        EXPECT_EQ(draws.size(), c.caption ? 0 : 1);
        EXPECT_EQ(caption()->isVisible(), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(caption()->text().toStdString(), c.caption);
        }
        // The instrument runs the rate and kind of before again.
        set_divider(divider_1_khz);
        set_input_setting(0, 0);
        stream.report();
        tick();
    }
}

// Three blocks, told apart by their frequency, complete before one report:
// their spectra are drawn in the order of the blocks, one a tick.
TEST_F(spectrum_window_test, the_blocks_a_report_confirms_together_are_drawn_in_order_one_a_tick)
{
    constexpr int N = 256;
    choose("X+iY Demod1", N);
    placed_stream stream;
    stream.report();
    tick();
    QVector<double> peaks; // per tick: the drawn spectrum's peak, -1 for none
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         const auto peak = std::max_element(spectrum->second.cbegin(), spectrum->second.cend());
                         peaks << spectrum->first.at(int(peak - spectrum->second.cbegin()));
                     });
    const QVector<int> bins = {10, 20, 30};
    for (const int bin : bins) {
        window->sample_data_append(stream.batch(turning(N, 0, bin * fs / N)));
        tick();
    }
    EXPECT_TRUE(peaks.isEmpty());
    stream.report();
    for (int i = 0; i < 4; ++i) {
        tick();
        if (peaks.size() == i)
            peaks << -1;
    }
    EXPECT_EQ(peaks, QVector<double>({10 * fs / N, 20 * fs / N, 30 * fs / N, -1}));

    // Two more confirmed; the instrument reports a current input before the
    // second is drawn: it goes, a block being drawn only while the store
    // reports its kind.
    peaks.clear();
    for (const int bin : {40, 50}) {
        window->sample_data_append(stream.batch(turning(N, 0, bin * fs / N)));
        tick();
    }
    stream.report();
    tick();
    set_input_setting(0, 2);
    stream.report();
    tick();
    tick();
    EXPECT_EQ(peaks, QVector<double>({40 * fs / N}));
}

// A whole block waits for its report when the console writes the kind of
// signal input 1; the report after the write shows the current input, so
// the block goes, and the caption says that the console wrote the kind.
TEST_F(spectrum_window_test, a_block_the_consoles_kind_write_drops_is_told_as_the_consoles)
{
    constexpr int N = 256;
    choose("R Demod1", N, 0);
    placed_stream stream;
    stream.report();
    tick();
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
    tick();
    window->sample_records_anew();
    window->sample_data_append(stream.batch(turning(10, 0, 0.0)));
    tick();
    set_input_setting(0, 2);
    stream.report();
    tick();
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(),
              "The last block was dropped: the console wrote another input kind (voltage or current).");
}

// The console writes a rate or the kind of signal input 1 while a whole
// block waits for its report; the report of the new setting drops the
// block, and the caption says the console wrote it, whether that report
// reaches the store before the tick that takes the write or after it.
TEST_F(spectrum_window_test, a_block_a_rate_or_kind_the_console_wrote_drops_is_told_as_the_consoles_in_either_order)
{
    constexpr int N = 256;
    const struct {
        const char *name;
        std::function<void()> change;
        bool report_before_the_tick;
        const char *caption;
    } cases[] = {
        {"kind, the report before the tick", [&] { set_input_setting(0, 2); }, true,
         "The last block was dropped: the console wrote another input kind (voltage or current)."},
        {"kind, the report after the tick", [&] { set_input_setting(0, 2); }, false,
         "The last block was dropped: the console wrote another input kind (voltage or current)."},
        {"rate, the report before the tick", [&] { set_divider(divider_1_khz / 2); }, true,
         "The last block was dropped: the console wrote another rate."},
        {"rate, the report after the tick", [&] { set_divider(divider_1_khz / 2); }, false,
         "The last block was dropped: the console wrote another rate."},
    };
    placed_stream stream;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_divider(divider_1_khz);
        set_input_setting(0, 0);
        stream.report();
        choose("R Demod1", N, 0);
        QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
        window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
        tick();
        window->sample_records_anew();
        window->sample_data_append(stream.batch(turning(10, 0, 0.0)));
        if (c.report_before_the_tick) {
            c.change();
            stream.report();
            tick();
        } else {
            tick();
            c.change();
            stream.report();
            tick();
        }
        EXPECT_TRUE(draws.isEmpty());
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), c.caption);
    }
}

// Reports stop while three blocks complete, then the instrument itself makes
// signal input 1 a current input: the report that comes drops all three,
// and the caption counts them.
TEST_F(spectrum_window_test, blocks_the_instruments_own_kind_change_drops_together_are_counted)
{
    constexpr int N = 256;
    choose("R Demod1", N, 0);
    placed_stream stream;
    stream.report();
    tick();
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    for (int block = 0; block < 3; ++block) {
        window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
        tick();
    }
    set_input_setting(0, 2);
    stream.report();
    tick();
    EXPECT_EQ(draws.size(), 1);
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(),
              "The last 3 blocks were dropped: the instrument reported another input kind (voltage or current).");
}

// Reports slow down or stop while blocks complete, one a tick: once one has
// waited clearly longer than the reports' interval, the caption says what
// the chart waits for, until the report comes. At 100 ms ticks: reports
// every 0.5 s that stop for 4 s, told within two intervals; and a report
// every 30 s, which no chart keeps every block for (the window keeps 10 s).
TEST_F(spectrum_window_test, a_block_waiting_long_for_its_report_says_so_until_the_report_comes)
{
    constexpr int N = 64;
    choose("R Demod1", N, 0);
    placed_stream stream;
    const late_report_case cases[] = {
        {"reports every 0.5 s, then none for 4 s", 5, 40, 5, 10},
        {"a report every 30 s", 300, 300, 100, 200},
    };
    for (const late_report_case &c : cases) {
        expect_late_report_told(
            c,
            [&] {
                window->sample_data_append(stream.batch(turning(N, 0, 5.0)));
                tick();
            },
            [&] { stream.report(); }, caption());
    }
}

// The instrument itself makes signal input 1 a current input while spectra
// in volts are drawn: R of demodulator 1 falls from 1 V to 1 mA, and the
// report of the new kind comes later. Until that report the window cannot
// know; from it until the first spectrum of the current input, the old
// spectrum stands under a caption that says why, and that spectrum takes
// the caption away. The change comes shortly before a report or well
// before one, with a report every 0.5 s or 5 s; the block it splits
// completed and waits for that report, or, where blocks take longer than
// reports (1.6 s), still gathers. The report drops every block that waits
// for it with the one the change split: the caption counts them, at most
// the blocks of a report interval and one more, several at 5 s reports.
TEST_F(spectrum_window_test, the_instruments_own_kind_change_is_told_until_the_first_spectrum_of_the_new_kind)
{
    constexpr int N = 64;
    const QRegularExpression told_pattern(QStringLiteral(
        "^The last (?:block was|(\\d+) blocks were) dropped: the instrument reported another input kind \\(voltage or "
        "current\\)\\.$"));
    const struct {
        const char *name;
        int ticks_per_report;
        int records_per_tick;
        int change_before_report; // in ticks
    } cases[] = {
        {"0.5 s reports, the change a tick before a report", 5, 16, 1},
        {"0.5 s reports, the change three ticks before a report", 5, 16, 3},
        {"5 s reports, the change a tick before a report", 50, 16, 1},
        {"5 s reports, the change well before a report", 50, 16, 30},
        {"0.5 s reports, blocks of 1.6 s, the change a tick before a report", 5, 4, 1},
        {"0.5 s reports, blocks of 1.6 s, the change three ticks before a report", 5, 4, 3},
    };
    placed_stream stream;
    QVector<double> drawn_levels; // the 0 Hz line of each spectrum drawn
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_input_setting(0, 0);
        stream.report();
        choose("R Demod1", N, 0);
        double level = 1.0;
        int ticks = 0;
        const auto step = [&] {
            window->sample_data_append(stream.batch(turning(c.records_per_tick, 0, 0.0, level)));
            if (++ticks % c.ticks_per_report == 0) {
                set_input_setting(0, level < 0.1 ? 2 : 0);
                stream.report();
            }
            tick();
        };
        const int watchdog_ticks = 10 * (c.ticks_per_report + N / c.records_per_tick);
        drawn_levels.clear();
        while (drawn_levels.isEmpty() && ticks < watchdog_ticks)
            step();
        ASSERT_EQ(drawn_levels.size(), 1);
        while ((ticks + c.change_before_report) % c.ticks_per_report != 0)
            step();

        level = 1e-3;
        drawn_levels.clear();
        for (int t = 1; t < c.change_before_report; ++t) {
            step();
            EXPECT_FALSE(caption()->isVisible()) << "before the report, tick " << t << ": "
                                                 << caption()->text().toStdString();
        }
        const auto new_kind_drawn = [&] {
            return std::any_of(drawn_levels.cbegin(), drawn_levels.cend(), [](double l) { return l < 0.1; });
        };
        const int report_tick = ticks + 1;
        QString told;
        while (!new_kind_drawn() && ticks - report_tick < watchdog_ticks) {
            step();
            if (new_kind_drawn())
                break;
            ASSERT_TRUE(caption()->isVisible()) << "tick " << ticks - report_tick << " after the report";
            if (told.isEmpty())
                told = caption()->text();
            ASSERT_EQ(caption()->text(), told) << "tick " << ticks - report_tick << " after the report";
        }
        ASSERT_TRUE(new_kind_drawn());
        const QRegularExpressionMatch counted = told_pattern.match(told);
        ASSERT_TRUE(counted.hasMatch()) << told.toStdString();
        const int went = counted.captured(1).isEmpty() ? 1 : counted.captured(1).toInt();
        const int blocks_per_report = c.ticks_per_report * c.records_per_tick / N;
        EXPECT_GE(went, blocks_per_report > 2 ? 2 : 1) << told.toStdString();
        EXPECT_LE(went, blocks_per_report + 1) << told.toStdString();
        EXPECT_FALSE(caption()->isVisible()) << caption()->text().toStdString();
        step();
        EXPECT_FALSE(caption()->isVisible()) << caption()->text().toStdString();
    }
}

// Demodulator 5 takes signal input 2, a current input, demodulator 1 the
// voltage input 1: picking R of demodulator 5 while a block of demodulator
// 1 gathers starts the block again in the new unit, a change of the user's
// that the instrument did not report, so no caption says it did.
TEST_F(spectrum_window_test, a_source_on_an_input_of_another_kind_starts_the_block_again_untold)
{
    constexpr int N = 64;
    set_input_setting(1, 2);
    placed_stream stream;
    stream.report();
    choose("R Demod1", N, 0);
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    for (int i = 0; i < 2 && draws.isEmpty(); ++i) {
        window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
        stream.report();
        tick();
    }
    ASSERT_EQ(draws.size(), 1);
    window->sample_data_append(stream.batch(turning(N / 2, 0, 0.0)));
    tick();
    ASSERT_EQ(model()->gathered(), N / 2);

    menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"))->setCurrentText("R Demod5");
    window->sample_data_append(stream.batch(turning(N / 4, 4, 0.0)));
    tick();
    EXPECT_EQ(model()->gathered(), N / 4);
    EXPECT_FALSE(caption()->isVisible()) << caption()->text().toStdString();
}

// A report every 2 s (20 ticks), blocks of 0.8 s: spectra are drawn at
// that pace, and halfway between two reports a whole block waits for the
// next when the user picks a source whose setting differs, R or Theta of
// one demodulator (Theta has no unit of an input), or R of demodulator 5
// where signal input 2 is a current input. The instrument changed nothing:
// no caption says it did, the waiting blocks of the source before go with
// the block gathering, and the first spectrum of the new source comes in
// its unit.
TEST_F(spectrum_window_test, a_source_of_another_setting_picked_while_a_block_waits_restarts_untold)
{
    constexpr int N = 64;
    constexpr int ticks_per_report = 20;
    const struct {
        const char *from;
        const char *to;
        int demodulator; // of `to`
        int32_t input_2_kind;
        const char *unit;
    } cases[] = {
        {"R Demod1", "Theta Demod1", 0, 0, "\u00b0"},
        {"Theta Demod1", "R Demod1", 0, 0, "V"},
        {"R Demod1", "R Demod5", 4, 2, "A"},
        {"R Demod5", "R Demod1", 0, 2, "V"},
    };
    placed_stream stream;
    QComboBox *sources = menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        set_input_setting(1, c.input_2_kind);
        choose(c.from, N, 0);
        QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
        int ticks = 0;
        int demodulator = 0;
        const auto step = [&] {
            window->sample_data_append(stream.batch(turning(N / 8, demodulator, 0.0)));
            if (++ticks % ticks_per_report == 0)
                stream.report();
            tick();
        };
        while (ticks < 3 * ticks_per_report + ticks_per_report / 2)
            step();
        ASSERT_GE(draws.size(), 2);
        EXPECT_FALSE(caption()->isVisible()) << caption()->text().toStdString();

        const int drawn_before = int(draws.size());
        sources->setCurrentText(QString::fromLatin1(c.to));
        demodulator = c.demodulator;
        QStringList told;
        for (int t = 1; t <= 2 * ticks_per_report; ++t) {
            step();
            if (caption()->isVisible())
                told << QStringLiteral("tick %1: %2").arg(t).arg(caption()->text());
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("; ")).toStdString();
        EXPECT_GT(draws.size(), drawn_before);
        EXPECT_EQ(value_unit(), QString::fromUtf8(c.unit));
    }
}

// Signal input 2 is a current input and the chart shows R of demodulator 5.
// Input 1 becomes a current input, made so at the instrument itself or by
// the console's write (ISRC1,2), halfway through a block: R of demodulator
// 1 falls from 1 V to 0.1 mA, and the next report shows the new kind. The
// user picks R of demodulator 1 some ticks after the store shows it, its
// input now of the kind of the block gathering and the blocks waiting: what
// was gathered before the change holds records of the voltage input, so no
// spectrum of it is drawn, and no caption says the instrument dropped
// anything. The default length at 1000 records/s (a block takes 8.2 s) with
// reports every 0.5 s or 2 s, and 2048-record blocks at 10000 records/s
// with reports every 2 s or 5 s, where about ten blocks wait for a report.
TEST_F(spectrum_window_test, a_source_on_an_input_whose_kind_just_changed_draws_no_records_of_the_old_kind)
{
    const struct {
        const char *name;
        bool console_write;
        int ticks_per_report;
        int records_per_tick;
        int records;
        int change_before_report; // in ticks
        int pick_after_ticks;     // from the tick the store shows the change
        // The store shows the new kind a tick before it counts the report
        // (it takes a report's values first).
        bool shown_before_counted = false;
    } cases[] = {
        {"instrument, 0.5 s reports, picked at once", false, 5, 100, 8192, 1, 0},
        {"instrument, 0.5 s reports, picked 2 s after", false, 5, 100, 8192, 3, 20},
        {"instrument, 2 s reports, picked at once", false, 20, 100, 8192, 1, 0},
        {"instrument, 2 s reports, picked 2 s after", false, 20, 100, 8192, 10, 20},
        {"console, 0.5 s reports, picked 1 s after", true, 5, 100, 8192, 3, 10},
        {"console, 10 k/s, 2 s reports, picked at once", true, 20, 1000, 2048, 2, 0},
        {"console, 10 k/s, 5 s reports, picked 1 s after", true, 50, 1000, 2048, 2, 10},
        {"instrument, 10 k/s, 2 s reports, picked 0.5 s after", false, 20, 1000, 2048, 2, 5},
        {"instrument, 10 k/s, 2 s reports, shown before counted, picked at once", false, 20, 1000, 2048, 2, 0, true},
    };
    constexpr double volts_level = 1.0;
    constexpr double amperes_level = 0.1;
    placed_stream stream;
    QComboBox *sources = menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"));
    QVector<double> drawn_levels; // the 0 Hz line of each spectrum drawn
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_divider(c.records_per_tick == 100 ? divider_1_khz : divider_1_khz / 10);
        int32_t input_1_kind = 0;
        set_input_setting(0, input_1_kind);
        set_input_setting(1, 2);
        stream.report();
        choose("R Demod5", c.records, 0);
        double level_1 = volts_level;
        int ticks = 0;
        // A tick's records, split where the change comes if it does.
        const auto step = [&](bool change = false) {
            const auto records = [&](int n) {
                QVector<rxy_measure_info_t> made = turning(n, 0, 0.0, level_1);
                for (rxy_measure_info_t &record : made)
                    record.r[4] = 0.5;
                return made;
            };
            const int before = change ? c.records_per_tick / 2 : c.records_per_tick;
            window->sample_data_append(stream.batch(records(before)));
            if (change) {
                level_1 = amperes_level;
                input_1_kind = 2;
                if (c.console_write)
                    window->sample_records_anew();
                window->sample_data_append(stream.batch(records(c.records_per_tick - before)));
            }
            if (++ticks % c.ticks_per_report == 0) {
                set_input_setting(0, input_1_kind);
                stream.report();
            } else if (c.shown_before_counted && (ticks + 1) % c.ticks_per_report == 0) {
                set_input_setting(0, input_1_kind);
            }
            tick();
        };
        const int block_ticks = c.records / c.records_per_tick;
        const int watchdog_ticks = 4 * (block_ticks + c.ticks_per_report);
        drawn_levels.clear();
        while (drawn_levels.isEmpty() && ticks < watchdog_ticks)
            step();
        ASSERT_FALSE(drawn_levels.isEmpty());
        // The block gathering is a quarter whole or more when the change comes.
        while (model()->gathered() < c.records / 4 && ticks < 2 * watchdog_ticks)
            step();
        while ((ticks + c.change_before_report) % c.ticks_per_report != 0)
            step();
        step(true);
        while (ticks % c.ticks_per_report != 0)
            step();
        for (int t = 0; t < c.pick_after_ticks; ++t)
            step();

        sources->setCurrentText(QStringLiteral("R Demod1"));
        drawn_levels.clear();
        QStringList drawn_after;
        const int picked_at = ticks;
        while (drawn_levels.size() < 2 && ticks - picked_at < watchdog_ticks) {
            const int drawn_before = int(drawn_levels.size());
            step();
            if (drawn_levels.size() > drawn_before)
                drawn_after << QStringLiteral("%1 at %2").arg(value_unit()).arg(drawn_levels.last());
            ASSERT_FALSE(caption()->isVisible() && caption()->text().contains(QLatin1String("dropped")))
                << caption()->text().toStdString();
        }
        ASSERT_EQ(drawn_levels.size(), 2) << drawn_after.join(QStringLiteral("; ")).toStdString();
        for (const QString &spectrum : qAsConst(drawn_after))
            EXPECT_EQ(spectrum.toStdString(), QStringLiteral("A at %1").arg(amperes_level).toStdString())
                << drawn_after.join(QStringLiteral("; ")).toStdString();
    }
}

// Both signal inputs are current inputs all along. Two whole blocks wait
// for their report and half of one gathers when the user picks R of
// demodulator 1 in place of R of demodulator 5: its input held its kind
// over every record held, so they are kept, and the report that comes
// draws the first of them at once, in amperes.
TEST_F(spectrum_window_test, a_source_on_an_input_that_held_its_kind_keeps_the_blocks_gathered)
{
    constexpr int N = 64;
    set_input_setting(0, 2);
    set_input_setting(1, 2);
    placed_stream stream;
    stream.report();
    choose("R Demod5", N, 0);
    for (int report = 0; report < 2; ++report) {
        window->sample_data_append(stream.batch(turning(N, 0, 0.0, 0.1)));
        stream.report();
        tick();
    }
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    for (int block = 0; block < 2; ++block) {
        window->sample_data_append(stream.batch(turning(N, 0, 0.0, 0.1)));
        tick();
    }
    window->sample_data_append(stream.batch(turning(N / 2, 0, 0.0, 0.1)));
    tick();
    ASSERT_TRUE(draws.isEmpty());

    menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"))->setCurrentText("R Demod1");
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    EXPECT_NEAR(drawn().value(0.0), 0.1, 1e-12);
    EXPECT_EQ(value_unit(), "A");
    tick();
    EXPECT_EQ(draws.size(), 2);
    window->sample_data_append(stream.batch(turning(N / 2, 0, 0.0, 0.1)));
    stream.report();
    tick();
    EXPECT_EQ(draws.size(), 3);
    EXPECT_NEAR(drawn().value(0.0), 0.1, 1e-12);
}

// After Stop, the user picks R of demodulator 5 on signal input 2, which
// the instrument made a current input while the window showed demodulator
// 1, and runs again: that input's report has come, so nothing waits for it.
TEST_F(spectrum_window_test, a_pick_on_an_input_whose_kinds_report_came_waits_for_no_report_after_stop_and_run)
{
    constexpr int N = 64;
    const QString waiting = QStringLiteral("Waiting for the instrument's report of the input's new kind (voltage or current).");
    placed_stream stream;
    set_input_setting(1, 0);
    stream.report();
    choose("R Demod1", N, 0);
    window->sample_data_append(stream.batch(turning(N / 2, 0, 0.0)));
    set_input_setting(1, 2);
    stream.report();
    tick();

    menu()->set_run_state(0);
    menu()->findChild<QComboBox *>(QStringLiteral("trigger_source_value_tab_combobox"))->setCurrentText("R Demod5");
    menu()->set_run_state(1);
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(stream.batch(turning(N / 2, 4, 0.0, 0.1)));
    tick();
    EXPECT_NE(caption()->text(), waiting);
    window->sample_data_append(stream.batch(turning(N / 2, 4, 0.0, 0.1)));
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    EXPECT_NEAR(drawn().value(0.0), 0.1, 1e-12);
    EXPECT_EQ(value_unit(), "A");
}

// The instrument makes signal input 1, the source's own, a current input
// between two reports. The store takes a report's values before it counts
// the report, and a tick may come between: the kind is the counted
// report's, so no block holds records of both kinds (R reads 1 of the
// voltage input, a thousandth after the change). Where the store and its
// count agree, the first spectrum of the new kind is the first block after
// its report, drawn at the next report.
TEST_F(spectrum_window_test, a_kind_change_the_store_shows_before_it_counts_its_report_draws_no_block_of_both_kinds)
{
    constexpr int N = 64;
    constexpr double volts_level = 1.0;
    constexpr double amperes_level = 1e-3;
    const struct {
        const char *name;
        int ticks_ahead; // ticks at which the store shows the kind and has not counted its report
    } cases[] = {
        {"the store and its count agree", 0},
        {"the store a tick ahead of its count", 1},
        {"the store three ticks ahead of its count", 3},
    };
    placed_stream stream;
    QVector<double> drawn_levels; // the 0 Hz line of each spectrum drawn
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    const auto send = [&](int n, double level) { window->sample_data_append(stream.batch(turning(n, 0, 0.0, level))); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_input_setting(0, 0);
        stream.report();
        choose("R Demod1", N, 0);
        send(N, volts_level);
        stream.report();
        tick();
        ASSERT_EQ(drawn_levels.size(), 1);
        drawn_levels.clear();

        send(N / 2, volts_level);
        tick();
        // The change comes among the records the next tick takes.
        send(N / 8, volts_level);
        send(N / 8, amperes_level);
        set_input_setting(0, 2);
        for (int t = 0; t < c.ticks_ahead; ++t) {
            tick();
            send(N / 16, amperes_level);
        }
        stream.report();
        tick();
        send(N, amperes_level);
        tick();
        stream.report();
        tick();
        ASSERT_EQ(drawn_levels.size(), 1) << "no spectrum at the report after a whole block of the new kind";
        EXPECT_NEAR(drawn_levels.first(), amperes_level, amperes_level / 100);
        EXPECT_EQ(value_unit(), "A");
        drawn_levels.clear();
    }
}

// Reports stop while whole blocks wait, then the instrument itself makes
// signal input 1 a current input. The report drops the blocks of the
// voltage input, whole or gathering, and the caption counts those alone: a
// block of the current input that completes in the same tick, of records
// after that report, waits for its own and is drawn.
TEST_F(spectrum_window_test, blocks_an_instruments_kind_change_drops_are_counted_and_a_new_kind_block_of_the_same_tick_is_drawn)
{
    constexpr int N = 256;
    const struct {
        const char *name;
        int whole_waiting;
        int gathering;              // records of the voltage input in the block gathering
        int new_kind_records;       // after the report, in its tick
        const char *told;
    } cases[] = {
        {"three whole, a block of the current input in the same tick", 3, 0, N,
         "The last 3 blocks were dropped: the instrument reported another input kind (voltage or current)."},
        {"two whole and half a block", 2, N / 2, N / 4,
         "The last 3 blocks were dropped: the instrument reported another input kind (voltage or current)."},
        {"half a block alone", 0, N / 2, N,
         "The last block was dropped: the instrument reported another input kind (voltage or current)."},
    };
    placed_stream stream;
    QVector<double> drawn_levels;
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_input_setting(0, 0);
        stream.report();
        choose("R Demod1", N, 0);
        window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
        stream.report();
        tick();
        drawn_levels.clear();
        for (int block = 0; block < c.whole_waiting; ++block) {
            window->sample_data_append(stream.batch(turning(N, 0, 0.0)));
            tick();
        }
        if (c.gathering > 0)
            window->sample_data_append(stream.batch(turning(c.gathering, 0, 0.0)));
        tick();
        set_input_setting(0, 2);
        stream.report();
        window->sample_data_append(stream.batch(turning(c.new_kind_records, 0, 0.0, 1e-3)));
        tick();
        EXPECT_TRUE(drawn_levels.isEmpty());
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), c.told);

        if (const int rest = (N - c.new_kind_records % N) % N; rest > 0)
            window->sample_data_append(stream.batch(turning(rest, 0, 0.0, 1e-3)));
        stream.report();
        tick();
        ASSERT_EQ(drawn_levels.size(), 1);
        EXPECT_NEAR(drawn_levels.first(), 1e-3, 1e-12);
        EXPECT_EQ(value_unit(), "A");
        EXPECT_FALSE(caption()->isVisible()) << caption()->text().toStdString();
    }
}

// The longest length (16384 points, 32768 records) at 50000 records/s, a
// block every 0.66 s, with reports stopped for 24 blocks: the whole blocks
// held stay within the window's memory bound, and when reports come again
// the newest of them are drawn, in order, one a tick.
TEST_F(spectrum_window_test, blocks_waiting_with_reports_stopped_stay_bounded_in_memory_and_the_newest_are_drawn)
{
    constexpr int N = 32768;
    constexpr int records_per_tick = 5000;
    constexpr int blocks = 24;
    constexpr qint64 most_bytes = 256 << 20;
    placed_stream stream;
    stream.report();
    set_divider(divider_1_khz / 50);
    choose("R Demod1", N, 0);
    QVector<double> drawn_levels;
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    // A block begins with a tick's records (the rest of the tick that
    // completes one goes), so each block's R reads its number.
    constexpr int ticks_per_block = (N + records_per_tick - 1) / records_per_tick;
    int most_held = 0;
    QVector<rxy_measure_info_t> records = turning(records_per_tick, 0, 0.0);
    for (int t = 0; t < blocks * ticks_per_block; ++t) {
        for (rxy_measure_info_t &record : records)
            record.r[0] = 1 + t / ticks_per_block;
        window->sample_data_append(stream.batch(records));
        tick();
        most_held = std::max(most_held, model()->blocks_held());
    }
    EXPECT_TRUE(drawn_levels.isEmpty());
    const qint64 held_bytes = qint64(most_held) * N * qint64(sizeof(rxy_measure_info_t));
    std::cout << "whole blocks held with reports stopped: at most " << most_held << " (" << held_bytes / (1 << 20)
              << " MiB)" << std::endl;
    EXPECT_LE(held_bytes, most_bytes);
    stream.report();
    for (int t = 0; t < most_held + 2; ++t)
        tick();
    ASSERT_EQ(drawn_levels.size(), most_held);
    for (int k = 0; k < most_held; ++k)
        EXPECT_NEAR(drawn_levels.at(k), blocks - most_held + 1 + k, 1e-9);
}

// R of demodulator 1 reads 1 V on a voltage input and 1 mA on a current
// one, so the 0 Hz line of the spectrum shown tells the kind of its
// records. Signal input 1 changes kind right after a spectrum was drawn, by
// the console's write or at the instrument itself, with a report every 5
// ticks (0.5 s) or 50 (5 s); the store reports the new kind from the next
// report on, the first spectrum of it comes a block and a report later. At
// every tick the cursors follow the axes, as on a zoom, and the read-out
// and the value axis say the unit of the spectrum shown, never the store's
// while the chart still shows the kind before: as the drawing left them (in
// auto zoom, which moves the cursors, and in vertical zoom, which does not),
// and between the tick that computed a spectrum and its drawing.
TEST_F(spectrum_window_test, the_readout_and_the_axis_say_the_unit_of_the_spectrum_shown_across_a_kind_change)
{
    constexpr int N = 64;
    constexpr int records_per_tick = 4;
    constexpr int32_t voltage = 0;
    constexpr int32_t current = 2;
    const auto level_of = [](int32_t kind) { return kind == current ? 1e-3 : 1.0; };
    const auto unit_of = [](int32_t kind) { return QString(kind == current ? "A" : "V"); };
    const auto unit_of_level = [](double level) { return QString(level > 0.1 ? "V" : "A"); };
    const struct {
        const char *name;
        bool console_writes;
        int ticks_per_report;
        int32_t from, to;
        bool vertical_zoom;
    } cases[] = {
        {"console, 0.5 s reports, volts to amperes", true, 5, voltage, current, false},
        {"console, 0.5 s reports, amperes to volts", true, 5, current, voltage, false},
        {"console, 5 s reports, volts to amperes", true, 50, voltage, current, false},
        {"console, 5 s reports, amperes to volts", true, 50, current, voltage, false},
        {"instrument, 0.5 s reports, volts to amperes", false, 5, voltage, current, false},
        {"instrument, 5 s reports, amperes to volts", false, 50, current, voltage, false},
        {"instrument, 0.5 s reports, volts to amperes, vertical zoom", false, 5, voltage, current, true},
        {"console, 5 s reports, amperes to volts, vertical zoom", true, 50, current, voltage, true},
    };
    placed_stream stream;
    QVector<double> drawn_levels; // the 0 Hz line of each spectrum drawn
    QObject::connect(window, &spectrum_interface_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>> &spectrum) {
                         drawn_levels << spectrum->second.value(0, -1);
                     });
    const auto drawn_in = [&](const QString &unit) {
        return std::count_if(drawn_levels.cbegin(), drawn_levels.cend(),
                             [&](double level) { return unit_of_level(level) == unit; });
    };
    window->chart_cursor_type_slot(1);
    const QLabel *y1 = window->chart_interaction().readout().first_labels.at(1);
    auto *zoom_button = window->findChild<QPushButton *>(QStringLiteral("chart_vertical_button"));
    auto *auto_button = window->findChild<QPushButton *>(QStringLiteral("chart_auto_scale_display_button"));
    ASSERT_TRUE(zoom_button && auto_button);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        (c.vertical_zoom ? zoom_button : auto_button)->click();
        set_input_setting(0, c.from);
        stream.report();
        choose("R Demod1", N, 0);
        int32_t records_kind = c.from;
        int ticks = 0;
        QStringList wrong;
        // The read-out's unit against the axis's, as they stand.
        const auto check_readout = [&](const char *when) {
            if (!y1->text().endsWith(value_unit()))
                wrong << QStringLiteral("tick %1, %2: \"%3\", axis %4").arg(ticks).arg(when, y1->text(), value_unit());
        };
        // A tick of records of the kind the input runs, a report every so
        // many; the drawing comes after the tick, as an event of its own.
        const auto step = [&] {
            window->sample_data_append(stream.batch(turning(records_per_tick, 0, 0.0, level_of(records_kind))));
            if (++ticks % c.ticks_per_report == 0) {
                set_input_setting(0, records_kind);
                stream.report();
            }
            window->display_refresh_tick();
            window->chart_interaction().cursors_follow_axes();
            check_readout("before the drawing");
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            check_readout("as drawn");
        };
        const int watchdog_ticks = 10 * (c.ticks_per_report + N / records_per_tick);
        drawn_levels.clear();
        while (drawn_in(unit_of(c.from)) == 0 && ticks < watchdog_ticks)
            step();
        ASSERT_EQ(drawn_in(unit_of(c.from)), 1);
        // Halfway to the next report.
        while (ticks % c.ticks_per_report != c.ticks_per_report / 2)
            step();

        if (c.console_writes)
            window->sample_records_anew();
        records_kind = c.to;
        drawn_levels.clear();
        wrong.clear();
        int store_ahead = 0; // ticks at which the store reports the new kind, the chart shows the old
        const int change_tick = ticks;
        while (drawn_in(unit_of(c.to)) < 2 && ticks - change_tick < watchdog_ticks) {
            step();
            window->chart_interaction().cursors_follow_axes();
            const QString shown = unit_of_level(drawn().value(0.0));
            int32_t stored = -1;
            store.get_lock_in_parameter(&stored, cfg_lock_in_input_source, 0, 0);
            store_ahead += unit_of(stored) != shown;
            if (!y1->text().endsWith(shown) || value_unit() != shown)
                wrong << QStringLiteral("tick %1: \"%2\", axis %3 over %4").arg(ticks - change_tick).arg(y1->text(), value_unit(), shown);
        }
        ASSERT_EQ(drawn_in(unit_of(c.to)), 2);
        EXPECT_GT(store_ahead, 0);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << ticks - change_tick << " ticks wrong: "
                                     << wrong.join(QStringLiteral("; ")).toStdString();
    }
}

// The instrument reports 500 records/s and the window takes it: the
// records of before that report, still on their way, are of 1000/s and are
// not gathered; the spectrum drawn is of records sent after it alone.
TEST_F(spectrum_window_test, a_rate_taken_from_a_report_gathers_only_records_sent_after_that_report)
{
    constexpr int N = 256;
    constexpr double fs_500 = fs / 2;
    choose("X+iY Demod1", N);
    placed_stream stream;
    stream.report();
    tick();
    set_divider(2 * divider_1_khz);
    stream.report();
    tick();
    const quint64 rate_report = stream.reports();

    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(placed_stream::batch_after(turning(N / 2, 0, 50 * fs / N), rate_report - 1));
    window->sample_data_append(stream.batch(turning(N, 0, 100 * fs / N)));
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    const QMap<double, double> points = drawn();
    EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 100 * fs_500 / N);
    EXPECT_LT(points.value(50 * fs_500 / N), 1e-3);
}

TEST_F(spectrum_window_test, sources_naming_no_demodulator_component_and_rates_of_no_value_compute_nothing)
{
    QSignalSpy draws(window, &spectrum_interface_manager::chart_data_display_flush_signal_send);
    constexpr int N = 64;
    menu()->set_sample_length(N / 2);
    for (const char *source : {"Phase Demod1", "R Demod9", "R Demod0", "X Demod"}) {
        SCOPED_TRACE(source);
        model()->set_source(QString::fromLatin1(source));
        feed(turning(10 * N, 0, 1.0));
        EXPECT_EQ(model()->gathered(), 0); // nothing piles up
    }
    model()->set_source(QStringLiteral("R Demod1"));
    set_divider(0);
    feed(turning(N, 0, 1.0));
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_EQ(model()->gathered(), 0); // a block without a time axis is dropped
    set_divider(divider_1_khz);
    tick(); // the window takes the report: the records to come were sent after it
    feed(turning(N, 0, 1.0));
    EXPECT_EQ(draws.size(), 1);
}

TEST_F(spectrum_window_test, source_texts_name_a_component_and_one_of_the_eight_demodulators)
{
    using ui = spectrum_ui_manager;
    const struct {
        const char *text;
        ui::component_kind kind;
        int demodulator;
    } cases[] = {
        {"X+iY Demod2", ui::xy_component, 1}, {"R Demod1", ui::r_component, 0},
        {"X Demod8", ui::x_component, 7},     {"Y Demod4", ui::y_component, 3},
        {"Theta Demod5", ui::theta_component, 4},
        {"R Demod9", ui::no_component, -1},   {"Osc1", ui::no_component, -1},
        {"R Demod", ui::no_component, -1},    {"R Demod99999999999", ui::no_component, -1},
    };
    for (const auto &c : cases) {
        const ui::source named = ui::source_parse(QString::fromLatin1(c.text));
        EXPECT_EQ(named.kind, c.kind) << c.text;
        EXPECT_EQ(named.demodulator, c.demodulator) << c.text;
    }
}

TEST_F(spectrum_window_test, the_value_unit_follows_the_component_and_the_owning_signal_input)
{
    set_input_setting(1, 2); // signal input 2 measures a current
    const struct {
        const char *source;
        const char *unit;
    } cases[] = {{"R Demod6", "A"}, {"X+iY Demod5", "A"}, {"Y Demod4", "V"}, {"Theta Demod6", "\u00b0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        choose(c.source, 8, 0);
        feed(turning(8, 0, 1.0));
        EXPECT_EQ(value_unit(), QString::fromUtf8(c.unit));
        window->chart_cursor_type_slot(1);
        EXPECT_TRUE(window->chart_interaction().readout().first_labels.at(1)->text().endsWith(QString::fromUtf8(c.unit)));
    }
    // On an instrument with one input, input 1 decides for every demodulator.
    edited_instrument one_input("da2011_capability.json", with_inputs(1));
    window->interface_rebuild_slot(QString());
    menu()->set_run_state(1);
    choose("R Demod6", 8, 0);
    feed(turning(8, 5, 1.0));
    EXPECT_EQ(value_unit(), "V");
}

TEST_F(spectrum_window_test, save_data_writes_a_data_spectrum_file_of_the_spectrum_shown)
{
    QVector<request_type> requests;
    QObject::connect(window, &spectrum_interface_manager::to_app_save_sample_data_signal,
                     [&](const request_type &request) { requests.append(request); });
    choose("X+iY Demod1", 16, 0);
    feed(turning(16, 0, fs / 8));
    menu()->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = menu()->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("data_spectrum_")) << path.toStdString();
    tick();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].module, save_module_spectrum);
    const QStringList lines = recorded_lines(requests, path);
    ASSERT_EQ(lines.size(), 5 + 16);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: spectrum", "Spectrum 1", "Device: ZI2012"}));
    EXPECT_EQ(lines[4], "X,Y");
    EXPECT_EQ(lines[5].section(',', 0, 0).toDouble(), -fs / 2);
    EXPECT_NEAR(lines[5 + 8 + 2].section(',', 1, 1).toDouble(), 1.0, 1e-9); // fs / 8 at row N/2 + 2
}

TEST_F(spectrum_window_test, pages_hold_the_panels_values_once_a_page_was_loaded_and_come_back)
{
    const auto page_of = [](const char *user) {
        return sqlite_instance()->page_load("DA2011", "0", "spectrum", "spectrum", QString::fromLatin1(user));
    };
    window->interface_event_run_slot({{app_event_config_save, "early"}});
    EXPECT_TRUE(page_of("early").isEmpty()); // a fresh panel's start values are nobody's page

    window->interface_event_run_slot({{app_event_config_load, "never saved"}});
    choose("Theta Demod2", 4096, 3);
    menu()->set_cursor_type(2);
    window->interface_event_run_slot({{app_event_config_save, "preset"}});
    const QMap<QString, QString> want = {{"spectrum_source", "9"},      {"spectrum_length", "2048"},
                                         {"spectrum_window", "3"},      {"spectrum_cursor_type", "2"},
                                         {"spectrum_cursor_line", "0"}};
    EXPECT_EQ(page_of("preset"), want);

    choose("R Demod1", 1024, 0);
    window->interface_event_run_slot({{app_event_config_load, "preset"}});
    EXPECT_EQ(model()->source_text(), "Theta Demod2");
    EXPECT_EQ(model()->length(), 4096);
    EXPECT_EQ(model()->window_position(), 3);
    EXPECT_EQ(model()->cursor_type(), 2);
}

} // namespace
