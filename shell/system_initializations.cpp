/*
 * Creates the link, analysis, configuration and recorder stages at construction, and the tool
 * windows on first need, then joins them with signal connections. Measurements go from the
 * analysis stage to the windows; sample batches go from the recording windows to the recorder;
 * commands and stream switches go from the windows back to the link. The window table is shared
 * with the display manager, which can itself ask for the windows to be built. Teardown runs from
 * the link threads towards the recorder, so a stage loses its source before it is deleted.
 */
#include "shell/system_initializations.h"

#include "link/analysis_packet_app.h"
#include "link/analysis_packet_thread.h"
#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/communication_sample_thread.h"
#include "link/config_packet_struct_info.h"
#include "link/config_update_app.h"
#include "link/config_update_thread.h"
#include "link/data_save_load_file_app.h"
#include "link/data_save_load_file_thread.h"
#include "lockin/lock_in_interface_app.h"
#include "model/data_loss_watch.h"
#include "shell/device_information_app.h"
#include "tools/aux/aux_display_app.h"
#include "tools/fft/frequency_spectrum_app.h"
#include "tools/modulation/modem_display_app.h"
#include "tools/numeric/numeric_display_app.h"
#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tools/pid/pid_display_app.h"
#include "tools/plotter/plotter_display_app.h"
#include "tools/spectrum/spectrum_app.h"
#include "tools/status_bar/monitor_display_app.h"
#include "tools/sweeper/sweeper_display_app.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QThread>

#include <type_traits>

namespace {

// Pauses of the link threads: the sample thread when a read brought
// nothing, the response thread after each state-machine step.
constexpr int sample_sleep_ms = 50;
constexpr int response_sleep_ms = 5;
constexpr int analysis_period_ms = 50;
constexpr int config_period_ms = 100;
constexpr int recorder_period_ms = 500;
// Compared with a record's type in preset_event_slot(), so only records carrying this number can
// cause a reload.
constexpr qint32 device_window_sender = 5;

// Settings-file names the display apps take; no app keeps or reads them.
QString settings_path(const char *name)
{
    // Nothing is inserted between folder and name, so the name must bring its own leading slash:
    // with the program in /opt/app, "/pid_display.ini" gives /opt/app/pid_display.ini.
    return QCoreApplication::applicationDirPath() + QLatin1String(name);
}

} // namespace

system_initializations::system_initializations(QWidget *parent)
    : QWidget(parent)
{
    // A child widget of the main window that shows nothing must not cover
    // the title bar's corner.
    hide();
    // The order of these steps matters: create_analysis() and create_recorder() use link, and
    // create_config_intake() connects to analysis_app, so each needs the earlier step to have run.
    register_metatypes();
    create_link();
    create_analysis();
    create_config_intake();
    create_recorder();
    // The table is passed by address while its entries are still null; fill_window_table() later
    // fills this same object.
    manager = new display_application_manager(parent, &windows);
    // When emitted in the thread that built both objects, this connection runs directly, so the
    // windows exist by the time the manager's emit returns.
    connect(manager, &display_application_manager::windows_needed, this,
            &system_initializations::build_tool_windows);
}

void system_initializations::build_tool_windows()
{
    if (built)
        return;
    // Set before the work starts, so a nested call arriving through windows_needed, status_bar()
    // or window_table() returns at once instead of creating a second set of windows.
    built = true;
    create_display_apps();
    connect_measurements();
    connect_recorder();
    connect_link();
    connect_events();
    // The manager holds no window pointers from this class except through the table, so the table
    // is filled before the manager is asked to place the status bar.
    fill_window_table();
    manager->status_bar_place_again();
    emit tool_windows_ready();
}

