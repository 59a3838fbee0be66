#include "tools/sweeper/sweep_manager.h"

#include "tools/analyser/analyser_graph_chart.h"
#include "tools/analyser/analyser_side_menu.h"
#include "tools/sweeper/sweep_manager_form.h"

#include "link/command_ledger.h"
#include "link/communication_app.h"
#include "model/component_description.h"
#include "model/sys_config_types.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QComboBox>
#include <QDebug>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

constexpr int tools_flush_period = 3;
const QString last_user = QStringLiteral("last");
const char *const style_sheet = ":/qss/qss/sweeper_interface_light_style.qss";

// Unlike the shared percent display this one is not cut at 100 %: the
// step raises the value by what it shows.
QString percent_text(double percent)
{
    return (percent >= 0 ? QStringLiteral("+") : QString()) + QString::number(percent, 'f', 2) + QStringLiteral(" %");
}

// A parameter the instrument does not have keeps its place in the list,
// since the row is the parameter's number, but is neither shown nor chosen.
void offer_sweep_sources(const sweep_ui_manager &model, QComboBox *box)
{
    auto *items = qobject_cast<QStandardItemModel *>(box->model());
    auto *rows = qobject_cast<QListView *>(box->view());
    for (int i = 0; items && i < items->rowCount(); ++i) {
        const bool offered = model.offers_sweep_source(i);
        items->item(i)->setEnabled(offered);
        if (rows)
            rows->setRowHidden(i, !offered);
    }
}

void show_swept_value(int p, double value, QLineEdit *edit)
{
    if (p < 2)
        tools::show_frequency(value, edit);
    else
        tools::show_vrms(value, edit);
}

} // namespace

sweep_manager::sweep_manager(QWidget *parent, double tick_period)
    : QWidget(parent),
      form(std::make_unique<sweep_manager_form>()),
      stepper(
          tick_period, [this](int p, double value) { return model.make_set_command(p, value); },
          [this](int p) { return model.swept_range(p); },
          [this] { return test_clock ? test_clock() : sweep_engine::steady_now_ns(); })
{
    form->setup_ui(this);
    stepper.follow_answer_lines({[](quint64 through) { return command_ledger::of_link().answer_line(through); },
                                 [](quint64 through, quint64 line) {
                                     command_ledger::of_link().answer_placed(through, line);
                                 },
                                 [](quint64 through) { return command_ledger::of_link().surely_through(through); }});
    setStyleSheet(tools::read_text_file(QString::fromLatin1(style_sheet)));
    side_menu = std::make_unique<analyser_side_menu>(
        form->chart_side, [this](int page) { form->sweeper_tool_tab_widget->setCurrentIndex(page); });
    run_history = new sweep_history(form->history_list_view);
    form->history_list_view->setModel(run_history);
    run_chart = std::make_unique<sweep_run_chart>(
        form->chart_side, *run_history,
        [this](int p) {
            return chart_tools::axis_units(
                model.chart_type(p, form->sweeper_chart_display_class->currentText(), applied_sources()));
        },
        [this] { return form->sweeper_chart_display_class->currentText(); });

    qRegisterMetaType<sweep_ui_manager::sweep_active_mode_type>("sweep_ui_manager::sweep_active_mode_type");
    using self = sweep_manager;
    connect(this, &self::chart_range_overload_signal_send, this, &self::chart_range_overload_display_slot,
            Qt::QueuedConnection);
    connect(this, &self::sweep_finish_display_flush_signal_send, this, &self::sweep_finish_display_flush_slot,
            Qt::QueuedConnection);
    // A Stop pressed between the end of a loop pass and its restart stands.
    connect(
        this, &self::sweep_start_initial_signal, this,
        [this](sweep_ui_manager::sweep_active_mode_type mode) {
            if (mode == sweep_ui_manager::sweep_loop && stepper.run_mode() == sweep_ui_manager::sweep_loop)
                next_loop_pass();
        },
        Qt::QueuedConnection);
    query_timer.setSingleShot(true);
    query_timer.setTimerType(Qt::PreciseTimer);
    connect(&query_timer, &QTimer::timeout, this, [this] {
        place_answers(stepper.age_queries());
        step_when_ready();
    });
    connect(this, &self::update_parameters_display_signal, this,
            &self::on_sweeper_parameters_combox_currentIndexChanged, Qt::QueuedConnection);
    connect_form();
    emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);

    sweep_ui_manager::write_store_defaults();
    show_store_parameters();
    load_help_notes();
}

