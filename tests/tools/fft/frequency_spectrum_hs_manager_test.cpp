// The FFT window on the two-input ZI2012's description, docked in a tab: the
// tick's transform of the first N samples in each window of the panel's list
// (checked against NumPy), the level unit of the source, the rebuild, the
// snapshot file and the settings page "fft". The parameter store is the
// process-wide one; each test sets the FFT values it relies on.

#include "tools/fft/frequency_spectrum_hs_manager.h"
#include "tests/tools/analyser/docked_analyser_window.h"
#include "tests/tools/analyser/late_report_caption.h"
#include "tests/tools/analyser/paced_captures.h"
#include "tests/tools/analyser/placed_stream.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/fft/fft_menu.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <cstring>

namespace {

constexpr int N = 8192; // the instrument's length of the list's 4096 points
constexpr int divider_1_mhz = 4; // the ZI2012's ADC clock is 4 MHz
constexpr double fs = 1e6;
constexpr double bin_hz = fs / N;
constexpr double pi = 3.14159265358979323846;
const double two_vpp_level_db = 20 * std::log10(2 / 2.8284271247461903); // about -3.01 dB

// n samples of amplitude * sin(2 pi f k / fs + 0.4) + offset.
QVector<scope_measure_info_t> sine(int n, double f_hz, double amplitude = 1.0, double offset = 0)
{
    QVector<scope_measure_info_t> samples(n);
    for (int k = 0; k < n; ++k)
        samples[k] = {offset + amplitude * std::sin(2 * pi * f_hz * k / fs + 0.4), 0.0};
    return samples;
}

QVector<double> firsts(const QVector<scope_measure_info_t> &samples)
{
    QVector<double> x;
    for (const scope_measure_info_t &s : samples)
        x.append(s.first);
    return x;
}

// The dB spectra of NumPy for blocks and the math's window indexes (0
// rectangular, 1 Blackman, 2 Hanning, 3 Hamming), through the reference
// script that the spectrum-math tests use.
QVector<QVector<double>> numpy_db_spectra(const QVector<QPair<int, QVector<double>>> &jobs, QString &failure)
{
    QTemporaryDir dir;
    QString manifest;
    QStringList outputs;
    for (int j = 0; j < jobs.size(); ++j) {
        QFile in(dir.filePath(QStringLiteral("in_%1.bin").arg(j)));
        if (!in.open(QIODevice::WriteOnly))
            return {};
        in.write(reinterpret_cast<const char *>(jobs[j].second.constData()),
                 qint64(jobs[j].second.size()) * qint64(sizeof(double)));
        outputs << dir.filePath(QStringLiteral("out_%1.bin").arg(j));
        manifest += QStringLiteral("real_db %1 %2 %3 %4 %5\n")
                        .arg(jobs[j].first)
                        .arg(N)
                        .arg(fs, 0, 'g', 17)
                        .arg(in.fileName(), outputs.last());
    }
    QFile list(dir.filePath(QStringLiteral("manifest.txt")));
    if (!list.open(QIODevice::WriteOnly))
        return {};
    list.write(manifest.toLatin1());
    list.close();
    QProcess python;
    python.start(QStringLiteral(LOCKIN_REFERENCE_PYTHON),
                 {QStringLiteral(LOCKIN_TEST_DATA_DIR "/numpy_spectrum_reference.py"), list.fileName()});
    if (!python.waitForFinished(180000) || python.exitCode() != 0) {
        failure = QString::fromLocal8Bit(python.readAllStandardError()) + python.errorString();
        return {};
    }
    QVector<QVector<double>> spectra;
    for (const QString &out : outputs) {
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QVector<double> values(bytes.size() / int(sizeof(double)));
        std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(double));
        spectra.append(values.mid(N / 2)); // frequencies first, then levels
    }
    return spectra;
}

class fft_window_test : public docked_analyser_window<frequency_spectrum_hs_manager>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(two_inputs.parsed_ok);
        set_fft(cfg_fft_source, 0);
        set_fft(cfg_fft_rate_divider, divider_1_mhz);
        set_fft(cfg_fft_length, N);
        set_fft(cfg_fft_window, fft_menu::hanning_position);
        set_fft(cfg_fft_cursor_type, 0);
        set_fft(cfg_fft_cursor_line, 0);
        for (int channel = 0; channel < 2; ++channel)
            set_input_setting(channel, 0);
        build();
    }
    void build() { dock(QStringLiteral("FFT")); }

    void set_fft(int code, int32_t value) { store.set_fft_parameter(&value, code); }
    int fft_value(int code) const { return window->ui_manager()->fft_value(code); }
    template <typename widget_type>
    widget_type *panel_child(const char *name) const
    {
        return menu()->findChild<widget_type *>(QString::fromLatin1(name));
    }
    QVector<double> drawn_levels() const { return drawn().values().toVector(); }
    // The stream's next report, and the ticks in which the panel follows it.
    void panel_follows(placed_stream &stream)
    {
        stream.report();
        for (int report = 0; report <= read_back_filter::reports_to_apply; ++report)
            tick();
    }
    const QLabel *caption() const { return window->findChild<QLabel *>(QStringLiteral("chart_gathering_label")); }
    double peak_key() const
    {
        const QMap<double, double> points = drawn();
        return std::max_element(points.cbegin(), points.cend()).key();
    }
};