// Threads stop before the objects they drive go away. Docked windows go
// with the panes and the rest with this object as its children; a window
// closed from its pane has no parent, so it goes here.
system_initializations::~system_initializations()
{
    // Both link threads stop before anything else, so neither calls the link
    // controller again; the controller goes with the sample-thread object.
    // The recorder's thread writes out what is queued and closes its files
    // before it ends; a lock-in recording hands over its last rows first.
    if (lock_in_app)
        lock_in_app->stop_recording();
    // The thread pointers are QPointers: if a thread object has already been destroyed, data()
    // gives null and the delete does nothing.
    delete response_thread.data();
    delete sample_thread.data();
    // The analysis stage sends packets to config_app, so its thread ends first and no new packet
    // can be posted while the configuration stage is taken down.
    delete analysis_thread.data();
    delete analysis_app;
    delete config_thread.data();
    delete config_app;
    delete recorder_thread.data();
    delete recorder_app;
    for (const QPointer<QWidget> &window : windows) {
        // An entry is null when the windows were never built or when a window has already been
        // destroyed, since a QPointer clears itself.
        if (window != nullptr && window->parent() == nullptr)
            delete window.data();
    }
}

void system_initializations::register_metatypes()
{
    // A queued connection copies its arguments into an event, which needs types known to Qt's
    // meta-type system. The strings are the names used to look a type up from a signal's
    // signature, so they must match the spelling there.
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    qRegisterMetaType<QVector<config_data_struct::config_packet_struct_info>>(
        "QVector<config_data_struct::config_packet_struct_info>");
    // Batches travel as shared pointers, so queueing one to several receivers copies the pointer
    // and not the samples.
    qRegisterMetaType<QSharedPointer<app_measure_signal_info_t>>("QSharedPointer<app_measure_signal_info_t>");
    qRegisterMetaType<app_config_signal_info_t>("app_config_signal_info_t");
    qRegisterMetaType<app_save_signal_info_t>("app_save_signal_info_t");
}

void system_initializations::create_link()
{
    // The controller is obtained from the sample thread, so both threads are built without it and
    // get it through set_communication_app() below, before start_threads() can run them.
    sample_thread = new communication_sample_thread(this, nullptr, sample_sleep_ms, nullptr);
    response_thread = new communication_response_thread(this, response_sleep_ms, nullptr);
    link = communication_app_instance(sample_thread);
    sample_thread->set_communication_app(link);
    response_thread->set_communication_app(link);
}

void system_initializations::create_analysis()
{
    analysis_app = new analysis_packet_app();
    analysis_thread = new analysis_packet_thread(this, nullptr, analysis_period_ms, analysis_app);
    // moveToThread() refuses an object that has a parent and must be called from the object's
    // current thread, so this is done here on a parentless object. From then on, signals from
    // other threads reach its slots through the worker's event loop.
    analysis_app->moveToThread(analysis_thread);
    // A direct call from the constructing thread; it cannot collide with the analysis work because
    // that thread has not started yet.
    analysis_app->attach_link(link);
}

void system_initializations::create_config_intake()
{
    config_app = new config_update_app(nullptr, settings_path("/lock_in_display.ini"));
    config_thread = new config_update_thread(this, config_period_ms, config_app);
    config_app->moveToThread(config_thread);
    // The connection type is chosen at each emit: a packet announced from the analysis thread is
    // queued to the configuration thread, so config_app handles it there.
    connect(analysis_app, &analysis_packet_app::config_packet_anaylysis_finish_send, config_app,
            &config_update_app::config_update_app_receive_data_packet_slot);
}

void system_initializations::create_recorder()
{
    recorder_app = new data_save_load_file_app();
    recorder_thread = new data_save_load_file_thread(this, recorder_period_ms, recorder_app);
    recorder_app->moveToThread(recorder_thread);
    // Wired at construction, so the recorder gets instrument descriptions even while the windows,
    // whose own connections wait for connect_link(), do not exist.
    connect(link, &communication_app::communication_app_instrument_info_signal, recorder_app,
            &data_save_load_file_app::interface_build_slot);
}

// Each app is hidden at once; the status bar alone is shown, in its strip.
void system_initializations::create_display_apps()
{
    const QString lock_in_ini = settings_path("/lock_in_display.ini");
    const QString adc_ini = settings_path("/adc_display.ini");
    lock_in_app = new lock_in_interface_app(this, lock_in_ini);
    // Qt shows child widgets along with their parent unless they were hidden explicitly, hence a
    // hide() after each of these constructors.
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
    // Parented to the main window and not to this object, which is hidden: a child of a hidden
    // widget does not appear even after show().
    monitor_app = new monitor_display_app(parentWidget(), QString());
    monitor_app->show();
}

