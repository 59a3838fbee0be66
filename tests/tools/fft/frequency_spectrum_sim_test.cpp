// End to end: the application connects to the simulated DA2011, whose input
// carries its fixed 1 kHz test sine of 2 Vpp, and a user works the FFT: opens it, sets
// rate and length, reads the sine's peak, changes the window, saves the
// spectrum to a file and closes it again. Then what the FFT's boxes show
// beside the oscilloscope, which sets the same raw-sample stream, on the
// DA2011 and the VA2041, for a rate the instrument refuses, and "Save Data"
// before anything is captured.

#include "tools/fft/frequency_spectrum_app.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/report_lateness.h"
#include "tools/fft/fft_menu.h"
#include "tools/fft/frequency_spectrum_ui_manager.h"
#include "tools/oscilloscope/osci_menu.h"
#include "tools/oscilloscope/oscilloscope_display_app.h"

#include "tests/common/input_change_watch.h"
#include "tests/common/sim_tool_window.h"
#include "tests/tools/analyser/drawing_pace_watch.h"
#include "tests/shell/loopback_link.h"
#include "link/analysis_packet_app.h"
#include "link/command_ledger.h"
#include "model/device_state_store.h"
#include "model/newest_config_block.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/read_back_filter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>

namespace {

constexpr int wait_ms = 30000;
constexpr int shown_points = 4096; // the length row "4096": the instrument counts 8192
constexpr int N = 2 * shown_points;
constexpr double fs = 62500;
constexpr double tone_hz = 1000;
const double two_vpp_level_db = 20 * std::log10(2 / 2.8284271247461903);

// A spectrum of this length whose strongest bin is the tone's, at its level.
bool shows_the_tone(const QCPGraph *graph)
{
    const QMap<double, double> points = lock_in_chart_tools::graph_data_map(graph);
    if (points.size() != N / 2)
        return false;
    const auto peak = std::max_element(points.cbegin(), points.cend());
    return std::abs(peak.key() - tone_hz) <= fs / N && std::abs(peak.value() - two_vpp_level_db) < 0.05;
}

TEST(fft_sim, a_user_reads_the_sines_peak_changes_window_and_length_and_saves_the_spectrum)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {"--echo-commands", "--device", "flat", "--amplitude", "1",
                                                      "--max-adc-rate", "100000"}));
    auto window = shown_main_window_listing(da2011);
    system_initializations *init = window->initializations();
    auto *fft = connected_tool<frequency_spectrum_app>(*window, display_application_manager::fft_slot, wait_ms);
    ASSERT_NE(fft, nullptr);
    // The Lock_in window's settings page, loaded on the connect, goes out at
    // that window's tick, which may come after the connect's end; it sets
    // oscillator 1, and the sine output's part (TPHS) ends it.
    ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("TPHS"), wait_ms));

    // Opening it switches the raw-sample stream on; its page "last" goes out.
    init->display_manager()->open_function_window(7);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSON1"), wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("apply FREQ1,1000")));
    fft_menu *menu = fft->ui_manager()->menu();
    ASSERT_NE(menu, nullptr);
    choose(menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox")), "62.5 kHz");
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSSI64"), wait_ms));
    choose(menu->findChild<QComboBox *>(QStringLiteral("sample_length_value_tab_combobox")), "4096");
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSDL8192"), wait_ms));
    choose(menu->findChild<QComboBox *>(QStringLiteral("fft_window_value_combobox")), "Hanning");

    const QCPGraph *graph = fft->chart_interaction().graph();
    const auto level_10_bins_off = [&] {
        return lock_in_chart_tools::graph_data_map(graph).value(std::round(tone_hz / (fs / N) + 10) * (fs / N), 0.0);
    };
    // A spectrum taken before the Hanning window was chosen may show first:
    // the Hanning one has its skirt 10 bins off far below the tone (a
    // rectangular window leaves it about 30 dB below).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shows_the_tone(graph) && level_10_bins_off() < two_vpp_level_db - 60; }, wait_ms))
        << level_10_bins_off();
    EXPECT_EQ(qobject_cast<lock_in_axis *>(graph->valueAxis())->unit(), "dBV");

    // Another window: the peak stays where it is, the skirt changes.
    const double hanning_skirt = level_10_bins_off();
    choose(menu->findChild<QComboBox *>(QStringLiteral("fft_window_value_combobox")), "Rectangular");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows_the_tone(graph) && level_10_bins_off() > hanning_skirt + 10; },
                                wait_ms))
        << hanning_skirt << " " << level_10_bins_off();

    // "Save Data": a data_fft_ file with the header and one row per point.
    menu->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    const QString path = menu->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_fft_"))) << path.toStdString();
    const QStringList lines = file_lines_once(path, 5 + N / 2, wait_ms);
    ASSERT_EQ(lines.size(), 5 + N / 2);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Module: FFT", "FFT 1", "Device: DA2011"}));
    EXPECT_EQ(lines[4], "X,Y");
    EXPECT_NEAR(lines[6].section(QLatin1Char(','), 0, 0).toDouble(), fs / N, 1e-8); // 10 digits

    // Closing its tab switches the stream off.
    for (auto *pane : window->findChildren<QTabWidget *>()) {
        const int tab = pane->indexOf(fft);
        if (tab >= 0)
            emit pane->tabCloseRequested(tab);
    }
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSON0"), wait_ms));
}

