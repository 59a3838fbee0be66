#pragma once

#include "tools/analyser/analyser_metatypes.h"
#include "tools/analyser/analyser_snapshot.h"
#include "tools/spectrum/spectrum_ui_manager.h"

#include "link/app_config_signal_info_t.h"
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
struct spectrum_window_form;

// The demodulator spectrum tool window: the magnitude spectrum of one output
// of one demodulator (R, X, Y, Theta or the complex X+iY), with cursors,
// markers and a snapshot to a measurement file. Its display app
// (spectrum_app) hands it the demodulator records and runs its 100 ms tick;
// the window gathers records into blocks of N and draws each block's
// spectrum, only while it is built, docked in a tab and running.
class spectrum_interface_manager : public QWidget
{
    Q_OBJECT

public:
    explicit spectrum_interface_manager(QWidget *parent);
    ~spectrum_interface_manager() override;

    // Records received since the last tick.
    void sample_data_append(const QVector<rxy_measure_info_t> &records);
    // The 100 ms step. Built and docked: a running window gathers the
    // records received and draws a completed block's spectrum; markers,
    // overload label and a waiting snapshot are served. Always: the
    // received records are dropped.
    void display_refresh_tick();
    // The recorder could not write a file: when it is this window's snapshot
    // file, the panel shows no recording path any more.
    void save_file_write_failed(const QIODevice *file);

    bool is_built() const { return interface_built; }
    analyser_chart_interaction &chart_interaction() const { return *interaction; }
    spectrum_ui_manager *ui_manager() const { return model; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<scope_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void chart_range_overload_signal_send(QLabel *label);
    void control_status_parameter_flush_signal_send();
    void chart_data_display_flush_signal_send(QSharedPointer<spectrum_points> data);
    void chart_tools_display_flush_signal_send();

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point);
    void chart_data_display_flush_slot(QSharedPointer<spectrum_points> data);
    // Nothing to read back: the panel's settings live in the program.
    void control_status_parameter_flush_slot();
    void config_command_slot(QString command);
    void chart_wave_run_stop_button_clicked_slot(bool status);
    void chart_cursor_type_slot(int set_value);
    void chart_cursor_line_slot(int index);
    void data_save_clicked_slot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void connect_menu();
    void spectrum_data_process();
    void sample_save_process();
    void page_save(const QString &user);
    void write_readout();

    std::unique_ptr<spectrum_window_form> form;
    QPointer<spectrum_ui_manager> model;
    std::unique_ptr<analyser_chart_interaction> interaction;
    bool interface_built = false;
    // The panel took a settings page since the last rebuild, so its values
    // are the user's and may become a settings page again.
    bool page_values_loaded = false;
    analyser_snapshot snapshot{save_module_spectrum};
    QVector<rxy_measure_info_t> sample_buffer;
};