// The panel's positions are Rectangular, Hanning, Blackman, Hamming; the
// reference's indexes follow the tables: 0, 2, 1, 3.
TEST_F(fft_window_test, each_window_of_the_list_draws_numpys_spectrum_of_that_window)
{
    panel_follows_store();
    const struct {
        const char *name;
        int numpy_index;
    } windows[] = {{"Rectangular", 0}, {"Hanning", 2}, {"Blackman", 1}, {"Hamming", 3}};
    // A strong tone between bins, so every window leaks in its own shape, a
    // weak one and a little deterministic noise that keeps every bin well
    // above rounding.
    QVector<scope_measure_info_t> block = sine(N, 100.37 * bin_hz);
    const QVector<scope_measure_info_t> weak = sine(N, 700.5 * bin_hz, 1e-3);
    quint64 state = 1;
    for (int k = 0; k < N; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        block[k].first += weak[k].first + 1e-4 * (double(state >> 11) / double(1ull << 52) - 1.0);
    }
    QVector<QVector<double>> levels;
    QVector<QPair<int, QVector<double>>> jobs;
    for (const auto &w : windows) {
        panel_child<QComboBox>("fft_window_value_combobox")->setCurrentText(QString::fromLatin1(w.name));
        feed(block);
        levels.append(drawn_levels());
        jobs.append({w.numpy_index, firsts(block)});
    }
    QString failure;
    const QVector<QVector<double>> want = numpy_db_spectra(jobs, failure);
    ASSERT_EQ(want.size(), 4) << failure.toStdString();
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(windows[w].name);
        ASSERT_EQ(levels[w].size(), N / 2);
        int reported = 0;
        for (int k = 0; k < N / 2; ++k) {
            if (!(std::abs(levels[w][k] - want[w][k]) <= 1e-9 * std::abs(want[w][k]) + 1e-9) && reported++ < 5)
                ADD_FAILURE() << "bin " << k << ": " << levels[w][k] << " vs " << want[w][k];
        }
    }
    // The shapes differ: far from the tone the rectangular window leaks most.
    EXPECT_GT(levels[0][300], levels[1][300] + 20);
}

TEST_F(fft_window_test, a_2_vpp_sine_peaks_at_its_frequency_at_minus_3_01_db_in_every_window)
{
    panel_follows_store();
    const double tone_hz = 64 * bin_hz;
    for (int position = 0; position < fft_menu::window_positions; ++position) {
        SCOPED_TRACE(position);
        panel_child<QComboBox>("fft_window_value_combobox")->setCurrentIndex(position);
        EXPECT_EQ(fft_value(cfg_fft_window), position);
        const QVector<double> block = firsts(sine(N, tone_hz));
        const auto range = std::minmax_element(block.cbegin(), block.cend());
        feed(sine(N, tone_hz));
        const QMap<double, double> points = drawn();
        ASSERT_EQ(points.size(), N / 2);
        EXPECT_EQ(points.firstKey(), 0.0);
        EXPECT_DOUBLE_EQ(points.lastKey(), (N / 2 - 1) * bin_hz);
        const auto peak = std::max_element(points.cbegin(), points.cend());
        EXPECT_DOUBLE_EQ(peak.key(), tone_hz);
        // The block's own peak-to-peak (its samples miss the crests a little) sets the level.
        EXPECT_NEAR(peak.value(), 20 * std::log10((*range.second - *range.first) / 2.8284271247461903), 1e-9);
        EXPECT_NEAR(peak.value(), two_vpp_level_db, 1e-3);
        EXPECT_EQ(value_unit(), "dBV");
    }
}