// The FFT opened while the instrument runs its power-on 7.8125 kHz and 4096
// points, its boxes the new panel's 4 MHz and 16384: its page's commands
// are on their way, and the instrument's reports of them are held back. The
// chart shows nothing but the caption, counting in the Length box's points
// or saying what it waits for of the instrument's reports, until a spectrum
// at the settings the boxes show is drawn.
TEST(fft_sim, a_freshly_opened_fft_shows_only_the_caption_until_a_spectrum_at_the_shown_settings)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"),
                             {"--echo-commands", "--device", "flat", "--amplitude", "1", "--max-adc-rate", "100000"}));
    auto window = shown_main_window_listing(da2011);
    auto *fft = connected_tool<frequency_spectrum_app>(*window, display_application_manager::fft_slot, wait_ms);
    ASSERT_NE(fft, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return fft->ui_manager()->fft_value(cfg_fft_rate_divider) == 512 &&
                   fft->ui_manager()->fft_value(cfg_fft_length) == 8192;
        },
        wait_ms));
    fft_menu *menu = fft->ui_manager()->menu();
    ASSERT_NE(menu, nullptr);
    const QComboBox *rate = menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox"));
    const QComboBox *length = menu->findChild<QComboBox *>(QStringLiteral("sample_length_value_tab_combobox"));
    const QLabel *caption = fft->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const QCPGraph *graph = fft->chart_interaction().graph();

    // What the chart shows that the boxes do not say; empty while it is true.
    bool shown_spectrum = false;
    const auto untrue = [&]() -> QString {
        const int points = length->currentText().toInt();
        const double fs_hz = lock_in_component_tools::parse_value_with_unit(rate->currentText()).value_or(0);
        if (caption->isVisible() && !caption->text().endsWith(QStringLiteral(" of %1 points").arg(points)) &&
            !caption->text().contains(QStringLiteral("waiting for the instrument's report"), Qt::CaseInsensitive) &&
            caption->text() != report_lateness::late_text())
            return caption->text() + QStringLiteral(" under ") + length->currentText();
        const QMap<double, double> drawn = lock_in_chart_tools::graph_data_map(graph);
        if (drawn.isEmpty())
            return QString();
        const double last_hz = (points - 1) * fs_hz / (2 * points);
        if (drawn.size() != points || std::abs(drawn.lastKey() - last_hz) > 1e-3 * last_hz)
            return QStringLiteral("%1 bins up to %2 Hz under %3, %4")
                .arg(drawn.size())
                .arg(drawn.lastKey())
                .arg(rate->currentText(), length->currentText());
        shown_spectrum = true;
        return QString();
    };
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString wrong = untrue();
        if (!wrong.isEmpty() && !seen.contains(wrong))
            seen << wrong;
    });
    watch.start(5);
    int docked_ticks = 0;
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send,
                     [&] { ++docked_ticks; });

    ASSERT_TRUE(da2011.control(QStringLiteral("stall 600000")));
    window->initializations()->display_manager()->open_function_window(7);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("OSON1"), wait_ms));
    EXPECT_EQ(rate->currentText(), "4 MHz");
    EXPECT_EQ(length->currentText(), "16384");
    // Ticks with the instrument's reports held back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return docked_ticks >= 3; }, wait_ms));
    EXPECT_TRUE(caption->isVisible());
    ASSERT_TRUE(da2011.control(QStringLiteral("stall 0")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown_spectrum; }, wait_ms));
    EXPECT_EQ(seen.join(QStringLiteral("; ")).toStdString(), "");
}

// The application connected to a simulated instrument, with the Scope and
// the FFT at hand; both set the instrument's one raw-sample stream.
class raw_sample_boxes_sim : public ::testing::Test
{
protected:
    // `before_connect`: a control line for the simulator once the instrument
    // is listed and before the user connects (a link slow from the start).
    void connect_to(const QString &model, const QStringList &options = {}, const QString &before_connect = {})
    {
        keep_link_on_loopback();
        ASSERT_TRUE(instrument.start(model, QStringList{"--echo-commands", "--device", "flat"} + options));
        window = shown_main_window_listing(instrument);
        if (!before_connect.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return usb_card(*window) != nullptr; }, wait_ms));
            ASSERT_TRUE(instrument.control(before_connect));
        }
        fft = connected_tool<frequency_spectrum_app>(*window, display_application_manager::fft_slot, wait_ms);
        ASSERT_NE(fft, nullptr);
        scope = qobject_cast<oscilloscope_display_app *>(
            window->initializations()->window_table()[display_application_manager::oscilloscope_slot].data());
        ASSERT_NE(scope, nullptr);
        QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send,
                         [this] { ++fft_ticks; });
    }
    // Opens the tools (6 the Scope, 7 the FFT), which switches the stream on;
    // each sends its settings page's commands as it opens.
    void open(std::initializer_list<uint> tools)
    {
        for (const uint tool : tools)
            window->initializations()->display_manager()->open_function_window(tool);
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("OSON1"), wait_ms));
    }
    static QComboBox *box(const QWidget *panel, const char *name)
    {
        return panel->findChild<QComboBox *>(QString::fromLatin1(name));
    }
    QComboBox *fft_box(const char *name) const { return box(fft->ui_manager()->menu(), name); }
    QComboBox *scope_box(const char *name) const { return box(scope->ui_manager()->menu(), name); }
    // Picks the row as a user does and waits for the command it sends,
    // which starts with `head`; nothing when the row is shown already.
    void pick(QComboBox *picked, const QString &text, const QString &head)
    {
        if (picked->currentText() == text)
            return;
        choose(picked, text);
        EXPECT_TRUE(instrument.wait_for_command_starting(head, wait_ms));
    }
    // Picks the row and returns the whole command line it sends, which
    // holds `command`.
    QString pick_line(QComboBox *picked, const QString &text, const QString &command)
    {
        choose(picked, text);
        QString line;
        EXPECT_TRUE(instrument.wait_for_command(command, wait_ms, &line));
        return line;
    }
    // Waits until `count` more configuration blocks reached the store.
    static bool blocks_come(quint64 count, int timeout_ms = 4 * wait_ms)
    {
        const device_state_store store;
        const quint64 blocks = store.config_block_count();
        return QTest::qWaitFor([&] { return store.config_block_count() >= blocks + count; }, timeout_ms);
    }
    // The instrument runs 3.90625 kHz and 8192 points by itself, reported.
    void run_at_3_9_khz_and_8192_points()
    {
        ASSERT_TRUE(instrument.control(QStringLiteral("apply OSSI1024")));
        ASSERT_TRUE(instrument.control(QStringLiteral("apply OSDL16384")));
        ASSERT_TRUE(blocks_come(4));
    }
    // Waits until the boxes show the source and the rate.
    static bool boxes_show(const QComboBox *source, const QComboBox *rate, const char *source_text,
                           const char *rate_text)
    {
        return QTest::qWaitFor(
            [&] { return source->currentText() == source_text && rate->currentText() == rate_text; }, wait_ms);
    }
    // The FFT's frequency axis ends at half the rate (a spectrum drawn ends
    // a bin short of it).
    bool fft_axis_spans_half_of(double rate_hz) const
    {
        return std::abs(fft->chart_interaction().graph()->keyAxis()->range().upper - rate_hz / 2) < 0.01 * rate_hz;
    }

    sim_test_peer instrument;
    std::unique_ptr<main_window> window;
    frequency_spectrum_app *fft = nullptr;
    oscilloscope_display_app *scope = nullptr;
    int fft_ticks = 0;
};

