// Screenshot driver for the Lock_in window and the Modulation tool (not a
// test): connects the application to the simulated instrument of each model
// over its pseudo-terminal, works the windows as a user would and saves
// pictures of the main window:
//   <dir>/lock_in_da2011.png      DA2011, all view: one Signal In, one Sine Out
//   <dir>/osc_view_va2041.png     VA2041, osc view: a manual-frequency page per demodulator
//   <dir>/modulation_fm.png       DA2011, the Modulation tool reopened after FM generation
//   <dir>/modulation_pm.png       the same after PM with carrier on Osc2, modulation on Osc1
// Run under a display (xvfb-run):
//   lock_in_screenshots <dir>

#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_list.h"

#include "shell/display_application_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/lock_in_font_tools.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int wait_ms = 30000;
using slot = display_application_manager::window_slot;

bool fail(const char *what)
{
    std::fprintf(stderr, "lock_in_screenshots: %s\n", what);
    return false;
}

bool shoot(main_window &window, const QDir &dir, const char *name)
{
    QTest::qWait(1500); // a few ticks, so the read-back settles
    return window.grab().save(dir.filePath(QString::fromLatin1(name))) || fail(name);
}

void choose(QWidget *panel, const char *box, const char *text)
{
    auto *combobox = panel->findChild<QComboBox *>(QString::fromLatin1(box));
    combobox->setCurrentIndex(combobox->findText(QString::fromLatin1(text)));
}

// The main window connected to the model's simulated instrument, its
// windows built.
std::unique_ptr<main_window> connected(sim_test_peer &instrument, const char *model)
{
    if (!instrument.start(QLatin1String(model)))
        return nullptr;
    auto window = main_window_listing(instrument.pty_path);
    window->resize(1600, 1000);
    window->show();
    if (!connect_over_usb(*window, wait_ms))
        return nullptr;
    QWidget *lock_in = window->initializations()->window_table()[slot::lock_in_slot].data();
    if (!QTest::qWaitFor([&] { return lock_in && lock_in->isVisible(); }, wait_ms))
        return nullptr;
    return window;
}

void close_tab(main_window &window, const QString &title)
{
    for (QTabWidget *pane : {upper_pane(window), lower_pane(window)}) {
        for (int i = 0; i < pane->count(); ++i) {
            if (pane->tabText(i) == title)
                emit pane->tabCloseRequested(i);
        }
    }
}

// The Modulation tool set up in a mode, closed and opened again.
bool reopened_modulation(main_window &window, const char *mode, bool pm_references)
{
    system_initializations *init = window.initializations();
    QWidget *modulation = init->window_table()[slot::modulation_slot].data();
    init->display_manager()->open_function_window(10);
    auto *generation = modulation->findChild<generation_list *>();
    auto *list = modulation->findChild<mod_list *>();
    if (!generation || !list)
        return fail("no modulation panels");
    choose(generation, "mod_mode_combobox", mode);
    auto *enable = generation->findChild<QPushButton *>(QStringLiteral("generation_enable_button"));
    if (!enable->isChecked())
        enable->click();
    if (pm_references) {
        choose(list, "carrier_source_combobox", "Osc2");
        choose(list, "mod_upper_source_combobox", "Osc1");
        list->findChild<QPushButton *>(QStringLiteral("mod_enable_button"))->click();
    }
    QTest::qWait(3000); // the instrument reports the set-up
    close_tab(window, QStringLiteral("Mod"));
    init->display_manager()->open_function_window(10);
    return true;
}

bool run(const QDir &dir)
{
    keep_link_on_loopback();
    {
        sim_test_peer da2011;
        auto window = connected(da2011, "DA2011");
        if (!window || !shoot(*window, dir, "lock_in_da2011.png"))
            return fail("no DA2011 Lock_in window");
        if (!reopened_modulation(*window, "FM", false) || !shoot(*window, dir, "modulation_fm.png"))
            return fail("no FM modulation");
        if (!reopened_modulation(*window, "PM", true) || !shoot(*window, dir, "modulation_pm.png"))
            return fail("no PM modulation");
    }
    sim_test_peer va2041;
    auto window = connected(va2041, "VA2041");
    if (!window)
        return fail("no VA2041 connection");
    QWidget *lock_in = window->initializations()->window_table()[slot::lock_in_slot].data();
    lock_in->findChild<QPushButton *>(QStringLiteral("lock_in_channel_osc_option_button"))->click();
    return shoot(*window, dir, "osc_view_va2041.png");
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