// Batches from the analysis thread; every connection here is queued.
void system_initializations::connect_measurements()
{
    const analysis_packet_app *analysis = analysis_app;
    // Each demodulator batch fans out to four windows: lock-in, numeric, plotter and demodulator
    // spectrum. Raw batches go to the oscilloscope and the FFT, and sweep packets to the sweeper
    // alone.
    connect(analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, lock_in_app,
            &lock_in_interface_app::app_receive_measure_data_slot);
    connect(analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, numeric_app,
            &numeric_display_app::numeric_display_app_receive_xy_data_packet_slot);
    connect(analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, plotter_app,
            &plotter_display_app::plotter_display_app_receive_xy_data_packet_slot);
    connect(analysis, &analysis_packet_app::adc_packet_anaylysis_finish_send, oscilloscope_app,
            &oscilloscope_display_app::oscilloscope_display_app_receive_packet_slot);
    connect(analysis, &analysis_packet_app::adc_packet_anaylysis_finish_send, fft_app,
            &frequency_spectrum_app::frequency_spectrum_display_app_receive_packet_slot);
    // Sent by the same object to the same two windows as the raw batches, so the queued calls
    // arrive in emission order and this notice keeps its place between batches.
    connect(analysis, &analysis_packet_app::raw_samples_anew_send, oscilloscope_app,
            &oscilloscope_display_app::oscilloscope_display_app_raw_samples_anew_slot);
    connect(analysis, &analysis_packet_app::raw_samples_anew_send, fft_app,
            &frequency_spectrum_app::frequency_spectrum_display_app_raw_samples_anew_slot);
    connect(analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, demod_spectrum_app,
            &spectrum_app::spectrum_app_receive_packet_slot);
    connect(analysis, &analysis_packet_app::xy_records_anew_send, demod_spectrum_app,
            &spectrum_app::spectrum_app_records_anew_slot);
    connect(analysis, &analysis_packet_app::sweep_answer_lines_taken_send, sweeper_app,
            &sweeper_display_app::answer_lines_taken_slot);
    connect(analysis, &analysis_packet_app::sweep_packet_anaylysis_finish_send, sweeper_app,
            &sweeper_display_app::sweeper_display_app_receive_packet_slot);
    connect_data_loss();
}

// The COM light follows every loss of measured records, wherever they were
// dropped (the link, the analysis, a window's intake), as one episode.
void system_initializations::connect_data_loss()
{
    monitor_display_app *monitor = monitor_app.data();
    // Turns the loss state into an ordinary event record, value "1" while losing and "0"
    // afterwards, so the status bar takes it through the slot it also uses for window events.
    const auto to_status_bar = [monitor](bool losing) {
        app_config_signal_info_t info;
        info.type = app_config_signal_info_t::sender_packet_analysis;
        info.events.append({app_event_data_lose, losing ? QStringLiteral("1") : QStringLiteral("0")});
        monitor->app_event_signal_receive_slot(info);
    };
    data_loss_watch &watch = data_loss_watch::instance();
    // The monitor is the connection's context object: the lambda runs in the monitor's thread, and
    // the connection ends with the monitor, so the captured pointer is not used after that.
    connect(&watch, &data_loss_watch::losing_changed, monitor, to_status_bar);
    // The signal reports changes only, so an episode that began before the windows were built
    // would go unseen; the current state is delivered by hand. Connecting first leaves no gap
    // between this check and later changes.
    if (watch.losing())
        to_status_bar(true);
    connect(analysis_app, &analysis_packet_app::instrument_drops_signal, monitor,
            &monitor_manager::com_light_loss_slot);
}