// DA2011, 4 MHz clock: the Scope at 976.6 Hz (divider 4096) takes Auxin1,
// whose list lacks that rate; it sends the AUX list's rate nearest it, and
// the FFT box follows with the source and the rate that run. A source set
// at the instrument alone keeps 976.5625 Hz running: both boxes say so.
// The FFT's rate box never shows a rate the instrument did not run.
TEST_F(raw_sample_boxes_sim, a_source_the_scope_changes_shows_in_the_fft_with_the_rate_that_runs)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011")));
    ASSERT_NO_FATAL_FAILURE(open({6, 7}));
    pick(scope_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(scope_box("sample_rate_value_tab_combobox"), "976.6 Hz", QStringLiteral("OSSI4096"));
    const QComboBox *fft_source = fft_box("trigger_source_value_tab_combobox");
    const QComboBox *fft_rate = fft_box("sample_rate_value_tab_combobox");
    ASSERT_TRUE(boxes_show(fft_source, fft_rate, "Sigin1", "976.6 Hz"));

    const double sigin_hz = 4e6 / 4096;
    const double auxin_hz = 4e6 / 3277; // "1.2207 kHz"
    QStringList never_run;
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
        const double shown_hz = lock_in_component_tools::parse_value_with_unit(fft_rate->currentText()).value_or(0);
        const QString shown = fft_source->currentText() + " " + fft_rate->currentText();
        if (std::abs(shown_hz / sigin_hz - 1) > 1e-3 && std::abs(shown_hz / auxin_hz - 1) > 1e-3 &&
            !never_run.contains(shown))
            never_run << shown;
    });

    EXPECT_EQ(pick_line(scope_box("trigger_source_value_tab_combobox"), "Auxin1", QStringLiteral("OSRC2")),
              "OSRC2;OSSI3277;");
    EXPECT_EQ(scope_box("sample_rate_value_tab_combobox")->currentText(), "1.2207 kHz");
    EXPECT_TRUE(boxes_show(fft_source, fft_rate, "Auxin1", "1.2207 kHz"));
    // The Scope's boxes show the report too (a slow link may have had them
    // give way to the report of before for a while).
    EXPECT_TRUE(boxes_show(scope_box("trigger_source_value_tab_combobox"), scope_box("sample_rate_value_tab_combobox"),
                           "Auxin1", "1.2207 kHz"));
    EXPECT_TRUE(fft_axis_spans_half_of(auxin_hz)) << fft->chart_interaction().graph()->keyAxis()->range().upper;

    EXPECT_EQ(pick_line(scope_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0")),
              "OSRC0;OSSI4096;");
    EXPECT_TRUE(boxes_show(fft_source, fft_rate, "Sigin1", "976.6 Hz"));
    EXPECT_TRUE(boxes_show(scope_box("trigger_source_value_tab_combobox"), scope_box("sample_rate_value_tab_combobox"),
                           "Sigin1", "976.6 Hz"));
    EXPECT_TRUE(fft_axis_spans_half_of(sigin_hz)) << fft->chart_interaction().graph()->keyAxis()->range().upper;

    ASSERT_TRUE(instrument.control(QStringLiteral("apply OSRC2")));
    EXPECT_TRUE(boxes_show(fft_source, fft_rate, "Auxin1", "976.563 Hz"));
    EXPECT_TRUE(boxes_show(scope_box("trigger_source_value_tab_combobox"), scope_box("sample_rate_value_tab_combobox"),
                           "Auxin1", "976.563 Hz"));
    EXPECT_TRUE(fft_axis_spans_half_of(sigin_hz)) << fft->chart_interaction().graph()->keyAxis()->range().upper;
    EXPECT_EQ(never_run.join(QStringLiteral("; ")).toStdString(), "");
}

// VA2041 (2 MHz clock), whose blocks report the raw-sample settings in
// sections: the FFT alone takes Auxin1 at 976.6 Hz (the AUX list's rate
// nearest it goes out) and, once the instrument has reported it, keeps
// showing it for 10 s of its ticks, well past the read-back's wait.
TEST_F(raw_sample_boxes_sim, the_fft_alone_keeps_the_aux_source_it_set_on_the_va2041)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("VA2041")));
    ASSERT_NO_FATAL_FAILURE(open({7}));
    QComboBox *source = fft_box("trigger_source_value_tab_combobox");
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    pick(source, "Sigin1", QStringLiteral("OSRC0"));
    pick(rate, "976.6 Hz", QStringLiteral("OSSI2048"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fft->ui_manager()->fft_value(cfg_fft_rate_divider) == 2048; }, wait_ms));

    EXPECT_EQ(pick_line(source, "Auxin1", QStringLiteral("OSRC2")), "OSRC2;OSSI1638;");
    // The instrument's report, as the oscilloscope's settings hold it: on a
    // slow link a choice can give way to the report of before for a while.
    const oscilloscope_ui_manager *reported = scope->ui_manager();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reported->scope_value(cfg_scope_source) == 2 && reported->scope_value(cfg_scope_rate_divider) == 1638; },
        wait_ms));
    ASSERT_TRUE(boxes_show(source, rate, "Auxin1", "1.2207 kHz"));
    QStringList shown;
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
        const QString now = source->currentText() + " " + rate->currentText();
        if (shown.isEmpty() || shown.last() != now)
            shown << now;
    });
    const int ticks_at_the_choice = fft_ticks;
    constexpr int ten_seconds_of_ticks = 50;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fft_ticks - ticks_at_the_choice >= ten_seconds_of_ticks; }, 4 * wait_ms));
    EXPECT_EQ(shown, QStringList({"Auxin1 1.2207 kHz"}));
    EXPECT_EQ(fft->ui_manager()->fft_value(cfg_fft_source), 2);
}

