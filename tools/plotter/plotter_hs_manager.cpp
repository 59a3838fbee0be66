#include "tools/plotter/plotter_hs_manager.h"

#include "tools/analyser/analyser_graph_chart.h"
#include "tools/analyser/analyser_side_menu.h"
#include "tools/plotter/plotter_hs_manager_form.h"
#include "tools/plotter/plotter_signal.h"

#include "link/measurement_file_writer.h"
#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

constexpr int volts_unit_kind = 0;
constexpr int auto_range_mode = 3;

const char *const style_sheet = ":/qss/qss/plotter_interface_light_style.qss";

} // namespace

plotter_hs_manager::plotter_hs_manager(QWidget *parent)
    : QWidget(parent), form(std::make_unique<plotter_hs_manager_form>())
{
    form->setup_ui(this);
    setStyleSheet(tools::read_text_file(QString::fromLatin1(style_sheet)));
    tools::set_checked_quiet(1, form->chart_wave_run_stop_button);
    side_menu = std::make_unique<analyser_side_menu>(
        form->chart_side, [this](int page) { form->tool_bar_function_tab_widget->setCurrentIndex(page); });
    chart_create();
    chart_graphs->markers_create();
    plotter_series_buffer::add_series(plotter_series_buffer::max_point_limit, series_list);

    using self = plotter_hs_manager;
    qRegisterMetaType<QSharedPointer<QVector<rxy_measure_info_t>>>("QSharedPointer<QVector<rxy_measure_info_t>>");
    // Drawing, markers and the overload label run after the tick, each as an
    // event of its own, in the order of emission.
    connect(this, &self::chart_range_overload_signal_send, this, &self::chart_range_overload_display_slot,
            Qt::QueuedConnection);
    connect(this, &self::chart_data_display_flush_signal_send, this, &self::chart_data_display_flush_slot,
            Qt::QueuedConnection);
    connect(this, &self::chart_tools_display_flush_signal_send, this, &self::chart_tools_display_flush_slot,
            Qt::QueuedConnection);
    connect_form();
    help_notes_load();
}

plotter_hs_manager::~plotter_hs_manager()
{
    for (chart_series *series : qAsConst(chart_ctx->series))
        chart_tools::delete_series(series);
}

void plotter_hs_manager::sample_data_append(const app_measure_batch_ptr &batch)
{
    incoming.add(batch);
}

void plotter_hs_manager::sample_data_append(const QVector<rxy_measure_info_t> &records)
{
    incoming.add(records);
}

void plotter_hs_manager::display_refresh_tick()
{
    if (interface_built && tools::is_in_tab_widget(this)) {
        incoming.take_into(sample_buffer);
        if (chart_running) {
            input_type_update();
            graph_data_emit();
            series_buffer_update();
        }
        emit chart_tools_display_flush_signal_send();
        emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
        sample_save_process();
    }
    incoming.discard();
    sample_buffer.clear();
}

void plotter_hs_manager::export_flush()
{
    sample_save_process();
}

bool plotter_hs_manager::save_file_write_failed(const QIODevice *file)
{
    if (!export_file.handed_over(file))
        return false;
    save_path_show(QString());
    return true;
}

int plotter_hs_manager::selected_graph() const
{
    return chart_ctx->current_index;
}

// Every description that qualifies is taken: the clocks, the model name and
// the offered signals follow the instrument now connected. The list of
// added signals is made once and kept; what the chart and the export
// buffers held was measured over the connection before, so they start
// empty.
void plotter_hs_manager::interface_rebuild_slot(QString)
{
    export_flush();
    interface_built = false;
    input_sources.reset();
    history_clear();
    if (!description_update())
        return;
    signal_list_load();
    interface_built = true;
}

void plotter_hs_manager::chart_data_display_flush_slot(uint channel,
                                                       QSharedPointer<QVector<rxy_measure_info_t>> display_point)
{
    if (pending_draws > 0)
        --pending_draws;
    const int index = int(channel);
    if (display_point && signal_model && index < signal_model->rowCount() && index < chart_ctx->graphs.size() &&
        index < chart_ctx->series.size())
        graph_records_draw(index, *display_point);
    // One fit after the tick's last drawing: each fit reads every point of
    // every graph.
    if (pending_draws == 0)
        chart_tools::auto_range(chart_ctx.get());
}