// Ticks that bring fewer than N samples gather them: the last spectrum
// stays, the chart says how far the block has come, and the whole block is
// transformed.
TEST_F(fft_window_test, a_tick_transforms_the_first_N_samples_and_fewer_gather_across_ticks)
{
    panel_follows_store();
    QSignalSpy draws(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send);
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_NE(caption, nullptr);
    // 2N samples: the second half (another tone) is dropped.
    QVector<scope_measure_info_t> two_blocks = sine(N, 64 * bin_hz);
    two_blocks += sine(N, 300 * bin_hz);
    feed(two_blocks);
    const auto peak_key = [this] {
        const QMap<double, double> points = drawn();
        return std::max_element(points.cbegin(), points.cend()).key();
    };
    EXPECT_DOUBLE_EQ(peak_key(), 64 * bin_hz);
    EXPECT_FALSE(caption->isVisible());
    const QMap<double, double> first = drawn();

    const QVector<scope_measure_info_t> next = sine(N, 300 * bin_hz);
    feed(next.mid(0, N / 2));
    feed(next.mid(N / 2, N / 4));
    tick(); // nothing received
    EXPECT_EQ(drawn(), first);
    EXPECT_EQ(draws.size(), 1);
    feed(next.mid(3 * N / 4));
    ASSERT_EQ(draws.size(), 2);
    EXPECT_DOUBLE_EQ(peak_key(), 300 * bin_hz);
    const QMap<double, double> second = drawn();

    // Stopped: samples are dropped, the spectrum stays.
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    EXPECT_FALSE(window->is_running());
    feed(sine(N, 64 * bin_hz));
    EXPECT_EQ(drawn(), second);
    EXPECT_EQ(draws.size(), 2);
    EXPECT_FALSE(caption->isVisible());

    // A new length voids the spectrum at once; the chart says what it waits
    // for: the length the panel shows, once it shows the new one.
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    set_fft(cfg_fft_length, 2 * N);
    feed(sine(N, 64 * bin_hz));
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(draws.size(), 2);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text().toStdString(), "Gathering: 0 of 4096 points");
    panel_follows_store();
    feed(sine(N, 64 * bin_hz));
    EXPECT_EQ(draws.size(), 2);
    EXPECT_EQ(caption->text().toStdString(), "Gathering: 4096 of 8192 points");
}

// While a fresh window gathers its first block, the caption counts in the
// points of the Length box and the chart stands empty on the axes of the
// spectrum to come: up to half the rate, levels in dB. Samples come at the
// instrument's 1 MHz and 4096 points while the boxes still show the panel's
// first 4 MHz and 16384: none of them is gathered until the boxes follow.
TEST_F(fft_window_test, a_fresh_window_gathers_in_the_lengths_points_on_the_coming_spectrums_axes)
{
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_NE(caption, nullptr);
    const QComboBox *rate = panel_child<QComboBox>("sample_rate_value_tab_combobox");
    const QComboBox *length = panel_child<QComboBox>("sample_length_value_tab_combobox");
    int gathered = 0;
    for (int ticks = 1; ticks <= 9; ++ticks) {
        SCOPED_TRACE(ticks);
        const bool instruments_setting_shown = length->currentText() == "4096";
        feed(sine(100, 64 * bin_hz));
        if (instruments_setting_shown)
            gathered += 50;
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text().toStdString(), QStringLiteral("Gathering: %1 of %2 points")
                                                     .arg(gathered)
                                                     .arg(length->currentText())
                                                     .toStdString());
        EXPECT_EQ(graph()->dataCount(), 0);
        const double shown_rate_hz = *lock_in_component_tools::parse_value_with_unit(rate->currentText());
        EXPECT_EQ(graph()->keyAxis()->range(), QCPRange(0, shown_rate_hz / 2));
        EXPECT_EQ(graph()->valueAxis()->range(), QCPRange(-140, 0));
    }
    EXPECT_EQ(length->currentText(), "4096"); // the boxes followed the read-back
    EXPECT_EQ(gathered, 150);
}

// A window opened again shows nothing of before: neither the spectrum it
// showed when it was closed nor one of samples taken while the instrument
// still runs other settings than the boxes show. Only the caption, in the
// Length box's points, until a spectrum at the shown settings is drawn.
TEST_F(fft_window_test, an_opened_window_shows_only_the_caption_until_a_spectrum_at_the_shown_settings)
{
    panel_follows_store(); // 1 MHz, 4096 points
    feed(sine(N, 64 * bin_hz));
    ASSERT_EQ(graph()->dataCount(), N / 2);
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const auto opened_again = [this] {
        window->setParent(nullptr);
        tick();
        tabs.addTab(window, QStringLiteral("FFT"));
    };

    opened_again();
    tick();
    EXPECT_EQ(graph()->dataCount(), 0);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text().toStdString(), "Gathering: 0 of 4096 points");

    // Meanwhile the instrument ran 7.8125 kHz and 8192 points.
    window->setParent(nullptr);
    tick();
    set_fft(cfg_fft_rate_divider, 512);
    set_fft(cfg_fft_length, 2 * N);
    tabs.addTab(window, QStringLiteral("FFT"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        feed(sine(2 * N, 64 * bin_hz));
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_EQ(graph()->keyAxis()->range(), QCPRange(0, fs / 2));
        EXPECT_EQ(caption->text().toStdString(), "Gathering: 0 of 4096 points");
    }
    set_fft(cfg_fft_rate_divider, divider_1_mhz); // it has taken them
    set_fft(cfg_fft_length, N);
    tick(); // the window takes the report: the samples to come were sent after it
    feed(sine(N, 64 * bin_hz));
    const QMap<double, double> points = drawn();
    ASSERT_EQ(points.size(), N / 2);
    EXPECT_DOUBLE_EQ(points.lastKey(), (N / 2 - 1) * bin_hz);
    EXPECT_FALSE(caption->isVisible());
}