sweep_manager::~sweep_manager()
{
    if (built && setup_known)
        model.page_save(last_user);
}

void sweep_manager::sample_data_append(const app_measure_batch_ptr &batch)
{
    incoming.add(batch);
    take_answers_now();
}

void sweep_manager::sample_data_append(const QVector<sweep_measure_info_t> &points)
{
    incoming.add(points);
    take_answers_now();
}

// An answer frees the step waiting for it at once: the next value need
// not wait for the tick.
void sweep_manager::take_answers_now()
{
    incoming.take_into(incoming_points);
    take_sweep_points();
    incoming_points.clear();
    step_when_ready();
}

void sweep_manager::step_when_ready()
{
    if (tools::is_in_tab_widget(this))
        apply_step(stepper.step_when_ready());
    time_the_query();
}

// A step time counts from the write of the value's set command, or from
// the end of the settle on a tick; the next value goes out when the query
// in flight is answered or its wait is over, not at the next tick.
void sweep_manager::time_the_query()
{
    qint64 ns = tools::is_in_tab_widget(this) ? stepper.ns_until_query() : -1;
    if (ns < 0 && tools::is_in_tab_widget(this))
        ns = stepper.ns_until_late();
    if (ns < 0)
        query_timer.stop();
    else
        query_timer.start(int(std::min<qint64>((ns + 999999) / 1000000, std::numeric_limits<int>::max())));
}

void sweep_manager::display_refresh_tick()
{
    incoming.take_into(incoming_points);
    take_sweep_points();
    place_answers(stepper.age_queries());
    if (tools::is_in_tab_widget(this)) {
        engine_step();
        if (++tools_flush_count >= tools_flush_period) {
            tools_flush_count = 0;
            tools_flush();
        }
    }
    incoming_points.clear();
}

int sweep_manager::missing_points(int run) const
{
    return run_history->has(run) ? run_history->at(run).missing() : 0;
}

int sweep_manager::asked_points(int run) const
{
    return run_history->has(run) ? run_history->at(run).asked() : 0;
}

void sweep_manager::set_clock_for_tests(const sweep_engine::clock &now)
{
    test_clock = now;
}

bool sweep_manager::save_file_write_failed(const QIODevice *file)
{
    if (!export_file.handed_over(file))
        return false;
    tools::set_text_edit_text(QString(), form->save_save_path_edit);
    return true;
}

void sweep_manager::commands_written_slot(QStringList, QVector<quint64> ids, qint64 began_ns, quint64 line)
{
    const sweep_answer_order::query_line place{line, command_ledger::of_link().drawing_line_before(line)};
    stepper.commands_written(ids, sweep_engine::steady_now_ns() - began_ns, place);
    time_the_query();
}

void sweep_manager::answer_lines_taken_slot(QVector<quint64> lines_taken, QVector<bool> sure)
{
    for (int i = 0; i < lines_taken.size(); ++i)
        incoming_lines_taken.push_back({lines_taken.at(i), i < sure.size() && sure.at(i)});
}

void sweep_manager::commands_dropped_slot(QStringList, QVector<quint64> ids)
{
    const sweep_engine::drop_result dropped = stepper.commands_dropped(ids);
    place_answers(dropped.lost);
    if (dropped.run_stopped)
        set_run_mode_widgets(stepper.run_mode());
}