// The instrument refuses every rate divider: the box shows the user's
// choice and the chart waits for it, until the read-back has had the
// instrument's rate reported as often as for any change; then the box shows
// the rate that runs and its spectra are drawn again. So it goes on a quick
// link and on one of 1.5 s ("delay 1500"); when the box gave way is printed.
TEST_F(raw_sample_boxes_sim, a_rate_the_instrument_refuses_gives_way_to_the_one_it_runs)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--amplitude", "1", "--max-adc-rate", "100000"}));
    ASSERT_NO_FATAL_FAILURE(open({7}));
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(fft_box("sample_length_value_tab_combobox"), "4096", QStringLiteral("OSDL8192"));
    pick(rate, "62.5 kHz", QStringLiteral("OSSI64"));
    const QCPGraph *graph = fft->chart_interaction().graph();
    const QLabel *caption = fft->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const auto spectrum_at = [&](double fs_hz) {
        return graph->dataCount() == shown_points &&
               std::abs(lock_in_chart_tools::graph_data_map(graph).lastKey() - (shown_points - 1) * fs_hz / N) < 1e-6;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return spectrum_at(fs) && caption->isHidden(); }, wait_ms));
    ASSERT_TRUE(instrument.control(QStringLiteral("refuse OSSI")));
    const device_state_store store;

    for (const char *link : {"delay 0", "delay 1500"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(instrument.control(QString::fromLatin1(link)));
        const quint64 blocks = store.config_block_count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.config_block_count() >= blocks + 4; }, wait_ms));
        QStringList while_chosen;
        QStringList boxes_shown;
        int ticks_chosen_shown = 0;
        QElapsedTimer since_pick;
        const QMetaObject::Connection watch = QObject::connect(
            fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
                if (boxes_shown.isEmpty() || boxes_shown.last() != rate->currentText())
                    boxes_shown << rate->currentText();
                if (rate->currentText() != "31.25 kHz")
                    return;
                ++ticks_chosen_shown;
                const QString seen = QStringLiteral("%1 points, %2").arg(graph->dataCount()).arg(caption->text());
                if (!while_chosen.contains(seen))
                    while_chosen << seen;
            });
        since_pick.start();
        choose(rate, "31.25 kHz");
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("OSSI128"), wait_ms));
        EXPECT_TRUE(QTest::qWaitFor([&] { return rate->currentText() == "62.5 kHz"; }, wait_ms));
        std::cout << link << ": 31.25 kHz gave way after " << since_pick.elapsed() / 1000.0 << " s" << std::endl;
        EXPECT_GE(ticks_chosen_shown, read_back_filter::reports_to_apply - 1);
        EXPECT_EQ(while_chosen, QStringList({"0 points, Gathering: 0 of 4096 points"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return spectrum_at(fs) && caption->isHidden(); }, wait_ms));
        QObject::disconnect(watch);
        EXPECT_EQ(boxes_shown, QStringList({"31.25 kHz", "62.5 kHz"}));
    }
}

// Stalls ("stall 3000") hold all the instrument's output while its
// time-stamp counter stands still. The instrument refuses every rate
// divider, and the box gives way once a block that came after the command's
// status line reports the rate that runs: after three stalls as soon as on
// the healthy link before them, and as soon after a sweep's 20 lines of bare
// queries, which draw no status line, as on a fresh connection. A block
// every 3 s: the box gives way at the first one after the last block the
// instrument sent before it took the command, however late the command
// was written. How many blocks it took is printed.
class refused_rate_after_stalls : public raw_sample_boxes_sim, public ::testing::WithParamInterface<int>
{
};

TEST_P(refused_rate_after_stalls, gives_way_as_soon_as_without_them)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--amplitude", "1", "--max-adc-rate", "100000",
                                                                  "--config-interval-ms", "3000"}));
    // A sweep's queries first: each a line of its own.
    for (int query = 0; query < GetParam(); ++query) {
        app_config_signal_info_t info;
        info.events.append({app_event_command, QStringLiteral("RALL?")});
        window->initializations()->link_controller()->communication_app_tranfser_write_slot(info);
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("RALL?"), wait_ms)) << query;
    }
    ASSERT_NO_FATAL_FAILURE(open({7}));
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(fft_box("sample_length_value_tab_combobox"), "4096", QStringLiteral("OSDL8192"));
    pick(rate, "62.5 kHz", QStringLiteral("OSSI64"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fft->ui_manager()->fft_value(cfg_fft_rate_divider) == 64 && rate->currentText() == "62.5 kHz"; },
        wait_ms));
    ASSERT_TRUE(instrument.control(QStringLiteral("refuse OSSI")));
    const device_state_store store;

    // The blocks the store held when the box gave way, counted from the
    // newest one the instrument sent before it took the command (the ticks
    // see every block, one in 3 s); nothing when it did not give way.
    const auto blocks_until_the_refusal_gives_way = [&]() -> std::optional<quint64> {
        if (!blocks_come(1, wait_ms))
            return std::nullopt;
        const qint64 picked_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        quint64 last_before = store.config_block_count();
        std::optional<quint64> given_way_at;
        const QMetaObject::Connection watch =
            QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
                if (given_way_at)
                    return;
                const newest_config_block::entry newest = newest_config_block::read();
                if (rate->currentText() == "62.5 kHz") {
                    given_way_at = newest.block;
                    return;
                }
                const std::optional<command_ledger::found_line> line =
                    command_ledger::of_link().line_with_text(QStringLiteral("OSSI128"), picked_ns);
                if (!line || (newest.place && newest.place->lines_taken < line->number))
                    last_before = newest.block;
            });
        choose(rate, "31.25 kHz");
        const bool sent = instrument.wait_for_command(QStringLiteral("OSSI128"), wait_ms);
        const bool gave_way = QTest::qWaitFor([&] { return given_way_at.has_value(); }, 2 * wait_ms);
        QObject::disconnect(watch);
        if (!sent || !gave_way)
            return std::nullopt;
        return *given_way_at - last_before;
    };

    const std::optional<quint64> healthy = blocks_until_the_refusal_gives_way();
    ASSERT_TRUE(healthy);
    std::cout << "healthy link: 31.25 kHz gave way after " << *healthy << " blocks" << std::endl;
    for (int stall = 0; stall < 3; ++stall) {
        ASSERT_TRUE(instrument.control(QStringLiteral("stall 3000")));
        // None is written during the stall: the second to come is of after it.
        ASSERT_TRUE(blocks_come(2, wait_ms));
    }
    const std::optional<quint64> after_stalls = blocks_until_the_refusal_gives_way();
    ASSERT_TRUE(after_stalls);
    std::cout << "after 3 stalls: 31.25 kHz gave way after " << *after_stalls << " blocks" << std::endl;
    RecordProperty("healthy_blocks", int(*healthy));
    RecordProperty("after_stalls_blocks", int(*after_stalls));
    // At the first block the instrument sent after it took the command,
    // never before it nor later.
    EXPECT_EQ(*healthy, 1u);
    EXPECT_EQ(*after_stalls, 1u);
}

