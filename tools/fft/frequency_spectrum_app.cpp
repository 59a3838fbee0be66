/*
 * Puts the FFT window on the program's signals: slots take in raw-sample batches, configuration
 * events, layout rebuilds and write failures, show and close go to `core`, and the tick callback
 * given to `core` makes the window consume what has been appended since the previous tick.
 */
#include "tools/fft/frequency_spectrum_app.h"

frequency_spectrum_app::frequency_spectrum_app(QWidget *parent, const QString &/*settings_path*/)
    : frequency_spectrum_hs_manager(parent),
      core(tool_window_kind::fft, this, [this] { display_refresh_tick(); })
{
    register_app_message_metatypes();
    core.attach<scope_measure_info_t>(this, &frequency_spectrum_app::oson_open_signal_sned,
                                      &frequency_spectrum_app::oson_close_signal_sned);
}

void frequency_spectrum_app::frequency_spectrum_display_app_receive_packet_slot(
    QSharedPointer<app_measure_signal_info_t> set_value)
{
    // A batch that core declines is dropped here and never reaches the capture.
    if (core.accept_batch())
        sample_data_append(set_value);
}

// Whether shown or not: a capture after a show waits for the kind's report too.
void frequency_spectrum_app::frequency_spectrum_display_app_raw_samples_anew_slot(int inputs)
{
    sample_data_anew(inputs);
}

void frequency_spectrum_app::interface_build_slot(QString json_string_data)
{
    emit to_manager_interface_rebuild_signal(json_string_data);
}

void frequency_spectrum_app::app_event_signal_receive_slot(app_config_signal_info_t set_value)
{
    core.receive_events(set_value);
}

void frequency_spectrum_app::save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason)
{
    // A message goes out only when save_file_write_failed() returns true for this file.
    if (save_file_write_failed(file))
        core.tell_write_failure(file_name, reason);
}

void frequency_spectrum_app::closeEvent(QCloseEvent *)
{
    core.close();
}

void frequency_spectrum_app::showEvent(QShowEvent *)
{
    core.show();
}