// Runs, graphs and history stay; the lists follow the instrument now
// connected. A run of the instrument before ends here: it must not go on
// with the next one, and what it asked of that one is lost.
void sweep_manager::interface_rebuild_slot(QString)
{
    on_sweeper_stop_button_clicked();
    place_answers(stepper.instrument_changed());
    built = false;
    setup_known = false;
    input_sources.reset();
    if (!model.update_description())
        return;
    stepper.set_stamp_clock(model.description().dds_clock);
    tools::set_combobox_items_quiet(model.description().sweeper.wave_source, form->sweeper_chart_display_class);
    tools::set_combobox_items_quiet(model.description().sweeper.sweep_source, form->sweeper_parameters_combox);
    offer_sweep_sources(model, form->sweeper_parameters_combox);
    if (!model.offers_sweep_source(stepper.swept_parameter())) {
        const int32_t first = 0;
        store.set_sweeper_parameter(&first, cfg_sweep_parameter, 0);
        show_sweep_parameters(first);
    }
    tools::set_combobox_index_quiet(stepper.swept_parameter(), form->sweeper_parameters_combox);
    built = true;
}

void sweep_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> events)
{
    for (const auto &event : qAsConst(events)) {
        if (event.first == app_event_config_save && built && setup_known) {
            model.page_save(event.second);
        } else if (event.first == app_event_config_load && built) {
            model.page_load(event.second);
            setup_known = true;
            emit update_parameters_display_signal(0);
        }
    }
}

void sweep_manager::chart_tools_display_flush_slot()
{
    run_chart->tools().markers_flush();
}

// A finished sweep ends as if Stop had been pressed, unless a start came
// between the finish and this slot: that run goes on.
void sweep_manager::sweep_finish_display_flush_slot(uint type)
{
    if (stepper.current_state() == sweep_engine::state::stepping)
        return;
    if (type != 0)
        form->sweeper_loop_button->click();
    else
        form->sweeper_stop_button->click();
}

// A run keeps its parameter: a settings page loaded meanwhile shows the
// run's values, not parameter 0's.
void sweep_manager::on_sweeper_parameters_combox_currentIndexChanged(int index)
{
    if (stepper.run_mode() != sweep_ui_manager::sweep_stop)
        index = stepper.run_parameter();
    const int32_t p = std::clamp(index, 0, sweep_ui_manager::swept_parameters - 1);
    store.set_sweeper_parameter(&p, cfg_sweep_parameter, 0);
    tools::set_combobox_index_quiet(p, form->sweeper_parameters_combox);
    show_sweep_parameters(p);
}

void sweep_manager::on_sweeper_step_type_combox_currentIndexChanged(int index)
{
    const int32_t step_type = index;
    store.set_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    show_step(stepper.swept_parameter(), step_type);
    setup_known = true;
}

void sweep_manager::on_sweeper_start_value_edit_editingFinished()
{
    value_edited(edit_kind::start, form->sweeper_start_value_edit);
}

void sweep_manager::on_sweeper_stop_value_edit_editingFinished()
{
    value_edited(edit_kind::stop, form->sweeper_stop_value_edit);
}

void sweep_manager::on_sweeper_step_value_edit_editingFinished()
{
    value_edited(edit_kind::step, form->sweeper_step_value_edit);
}

void sweep_manager::on_sweeper_step_time_value_edit_editingFinished()
{
    value_edited(edit_kind::step_time, form->sweeper_step_time_value_edit);
}

void sweep_manager::on_sweeper_singal_button_clicked()
{
    sweep_start_sweep_initial_slot(sweep_ui_manager::sweep_single);
}

void sweep_manager::on_sweeper_loop_button_clicked()
{
    sweep_start_sweep_initial_slot(sweep_ui_manager::sweep_loop);
}

