#pragma once

#include "shell/display_application_manager.h"

#include <QPointer>
#include <QWidget>

class aux_display_app;
class device_information_app;
class frequency_spectrum_app;
class lock_in_interface_app;
class modem_display_app;
class monitor_display_app;
class numeric_display_app;
class oscilloscope_display_app;
class pid_display_app;
class plotter_display_app;
class spectrum_app;
class sweeper_display_app;

// Builds everything that runs behind the windows: the pipeline stages on
// their worker threads, the twelve display apps and the tool-window area,
// and wires them together. The threads start only on start_threads(); the
// destructor stops every thread before the objects it drives go away.
class system_initializations : public QWidget
{
    Q_OBJECT

public:
    // parent is the main window; it also becomes the parent of the status bar
    // and of the tool-window area.
    explicit system_initializations(QWidget *parent);
    ~system_initializations() override;

    void start_threads();

    display_application_manager *display_manager() const { return manager; }
    monitor_display_app *status_bar() const;
    const display_application_manager::window_table &window_table() const { return windows; }

signals:
    // The device window has loaded a settings page for all windows.
    void reload_interface_windows();

private:
    void register_metatypes();
    void create_display_apps();
    void fill_window_table();

    display_application_manager *manager = nullptr;
    QPointer<device_information_app> device_app;
    QPointer<lock_in_interface_app> lock_in_app;
    QPointer<numeric_display_app> numeric_app;
    QPointer<plotter_display_app> plotter_app;
    QPointer<oscilloscope_display_app> oscilloscope_app;
    QPointer<frequency_spectrum_app> fft_app;
    QPointer<spectrum_app> demod_spectrum_app;
    QPointer<pid_display_app> pid_app;
    QPointer<sweeper_display_app> sweeper_app;
    QPointer<aux_display_app> aux_app;
    QPointer<monitor_display_app> monitor_app;
    QPointer<modem_display_app> modem_app;
    display_application_manager::window_table windows;
};