INSTANTIATE_TEST_SUITE_P(raw_sample_boxes_sim, refused_rate_after_stalls, ::testing::Values(0, 20),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("on_a_fresh_connection")
                                                    : "after_" + std::to_string(info.param) + "_bare_queries";
                         });

// The FFT stopped on a spectrum at 62.5 kHz; the running Scope picks
// 31.25 kHz. Once the FFT's box shows the rate that runs, its spectrum of
// the rate before goes, and its caption says why.
TEST_F(raw_sample_boxes_sim, a_stopped_fft_that_the_scope_clears_says_why)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--amplitude", "1", "--max-adc-rate", "100000"}));
    ASSERT_NO_FATAL_FAILURE(open({6, 7}));
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(fft_box("sample_length_value_tab_combobox"), "4096", QStringLiteral("OSDL8192"));
    pick(rate, "62.5 kHz", QStringLiteral("OSSI64"));
    const QCPGraph *graph = fft->chart_interaction().graph();
    const QLabel *caption = fft->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph->dataCount() == shown_points && caption->isHidden(); }, wait_ms));
    fft->ui_manager()->menu()->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    ASSERT_FALSE(fft->is_running());

    pick(scope_box("sample_rate_value_tab_combobox"), "31.25 kHz", QStringLiteral("OSSI128"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rate->currentText() == "31.25 kHz"; }, wait_ms));
    EXPECT_EQ(graph->dataCount(), 0);
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->text().toStdString(),
              "Stopped: the rate changed, so the capture shown was cleared. Run to capture again.");
}

// Reports that come late, held ("stall 1500" just before the pick) or on a
// slow link ("delay 1500" or "delay 3000", in force for several blocks
// before it): reports written before the command keep coming after it, yet
// the box keeps the rate chosen, at every tick until the instrument's report
// of it is in and well past, and the chart starts its gathering once, at
// the pick. What the box showed over time is printed.
TEST_F(raw_sample_boxes_sim, a_rate_chosen_while_reports_come_late_stays_shown)
{
    // A block every 200 ms: more blocks of before the command are on their
    // way at any time than the 500 ms the instrument's default gives.
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--config-interval-ms", "200"}));
    ASSERT_NO_FATAL_FAILURE(open({7}));
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    const QLabel *caption = fft->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const frequency_spectrum_ui_manager *reported = fft->ui_manager();
    const device_state_store store;
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));

    const char *const faults[] = {"stall 1500", "delay 1500", "delay 3000"};
    for (const char *fault : faults) {
        SCOPED_TRACE(fault);
        const bool slow_link = QByteArray(fault).startsWith("delay");
        pick(rate, "976.6 Hz", QStringLiteral("OSSI4096"));
        // The settings page sent at the opening, or the case before, has run its course.
        const int ticks_before = fft_ticks;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return fft_ticks > ticks_before + 2 * read_back_filter::reports_to_apply &&
                       reported->fft_value(cfg_fft_rate_divider) == 4096 && rate->currentText() == "976.6 Hz";
            },
            wait_ms));

        ASSERT_TRUE(instrument.control(QString::fromLatin1(fault)));
        if (slow_link) {
            // Blocks come again, each as late as the link makes it.
            const quint64 blocks = store.config_block_count();
            ASSERT_TRUE(QTest::qWaitFor([&] { return store.config_block_count() >= blocks + 4; }, wait_ms));
        }
        QStringList boxes_shown;
        QStringList sequence;
        int restarts = 0;
        int gathered_before = 0;
        int ticks_since_report = -1;
        QElapsedTimer since_pick;
        const QMetaObject::Connection watch = QObject::connect(
            fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
                const QString shown = rate->currentText();
                if (boxes_shown.isEmpty() || boxes_shown.last() != shown) {
                    boxes_shown << shown;
                    sequence << QStringLiteral("%1 s %2").arg(since_pick.elapsed() / 1000.0, 0, 'f', 2).arg(shown);
                }
                if (ticks_since_report < 0 && reported->fft_value(cfg_fft_rate_divider) == 8192) {
                    ticks_since_report = 0;
                    sequence << QStringLiteral("%1 s report of 8192").arg(since_pick.elapsed() / 1000.0, 0, 'f', 2);
                } else if (ticks_since_report >= 0) {
                    ++ticks_since_report;
                }
                const int gathered = caption->text().section(' ', 1, 1).toInt();
                if (gathered < gathered_before)
                    ++restarts;
                gathered_before = gathered;
            });
        since_pick.start();
        choose(rate, "488.3 Hz");
        ASSERT_TRUE(instrument.wait_for_command(QStringLiteral("OSSI8192"), wait_ms));
        constexpr int five_seconds_of_ticks = 25;
        const int ticks_at_choice = fft_ticks;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return fft_ticks >= ticks_at_choice + five_seconds_of_ticks &&
                       ticks_since_report > 2 * read_back_filter::reports_to_apply;
            },
            4 * wait_ms));
        QObject::disconnect(watch);
        std::cout << fault << ": " << sequence.join(QStringLiteral("; ")).toStdString() << std::endl;
        EXPECT_EQ(boxes_shown, QStringList({"488.3 Hz"}));
        EXPECT_EQ(restarts, 0);
        EXPECT_EQ(fft->chart_interaction().graph()->dataCount(), 0);
        ASSERT_TRUE(instrument.control(QStringLiteral("delay 0")));
    }
}