void plotter_hs_manager::chart_tools_display_flush_slot()
{
    chart_graphs->markers_flush();
}

void plotter_hs_manager::on_chart_auto_scale_display_button_clicked()
{
    if (chart_graphs->selected()) {
        chart_graphs->apply_zoom_mode(auto_range_mode);
        chart_tools::auto_range(chart_ctx.get());
    }
}

// Row 0 goes n times: each removal moves the next signal up.
void plotter_hs_manager::on_class_add_list_clear_all_button_clicked()
{
    if (!signal_model)
        return;
    const int rows = signal_model->rowCount();
    for (int i = 0; i < rows; ++i) {
        signal_graph_remove(signal_model->index(0).data().toString());
        plotter_series_buffer::remove_series(0, series_list);
    }
    chart_graphs->markers_off();
}

void plotter_hs_manager::on_class_add_list_clear_button_clicked()
{
    if (!signal_model)
        return;
    const int row = form->class_add_list_view->selectionModel()->currentIndex().row();
    if (row < 0)
        return;
    signal_graph_remove(signal_model->index(row).data().toString());
    plotter_series_buffer::remove_series(std::size_t(row), series_list);
    chart_graphs->markers_off();
}

void plotter_hs_manager::chart_move_event_handle_slot(QMouseEvent *event)
{
    chart_graphs->trace_follow_mouse(event);
}

// The list's current row and the markers stay as they are.
void plotter_hs_manager::chart_graph_select_slot(QCPAbstractPlottable *plottable, int, QMouseEvent *)
{
    if (auto *graph = qobject_cast<QCPGraph *>(plottable))
        chart_graphs->graph_select(graph);
}

void plotter_hs_manager::chart_range_overload_display_slot(QLabel *label_text)
{
    if (QCPGraph *graph = chart_graphs->selected())
        chart_tools::set_shown(chart_tools::is_out_of_range(graph), label_text);
}

void plotter_hs_manager::on_chart_trace_cursor_display_button_clicked()
{
    chart_graphs->toggle_trace();
}

void plotter_hs_manager::on_chart_limit_cursor_display_button_clicked()
{
    chart_graphs->toggle_peaks();
}

void plotter_hs_manager::on_chart_vertical_button_clicked()
{
    chart_graphs->apply_zoom_mode(0);
}

void plotter_hs_manager::on_add_signal_button_clicked()
{
    const auto sources = plotter_input_sources::stored(store, input_count());
    if (signal_graph_add(form->chart_wave_class_combobox->currentText(), sources))
        plotter_series_buffer::add_series(plotter_series_buffer::max_point_limit, series_list);
}

void plotter_hs_manager::on_class_add_list_view_clicked(const QModelIndex &index)
{
    QCPGraph *graph = chart_ctx->graphs.value(index.row());
    if (!graph)
        return;
    chart_graphs->graph_select(graph);
    chart_graphs->markers_follow(graph);
}

// The next running tick sets the point limits and the next drawing trims
// the graphs to the new span.
void plotter_hs_manager::on_chart_wave_sample_length_combobox_currentIndexChanged(const QString &arg1)
{
    time_span = chart_tools::time_span_seconds(arg1);
}

// The file is made now, with one column pair per graph; the next docked
// tick writes what the buffers hold and closes it. A click while one waits
// does nothing, and a file that could not be made shows no path.
void plotter_hs_manager::on_save_file_button_tab_clicked()
{
    if (!interface_built || !chart_graphs->selected() || export_file.is_pending())
        return;
    const QStringList names = tools::model_texts(signal_model);
    QString graph_numbers;
    QString columns;
    for (int i = 0; i < chart_ctx->graphs.size(); ++i) {
        graph_numbers += QString::number(i + 1) + QLatin1Char(',');
        columns += QStringLiteral("Timestamp,") + measurement_file_writer::header_field(names.value(i)) + QLatin1Char(',');
    }
    if (!export_file.start(description_copy.model, graph_numbers, columns))
        emit save_file_create_failed_signal(export_file.last_failure().path, export_file.last_failure().reason);
    save_path_show(export_file.file_path());
}

void plotter_hs_manager::on_chart_horizontal_zoom_button_clicked()
{
    chart_graphs->apply_zoom_mode(1);
}

void plotter_hs_manager::on_chart_xaxis_log_display_button_clicked()
{
    chart_graphs->toggle_key_log();
}

