#pragma once

#include "lockin/anew_marks.h"
#include "lockin/measure_batch_intake.h"
#include "tools/analyser/spectrum_analyser_window.h"
#include "tools/spectrum/spectrum_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "model/measurement_records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

// The demodulator spectrum tool window: the magnitude spectrum of one output
// of one demodulator (R, X, Y, Theta or the complex X+iY), with cursors,
// markers and a snapshot to a measurement file. Its display app
// (spectrum_app) hands it the demodulator records and runs its 100 ms tick;
// the window gathers records into blocks of N and draws each block's
// spectrum, only while it is built, docked in a tab and running.
class spectrum_interface_manager : public spectrum_analyser_window
{
    Q_OBJECT

public:
    explicit spectrum_interface_manager(QWidget *parent);
    ~spectrum_interface_manager() override;

    // Records received since the last tick.
    void sample_data_append(const app_measure_batch_ptr &batch);
    void sample_data_append(const QVector<rxy_measure_info_t> &records);
    // The records received from now on follow a command the console wrote
    // that changes what they measure (their unit or rate).
    void sample_records_anew();
    // The 100 ms step. Built and docked: a running window gathers the
    // records received and draws a completed block's spectrum; markers,
    // overload label and a waiting snapshot are served. Out of sight, the
    // block gathered so far goes. Always: the received records are dropped.
    void display_refresh_tick();

    spectrum_ui_manager *ui_manager() const { return model; }

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point);
    // Nothing to read back: the panel's settings live in the program.
    void control_status_parameter_flush_slot();
    void chart_wave_run_stop_button_clicked_slot(bool status);
    void chart_cursor_type_slot(int set_value);
    void chart_cursor_line_slot(int index);

protected:
    QString instrument_model() const override;
    void save_path_show(const QString &path) override;
    // The units of the spectrum drawn now.
    void graph_units_refresh() override;

private:
    void connect_menu();
    // The tick's records [first, end) toward the block.
    void spectrum_data_process(int first, int end);
    // The tick's records of a running window toward the block; `anew`:
    // where they cross a write that changes what they measure.
    void gather(const std::optional<anew_marks::span> &anew);
    // What the block waits for of the instrument, or why one went.
    void show_caption();
    qint64 intake_position() const { return incoming.taken() + incoming.dropped() + incoming.held(); }
    void page_save(const QString &user);
    void write_readout();

    QPointer<spectrum_ui_manager> model;
    // The panel took a settings page since the last rebuild, so its values
    // are the user's and may become a settings page again.
    bool page_values_loaded = false;
    // What came since the last tick, held as the batches themselves; the
    // tick takes it into sample_buffer, whose memory serves every tick.
    measure_batch_intake<rxy_measure_info_t> incoming{QStringLiteral("spectrum")};
    QVector<rxy_measure_info_t> sample_buffer;
    QVector<measure_batch_intake_base::batch_start> buffer_starts;
    report_order::taken places;
    // The writes that change what the records measure since the last tick.
    anew_marks anew_writes;
};
