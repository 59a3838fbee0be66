#include "shell/system_initializations.h"

#include "shell/placeholders/aux_display_app.h"
#include "shell/placeholders/device_information_app.h"
#include "shell/placeholders/frequency_spectrum_app.h"
#include "shell/placeholders/lock_in_interface_app.h"
#include "shell/placeholders/modem_display_app.h"
#include "shell/placeholders/monitor_display_app.h"
#include "shell/placeholders/numeric_display_app.h"
#include "shell/placeholders/oscilloscope_display_app.h"
#include "shell/placeholders/pid_display_app.h"
#include "shell/placeholders/plotter_display_app.h"
#include "shell/placeholders/spectrum_app.h"
#include "shell/placeholders/sweeper_display_app.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QStringList>

namespace {

// Settings-file names the display apps take; no app keeps or reads them.
QString settings_path(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(name);
}

} // namespace

system_initializations::system_initializations(QWidget *parent)
    : QWidget(parent)
{
    register_metatypes();
    create_display_apps();
    fill_window_table();
    manager = new display_application_manager(parent, &windows);
}

// Docked windows go with the panes and the rest with this object as its
// children; a window closed from its pane has no parent, so it goes here.
system_initializations::~system_initializations()
{
    for (const QPointer<QWidget> &window : windows) {
        if (window != nullptr && window->parent() == nullptr)
            delete window.data();
    }
}

void system_initializations::register_metatypes()
{
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
}

// Each app is hidden at once; the status bar alone is shown, in its strip.
void system_initializations::create_display_apps()
{
    const QString lock_in_ini = settings_path("/lock_in_display.ini");
    const QString adc_ini = settings_path("/adc_display.ini");
    lock_in_app = new lock_in_interface_app(this, lock_in_ini);
    lock_in_app->hide();
    numeric_app = new numeric_display_app(this, lock_in_ini);
    numeric_app->hide();
    plotter_app = new plotter_display_app(this, lock_in_ini);
    plotter_app->hide();
    oscilloscope_app = new oscilloscope_display_app(this, adc_ini);
    oscilloscope_app->hide();
    fft_app = new frequency_spectrum_app(this, adc_ini);
    fft_app->hide();
    demod_spectrum_app = new spectrum_app(this, adc_ini);
    demod_spectrum_app->hide();
    pid_app = new pid_display_app(this, settings_path("/pid_display.ini"));
    pid_app->hide();
    sweeper_app = new sweeper_display_app(this, 0.05, settings_path("/sweep_display.ini"));
    sweeper_app->hide();
    aux_app = new aux_display_app(this, settings_path("/sweep_display.ini"));
    aux_app->hide();
    modem_app = new modem_display_app(this);
    modem_app->hide();
    device_app = new device_information_app(this);
    device_app->hide();
    monitor_app = new monitor_display_app(parentWidget(), QString());
    monitor_app->show();
}

void system_initializations::fill_window_table()
{
    using dm = display_application_manager;
    windows[dm::device_slot] = device_app.data();
    windows[dm::lock_in_slot] = lock_in_app.data();
    windows[dm::numeric_slot] = numeric_app.data();
    windows[dm::plotter_slot] = plotter_app.data();
    windows[dm::oscilloscope_slot] = oscilloscope_app.data();
    windows[dm::fft_slot] = fft_app.data();
    windows[dm::spectrum_slot] = demod_spectrum_app.data();
    windows[dm::pid_slot] = pid_app.data();
    windows[dm::sweeper_slot] = sweeper_app.data();
    windows[dm::aux_slot] = aux_app.data();
    windows[dm::status_bar_slot] = monitor_app.data();
    windows[dm::modulation_slot] = modem_app.data();
}

void system_initializations::start_threads()
{
}

monitor_display_app *system_initializations::status_bar() const
{
    return monitor_app;
}