void plotter_hs_manager::on_chart_yaxis_log_display_button_clicked()
{
    chart_graphs->toggle_value_log();
}

// The graphs keep their last drawing until the next one, which starts each
// graph's time line at 0 again.
void plotter_hs_manager::on_class_add_list_clear_screen_button_clicked()
{
    if (!signal_model)
        return;
    for (const QString &name : tools::model_texts(signal_model))
        chart_tools::clear_series(chart_ctx->series.value(tools::string_list_model_index_of(name, signal_model)));
    plotter_series_buffer::clear_all(series_list);
}

// Records that arrive while stopped are dropped with every tick.
void plotter_hs_manager::on_chart_wave_run_stop_button_clicked()
{
    chart_running = !chart_running;
    tools::set_checked_quiet(chart_running, form->chart_wave_run_stop_button);
}

bool plotter_hs_manager::eventFilter(QObject *watched, QEvent *event)
{
    if (side_menu && side_menu->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void plotter_hs_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (side_menu)
        side_menu->window_resized();
}

// Graph 0 in volts, selected, with its empty chart series. Eight graphs of
// an hour's points are drawn every tick: their lines go as plain segments
// without antialiasing, which takes a fifth of the tick otherwise.
void plotter_hs_manager::chart_create()
{
    analyser_window_form &chart_side = form->chart_side;
    chart_ctx.reset(chart_tools::init_chart(chart_side.chart));
    chart_graphs = std::make_unique<analyser_graph_chart>(chart_side, *chart_ctx);
    chart_side.chart->setPlottingHint(QCP::phFastPolylines, true);
    chart_side.chart->setNotAntialiasedElements(QCP::aePlottables);
    QCPGraph *graph_0 = graph_create(volts_unit_kind);
    chart_tools::set_value_axis_visible(true, graph_0);
    chart_ctx->graphs.append(graph_0);
    chart_graphs->graph_select(graph_0);
    chart_ctx->series.append(chart_tools::new_series(thinning_step_s, false));
    connect(chart_side.chart, &QCustomPlot::plottableClick, this, &plotter_hs_manager::chart_graph_select_slot);
    connect(chart_side.chart, &QCustomPlot::afterLayout, this, &plotter_hs_manager::envelopes_follow_key_axis);
}

// A strip chart holds up to an hour of points per graph. A short history is
// drawn with the library's adaptive sampling; a long one by its envelope,
// which switches that off while it draws.
QCPGraph *plotter_hs_manager::graph_create(int unit_kind)
{
    QCPGraph *graph = chart_graphs->graph_add(chart_tools::axis_units(unit_kind));
    graph->setAdaptiveSampling(true);
    return graph;
}

void plotter_hs_manager::connect_form()
{
    using self = plotter_hs_manager;
    analyser_window_form &chart_side = form->chart_side;
    connect(chart_side.chart, &QCustomPlot::mouseMove, this, &self::chart_move_event_handle_slot);
    const struct {
        QPushButton *button;
        void (self::*slot)();
    } buttons[] = {
        {chart_side.auto_button, &self::on_chart_auto_scale_display_button_clicked},
        {chart_side.chart_vertical_button, &self::on_chart_vertical_button_clicked},
        {chart_side.chart_horizontal_zoom_button, &self::on_chart_horizontal_zoom_button_clicked},
        {chart_side.chart_xaxis_log_display_button, &self::on_chart_xaxis_log_display_button_clicked},
        {chart_side.chart_yaxis_log_display_button, &self::on_chart_yaxis_log_display_button_clicked},
        {chart_side.chart_trace_cursor_display_button, &self::on_chart_trace_cursor_display_button_clicked},
        {chart_side.chart_limit_cursor_display_button, &self::on_chart_limit_cursor_display_button_clicked},
        {form->chart_wave_run_stop_button, &self::on_chart_wave_run_stop_button_clicked},
        {form->add_signal_button, &self::on_add_signal_button_clicked},
        {form->class_add_list_clear_button, &self::on_class_add_list_clear_button_clicked},
        {form->class_add_list_clear_all_button, &self::on_class_add_list_clear_all_button_clicked},
        {form->class_add_list_clear_screen_button, &self::on_class_add_list_clear_screen_button_clicked},
        {form->save_file_button_tab, &self::on_save_file_button_tab_clicked},
    };
    for (const auto &entry : buttons)
        connect(entry.button, &QPushButton::clicked, this, entry.slot);
    connect(form->class_add_list_view, &QListView::clicked, this, &self::on_class_add_list_view_clicked);
    QComboBox *spans = form->chart_wave_sample_length_combobox;
    connect(spans, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, spans](int index) {
        on_chart_wave_sample_length_combobox_currentIndexChanged(spans->itemText(index));
    });
}