// The "30.52 Hz" row runs at 4 MHz / 131062, 30.5199 Hz: the bins are of
// that rate, not of 31 Hz.
TEST_F(fft_window_test, the_bins_are_of_the_rate_that_runs_unrounded)
{
    set_fft(cfg_fft_rate_divider, 131062);
    panel_follows_store();
    EXPECT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "30.52 Hz");
    feed(sine(N, 64 * bin_hz));
    const QMap<double, double> points = drawn();
    ASSERT_EQ(points.size(), N / 2);
    const double runs_bin_hz = 4e6 / 131062 / N;
    EXPECT_DOUBLE_EQ(points.lastKey(), (N / 2 - 1) * runs_bin_hz);
    EXPECT_DOUBLE_EQ(std::max_element(points.cbegin(), points.cend()).key(), 64 * runs_bin_hz);
}

// The caption's count grows a digit between two layouts: the caption holds
// it whole at once, before the layout has run.
TEST_F(fft_window_test, the_gathering_caption_holds_a_longer_count_before_its_layout_follows)
{
    panel_follows_store();
    QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_NE(caption, nullptr);
    const auto room_for_text = [caption] {
        return caption->contentsRect().width() - 2 * caption->margin() -
               caption->fontMetrics().horizontalAdvance(caption->text());
    };
    feed(sine(2, 64 * bin_hz));
    ASSERT_TRUE(caption->isVisible());
    EXPECT_GE(room_for_text(), 0) << caption->text().toStdString();
    for (const int samples : {200, 7000}) {
        window->sample_data_append(sine(samples, 64 * bin_hz));
        window->display_refresh_tick(); // no events: the layout has not run
        EXPECT_GE(room_for_text(), 0) << caption->text().toStdString();
    }
    set_fft(cfg_fft_length, 4 * N); // more digits in the count needed
    menu()->set_sample_length(2 * N); // the read-back's step: the box shows it
    window->sample_data_append(sine(2, 64 * bin_hz));
    window->display_refresh_tick();
    EXPECT_GE(room_for_text(), 0) << caption->text().toStdString();
}

TEST_F(fft_window_test, no_valid_rate_or_length_computes_nothing_and_a_flat_block_stays_finite)
{
    panel_follows_store();
    QSignalSpy draws(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send);
    set_fft(cfg_fft_rate_divider, 0);
    feed(sine(N, 64 * bin_hz));
    set_fft(cfg_fft_rate_divider, divider_1_mhz);
    set_fft(cfg_fft_length, 0);
    feed(sine(N, 64 * bin_hz));
    EXPECT_TRUE(draws.isEmpty());

    set_fft(cfg_fft_length, N);
    tick(); // the window takes the report: the samples to come were sent after it
    feed(sine(N, 64 * bin_hz, 0.0, 0.25));
    ASSERT_EQ(draws.size(), 1);
    const QVector<double> levels = drawn_levels();
    ASSERT_EQ(levels.size(), N / 2);
    EXPECT_TRUE(std::all_of(levels.cbegin(), levels.cend(), [](double l) { return std::isfinite(l); }));
}