// The instrument runs 3.90625 kHz and 8192 points; the link turns slow
// ("delay 1500") some blocks after the connect, and then the FFT opens: its
// settings page goes out, while blocks written before it keep coming for
// 1.5 s. The link has placed blocks at their writing since the connect, so
// none of those counts: the boxes never show what ran before. Then the user
// picks 8192, which no longer runs: it is sent, and shown once reported.
// What the boxes showed is printed.
TEST_F(raw_sample_boxes_sim, an_fft_opened_on_a_slow_link_never_shows_what_ran_before_and_sends_the_pick)
{
    // A block every 200 ms: several written before the page are on their way.
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--config-interval-ms", "200"}));
    ASSERT_NO_FATAL_FAILURE(run_at_3_9_khz_and_8192_points());
    ASSERT_TRUE(instrument.control(QStringLiteral("delay 1500")));
    ASSERT_TRUE(blocks_come(10));

    QStringList boxes_shown;
    QComboBox *rate = nullptr;
    QComboBox *length = nullptr;
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
        const QString shown = rate->currentText() + " / " + length->currentText();
        if (boxes_shown.isEmpty() || boxes_shown.last() != shown)
            boxes_shown << shown;
    });
    rate = fft_box("sample_rate_value_tab_combobox");
    length = fft_box("sample_length_value_tab_combobox");
    ASSERT_NO_FATAL_FAILURE(open({7}));
    // The blocks of before, and as many of after.
    ASSERT_TRUE(blocks_come(16));
    const QStringList before_pick = boxes_shown;

    const int row = length->findText(QStringLiteral("8192"));
    length->setCurrentIndex(row);
    emit length->activated(row);
    EXPECT_TRUE(instrument.wait_for_command(QStringLiteral("OSDL16384"), wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fft->ui_manager()->fft_value(cfg_fft_length) == 16384; }, wait_ms));
    EXPECT_TRUE(blocks_come(10));
    std::cout << "boxes shown: " << boxes_shown.join(QStringLiteral("; ")).toStdString() << std::endl;
    for (const QString &shown : before_pick)
        EXPECT_TRUE(!shown.contains("3.90625 kHz") && !shown.contains("8192")) << shown.toStdString();
    EXPECT_EQ(length->currentText(), "8192");
}

// On a link slow from before the connect ("delay 1500" or "delay 3000"
// sent before Connect, 200 ms blocks): the instrument runs 3.90625 kHz and
// 8192 points when the FFT opens, and its page's commands go out. The boxes
// never show what ran before. Then picks in the rate and length boxes: each
// box, read at every tick, shows the pick alone from then on, and the chart
// starts its gathering once. What the boxes showed is printed.
class slow_link_boxes_sim : public raw_sample_boxes_sim, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(slow_link_boxes_sim, picks_on_a_link_slow_from_before_the_connect_never_flip_back)
{
    const char *const link = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--config-interval-ms", "200"},
                                       QString::fromLatin1(link)));
    ASSERT_NO_FATAL_FAILURE(run_at_3_9_khz_and_8192_points());
    QComboBox *rate = fft_box("sample_rate_value_tab_combobox");
    QComboBox *length = fft_box("sample_length_value_tab_combobox");
    const QLabel *caption = fft->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    QStringList boxes_shown;
    int restarts = 0;
    int gathered_before = 0;
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, [&] {
        const QString shown = rate->currentText() + " / " + length->currentText();
        if (boxes_shown.isEmpty() || boxes_shown.last() != shown)
            boxes_shown << shown;
        const int gathered = caption->text().startsWith(QStringLiteral("Gathering: "))
                                 ? caption->text().section(' ', 1, 1).toInt()
                                 : gathered_before;
        if (gathered < gathered_before)
            ++restarts;
        gathered_before = gathered;
    });
    ASSERT_NO_FATAL_FAILURE(open({7}));
    ASSERT_TRUE(blocks_come(16));
    std::cout << link << ": opened: " << boxes_shown.join(QStringLiteral("; ")).toStdString() << std::endl;
    for (const QString &shown : qAsConst(boxes_shown))
        EXPECT_TRUE(!shown.contains("3.90625 kHz") && !shown.contains("/ 8192")) << shown.toStdString();

    const struct {
        QComboBox *box;
        const char *row;
        const char *command;
    } picks[] = {{rate, "976.6 Hz", "OSSI4096"}, {length, "4096", "OSDL8192"}, {rate, "488.3 Hz", "OSSI8192"},
                 {length, "8192", "OSDL16384"}};
    for (const auto &p : picks) {
        SCOPED_TRACE(p.row);
        boxes_shown.clear();
        restarts = 0;
        gathered_before = 0;
        choose(p.box, QString::fromLatin1(p.row));
        const QString picked = rate->currentText() + " / " + length->currentText();
        ASSERT_TRUE(instrument.wait_for_command(QString::fromLatin1(p.command), wait_ms));
        // The report of the pick, and ten blocks past it.
        const int code = p.box == rate ? cfg_fft_rate_divider : cfg_fft_length;
        const int value = QByteArray(p.command).mid(4).toInt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fft->ui_manager()->fft_value(code) == value; }, 2 * wait_ms));
        ASSERT_TRUE(blocks_come(10));
        std::cout << link << ": picked " << p.row << ": " << boxes_shown.join(QStringLiteral("; ")).toStdString()
                  << std::endl;
        EXPECT_EQ(boxes_shown.join(QStringLiteral("; ")).toStdString(), picked.toStdString());
        EXPECT_EQ(restarts, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(links, slow_link_boxes_sim, ::testing::Values("delay 1500", "delay 3000"));

// DA2011, the FFT on Sigin1 at 976.6 Hz and 4096 points: a capture takes
// 8.4 s. Half way through one, the instrument raises its raw-sample rate by
// itself (its own controls: OSSI256 or OSSI512), and reports it only with
// its next block, one every 3 s: the rest of the capture comes well before
// that. No spectrum is drawn on the old axis (top 488.16 Hz) after the
// change; the next is drawn on the new one. The tops drawn are printed.
TEST_F(raw_sample_boxes_sim, the_instruments_own_rate_change_during_a_capture_draws_no_spectrum_on_the_old_axis)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--config-interval-ms", "3000"}));
    ASSERT_NO_FATAL_FAILURE(open({7}));
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(fft_box("sample_length_value_tab_combobox"), "4096", QStringLiteral("OSDL8192"));
    // Per spectrum drawn: its axis top and where its peak lies.
    QVector<double> tops;
    QVector<double> peaks;
    QObject::connect(fft, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send,
                     [&](const QSharedPointer<spectrum_points> &drawn) {
                         tops.append(drawn->first.isEmpty() ? -1 : drawn->first.last());
                         const auto peak = std::max_element(drawn->second.cbegin(), drawn->second.cend());
                         peaks.append(drawn->first.isEmpty() ? -1 : drawn->first.at(int(peak - drawn->second.cbegin())));
                     });
    const auto top_at = [](double rate_hz) { return (N / 2 - 1) * rate_hz / N; };
    const auto at = [](double top, double wanted) { return std::abs(top - wanted) < 1e-6 * wanted; };
    const double old_top = top_at(4e6 / 4096);
    const struct {
        const char *command;
        double rate_hz;
    } changes[] = {{"apply OSSI256", 4e6 / 256}, {"apply OSSI512", 4e6 / 512}};
    for (const auto &change : changes) {
        SCOPED_TRACE(change.command);
        pick(fft_box("sample_rate_value_tab_combobox"), "976.6 Hz", QStringLiteral("OSSI4096"));
        tops.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tops.isEmpty() && at(tops.last(), old_top); }, 2 * wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fft->gathered() >= N / 2; }, wait_ms));
        ASSERT_TRUE(instrument.control(QLatin1String(change.command)));
        tops.clear();
        peaks.clear();
        // The first spectrum on the new axis, and three after it.
        const auto on_new_axis = [&] {
            return std::count_if(tops.cbegin(), tops.cend(), [&](double top) { return at(top, top_at(change.rate_hz)); });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return on_new_axis() >= 4; }, 2 * wait_ms));
        std::cout << change.command << ": tops";
        for (const double top : qAsConst(tops))
            std::cout << " " << top;
        std::cout << " Hz, peaks";
        for (const double peak : qAsConst(peaks))
            std::cout << " " << peak;
        std::cout << " Hz" << std::endl;
        EXPECT_EQ(std::count_if(tops.cbegin(), tops.cend(), [&](double top) { return at(top, old_top); }), 0);
        // The steady sine's peak lies where the last spectrum, surely of the
        // new rate's samples, shows it in every spectrum on the new axis:
        // samples of the old rate would put it elsewhere.
        for (int i = 0; i < peaks.size(); ++i) {
            if (at(tops[i], top_at(change.rate_hz))) {
                EXPECT_NEAR(peaks[i], peaks.last(), 1.5 * change.rate_hz / N) << "spectrum " << i;
            }
        }
    }
}

