#pragma once

#include "lockin/measure_batch_intake.h"
#include "tools/analyser/raw_sample_display.h"
#include "tools/analyser/spectrum_analyser_window.h"
#include "tools/fft/frequency_spectrum_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

// The FFT tool window: the level spectrum in dB of the instrument's raw input
// samples, with cursors, markers and a snapshot to a measurement file. Its
// display app (frequency_spectrum_app) hands it the samples and runs its
// 200 ms tick; the ticks gather N samples, across ticks where one brings
// fewer, and the whole block is transformed, only while the window is built
// from an instrument description, docked in a tab and running.
class frequency_spectrum_hs_manager : public spectrum_analyser_window, private raw_sample_display::window_side
{
    Q_OBJECT

public:
    explicit frequency_spectrum_hs_manager(QWidget *parent);
    ~frequency_spectrum_hs_manager() override;

    // Raw samples received since the last tick.
    void sample_data_append(const app_measure_batch_ptr &batch);
    void sample_data_append(const QVector<scope_measure_info_t> &samples);
    // The samples received from now on follow the place where the
    // instrument took the console's write of the kind (voltage or current)
    // of the signal inputs in `inputs` (bit n: input n + 1): a capture of
    // such an input starts again there, and gathers only from the first
    // report after that place on.
    void sample_data_anew(int inputs) { raw_samples.samples_anew(inputs); }
    // The samples of the capture gathered so far.
    int gathered() const { return raw_samples.gathered(); }
    const measure_batch_intake<scope_measure_info_t> &intake() const { return raw_samples.intake(); }
    const raw_sample_display::drawing_count &drawings() const { return raw_samples.drawings(); }
    // The 200 ms step. Built and docked: a running window gathers the
    // samples received into a block of N and transforms it once whole;
    // markers, overload label, panel read-back and a waiting snapshot are
    // served. Always: the received samples are dropped.
    void display_refresh_tick();

    bool is_running() const { return raw_samples.running(); }
    // The unit of what the chart shows: the input kind of its capture.
    bool shows_current_input() const { return current_input; }
    frequency_spectrum_ui_manager *ui_manager() const { return model; }

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point);
    void control_status_parameter_flush_slot();
    void chart_wave_run_stop_button_clicked_slot(bool status);
    void chart_trigger_source_slot(QString source);
    void chart_cursor_type_slot(int set_value);
    void chart_cursor_line_slot(int index);
    void fft_window_type_slot(int position);

protected:
    QString instrument_model() const override;
    void save_path_show(const QString &path) override;

private:
    const raw_sample_controls *sample_controls() const override;
    raw_sample_capture::setting reported_setting() const override;
    double adc_clock_hz() const override;
    int source_input(int source) const override;
    void capture_restarted(const raw_sample_capture::setting &coming) override;
    void capture_taken(const QVector<double> &capture, const raw_sample_capture::setting &at) override;

    void style_sheet_apply(int theme);
    void connect_menu();
    void page_save(const QString &user);
    void write_readout();

    QPointer<frequency_spectrum_ui_manager> model;
    bool current_input = false;
    device_state_store store;
    // The panel was refreshed from the store since the last rebuild, so the
    // store's values are this instrument's and may become a settings page.
    bool page_values_refreshed = false;
    raw_sample_display raw_samples{tool_window_kind::fft, QStringLiteral("FFT"), *this, *this};
};
