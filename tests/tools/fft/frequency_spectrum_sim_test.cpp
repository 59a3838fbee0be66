// End to end: the application connects to the simulated DA2011, whose input
// carries its fixed 1 kHz test sine of 2 Vpp, and a user works the FFT: opens it, sets
// rate and length, reads the sine's peak, changes the window, saves the
// spectrum to a file and closes it again.

#include "tools/fft/frequency_spectrum_app.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/fft/fft_menu.h"

#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <memory>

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
    // that window's tick, which a loaded machine may run late; it sets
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
// chart shows nothing but the caption, counting in the Length box's points,
// until a spectrum at the settings the boxes show is drawn.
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
        if (caption->isVisible() && !caption->text().endsWith(QStringLiteral(" of %1 points").arg(points)))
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

} // namespace
