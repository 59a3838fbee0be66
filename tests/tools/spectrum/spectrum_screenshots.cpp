// Screenshot driver for the FFT and spectrum windows (not a test): connects
// the application to the simulated DA2011 (a 1 kHz sine of 2 Vpp) over its
// pseudo-terminal, works the two windows as a user would and saves four
// pictures of the main window:
//   <dir>/fft_peak.png       FFT, 62.5 kHz, 4096 points, Hanning, peak markers on
//   <dir>/fft_changed.png    the same after the window (Blackman) and length (8192) changed
//   <dir>/spectrum.png       the spectrum of X+iY of demodulator 1, running
//   <dir>/spectrum_waiting.png  the same once the instrument stopped reporting its settings
// Run under a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen:
//   spectrum_screenshots <dir>

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/fft/fft_menu.h"
#include "tools/fft/frequency_spectrum_app.h"
#include "tools/spectrum/spectrum_app.h"
#include "tools/spectrum/spectrum_menu.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "shell/display_application_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_font_tools.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int wait_ms = 30000;

bool fail(const char *what)
{
    std::fprintf(stderr, "spectrum_screenshots: %s\n", what);
    return false;
}

void choose(QWidget *panel, const char *box, const char *text)
{
    panel->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentText(QString::fromLatin1(text));
}

// A spectrum of `points` points has been drawn.
bool wait_for_points(const QCPGraph *graph, int points)
{
    return QTest::qWaitFor([&] { return lock_in_chart_tools::graph_data_map(graph).size() == points; }, wait_ms);
}

void bring_to_front(main_window &window, QWidget *tool)
{
    for (QTabWidget *pane : window.findChildren<QTabWidget *>()) {
        if (pane->indexOf(tool) >= 0)
            pane->setCurrentWidget(tool);
    }
}

bool shoot(main_window &window, const QDir &dir, const char *name)
{
    QTest::qWait(1500); // a few more ticks, so markers and labels settle
    return window.grab().save(dir.filePath(QString::fromLatin1(name))) || fail(name);
}

bool run(const QDir &dir)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    if (!da2011.start(QStringLiteral("DA2011"), {"--echo-commands", "--amplitude", "1", "--max-adc-rate", "100000"}))
        return fail("the simulated instrument did not start");
    main_window window;
    system_initializations *init = window.initializations();
    init->link_controller()->device_manager()->transport().serial_driver().add_listed_port_for_tests(da2011.pty_path);
    window.resize(1600, 1000);
    window.show();
    instrument_type_widget *card = nullptr;
    const bool listed = QTest::qWaitFor(
        [&] {
            for (instrument_type_widget *c : window.page_manager()->cards())
                card = c->usb_port().isEmpty() ? card : c;
            return card != nullptr;
        },
        wait_ms);
    if (!listed)
        return fail("no instrument card");
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
    auto *fft = qobject_cast<frequency_spectrum_app *>(init->window_table()[display_application_manager::fft_slot].data());
    auto *spectrum =
        qobject_cast<spectrum_app *>(init->window_table()[display_application_manager::spectrum_slot].data());
    if (!QTest::qWaitFor([&] { return fft->is_built() && spectrum->is_built(); }, wait_ms))
        return fail("not connected");
    init->display_manager()->open_function_window(7);
    bring_to_front(window, fft);
    // The lock-in page loaded on connecting goes out at that window's tick,
    // which may come after the connect's end; the sine output's part (TPHS)
    // ends it. Then oscillator 1 and the sine run at 1 kHz again.
    if (!da2011.wait_for_command_starting(QStringLiteral("TPHS"), wait_ms))
        return fail("the lock-in page never reached the instrument");
    if (!da2011.control(QStringLiteral("apply FREQ1,1000")))
        return fail("the oscillator stays where it was");
    fft_menu *fft_panel = fft->ui_manager()->menu();
    choose(fft_panel, "sample_rate_value_tab_combobox", "62.5 kHz");
    choose(fft_panel, "sample_length_value_tab_combobox", "4096");
    choose(fft_panel, "fft_window_value_combobox", "Hanning");
    fft->findChild<QPushButton *>(QStringLiteral("chart_limit_cursor_display_button"))->click();
    if (!wait_for_points(fft->chart_interaction().graph(), 4096) || !shoot(window, dir, "fft_peak.png"))
        return fail("no FFT of 8192 samples");

    choose(fft_panel, "fft_window_value_combobox", "Blackman");
    choose(fft_panel, "sample_length_value_tab_combobox", "8192");
    if (!wait_for_points(fft->chart_interaction().graph(), 8192) || !shoot(window, dir, "fft_changed.png"))
        return fail("no FFT of 16384 samples");

    init->display_manager()->open_function_window(8);
    bring_to_front(window, spectrum);
    spectrum_menu *spectrum_panel = spectrum->ui_manager()->menu();
    choose(spectrum_panel, "trigger_source_value_tab_combobox", "X+iY Demod1");
    choose(spectrum_panel, "sample_length_value_tab_combobox", "1024");
    spectrum_panel->findChild<QPushButton *>(QStringLiteral("chart_wave_run_stop_button"))->click();
    spectrum->findChild<QPushButton *>(QStringLiteral("chart_limit_cursor_display_button"))->click();
    if (!wait_for_points(spectrum->chart_interaction().graph(), 2048) || !shoot(window, dir, "spectrum.png"))
        return fail("no spectrum of 2048 records");

    const QLabel *caption = spectrum->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    if (!da2011.control(QStringLiteral("reports off")) ||
        !QTest::qWaitFor([&] { return caption->isVisible(); }, wait_ms) || !shoot(window, dir, "spectrum_waiting.png"))
        return fail("no caption while the reports stay away");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    lock_in_font_tools::install_font_substitutes();
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    return run(dir) ? 0 : 1;
}