// Sample batches of the recording windows to the file-saving thread, and
// what becomes of them back to the windows and the status bar.
void system_initializations::connect_recorder()
{
    // The window's class is deduced from the pointer, so the windows need no common base, only a
    // signal of this name; a window lacking it fails to compile.
    const auto to_recorder = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(app, &app_type::app_sample_data_save_signal_send, recorder_app,
                &data_save_load_file_app::save_load_file_app_receive_data_packet_slot);
    };
    // The auto * parameter cannot be deduced from a QPointer, so data() supplies the plain
    // pointer.
    to_recorder(lock_in_app.data());
    to_recorder(plotter_app.data());
    to_recorder(oscilloscope_app.data());
    to_recorder(fft_app.data());
    to_recorder(demod_spectrum_app.data());
    to_recorder(sweeper_app.data());
    // A write failure is announced to all six windows that send samples, whichever one's file it
    // concerns. A new recording window needs a to_recorder() call above and a connection here.
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, lock_in_app,
            &lock_in_interface_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, oscilloscope_app,
            &oscilloscope_display_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, fft_app,
            &frequency_spectrum_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, demod_spectrum_app,
            &spectrum_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, plotter_app,
            &plotter_display_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_write_fail_signal, sweeper_app,
            &sweeper_display_app::save_file_write_fail_slot);
    connect(recorder_app, &data_save_load_file_app::save_load_file_app_record_state_signal, monitor_app,
            &monitor_display_app::record_state_slot);
}

// Commands to the link, stream switches and the new instrument description.
// The controller lives in the GUI thread and emits from the link threads, so
// its signals reach the windows queued while the windows' requests run
// directly.
void system_initializations::connect_link()
{
    // The same seven windows are wired to the status bar in connect_events(). That runs later, and
    // Qt calls direct slots in connection order, so a command emitted in the GUI thread reaches
    // the link before the status bar.
    const auto commands = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(app, &app_type::app_event_signal_send, link, &communication_app::communication_app_tranfser_write_slot);
    };
    commands(lock_in_app.data());
    commands(oscilloscope_app.data());
    commands(fft_app.data());
    commands(pid_app.data());
    commands(sweeper_app.data());
    // The sweeper times its steps from the write of its commands.
    connect(link, &communication_app::communication_app_commands_written_signal, sweeper_app.data(),
            &sweeper_display_app::commands_written_slot);
    connect(link, &communication_app::communication_app_commands_dropped_signal, sweeper_app.data(),
            &sweeper_display_app::commands_dropped_slot);
    commands(aux_app.data());
    commands(modem_app.data());

    // Eight windows switch the demodulator stream through this one pair of link slots, so the
    // start slot can be called again while another window already has the stream open.
    const auto demodulator_stream = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(app, &app_type::hton_open_signal_sned, link, &communication_app::communication_app_xy_tranfser_start_slot);
        connect(app, &app_type::hton_close_signal_sned, link, &communication_app::communication_app_xy_tranfser_stop_slot);
    };
    demodulator_stream(lock_in_app.data());
    // The numeric window names its two signals differently, so the helper does not fit and the
    // same link slots are connected by hand.
    connect(numeric_app, &numeric_display_app::numeric_interface_display_signal_sned, link,
            &communication_app::communication_app_xy_tranfser_start_slot);
    connect(numeric_app, &numeric_display_app::numeric_interface_hide_signal_sned, link,
            &communication_app::communication_app_xy_tranfser_stop_slot);
    demodulator_stream(plotter_app.data());
    demodulator_stream(demod_spectrum_app.data());
    demodulator_stream(pid_app.data());
    demodulator_stream(sweeper_app.data());
    demodulator_stream(aux_app.data());
    demodulator_stream(modem_app.data());

    const auto raw_sample_stream = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(app, &app_type::oson_open_signal_sned, link, &communication_app::communication_app_adc_tranfser_start_slot);
        connect(app, &app_type::oson_close_signal_sned, link, &communication_app::communication_app_adc_tranfser_stop_slot);
    };
    // These are the two windows that receive raw batches in connect_measurements(); a window added
    // there needs its stream switch here as well.
    raw_sample_stream(oscilloscope_app.data());
    raw_sample_stream(fft_app.data());

    const auto description = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(link, &communication_app::communication_app_instrument_info_signal, app, &app_type::interface_build_slot);
    };
    // The lock-in window's slot has its own name and is connected separately; ten other windows go
    // through the helper, and the device window receives no description.
    connect(link, &communication_app::communication_app_instrument_info_signal, lock_in_app,
            &lock_in_interface_app::lock_in_configure_interface_build_slot);
    description(numeric_app.data());
    description(plotter_app.data());
    description(oscilloscope_app.data());
    description(fft_app.data());
    description(demod_spectrum_app.data());
    description(pid_app.data());
    description(sweeper_app.data());
    description(aux_app.data());
    description(modem_app.data());
    description(monitor_app.data());
}