// At 30.52 Hz a capture takes minutes: "Save Data" in either window before
// the first one is drawn makes no file (nor one of its header alone) and
// says that nothing is captured yet.
TEST_F(raw_sample_boxes_sim, save_data_before_anything_is_captured_makes_no_file_and_says_so)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011")));
    ASSERT_NO_FATAL_FAILURE(open({6, 7}));
    pick(scope_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(scope_box("sample_rate_value_tab_combobox"), "30.52 Hz", QStringLiteral("OSSI131062"));
    const std::vector<QWidget *> windows{scope, fft};
    // Both at once: each window's ticks go on while the other is waited for.
    const auto gathering_at_30_52_hz = [](const QWidget *tool) {
        const QLabel *caption = tool->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
        const QComboBox *rate = tool->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox"));
        return rate->currentText() == "30.52 Hz" && !caption->isHidden();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return gathering_at_30_52_hz(scope) && gathering_at_30_52_hz(fft); }, wait_ms));
    const QStringList kinds{"data_oscilloscope_*.csv", "data_fft_*.csv"};
    const QStringList files_before = QDir::current().entryList(kinds, QDir::Files);
    int requests = 0;
    QObject::connect(scope, &oscilloscope_hs_manager::to_app_save_sample_data_signal, [&] { ++requests; });
    QObject::connect(fft, &frequency_spectrum_hs_manager::to_app_save_sample_data_signal, [&] { ++requests; });

    for (QWidget *tool : windows) {
        const QLabel *caption = tool->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
        ASSERT_TRUE(!caption->isHidden() && caption->text().startsWith("Gathering: ")) << caption->text().toStdString();
        tool->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
        EXPECT_EQ(tool->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"))->toPlainText().toStdString(),
                  "Nothing is captured yet, so no file was written: save again once the chart shows data.");
    }
    const int ticks_at_the_click = fft_ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fft_ticks - ticks_at_the_click >= 3; }, wait_ms));
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(QDir::current().entryList(kinds, QDir::Files), files_before);
}

// The DA2011 at 250 kHz and 4096 points completes a capture every 33 ms;
// the window takes one a tick. With a report every 0.5 s or 2 s a report
// confirms several together: over 50 ticks after the first drawing (and at
// least 10 drawings), the spectrum of every capture the stream gave is
// drawn, in order, at most one a tick, none skipped while a confirmed one
// waits, each on the 250 kHz frequency axis. A loaded machine's link or
// reports may leave ticks with nothing confirmed: those draw nothing, and
// the drawings a second are only printed. Each spectrum drawn is that of the
// samples the stream gave where the window says the capture ended. Then the
// sine moves between 1 and 2 kHz at the instrument, and every capture
// gathered after the report of a change shows it as the peak.
class fft_drawing_pace_sim : public raw_sample_boxes_sim, public ::testing::WithParamInterface<int>
{
protected:
    // `store_ahead`: while a change is awaited, each report the window
    // handled is judged only once the store holds a later one.
    void drawn_in_order_one_a_tick_and_each_change_drawn(int report_ms, bool store_ahead);
};

// The store holds a report the instrument sent after `block`.
bool store_past(const config_data_struct::config_packet_struct_info &block)
{
    const std::optional<newest_config_block::stream_place> newest = newest_config_block::read().place;
    return newest && newest->connection == block.connection && newest->sequence > block.sequence;
}