void sweep_manager::on_sweeper_stop_button_clicked()
{
    stepper.stop();
    set_run_mode_widgets(0);
    drop_run_without_query();
    show_run_state(run_history->row_of(stepper.run_number()));
}

void sweep_manager::on_sweeper_chart_display_class_currentIndexChanged(const QString &)
{
    run_chart->replot();
}

void sweep_manager::on_chart_vertical_button_clicked()
{
    run_chart->tools().apply_zoom_mode(0);
}

void sweep_manager::on_chart_horizontal_zoom_button_clicked()
{
    run_chart->tools().apply_zoom_mode(1);
}

void sweep_manager::on_chart_auto_button_clicked()
{
    run_chart->tools().apply_zoom_mode(sweep_run_chart::auto_range_mode);
    run_chart->auto_range();
}

// The file is made now, named by the number of the run shown; the next
// tools flush writes that run's points and closes it. A run that sent no
// query has nothing to save. A point whose answer may still come is a row
// of "nan" in the file: its header says so, and so does the path box.
void sweep_manager::on_save_save_file_button_clicked()
{
    const int row = run_chart->shown_run();
    if (!run_chart->tools().selected() || export_file.is_pending() || row < 0 || run_history->at(row).number() == 0)
        return;
    const sweep_run &run = run_history->at(row);
    export_run_id = run.id();
    // After the run's number, where a reader of the columns never looks.
    const QString state = run.file_state();
    const QString run_name =
        QString::number(run.number()) + (state.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(state));
    if (!export_file.start(model.description().model, run_name, model.run_file_columns()))
        emit save_file_create_failed_signal(export_file.last_failure().path, export_file.last_failure().reason);
    const QString path = export_file.file_path();
    tools::set_text_edit_text(path.isEmpty() || state.isEmpty() ? path : path + QLatin1Char('\n') + state,
                              form->save_save_path_edit);
}

void sweep_manager::on_history_list_view_clicked(const QModelIndex &index)
{
    show_run(index.row());
}

void sweep_manager::on_chart_limit_cursor_display_button_clicked()
{
    run_chart->tools().toggle_peaks();
}

void sweep_manager::on_chart_trace_cursor_display_button_clicked()
{
    run_chart->tools().toggle_trace();
}

void sweep_manager::chart_move_event_handle_slot(QMouseEvent *event)
{
    run_chart->tools().trace_follow_mouse(event);
}

void sweep_manager::chart_graph_select_slot(QCPAbstractPlottable *plottable, int, QMouseEvent *)
{
    if (auto *graph = qobject_cast<QCPGraph *>(plottable))
        show_run(run_history->row_of(graph));
}

void sweep_manager::chart_range_overload_display_slot(QLabel *label_text)
{
    QCPGraph *graph = run_chart->tools().selected();
    chart_tools::set_shown(graph && chart_tools::is_out_of_range(graph), label_text);
}

void sweep_manager::on_history_clear_all_button_clicked()
{
    run_chart->tools().markers_off();
    while (run_history->size() > 0)
        remove_run(0);
}

// The selected row goes, even when another run started in the same second.
void sweep_manager::on_history_clear_button_clicked()
{
    const QModelIndex index = form->history_list_view->selectionModel()->currentIndex();
    if (!index.isValid())
        return;
    remove_run(index.row());
    if (run_history->size() == 0)
        run_chart->tools().markers_off();
}

void sweep_manager::on_bw_mode_combox_currentIndexChanged(int index)
{
    const int32_t mode = index;
    store.set_sweeper_parameter(&mode, cfg_sweep_bandwidth_mode, stepper.swept_parameter());
}

void sweep_manager::on_chart_xaxis_log_display_button_clicked()
{
    run_chart->tools().toggle_key_log();
}

void sweep_manager::on_chart_yaxis_log_display_button_clicked()
{
    run_chart->tools().toggle_value_log();
}