void plotter_hs_manager::help_notes_load()
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::scope_notes));
    const struct {
        const char *key;
        const char *widget;
    } tips[] = {
        {"Y Axis Zoom", "chart_vertical_button"},
        {"X Axis Zoom", "chart_horizontal_zoom_button"},
        {"Auto Scale", "chart_auto_scale_display_button"},
        {"Peak Detect", "chart_limit_cursor_display_button"},
        {"Pick Dot", "chart_trace_cursor_display_button"},
    };
    for (const auto &tip : tips) {
        const QString note =
            help_note_store::note(notes, QStringLiteral("Wave Button"), QString::fromLatin1(tip.key));
        if (!note.isEmpty())
            help_note_store::set_note_tooltip(note, QString::fromLatin1(tip.widget), this);
    }
}

// The copy is taken whenever it is valid; it qualifies only when it offers
// plotter signals.
bool plotter_hs_manager::description_update()
{
    const instrument_description copy = instrument_description_copy(instrument_description_instance());
    if (!copy.valid)
        return false;
    description_copy = copy;
    return !description_copy.plotter_wave_sources.isEmpty();
}

// The first build lists the first offered signal, drawn in graph 0.
void plotter_hs_manager::signal_list_load()
{
    QComboBox *offered = form->chart_wave_class_combobox;
    tools::set_combobox_items_quiet(description_copy.plotter_wave_sources, offered);
    tools::set_combobox_index_quiet(0, offered);
    if (signal_model)
        return;
    signal_model = tools::attach_string_list_model(form->class_add_list_view);
    tools::append_model_row(offered->currentText(), signal_model);
}

// A listed name adds nothing. Without a selected graph the emptied graph 0
// takes the signal; otherwise a new graph with its own value axis does.
bool plotter_hs_manager::signal_graph_add(const QString &name,
                                          const std::array<int, plotter_input_sources::stored_inputs> &sources)
{
    if (!chart_ctx || !signal_model || tools::string_list_model_contains(name, signal_model))
        return false;
    tools::append_model_row(name, signal_model);
    const int unit_kind = plotter_signal::unit_kind(name, sources[0], sources[1]);
    if (chart_ctx->current_index == -1) {
        chart_tools::set_value_axis_unit(unit_kind, chart_ctx->graphs.value(0));
        chart_ctx->current_index = 0;
        return true;
    }
    chart_graphs->graph_append(graph_create(unit_kind));
    chart_ctx->series.append(chart_tools::new_series(thinning_step_s, false));
    return true;
}

// The last graph is only emptied; any other goes with its chart series and
// graph 0 becomes the selected one.
void plotter_hs_manager::signal_graph_remove(const QString &name)
{
    const int row = tools::string_list_model_index_of(name, signal_model);
    if (row < 0)
        return;
    QCustomPlot *chart = form->chart_side.chart;
    if (chart_ctx->graphs.size() > 1)
        chart_graphs->markers_release(chart_ctx->graphs.value(row));
    if (chart_tools::remove_graph(quint16(row), chart_ctx->graphs, chart)) {
        chart_series_remove(row);
        chart_ctx->current_index = chart_tools::select_graph(chart_ctx->graphs.value(0), chart_ctx->graphs, chart);
    } else {
        chart_tools::clear_series(chart_ctx->series.value(0));
        chart_ctx->current_index = -1;
    }
    tools::string_list_model_remove(name, signal_model);
}

void plotter_hs_manager::chart_series_remove(int index)
{
    chart_series *series = chart_ctx->series.value(index);
    if (!series)
        return;
    graph_clocks.remove(series);
    graph_envelopes.remove(series);
    chart_tools::delete_series(series);
    chart_ctx->series.removeAt(index);
}

int plotter_hs_manager::input_count() const
{
    return instrument_description_copy(instrument_description_instance()).instrument_channels;
}