TEST_F(fft_window_test, the_level_unit_follows_the_input_kind_of_the_source)
{
    set_input_setting(1, 2); // signal input 2 measures a current
    const struct {
        const char *source;
        int input_1_setting;
        const char *unit;
    } cases[] = {{"Sigin2", 0, "dBA"}, {"Sigin1", 1, "dBV"}, {"Sigin1", 2, "dBA"}, {"Auxin1", 2, "dBV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        set_input_setting(0, c.input_1_setting);
        window->chart_trigger_source_slot(QString::fromLatin1(c.source));
        EXPECT_EQ(value_unit(), c.unit);
        window->chart_cursor_type_slot(1);
        EXPECT_TRUE(window->chart_interaction().readout().first_labels.at(1)->text().endsWith(c.unit));
    }
}

// A spectrum keeps the unit of the input kind it was taken at. Running, a
// change of the source's input kind (input 1 becomes a current input)
// restarts the gathering as a rate change does: the volt spectrum goes, the
// samples of the two kinds never make one spectrum, and what is drawn and
// saved afterwards stands under dBA.
TEST_F(fft_window_test, a_change_of_the_inputs_kind_while_running_restarts_the_spectrum_under_its_unit)
{
    panel_follows_store();
    feed(sine(N, 64 * bin_hz));
    ASSERT_EQ(graph()->dataCount(), N / 2);
    ASSERT_EQ(value_unit(), "dBV");
    feed(sine(N / 2, 64 * bin_hz)); // half a spectrum of volts

    set_input_setting(0, 2);
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block();
    for (int report = 1; report <= read_back_filter::reports_to_apply; ++report) {
        SCOPED_TRACE(report);
        feed(sine(N / 2, 64 * bin_hz));
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_FALSE(window->shows_current_input() && value_unit() == "dBV");
    }
    EXPECT_EQ(value_unit(), "dBA");
    EXPECT_TRUE(window->shows_current_input());
    panel_child<QPushButton>("save_file_button_tab")->click();
    EXPECT_TRUE(panel_child<QTextEdit>("save_path_text_tab")->toPlainText().startsWith("Nothing is captured yet"));

    feed(sine(N / 2, 64 * bin_hz)); // of the new kind only: half a spectrum
    EXPECT_EQ(graph()->dataCount(), 0);
    feed(sine(N / 2, 64 * bin_hz));
    ASSERT_EQ(graph()->dataCount(), N / 2);
    EXPECT_EQ(value_unit(), "dBA");

    QVector<request_type> requests;
    QObject::connect(window, &frequency_spectrum_hs_manager::to_app_save_sample_data_signal,
                     [&](const request_type &request) { requests.append(request); });
    const QMap<double, double> shown = drawn();
    panel_child<QPushButton>("save_file_button_tab")->click();
    const QString path = panel_child<QTextEdit>("save_path_text_tab")->toPlainText();
    tick();
    const QStringList lines = recorded_lines(requests, path);
    ASSERT_EQ(lines.size(), 5 + N / 2);
    EXPECT_EQ(lines[4], "X,Y");
    const double f64 = 64 * bin_hz;
    EXPECT_EQ(lines[5 + 64],
              QString::number(f64, 'e', 9) + QLatin1Char(',') + QString::number(shown.value(f64), 'e', 9));
}

// On a hand-made stream: a whole spectrum waits for the instrument's first
// report after its last sample, and the caption says so. Where that report
// shows the rate the samples were taken at, the spectrum is drawn; where it
// shows another (the instrument changed it during the capture), the
// spectrum goes and the caption says why.
TEST_F(fft_window_test, a_spectrum_is_drawn_only_once_the_report_after_it_shows_its_rate)
{
    placed_stream stream;
    panel_follows(stream);
    const struct {
        const char *name;
        int reported_divider;
        bool drawn;
        const char *caption;
    } cases[] = {
        {"another rate", 2 * divider_1_mhz, false,
         "Gathering: 0 of 4096 points (the last capture was dropped: the instrument reported another rate)"},
        {"the same rate", divider_1_mhz, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy draws(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send);
        window->sample_data_append(stream.batch(sine(N, 64 * bin_hz)));
        tick();
        EXPECT_TRUE(draws.isEmpty());
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Captured: waiting for the instrument's report of its settings.");

        set_fft(cfg_fft_rate_divider, c.reported_divider);
        stream.report();
        tick();
        EXPECT_EQ(draws.size(), c.drawn ? 1 : 0);
        EXPECT_EQ(caption()->isVisible(), !c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(caption()->text().toStdString(), c.caption);
        }
        // The instrument runs the panel's rate again.
        set_fft(cfg_fft_rate_divider, divider_1_mhz);
        stream.report();
        tick();
    }
    EXPECT_DOUBLE_EQ(peak_key(), 64 * bin_hz);
}

// Spectra one a tick, told apart by their tone's bin, and reports on
// several schedules: each spectrum a report confirms is drawn in order, one
// a tick, none skipped while one waits, at most one report interval after
// the tick that took its samples.
TEST_F(fft_window_test, confirmed_spectra_are_drawn_one_a_tick_at_most_a_report_interval_behind)
{
    placed_stream stream;
    panel_follows(stream);
    constexpr int first_bin = 20;
    QVector<int> drawn_now;
    QObject::connect(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<spectrum_points> &spectrum) {
                         const auto peak = std::max_element(spectrum->second.cbegin(), spectrum->second.cend());
                         const double peak_hz = spectrum->first.at(int(peak - spectrum->second.cbegin()));
                         drawn_now << int(std::lround(peak_hz / bin_hz));
                     });
    int numbered_from = 0; // each schedule's spectra are numbered from 1
    for (const report_schedule &schedule : report_schedules) {
        expect_paced_drawing(
            schedule, 30,
            [&](int n) { window->sample_data_append(stream.batch(sine(N, (first_bin + numbered_from + n) * bin_hz))); },
            [&] { stream.report(); },
            [&] {
                drawn_now.clear();
                tick();
                QVector<int> numbers;
                for (int bin : qAsConst(drawn_now))
                    numbers << bin - first_bin - numbered_from;
                return numbers;
            });
        // What waits is drawn before the next schedule begins.
        stream.report();
        for (int i = 0; i < 12; ++i)
            tick();
        numbered_from += 30;
    }
}

// Reports slow down or stop while spectra come: once one has waited clearly
// longer than the reports' interval, the caption says what the chart waits
// for, until the report comes.
TEST_F(fft_window_test, a_spectrum_waiting_long_for_its_report_says_so_until_the_report_comes)
{
    placed_stream stream;
    panel_follows(stream);
    for (const late_report_case &c : late_report_cases) {
        expect_late_report_told(
            c,
            [&] {
                window->sample_data_append(stream.batch(sine(N, 64 * bin_hz)));
                tick();
            },
            [&] { stream.report(); }, caption());
    }
}

// Run starts afresh: after Stop and Run inside one tick, and after a Run
// while samples from before it are still held, no spectrum of samples the
// window received before Run is drawn after it. The spectra that waited for
// their report go, and the caption tells the new one's wait.
TEST_F(fft_window_test, after_run_no_spectrum_of_samples_received_before_it_is_drawn)
{
    placed_stream stream;
    panel_follows(stream);
    const double before_hz = 64 * bin_hz;
    const double after_hz = 128 * bin_hz;
    QStringList drawn_after_run; // of each spectrum drawn after Run: what it shows
    bool after_run = false;
    QObject::connect(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<spectrum_points> &spectrum) {
                         if (!after_run)
                             return;
                         const auto peak = std::max_element(spectrum->second.cbegin(), spectrum->second.cend());
                         const double peak_hz = spectrum->first.at(int(peak - spectrum->second.cbegin()));
                         const double level_before = spectrum->second.at(int(std::lround(before_hz / bin_hz)));
                         drawn_after_run << QStringLiteral("peak at %1 Hz, %2 dB at the tone before")
                                                .arg(peak_hz)
                                                .arg(level_before);
                         EXPECT_EQ(peak_hz, after_hz);
                         EXPECT_LT(level_before, two_vpp_level_db - 60);
                     });
    const auto append = [&](int n, double hz) { window->sample_data_append(stream.batch(sine(n, hz))); };
    QPushButton *run_stop = panel_child<QPushButton>("chart_wave_run_stop_button");
    const struct {
        const char *name;
        bool tick_while_stopped;
    } cases[] = {{"Stop and Run inside one tick", false}, {"Run while samples from before it are held", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        after_run = false;
        drawn_after_run.clear();
        append(N, before_hz); // drawn
        stream.report();
        tick();
        append(N, before_hz); // confirmed by the next report
        tick();
        append(N, before_hz); // waits for the report after it
        tick();
        append(N / 2, before_hz);
        stream.report();
        run_stop->click();
        ASSERT_FALSE(window->is_running());
        if (c.tick_while_stopped) {
            tick();
            append(N / 2, before_hz);
        }
        run_stop->click();
        after_run = true;
        append(N, after_hz);
        tick();
        EXPECT_TRUE(drawn_after_run.isEmpty()) << drawn_after_run.join("; ").toStdString();
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Captured: waiting for the instrument's report of its settings.");
        stream.report();
        for (int i = 0; i < 3; ++i) {
            append(N, after_hz);
            tick();
        }
        EXPECT_FALSE(drawn_after_run.isEmpty());
    }
}

// The instrument reports 500 kHz, and the panel follows: the samples of
// before that report, still on their way, are of 1 MHz and are not
// gathered; the spectrum drawn is of samples sent after it alone.
TEST_F(fft_window_test, a_rate_taken_from_a_report_gathers_only_samples_sent_after_that_report)
{
    placed_stream stream;
    panel_follows(stream);
    set_fft(cfg_fft_rate_divider, 2 * divider_1_mhz);
    panel_follows(stream);
    ASSERT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "500 kHz");
    const quint64 rate_report = stream.reports();

    QSignalSpy draws(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send);
    window->sample_data_append(placed_stream::batch_after(sine(N / 2, 64 * bin_hz), rate_report - 1));
    window->sample_data_append(stream.batch(sine(N, 128 * bin_hz)));
    stream.report();
    tick();
    ASSERT_EQ(draws.size(), 1);
    const double bin_500_khz = fs / 2 / N;
    EXPECT_DOUBLE_EQ(peak_key(), 128 * bin_500_khz);
    EXPECT_LT(drawn().value(64 * bin_500_khz), two_vpp_level_db - 60);
}