// A start while a run goes on simply begins a new run. A parameter the
// instrument does not have is never swept: its commands would reach
// another channel.
void sweep_manager::sweep_start_sweep_initial_slot(sweep_ui_manager::sweep_active_mode_type active_mode_type)
{
    if (active_mode_type == sweep_ui_manager::sweep_stop)
        return;
    if (built && model.offers_sweep_source(stepper.swept_parameter())) {
        drop_run_without_query();
        const int before = stepper.run_number();
        const sweep_engine::command command = stepper.start(active_mode_type);
        show_run_state(run_history->row_of(before));
        new_run(stepper.run_parameter(), stepper.run_number());
        send(command);
    }
    set_run_mode_widgets(stepper.run_mode());
}

// A loop pass is a new run with the set-up of the pass before.
void sweep_manager::next_loop_pass()
{
    drop_run_without_query();
    const int before = stepper.run_number();
    const sweep_engine::command command = stepper.restart();
    show_run_state(run_history->row_of(before));
    new_run(stepper.run_parameter(), stepper.run_number());
    send(command);
    set_run_mode_widgets(stepper.run_mode());
}

bool sweep_manager::eventFilter(QObject *watched, QEvent *event)
{
    if (side_menu && side_menu->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void sweep_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (side_menu)
        side_menu->window_resized();
}

void sweep_manager::connect_form()
{
    using self = sweep_manager;
    analyser_window_form &chart_side = form->chart_side;
    connect(chart_side.chart, &QCustomPlot::plottableClick, this, &self::chart_graph_select_slot);
    connect(chart_side.chart, &QCustomPlot::mouseMove, this, &self::chart_move_event_handle_slot);
    const struct {
        QPushButton *button;
        void (self::*slot)();
    } buttons[] = {
        {chart_side.auto_button, &self::on_chart_auto_button_clicked},
        {chart_side.chart_vertical_button, &self::on_chart_vertical_button_clicked},
        {chart_side.chart_horizontal_zoom_button, &self::on_chart_horizontal_zoom_button_clicked},
        {chart_side.chart_xaxis_log_display_button, &self::on_chart_xaxis_log_display_button_clicked},
        {chart_side.chart_yaxis_log_display_button, &self::on_chart_yaxis_log_display_button_clicked},
        {chart_side.chart_trace_cursor_display_button, &self::on_chart_trace_cursor_display_button_clicked},
        {chart_side.chart_limit_cursor_display_button, &self::on_chart_limit_cursor_display_button_clicked},
        {form->sweeper_singal_button, &self::on_sweeper_singal_button_clicked},
        {form->sweeper_loop_button, &self::on_sweeper_loop_button_clicked},
        {form->sweeper_stop_button, &self::on_sweeper_stop_button_clicked},
        {form->history_clear_button, &self::on_history_clear_button_clicked},
        {form->history_clear_all_button, &self::on_history_clear_all_button_clicked},
        {form->save_save_file_button, &self::on_save_save_file_button_clicked},
    };
    for (const auto &entry : buttons)
        connect(entry.button, &QPushButton::clicked, this, entry.slot);
    const struct {
        QLineEdit *edit;
        void (self::*slot)();
    } edits[] = {
        {form->sweeper_start_value_edit, &self::on_sweeper_start_value_edit_editingFinished},
        {form->sweeper_stop_value_edit, &self::on_sweeper_stop_value_edit_editingFinished},
        {form->sweeper_step_value_edit, &self::on_sweeper_step_value_edit_editingFinished},
        {form->sweeper_step_time_value_edit, &self::on_sweeper_step_time_value_edit_editingFinished},
    };
    for (const auto &entry : edits)
        connect(entry.edit, &QLineEdit::editingFinished, this, entry.slot);
    const auto index_changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(form->sweeper_parameters_combox, index_changed, this,
            &self::on_sweeper_parameters_combox_currentIndexChanged);
    connect(form->sweeper_step_type_combox, index_changed, this, &self::on_sweeper_step_type_combox_currentIndexChanged);
    connect(form->bw_mode_combox, index_changed, this, &self::on_bw_mode_combox_currentIndexChanged);
    QComboBox *classes = form->sweeper_chart_display_class;
    connect(classes, index_changed, this, [this, classes](int index) {
        on_sweeper_chart_display_class_currentIndexChanged(classes->itemText(index));
    });
    connect(form->history_list_view, &QListView::clicked, this, &self::on_history_list_view_clicked);
}

void sweep_manager::load_help_notes()
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::sweeper_notes));
    const struct {
        const char *key;
        std::initializer_list<const char *> widgets;
    } tips[] = {
        {"Loop Mode", {"sweeper_loop_button", "sweeper_singal_button", "sweeper_stop_button"}},
        {"Wave Source", {"sweeper_chart_display_class"}},
        {"Sweep Source", {"sweeper_parameters_combox"}},
        {"Sweep Type", {"sweeper_step_type_combox"}},
        {"Start Value", {"sweeper_start_value_edit"}},
        {"Stop Value", {"sweeper_stop_value_edit"}},
        {"Step Value", {"sweeper_step_value_edit"}},
        {"Step Time", {"sweeper_step_time_value_edit"}},
        {"Save", {"save_save_file_button"}},
    };
    for (const auto &tip : tips) {
        const QString note = help_note_store::note(notes, QStringLiteral("Sweeper"), QString::fromLatin1(tip.key));
        if (note.isEmpty())
            continue;
        for (const char *widget : tip.widgets)
            help_note_store::set_note_tooltip(note, QString::fromLatin1(widget), this);
    }
}

