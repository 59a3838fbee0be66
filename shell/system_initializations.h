#pragma once

#include "shell/display_application_manager.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class QThread;
class analysis_packet_app;
class analysis_packet_thread;
class communication_app;
class communication_response_thread;
class communication_sample_thread;
class config_update_app;
class config_update_thread;
class data_save_load_file_app;
class data_save_load_file_thread;
struct app_config_signal_info_t;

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
//
// The display apps cost most of the start-up and none shows on the
// instrument page, so they are built by build_tool_windows(): once the main
// window is on the screen, or earlier when something needs them (opening a
// tool window, the window table, the status bar, a connect request). Until
// a connect no description, settings page or stream reaches them, so they
// miss nothing.
class system_initializations : public QWidget
{
    Q_OBJECT

public:
    // parent is the main window; it also becomes the parent of the status bar
    // and of the tool-window area.
    explicit system_initializations(QWidget *parent);
    ~system_initializations() override;

    // Starts the worker threads, each with its priority. Called once, after
    // every connection exists.
    void start_threads();
    // Builds and wires the display apps and puts the status bar into the
    // tool-window area; does nothing the second time.
    void build_tool_windows();
    bool tool_windows_built() const { return built; }
    // The worker threads in their start order.
    QVector<QThread *> worker_threads() const;
    // The packet analysis, which the link's stream feeds; it lives in its thread.
    analysis_packet_app *packet_analysis() const { return analysis_app; }
    // The process-wide link controller, a child of the sample-thread object.
    communication_app *link_controller() const;

    display_application_manager *display_manager() const { return manager; }
    // Both build the display apps first.
    monitor_display_app *status_bar();
    const display_application_manager::window_table &window_table();

signals:
    // The display apps exist and are wired; emitted once.
    void tool_windows_ready();
    // The device window has loaded a settings page for all windows.
    void reload_interface_windows();

private:
    void register_metatypes();
    void create_link();
    void create_analysis();
    void create_config_intake();
    void create_recorder();
    void create_display_apps();
    void connect_measurements();
    void connect_data_loss();
    void connect_recorder();
    void connect_link();
    void connect_events();
    void preset_event_slot(const app_config_signal_info_t &info);
    void fill_window_table();

    display_application_manager *manager = nullptr;
    QPointer<communication_app> link;
    QPointer<device_information_app> device_app;
    QPointer<communication_response_thread> response_thread;
    QPointer<communication_sample_thread> sample_thread;
    // Pipeline apps live in their worker threads and so have no parent; this
    // object deletes each once its thread has stopped.
    analysis_packet_app *analysis_app = nullptr;
    QPointer<analysis_packet_thread> analysis_thread;
    config_update_app *config_app = nullptr;
    QPointer<config_update_thread> config_thread;
    data_save_load_file_app *recorder_app = nullptr;
    QPointer<data_save_load_file_thread> recorder_thread;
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
    bool built = false;
};