// The console makes signal input 1 a current input; the instrument takes
// the write five samples short of a whole spectrum (the analysis marks the
// place). No spectrum of samples on both sides of it is drawn in dBV: the
// samples after it are gathered only from the instrument's first report
// after it on, the caption saying that it waits for that report, and are
// drawn under dBA, with nothing of before the write in them.
TEST_F(fft_window_test, a_spectrum_starts_where_the_consoles_kind_write_was_taken_and_gathers_from_the_report_after_it)
{
    placed_stream stream;
    panel_follows(stream);
    QVector<bool> drawn_in_amperes;
    QObject::connect(window, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send, window,
                     [&] { drawn_in_amperes.append(window->shows_current_input()); });
    window->sample_data_append(stream.batch(sine(N, 64 * bin_hz)));
    stream.report();
    tick();
    ASSERT_EQ(drawn_in_amperes, QVector<bool>({false}));

    drawn_in_amperes.clear();
    window->sample_data_append(stream.batch(sine(N - 10, 64 * bin_hz)));
    tick();
    window->sample_data_append(stream.batch(sine(5, 64 * bin_hz)));
    window->sample_data_anew(0b01);
    window->sample_data_append(stream.batch(sine(N, 128 * bin_hz)));
    tick();
    EXPECT_EQ(caption()->text().toStdString(),
              "Waiting for the instrument's report of the input's new kind (voltage or current).");
    EXPECT_TRUE(caption()->isVisible());
    window->sample_data_append(stream.batch(sine(N, 128 * bin_hz)));
    tick();
    EXPECT_TRUE(drawn_in_amperes.isEmpty());
    EXPECT_EQ(window->gathered(), 0);

    set_input_setting(0, 2);
    for (int report = 0; report <= read_back_filter::reports_to_apply + 2; ++report) {
        stream.report();
        window->sample_data_append(stream.batch(sine(N, 128 * bin_hz)));
        tick();
    }
    ASSERT_FALSE(drawn_in_amperes.isEmpty());
    EXPECT_EQ(drawn_in_amperes, QVector<bool>(drawn_in_amperes.size(), true));
    EXPECT_EQ(value_unit(), "dBA");
    EXPECT_EQ(peak_key(), 128 * bin_hz);
    EXPECT_LT(drawn().value(64 * bin_hz), two_vpp_level_db - 60); // nothing of before the write
}