// Stopped, with the stored swept parameter, step type and values.
void sweep_manager::show_store_parameters()
{
    set_run_mode_widgets(0);
    tools::set_combobox_index_quiet(stepper.swept_parameter(), form->sweeper_parameters_combox);
    tools::set_combobox_index_quiet(stored_step_type(), form->sweeper_step_type_combox);
    show_sweep_parameters(stepper.swept_parameter());
}

// Levels as at the load, the step time as the steps take it.
void sweep_manager::show_sweep_parameters(int p)
{
    const double factor = model.shown_factor(p);
    show_swept_value(p, factor * stepper.sweeper_value(cfg_sweep_start, p), form->sweeper_start_value_edit);
    show_swept_value(p, factor * stepper.sweeper_value(cfg_sweep_stop, p), form->sweeper_stop_value_edit);
    show_step(p, stored_step_type());
    tools::show_time(stepper.step_time_in_use(stepper.sweeper_value(cfg_sweep_step_time, p)),
                     form->sweeper_step_time_value_edit);
}

void sweep_manager::show_step(int p, int step_type)
{
    if (step_type != 0)
        form->sweeper_step_value_edit->setText(percent_text(stepper.sweeper_value(cfg_sweep_step_percent, p)));
    else
        show_swept_value(p, model.shown_factor(p) * stepper.sweeper_value(cfg_sweep_step, p),
                         form->sweeper_step_value_edit);
}

void sweep_manager::set_run_mode_widgets(int mode)
{
    const bool stopped = mode == 0;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             form->sweeper_parameters_combox, form->sweeper_step_type_combox, form->sweeper_start_value_edit,
             form->sweeper_stop_value_edit, form->sweeper_step_value_edit, form->sweeper_step_time_value_edit,
             form->history_clear_button, form->history_clear_all_button})
        widget->setEnabled(stopped);
    tools::set_checked_quiet(mode == sweep_ui_manager::sweep_single, form->sweeper_singal_button);
    tools::set_checked_quiet(mode == sweep_ui_manager::sweep_loop, form->sweeper_loop_button);
    tools::set_checked_quiet(stopped, form->sweeper_stop_button);
}