// Tool-window events to the status bar, and the device window's preset
// events to the eight windows with settings pages, then to the preset-load
// handler: all in the GUI thread, so they arrive in this order.
void system_initializations::connect_events()
{
    const auto to_status_bar = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(app, &app_type::app_event_signal_send, monitor_app, &monitor_display_app::app_event_signal_receive_slot);
    };
    to_status_bar(lock_in_app.data());
    to_status_bar(oscilloscope_app.data());
    to_status_bar(fft_app.data());
    to_status_bar(pid_app.data());
    to_status_bar(sweeper_app.data());
    to_status_bar(aux_app.data());
    to_status_bar(modem_app.data());

    const auto from_device_window = [this](auto *app) {
        using app_type = std::remove_pointer_t<decltype(app)>;
        connect(device_app, &device_information_app::app_event_signal_send, app,
                &app_type::app_event_signal_receive_slot);
    };
    from_device_window(lock_in_app.data());
    from_device_window(pid_app.data());
    from_device_window(aux_app.data());
    from_device_window(sweeper_app.data());
    from_device_window(oscilloscope_app.data());
    from_device_window(fft_app.data());
    from_device_window(demod_spectrum_app.data());
    from_device_window(modem_app.data());
    // Connected last and run directly inside the emit, so the eight windows above have already
    // handled the record when the reload signal goes out.
    connect(device_app, &device_information_app::app_event_signal_send, device_app,
            [this](const app_config_signal_info_t &info) { preset_event_slot(info); }, Qt::DirectConnection);
}

// A preset load reloads the tool windows once, however many load events the
// record carries.
void system_initializations::preset_event_slot(const app_config_signal_info_t &info)
{
    const app_config_signal_info_t record = info;
    if (record.type != device_window_sender)
        return;
    for (const auto &event : record.events) {
        // A record with three events of which the second and third are loads emits once, at the
        // second, and returns; a record without a load event ends the loop silently.
        if (event.first == app_event_config_load) {
            emit reload_interface_windows();
            return;
        }
    }
}

void system_initializations::fill_window_table()
{
    using dm = display_application_manager;
    // Entries are placed by slot constant, so the order of these lines has no meaning. The
    // destructor finds parentless windows through this table, so a window left out would not be
    // deleted there.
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
    // Priorities fall from reading the link to writing files, so under load the recorder gives way
    // first. Calls queued to a stage whose thread is not running yet wait until its event loop
    // starts.
    sample_thread->start(QThread::HighestPriority);
    response_thread->start(QThread::HighPriority);
    analysis_thread->start(QThread::HighPriority);
    config_thread->start(QThread::NormalPriority);
    recorder_thread->start(QThread::LowPriority);
}

QVector<QThread *> system_initializations::worker_threads() const
{
    // Keep this list in step with start_threads(), since callers are promised the start order. An
    // entry is null once its thread object is gone.
    return {sample_thread.data(), response_thread.data(), analysis_thread.data(), config_thread.data(),
            recorder_thread.data()};
}

communication_app *system_initializations::link_controller() const
{
    // Becomes null when the sample-thread object, which owns the controller, is deleted.
    return link;
}

monitor_display_app *system_initializations::status_bar()
{
    // Without this call monitor_app would still be null before the first build; later calls return
    // at once from the guard.
    build_tool_windows();
    return monitor_app;
}

const display_application_manager::window_table &system_initializations::window_table()
{
    build_tool_windows();
    // Returns the live table by reference, so callers see entries turn null as windows are
    // destroyed and must not keep the reference beyond this object's life.
    return windows;
}