// Every graph and export buffer empty, its drawing too, and nothing waiting
// from before; the list of signals stays.
void plotter_hs_manager::history_clear()
{
    for (int i = 0; i < chart_ctx->series.size(); ++i) {
        chart_tools::clear_series(chart_ctx->series.at(i));
        if (QCPGraph *graph = chart_ctx->graphs.value(i))
            graph->data()->clear();
    }
    graph_clocks.clear();
    graph_envelopes.clear();
    plotter_series_buffer::clear_all(series_list);
    incoming.discard();
    form->chart_side.chart->replot();
}

// A confirmed change of an input's source gives every graph its unit again.
void plotter_hs_manager::input_type_update()
{
    const int inputs = input_count();
    if (inputs == 0 || !input_sources.update(store, inputs))
        return;
    const QStringList names = tools::model_texts(signal_model);
    for (int j = 0; j < names.size() && j < chart_ctx->graphs.size(); ++j)
        chart_tools::set_value_axis_unit(
            plotter_signal::unit_kind(names.at(j), input_sources.applied(0), input_sources.applied(1)),
            chart_ctx->graphs.at(j));
}

// Each graph gets the records of this tick that lie a thinning step apart
// in instrument time; a graph with none is not drawn again.
void plotter_hs_manager::graph_data_emit()
{
    const int graphs = int(series_list.size());
    if (chart_ctx->current_index == -1 || sample_buffer.isEmpty() || graphs == 0)
        return;
    const QStringList names = tools::model_texts(signal_model);
    for (int i = 0; i < graphs && i < names.size() && i < chart_ctx->series.size(); ++i) {
        chart_series *series = chart_ctx->series.at(i);
        QVector<rxy_measure_info_t> passed =
            plotter_data_path::thin_records(sample_buffer, plotter_signal::field_of(names.at(i)), series->step,
                                            description_copy.dds_clock, series->keys.isEmpty(), graph_clocks[series]);
        if (passed.isEmpty())
            continue;
        ++pending_draws;
        emit chart_data_display_flush_signal_send(
            uint(i), QSharedPointer<QVector<rxy_measure_info_t>>::create(std::move(passed)));
    }
}

// The newest point sits at key 0, older ones at minus their distance from it.
void plotter_hs_manager::graph_records_draw(int channel, const QVector<rxy_measure_info_t> &records)
{
    chart_series *series = chart_ctx->series.at(channel);
    const bool continues = !series->keys.isEmpty();
    const QPair<QVector<double>, QVector<double>> points = plotter_data_path::timed_points(
        records, plotter_signal::field_of(signal_model->index(channel).data().toString()),
        description_copy.dds_clock, continues, continues ? series->keys.last() : 0.0, graph_clocks[series]);
    if (points.first.isEmpty())
        return;
    const quint64 held = series->revision;
    chart_tools::append_points_in_span(points, time_span, series);
    plotter_graph_envelope &envelope = graph_envelopes[series];
    const double width = envelope_width(*series, chart_ctx->graphs.at(channel));
    if (width > 0 && envelope.follows(held, width)) {
        envelope.update(points.first, points.second, *series);
        envelope.plot(chart_ctx->graphs.at(channel));
    } else {
        graph_plot(channel);
    }
}

// The graph's points from its series: by the envelope for the key axis as it
// stands, or every point.
void plotter_hs_manager::graph_plot(int channel)
{
    chart_series *series = chart_ctx->series.at(channel);
    QCPGraph *graph = chart_ctx->graphs.at(channel);
    plotter_graph_envelope &envelope = graph_envelopes[series];
    const double width = envelope_width(*series, graph);
    if (width == 0.0) {
        envelope.reset();
        graph->setAdaptiveSampling(true);
        chart_tools::plot_series_relative(channel, chart_ctx.get());
        return;
    }
    if (!envelope.follows(series->revision, width))
        envelope.rebuild(*series, width);
    envelope.plot(graph);
    // The graph no longer holds the series' relative plot.
    series->plotted_graph = nullptr;
}

// The key axis may have moved since the graphs were drawn (a fit, a zoom,
// a resize): once the chart is laid out for a replot, a graph drawn by its
// envelope follows it before it is painted.
void plotter_hs_manager::envelopes_follow_key_axis()
{
    for (int i = 0; i < chart_ctx->series.size() && i < chart_ctx->graphs.size(); ++i) {
        const auto envelope = graph_envelopes.constFind(chart_ctx->series.at(i));
        if (envelope != graph_envelopes.constEnd() && envelope->is_drawing() &&
            !envelope->plotted_for(chart_ctx->graphs.at(i)))
            graph_plot(i);
    }
}