// Stopped, a source whose input is of another kind clears the spectrum of
// before with its axis rather than relabel it; "Save Data" then has nothing
// to save, and the run draws the new source's spectrum under its unit.
TEST_F(fft_window_test, a_stopped_spectrum_goes_when_the_source_of_another_input_kind_is_picked)
{
    panel_follows_store();
    feed(sine(N, 64 * bin_hz));
    ASSERT_EQ(graph()->dataCount(), N / 2);
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    ASSERT_FALSE(window->is_running());

    set_input_setting(1, 2); // input 2 becomes a current input
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block();
    panel_follows_store();
    EXPECT_EQ(graph()->dataCount(), N / 2); // Sigin1's spectrum stays as it was
    EXPECT_EQ(value_unit(), "dBV");

    QComboBox *sources = panel_child<QComboBox>("trigger_source_value_tab_combobox");
    sources->setCurrentIndex(sources->findText(QStringLiteral("Sigin2")));
    EXPECT_EQ(graph()->dataCount(), 0);
    EXPECT_EQ(value_unit(), "dBA");
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    EXPECT_TRUE(caption->isVisibleTo(window));
    EXPECT_EQ(caption->text(), "Stopped: the source changed, so the capture shown was cleared. Run to capture again.");
    panel_child<QPushButton>("save_file_button_tab")->click();
    EXPECT_TRUE(panel_child<QTextEdit>("save_path_text_tab")->toPlainText().startsWith("Nothing is captured yet"));

    set_fft(cfg_fft_source, 1);
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block();
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    tick(); // the window takes the report: the samples to come were sent after it
    feed(sine(N, 64 * bin_hz));
    EXPECT_EQ(graph()->dataCount(), N / 2);
    EXPECT_EQ(value_unit(), "dBA");
}

// What the Scope sets reaches the FFT as reports: Sigin1 at 500 kHz, then
// Auxin1 at 39.0625 kHz, source and divider in the same blocks. Picking
// Sigin1 in the FFT then comes back to 500 kHz, as the Scope does: the
// divider is remembered as the Auxin list's, since the source is taken
// before it.
TEST_F(fft_window_test, a_source_and_divider_reported_together_keep_the_divider_with_the_sources_list)
{
    set_fft(cfg_fft_rate_divider, 8);
    panel_follows_store();
    ASSERT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "500 kHz");
    set_fft(cfg_fft_source, 2);
    set_fft(cfg_fft_rate_divider, 102);
    panel_follows_store();
    ASSERT_EQ(panel_child<QComboBox>("trigger_source_value_tab_combobox")->currentText(), "Auxin1");
    ASSERT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "39.0625 kHz");

    QSignalSpy commands(window, &frequency_spectrum_hs_manager::to_app_config_command_signal);
    QComboBox *sources = panel_child<QComboBox>("trigger_source_value_tab_combobox");
    sources->setCurrentIndex(sources->findText(QStringLiteral("Sigin1")));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), "OSRC0;OSSI8");
}

// A tick's spectrum is drawn after the tick. A rate picked before that
// clears the chart for the rate to come: the spectrum of the rate before
// is never drawn under the new box.
TEST_F(fft_window_test, a_spectrum_queued_before_another_rate_is_picked_is_never_drawn)
{
    panel_follows_store();
    window->sample_data_append(sine(N, 64 * bin_hz));
    window->display_refresh_tick();
    ASSERT_EQ(graph()->dataCount(), 0); // the spectrum waits in the event queue
    panel_child<QComboBox>("sample_rate_value_tab_combobox")->setCurrentText("500 kHz");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(graph()->dataCount(), 0);
    EXPECT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "500 kHz");
}

