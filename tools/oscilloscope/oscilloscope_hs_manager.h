#pragma once

#include "lockin/measure_batch_intake.h"
#include "tools/analyser/analyser_metatypes.h"
#include "tools/analyser/analyser_snapshot.h"
#include "tools/analyser/raw_sample_display.h"
#include "tools/oscilloscope/oscilloscope_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "link/save_sample_t.h"
#include "model/measurement_records.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QIODevice;
class QLabel;
class analyser_chart_interaction;
struct oscilloscope_hs_manager_form;

// The oscilloscope tool window: the instrument's raw input samples as a
// waveform, cut around a software trigger and drawn against time, with the
// measurements of the user's tiles, cursors, markers and a snapshot to a
// measurement file. Its display app (oscilloscope_display_app) hands it the
// samples and runs its 200 ms tick; the window draws, measures and records
// only while it is built from an instrument description and docked in a tab.
class oscilloscope_hs_manager : public QWidget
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
    const measure_batch_intake<scope_measure_info_t> &intake() const { return raw_samples.intake(); }
    // The 200 ms step. Built and docked: a running window gathers the
    // samples received into a capture of L and, once it is whole, draws and
    // measures it; markers, overload label, panel read-back and a waiting
    // snapshot are served. Always: the received samples are dropped.
    void display_refresh_tick();
    // The recorder could not write a file: when it is this window's snapshot
    // file, the panel shows no recording path any more, and the result is true.
    bool save_file_write_failed(const QIODevice *file);

    bool is_built() const { return interface_built; }
    bool is_running() const { return chart_running; }
    bool shows_current_input() const { return current_input; }
    analyser_chart_interaction &chart_interaction() const { return *interaction; }
    oscilloscope_ui_manager *ui_manager() const { return model; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<scope_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void chart_range_overload_signal_send(QLabel *label);
    void control_status_parameter_flush_signal_send();
    void chart_data_display_flush_signal_send(QSharedPointer<QVector<qreal>> data);
    void chart_tools_display_flush_signal_send();
    void measure_numeric_monitor_display_signal_send(QList<QPair<QVariant, QString>> set_value);
    void sample_data_save_signal_send(app_save_signal_info_t set_value);
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point);
    void chart_data_display_flush_slot(QSharedPointer<QVector<qreal>> data);
    void control_status_parameter_flush_slot();
    void config_command_slot(QString command);
    void chart_wave_run_stop_button_clicked_slot(bool status);
    void chart_trigger_source_slot(QString source);
    void chart_trigger_edge_slot(int index);
    void chart_trigger_level_slot(double set_value);
    void chart_cursor_type_slot(int set_value);
    void chart_cursor_line_slot(int index);
    void new_measure_menu_display_slot();
    void data_save_clicked_slot();
    // Shows a non-empty list of measured values in the side panel's tiles.
    void measure_numeric_display_slot(QList<QPair<QVariant, QString>> &set_value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void style_sheet_apply(int theme);
    void connect_menu();
    raw_sample_display::hooks raw_sample_hooks();
    void wave_data_process(const QVector<double> &capture);
    raw_sample_capture::setting capture_setting() const;
    void capture_restarted(const raw_sample_capture::setting &coming);
    void measure_data_process(const QVector<double> &capture);
    void sample_save_process();
    void page_save(const QString &user);
    void write_readout();

    std::unique_ptr<oscilloscope_hs_manager_form> form;
    QWidget *const owner_widget;
    QPointer<oscilloscope_ui_manager> model;
    std::unique_ptr<analyser_chart_interaction> interaction;
    bool interface_built = false;
    bool chart_running = true;
    bool current_input = false;
    // The panel was refreshed from the store since the last rebuild, so the
    // store's values are this instrument's and may become a settings page.
    bool page_values_refreshed = false;
    analyser_snapshot snapshot{save_module_oscilloscope};
    raw_sample_display raw_samples{QStringLiteral("oscilloscope"), raw_sample_hooks()};
};