// A history with far more points than the key axis has pixels is drawn by
// its envelope, on a linear key axis over keys that rise; otherwise (0)
// every point is.
double plotter_hs_manager::envelope_width(const chart_series &series, const QCPGraph *graph) const
{
    const QCPAxis *axis = graph->keyAxis();
    const bool rising = series.keys_rising && series.rising_revision == series.revision;
    if (!axis || !rising || axis->scaleType() != QCPAxis::stLinear)
        return 0.0;
    return plotter_graph_envelope::bucket_width(axis->range().size(), axis->axisRect()->width(), series.step,
                                                series.keys.size());
}

// The export buffers take every record, unthinned, over the chart's span
// by the instrument's time stamps, whatever the record rate: a rate change
// leaves them what the chart shows. The chart measures its span from its
// newest drawn point, up to one thinning step before the newest record, so
// the buffers keep that step more.
void plotter_hs_manager::series_buffer_update()
{
    const std::size_t graphs = series_list.size();
    plotter_series_buffer::set_spans(time_span + thinning_step_s, description_copy.dds_clock, series_list);
    if (sample_buffer.isEmpty())
        return;
    const QStringList names = tools::model_texts(signal_model);
    for (std::size_t i = 0; i < graphs && int(i) < names.size(); ++i)
        plotter_series_buffer::append_points(
            plotter_data_path::counter_points(sample_buffer, plotter_signal::field_of(names.at(int(i)))),
            series_list.at(i).get());
}

// One list of (time stamp, value) per graph, oldest first, of the points
// measured, then the close.
void plotter_hs_manager::sample_save_process()
{
    if (!export_file.is_pending())
        return;
    QVector<plotter_series_points> rows;
    rows.reserve(int(series_list.size()));
    for (const auto &record : series_list) {
        const std::size_t count = std::min(record->keys.size(), record->values.size());
        const std::size_t first = std::min(record->unmeasured, count);
        plotter_series_points points;
        points.reserve(int(count - first));
        auto value = record->values.cbegin() + std::ptrdiff_t(first);
        for (auto key = record->keys.cbegin() + std::ptrdiff_t(first); points.size() < int(count - first);
             ++key, ++value)
            points.append({*key, *value});
        rows.append(points);
    }
    QVector<save_sample_t<plotter_series_points>> requests = export_file.hand_over_rows(rows);
    if (requests.isEmpty())
        return;
    const QString note = export_cut_note();
    requests.first().text = note;
    if (!note.isEmpty())
        save_path_show(export_file.file_path() + QLatin1Char('\n') + note);
    for (const auto &request : qAsConst(requests))
        emit to_app_save_sample_data_signal(request);
}

// Graphs whose oldest points went for the memory cap hold less than the
// chart shows: the file and the save page say so, with the time the chart
// shows (the span, or less while it is still filling) and the time each one
// holds.
QString plotter_hs_manager::export_cut_note() const
{
    QStringList held;
    for (std::size_t i = 0; i < series_list.size(); ++i) {
        if (series_list[i]->cut_at_limit)
            held << QStringLiteral("graph %1 holds its last %2 s")
                        .arg(i + 1)
                        .arg(plotter_series_buffer::held_seconds(*series_list[i], description_copy.dds_clock), 0,
                             'f', 3);
    }
    if (held.isEmpty())
        return QString();
    return QStringLiteral("Note: the memory limit of %1 points per graph cut this file short of the %2 s the "
                          "chart shows: %3")
        .arg(plotter_series_buffer::max_point_limit)
        .arg(shown_seconds(), 0, 'f', 3)
        .arg(held.join(QStringLiteral("; ")));
}

// The longest time any graph of the chart spans now.
double plotter_hs_manager::shown_seconds() const
{
    double shown = 0;
    for (const chart_series *series : qAsConst(chart_ctx->series)) {
        if (!series->keys.isEmpty())
            shown = std::max(shown, series->keys.last() - series->keys.first());
    }
    return shown;
}

void plotter_hs_manager::save_path_show(const QString &path)
{
    tools::set_text_edit_text(path, form->save_path_text_tab);
}