TEST_F(fft_window_test, the_stored_window_is_the_one_shown_and_computed_from_the_rebuild_on)
{
    delete window;
    set_fft(cfg_fft_window, 2);
    build();
    EXPECT_EQ(panel_child<QComboBox>("fft_window_value_combobox")->currentText(), "Blackman");
    EXPECT_EQ(menu()->fft_window(), 2);
    EXPECT_EQ(fft_value(cfg_fft_window), 2);

    // A store value outside the list starts the panel's "Hanning" everywhere.
    delete window;
    set_fft(cfg_fft_window, 9);
    build();
    EXPECT_EQ(panel_child<QComboBox>("fft_window_value_combobox")->currentText(), "Hanning");
    EXPECT_EQ(fft_value(cfg_fft_window), fft_menu::hanning_position);
}

TEST_F(fft_window_test, save_data_writes_a_data_fft_file_of_the_spectrum_shown)
{
    panel_follows_store();
    QVector<request_type> requests;
    QObject::connect(window, &frequency_spectrum_hs_manager::to_app_save_sample_data_signal,
                     [&](const request_type &request) { requests.append(request); });
    feed(sine(N, 64 * bin_hz));
    const QMap<double, double> shown = drawn();
    panel_child<QPushButton>("save_file_button_tab")->click();
    const QString path = panel_child<QTextEdit>("save_path_text_tab")->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("data_fft_")) << path.toStdString();
    tick(); // the spectrum on screen when the tick began
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].action, save_action_write);
    EXPECT_EQ(requests[0].module, save_module_fft);
    EXPECT_EQ(requests[1].action, save_action_close);

    const QStringList lines = recorded_lines(requests, path);
    ASSERT_EQ(lines.size(), 5 + N / 2);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: FFT", "FFT 1", "Device: ZI2012"}));
    EXPECT_TRUE(lines[3].startsWith("Time: "));
    EXPECT_EQ(lines[4], "X,Y");
    const double f64 = 64 * bin_hz;
    EXPECT_EQ(lines[5 + 64],
              QString::number(f64, 'e', 9) + QLatin1Char(',') + QString::number(shown.value(f64), 'e', 9));
}

// While the first spectrum of a setting gathers, the chart shows nothing to
// save: "Save Data" makes no file and the path box says so.
TEST_F(fft_window_test, save_data_while_the_first_spectrum_gathers_makes_no_file_and_says_so)
{
    panel_follows_store();
    QVector<request_type> requests;
    QObject::connect(window, &frequency_spectrum_hs_manager::to_app_save_sample_data_signal,
                     [&](const request_type &request) { requests.append(request); });
    const QStringList files_before = QDir::current().entryList({"data_fft_*.csv"}, QDir::Files);
    feed(sine(N / 4, 64 * bin_hz));
    ASSERT_EQ(graph()->dataCount(), 0);

    panel_child<QPushButton>("save_file_button_tab")->click();
    EXPECT_EQ(panel_child<QTextEdit>("save_path_text_tab")->toPlainText().toStdString(),
              "Nothing is captured yet, so no file was written: save again once the chart shows data.");
    feed(sine(N / 4, 64 * bin_hz));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(QDir::current().entryList({"data_fft_*.csv"}, QDir::Files), files_before);
}

TEST_F(fft_window_test, pages_are_saved_from_the_store_once_refreshed_and_loaded_as_commands_and_choices)
{
    const auto page_of = [](const char *user) {
        return sqlite_instance()->page_load("DA2011", "0", "fft", "fft", QString::fromLatin1(user));
    };
    window->interface_event_run_slot({{app_event_config_save, "early"}});
    EXPECT_TRUE(page_of("early").isEmpty()); // no read-back yet: not this instrument's values

    set_fft(cfg_fft_cursor_type, 3);
    tick();
    EXPECT_TRUE(window->ui_manager()->fft_page_save(QStringLiteral("preset")));
    const QMap<QString, QString> saved = page_of("preset");
    const QMap<QString, QString> want = {{"fft_source", "0"},      {"fft_rate", "4"},
                                         {"fft_length", "8192"},   {"fft_window", "1"},
                                         {"fft_cursor_type", "3"}, {"fft_cursor_line", "0"}};
    EXPECT_EQ(saved, want);

    // The preset comes back: stream commands to send, window and cursors at once.
    panel_child<QComboBox>("fft_window_value_combobox")->setCurrentIndex(3);
    window->chart_cursor_type_slot(0);
    QSignalSpy commands(window, &frequency_spectrum_hs_manager::to_app_config_command_signal);
    window->interface_event_run_slot({{app_event_config_load, "preset"}});
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().first().toString(), "OSDL8192;OSSI4;OSRC0;");
    EXPECT_EQ(fft_value(cfg_fft_window), 1);
    EXPECT_EQ(panel_child<QComboBox>("fft_window_value_combobox")->currentText(), "Hanning");
    EXPECT_EQ(fft_value(cfg_fft_cursor_type), 3);
}

} // namespace