// Only a changed text counts; one that cannot be read, or whose unit is not
// the one the edit shows, shows the stored value again and stores nothing.
// Start and stop are held to the swept parameter's range, as its panel holds
// them; a level is typed as at the load and stored as the instrument sets it.
void sweep_manager::value_edited(edit_kind kind, QLineEdit *edit)
{
    const int p = stepper.swept_parameter();
    const double inf = std::numeric_limits<double>::infinity();
    component_description range;
    range.min = -inf;
    range.max = inf;
    range.unit = sweep_ui_manager::swept_unit(p);
    double factor = model.shown_factor(p);
    int code = cfg_sweep_start;
    switch (kind) {
    case edit_kind::start:
    case edit_kind::stop:
        code = kind == edit_kind::start ? cfg_sweep_start : cfg_sweep_stop;
        std::tie(range.min, range.max) = model.swept_range(p);
        break;
    case edit_kind::step:
        code = stored_step_type() != 0 ? cfg_sweep_step_percent : cfg_sweep_step;
        if (code == cfg_sweep_step_percent) {
            factor = 1.0;
            range.unit = QStringLiteral("%");
        } else {
            std::tie(range.min, range.max) = linear_step_range(p);
        }
        break;
    case edit_kind::step_time:
        code = cfg_sweep_step_time;
        range.min = sweep_engine::minimum_step_time_s;
        range.unit = QStringLiteral("s");
        factor = 1.0;
        break;
    }
    const line_edit_commit commit = line_edit_commit::take(edit, stepper.sweeper_value(code, p), range,
                                                           line_edit_commit::value_kind::real, factor);
    if (commit.what == line_edit_commit::outcome::send) {
        const double value = kind == edit_kind::step_time ? stepper.step_time_in_use(commit.value) : commit.value;
        store.set_sweeper_parameter(&value, code, p);
        setup_known = true;
    }
    if (commit.what != line_edit_commit::outcome::untouched)
        show_sweep_parameters(p);
}

// A linear step goes at most from start to stop; a one-point run (start at
// stop) has no span to hold it to.
std::pair<double, double> sweep_manager::linear_step_range(int p) const
{
    const double span = std::abs(stepper.sweeper_value(cfg_sweep_stop, p) - stepper.sweeper_value(cfg_sweep_start, p));
    const double inf = std::numeric_limits<double>::infinity();
    return span > 0 ? std::make_pair(-span, span) : std::make_pair(-inf, inf);
}

int sweep_manager::stored_step_type() const
{
    int32_t step_type = 0;
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    return step_type;
}

void sweep_manager::send(const sweep_engine::command &command)
{
    if (!command.text.isEmpty())
        emit to_app_config_command_signal(command.text, command.id);
}

void sweep_manager::engine_step()
{
    apply_step(stepper.tick());
    time_the_query();
}

void sweep_manager::apply_step(const sweep_engine::tick_result &result)
{
    for (const sweep_engine::asked_query &asked : result.asked)
        run_history->add_query(run_history->row_of(asked.run), asked.number, asked.value);
    for (const sweep_engine::command &command : result.commands)
        send(command);
    if (!result.asked.isEmpty())
        show_run_state(run_history->row_of(stepper.run_number()));
    if (result.what == sweep_engine::outcome::finished)
        emit sweep_finish_display_flush_signal_send(0);
    else if (result.what == sweep_engine::outcome::restart)
        emit sweep_start_initial_signal(sweep_ui_manager::sweep_loop);
}

// Every answer goes to the run that asked for it, whatever run is shown or
// running, docked or not: a dropped answer would break the order in which
// the later ones are placed.
void sweep_manager::take_sweep_points()
{
    std::vector<std::optional<sweep_answer_order::lines_taken>> taken;
    for (int i = 0; i < incoming_points.size() && !incoming_lines_taken.empty(); ++i) {
        taken.push_back(incoming_lines_taken.front());
        incoming_lines_taken.pop_front();
    }
    place_answers(stepper.take_answers(incoming_points, taken));
}

