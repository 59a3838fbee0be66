#pragma once

#include "lockin/measure_batch_intake.h"
#include "tools/analyser/analyser_window.h"
#include "tools/analyser/raw_sample_display.h"
#include "tools/oscilloscope/oscilloscope_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

struct oscilloscope_hs_manager_form;

// The oscilloscope tool window: the instrument's raw input samples as a
// waveform, cut around a software trigger and drawn against time, with the
// measurements of the user's tiles, cursors, markers and a snapshot to a
// measurement file. Its display app (oscilloscope_display_app) hands it the
// samples and runs its 200 ms tick; the window draws, measures and records
// only while it is built from an instrument description and docked in a tab.
class oscilloscope_hs_manager : public analyser_window, private raw_sample_display::window_side
{
    Q_OBJECT

public:
    // The parent is the start-up object; its parent, the main window, is the
    // parent of the measurement picker.
    explicit oscilloscope_hs_manager(QWidget *parent);
    ~oscilloscope_hs_manager() override;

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
    // samples received into a capture of L and, once it is whole, draws and
    // measures it; markers, overload label, panel read-back and a waiting
    // snapshot are served. Always: the received samples are dropped.
    void display_refresh_tick();

    bool is_running() const { return raw_samples.running(); }
    // The unit of what the chart shows: the input kind of its capture.
    bool shows_current_input() const { return current_input; }
    oscilloscope_ui_manager *ui_manager() const { return model; }

signals:
    void chart_data_display_flush_signal_send(QSharedPointer<QVector<qreal>> data);
    void measure_numeric_monitor_display_signal_send(QList<QPair<QVariant, QString>> set_value);
    void sample_data_save_signal_send(app_save_signal_info_t set_value);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point);
    void chart_data_display_flush_slot(QSharedPointer<QVector<qreal>> data);
    void control_status_parameter_flush_slot();
    void chart_wave_run_stop_button_clicked_slot(bool status);
    void chart_trigger_source_slot(QString source);
    void chart_trigger_edge_slot(int index);
    void chart_trigger_level_slot(double set_value);
    void chart_cursor_type_slot(int set_value);
    void chart_cursor_line_slot(int index);
    void new_measure_menu_display_slot();
    // Shows a non-empty list of measured values in the side panel's tiles.
    void measure_numeric_display_slot(QList<QPair<QVariant, QString>> &set_value);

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
    void measure_data_process(const QVector<double> &capture, int rate_divider);
    void page_save(const QString &user);
    void write_readout();

    std::unique_ptr<oscilloscope_hs_manager_form> form;
    QWidget *const owner_widget;
    QPointer<oscilloscope_ui_manager> model;
    bool current_input = false;
    // The setting of the capture drawn last: its time axis.
    raw_sample_capture::setting drawn_setting;
    device_state_store store;
    // The panel was refreshed from the store since the last rebuild, so the
    // store's values are this instrument's and may become a settings page.
    bool page_values_refreshed = false;
    raw_sample_display raw_samples{tool_window_kind::oscilloscope, QStringLiteral("oscilloscope"), *this, *this};
};