TEST_P(fft_drawing_pace_sim, every_capture_a_report_confirms_is_drawn_in_order_one_a_tick_on_its_own_axis)
{
    drawn_in_order_one_a_tick_and_each_change_drawn(GetParam(), false);
}

// The configuration thread a report ahead of every report the window
// handles while a change is awaited: each change is still drawn in every
// capture gathered after its own report.
TEST_F(fft_drawing_pace_sim, each_change_is_drawn_when_the_store_is_a_report_ahead_of_the_window)
{
    drawn_in_order_one_a_tick_and_each_change_drawn(500, true);
}

void fft_drawing_pace_sim::drawn_in_order_one_a_tick_and_each_change_drawn(int report_ms, bool store_ahead)
{
    ASSERT_NO_FATAL_FAILURE(connect_to(QStringLiteral("DA2011"), {"--amplitude", "1", "--max-adc-rate", "250000",
                                                                 "--config-interval-ms", QString::number(report_ms)}));
    ASSERT_NO_FATAL_FAILURE(open({7}));
    pick(fft_box("trigger_source_value_tab_combobox"), "Sigin1", QStringLiteral("OSRC0"));
    pick(fft_box("sample_length_value_tab_combobox"), "4096", QStringLiteral("OSDL8192"));
    pick(fft_box("sample_rate_value_tab_combobox"), "250 kHz", QStringLiteral("OSSI16"));
    ASSERT_TRUE(instrument.control(QStringLiteral("apply FREQ1,1000")));

    constexpr double fs_250_khz = 250e3;
    const double top_250_khz = (N / 2 - 1) * fs_250_khz / N;
    const auto at = [&](double peak_hz, double hz) { return std::abs(peak_hz - hz) <= 1.5 * fs_250_khz / N; };
    drawing_pace_watch pace(N);
    const auto position = [&] { return fft->intake().taken() + fft->intake().dropped() + fft->intake().held(); };
    input_change_watch changes(position, at);
    // The configuration thread may be a report ahead of the report the
    // window handles. With `store_ahead` it always is while a change is
    // awaited: the watch judges each report, as the window handled it, only
    // once the store holds a later one.
    struct handled_report {
        QVector<config_data_struct::config_packet_struct_info> blocks;
        qint64 at = 0;
    };
    std::deque<handled_report> judged_later;
    QTimer store_moved_on;
    QObject::connect(&store_moved_on, &QTimer::timeout, [&] {
        while (!judged_later.empty() && store_past(judged_later.front().blocks.last())) {
            changes.report_at(judged_later.front().blocks, judged_later.front().at);
            judged_later.pop_front();
        }
    });
    store_moved_on.start(2);
    QObject::connect(window->initializations()->packet_analysis(),
                     &analysis_packet_app::config_packet_anaylysis_finish_send, fft,
                     [&](const QVector<config_data_struct::config_packet_struct_info> &blocks) {
                         pace.report();
                         if (store_ahead && !blocks.isEmpty() && (changes.awaiting_report() || !judged_later.empty()))
                             judged_later.push_back({blocks, position()});
                         else
                             changes.report(blocks);
                     });
    // After the window's own intake took the batch.
    QObject::connect(window->initializations()->packet_analysis(),
                     &analysis_packet_app::adc_packet_anaylysis_finish_send, fft,
                     [&](const QSharedPointer<app_measure_signal_info_t> &batch) {
                         pace.received(batch, fft->intake().taken() + fft->intake().dropped() + fft->intake().held());
                     });
    int drawn_in_tick = 0;
    int off_axis = 0;
    bool last_on_axis = false;
    QVector<double> peaks; // per drawing: the peak's frequency
    QVector<qreal> shown_levels;
    // The spectrum drawn is the one of these samples at 250 kHz, as the window computes it.
    const auto shows = [&](const QVector<double> &samples) {
        const frequency_spectrum_ui_manager *model = fft->ui_manager();
        const std::optional<lock_in_math::spectrum_result> spectrum =
            model->fft_compute(samples, N, 16, model->fft_value(cfg_fft_window));
        if (!spectrum || spectrum->second.size() != shown_levels.size())
            return false;
        for (int k = 0; k < shown_levels.size(); ++k) {
            if (std::abs(spectrum->second.at(k) - shown_levels.at(k)) > 1e-6) // dB
                return false;
        }
        return true;
    };
    // The tick's signals follow its drawing, within the tick.
    QObject::connect(fft, &frequency_spectrum_hs_manager::control_status_parameter_flush_signal_send, fft, [&] {
        if (const std::optional<qint64> start = pace.tick(fft->intake(), fft->drawings(), drawn_in_tick, shows))
            changes.drawn(*start, peaks.isEmpty() ? 0 : peaks.last());
        drawn_in_tick = 0;
    });
    QObject::connect(fft, &frequency_spectrum_hs_manager::chart_data_display_flush_signal_send,
                     [&](const QSharedPointer<spectrum_points> &drawn) {
                         ++drawn_in_tick;
                         shown_levels = drawn->second;
                         if (drawn->first.isEmpty())
                             return;
                         last_on_axis = std::abs(drawn->first.last() - top_250_khz) < 1e-6 * top_250_khz;
                         off_axis += last_on_axis ? 0 : 1;
                         const auto peak = std::max_element(drawn->second.cbegin(), drawn->second.cend());
                         peaks << drawn->first.at(int(peak - drawn->second.cbegin()));
                     });
    ASSERT_TRUE(QTest::qWaitFor([&] { return last_on_axis && at(peaks.last(), 1000); }, wait_ms));

    off_axis = 0;
    ASSERT_NO_FATAL_FAILURE(expect_drawing_paced(pace, report_ms, 4 * wait_ms));
    EXPECT_EQ(off_axis, 0);

    ASSERT_NO_FATAL_FAILURE(changes.expect_changes_drawn(
        report_ms, 4 * wait_ms, [&](QLatin1String command) { return instrument.control(command); }));
    EXPECT_EQ(off_axis, 0);
    expect_pace_kept(pace);
}

INSTANTIATE_TEST_SUITE_P(reports, fft_drawing_pace_sim, ::testing::Values(500, 2000),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "every_" + std::to_string(info.param) + "_ms";
                         });

} // namespace