// A point takes its place among its run's points by its query, so a late
// answer stands where it was measured in the run file too; it is drawn in
// the display class shown.
void sweep_manager::place_answers(const sweep_answer_order::outcome &placed)
{
    QSet<int> changed = placed.changed_runs;
    for (const sweep_answer_order::placed_answer &answer : placed.answers) {
        const int row = run_history->row_of(answer.run);
        if (run_history->place(row, answer.query, answer.point))
            run_chart->redraw(run_history->at(row));
        changed.insert(answer.run);
    }
    for (int id : qAsConst(changed))
        show_run_state(run_history->row_of(id));
    if (!placed.answers.isEmpty())
        run_chart->auto_range();
}

void sweep_manager::new_run(int p, int id)
{
    sweep_run run(id, p, model.shown_factor(p), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    run.set_graph(run_chart->graph_for_run(p));
    run_history->append(run);
    run_chart->show_units();
    show_missing_points();
    run_chart->auto_range();
}

// A run or loop pass that ended before its first query has no place in
// the history; the newest run left is shown in its place.
void sweep_manager::drop_run_without_query()
{
    const int row = run_history->row_of(stepper.run_number());
    if (!run_history->has(row) || run_history->at(row).number() != 0)
        return;
    const bool shown = row == run_chart->shown_run();
    remove_run(row);
    if (shown && run_history->size() > 0)
        show_run(run_history->size() - 1);
}

// The answers still to come for a removed run, and a waiting export of it,
// go nowhere.
void sweep_manager::remove_run(int row)
{
    if (!run_history->has(row))
        return;
    stepper.forget_run(run_history->at(row).id());
    run_chart->release(run_history->at(row).graph());
    run_history->remove(row);
    run_chart->show_units();
    show_missing_points();
    run_chart->auto_range();
}

// The run's graph is shown, and what it lacks.
void sweep_manager::show_run(int row)
{
    run_chart->show_run(row);
    show_missing_points();
}

// The run's counts of missing points, from the answers' order, in its
// record: its History row and, while shown, the chart say them.
void sweep_manager::show_run_state(int row)
{
    if (!run_history->has(row))
        return;
    const int id = run_history->at(row).id();
    const sweep_answer_order &order = stepper.answers();
    const bool running = id == stepper.run_number() && stepper.run_mode() != 0 &&
                         stepper.current_state() != sweep_engine::state::idle;
    run_history->set_missing(row, order.missing(id), order.asked(id), order.unplaced(id), order.in_flight(id),
                             running);
    if (row == run_chart->shown_run())
        show_missing_points();
}

// Over the chart, for the run shown.
void sweep_manager::show_missing_points()
{
    const int row = run_chart->shown_run();
    const QString missing = row < 0 ? QString() : run_history->at(row).missing_text();
    QLabel *label = form->sweeper_missing_points_label;
    if (!missing.isEmpty())
        label->setText(QStringLiteral("Run %1 incomplete: %2").arg(run_history->at(row).number()).arg(missing));
    label->setVisible(!missing.isEmpty());
}

std::array<int, 2> sweep_manager::applied_sources() const
{
    return {input_sources.applied(0), input_sources.applied(1)};
}

void sweep_manager::tools_flush()
{
    chart_tools_display_flush_slot();
    emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
    const int inputs = model.description().instrument_channels;
    if (inputs > 0 && input_sources.update(store, inputs))
        run_chart->replot();
    flush_sweep_save();
}

// The points of the run the file is named after as rows, then the close.
void sweep_manager::flush_sweep_save()
{
    if (!export_file.is_pending())
        return;
    const int row = run_history->row_of(export_run_id);
    for (const auto &request :
         export_file.hand_over_rows(row >= 0 ? run_history->at(row).rows() : QVector<sweep_measure_info_t>{}))
        emit to_app_save_sample_data_signal(request);
}
