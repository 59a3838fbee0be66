#pragma once

#include "tools/analyser/analyser_metatypes.h"
#include "tools/analyser/analyser_snapshot.h"
#include "tools/plotter/plotter_data_path.h"
#include "tools/plotter/plotter_graph_envelope.h"
#include "tools/plotter/plotter_input_sources.h"
#include "tools/plotter/plotter_series_buffer.h"

#include "link/save_sample_t.h"
#include "lockin/measure_batch_intake.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/measurement_records.h"
#include "toolkit/chart_context.h"

#include <QHash>
#include <QModelIndex>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <memory>

class QCPAbstractPlottable;
class QCPGraph;
class QIODevice;
class QLabel;
class QMouseEvent;
class QStringListModel;
class analyser_graph_chart;
class analyser_side_menu;
struct chart_series;
struct plotter_hs_manager_form;

// The plotter tool window: a strip chart of demodulator outputs and
// oscillator frequencies against instrument time. Each signal the user adds
// from the instrument's list becomes a graph on the shared chart that shows
// the last time span, its newest point at time 0. Row i of the signal list,
// graph i, chart series i and export buffer i belong to one signal; when the
// last signal goes, graph 0 and its chart series stay, emptied, and no graph
// is selected until the next Add Signal reuses graph 0.
//
// Its display app (plotter_display_app) hands it demodulator records and
// runs its 100 ms tick; the window draws, buffers and exports only while it
// is built from an instrument description and docked in a tab. It has no
// settings page and sends no commands.
class plotter_hs_manager : public QWidget
{
    Q_OBJECT

public:
    static constexpr double thinning_step_s = 0.01;

    explicit plotter_hs_manager(QWidget *parent);
    ~plotter_hs_manager() override;

    // Demodulator records received since the last tick (the batch itself is
    // held, not copied; past the intake's bound the oldest go).
    void sample_data_append(const app_measure_batch_ptr &batch);
    void sample_data_append(const QVector<rxy_measure_info_t> &records);
    const measure_batch_intake<rxy_measure_info_t> &intake() const { return incoming; }
    // The 100 ms step. Built and docked: a running window takes over a
    // confirmed input source, hands each graph its thinned records for
    // drawing and fills the export buffers; markers, overload label and a
    // waiting export are served. Always: the received records are dropped.
    void display_refresh_tick();
    // A waiting export is written now, with what the buffers hold: the
    // window is closing or rebuilding.
    void export_flush();
    // The recorder could not write a file: when it is this window's export,
    // the save page shows no path any more, and the result is true.
    bool save_file_write_failed(const QIODevice *file);

    bool is_built() const { return interface_built; }
    bool is_running() const { return chart_running; }
    double span_seconds() const { return time_span; }
    int selected_graph() const;
    chart_context *context() const { return chart_ctx.get(); }
    const plotter_series_buffer::series_list &export_buffers() const { return series_list; }
    QStringListModel *signals_model() const { return signal_model; }
    const instrument_description &description() const { return description_copy; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<plotter_series_points> save);
    void chart_range_overload_signal_send(QLabel *label);
    void chart_data_display_flush_signal_send(uint channel,
                                              QSharedPointer<QVector<rxy_measure_info_t>> display_point);
    void chart_tools_display_flush_signal_send();
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    void interface_rebuild_slot(QString string_data);
    void chart_data_display_flush_slot(uint channel, QSharedPointer<QVector<rxy_measure_info_t>> display_point);
    void chart_tools_display_flush_slot();
    void on_chart_auto_scale_display_button_clicked();
    void on_class_add_list_clear_all_button_clicked();
    void on_class_add_list_clear_button_clicked();
    void chart_move_event_handle_slot(QMouseEvent *event);
    void chart_graph_select_slot(QCPAbstractPlottable *plottable, int data_index, QMouseEvent *event);
    void chart_range_overload_display_slot(QLabel *label_text);
    void on_chart_trace_cursor_display_button_clicked();
    void on_chart_limit_cursor_display_button_clicked();
    void on_chart_vertical_button_clicked();
    void on_add_signal_button_clicked();
    void on_class_add_list_view_clicked(const QModelIndex &index);
    void on_chart_wave_sample_length_combobox_currentIndexChanged(const QString &arg1);
    void on_save_file_button_tab_clicked();
    void on_chart_horizontal_zoom_button_clicked();
    void on_chart_xaxis_log_display_button_clicked();
    void on_chart_yaxis_log_display_button_clicked();
    void on_class_add_list_clear_screen_button_clicked();
    void on_chart_wave_run_stop_button_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void chart_create();
    QCPGraph *graph_create(int unit_kind);
    void connect_form();
    void help_notes_load();
    bool description_update();
    void signal_list_load();
    bool signal_graph_add(const QString &name, const std::array<int, plotter_input_sources::stored_inputs> &sources);
    void signal_graph_remove(const QString &name);
    void chart_series_remove(int index);

    int input_count() const;
    void history_clear();
    void input_type_update();
    void graph_data_emit();
    void graph_records_draw(int channel, const QVector<rxy_measure_info_t> &records);
    void graph_plot(int channel);
    void envelopes_follow_key_axis();
    double envelope_width(const chart_series &series, const QCPGraph *graph) const;
    void series_buffer_update();
    void sample_save_process();
    QString export_cut_note() const;
    double shown_seconds() const;
    void save_path_show(const QString &path);

    std::unique_ptr<plotter_hs_manager_form> form;
    std::unique_ptr<analyser_side_menu> side_menu;
    device_state_store store;
    instrument_description description_copy;
    std::unique_ptr<chart_context> chart_ctx;
    // Declared after the context it refers to.
    std::unique_ptr<analyser_graph_chart> chart_graphs;
    plotter_series_buffer::series_list series_list;
    QStringListModel *signal_model = nullptr;
    bool interface_built = false;
    bool chart_running = true;
    double time_span = 10.0;
    plotter_input_sources input_sources;
    // Instrument time of each graph, by its chart series.
    QHash<const chart_series *, plotter_data_path::graph_clock> graph_clocks;
    // What each graph draws of a long history, by its chart series.
    QHash<const chart_series *, plotter_graph_envelope> graph_envelopes;
    // Drawings handed to the event loop by the last tick and not yet run:
    // the axes are fitted once, after the last of them.
    int pending_draws = 0;
    analyser_snapshot export_file{save_module_plotter};
    measure_batch_intake<rxy_measure_info_t> incoming{QStringLiteral("plotter")};
    // The records of the tick; its memory serves every tick.
    QVector<rxy_measure_info_t> sample_buffer;
};
