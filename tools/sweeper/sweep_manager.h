#pragma once

#include "tools/analyser/analyser_snapshot.h"
#include "tools/plotter/plotter_input_sources.h"
#include "tools/sweeper/sweep_engine.h"
#include "tools/sweeper/sweep_history.h"
#include "tools/sweeper/sweep_run_chart.h"
#include "tools/sweeper/sweep_ui_manager.h"

#include "lockin/measure_batch_intake.h"

#include "link/app_config_signal_info_t.h"
#include "link/save_sample_t.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "toolkit/chart_context.h"

#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <utility>

class QCPAbstractPlottable;
class QIODevice;
class QLabel;
class QLineEdit;
class QMouseEvent;
class analyser_side_menu;
struct sweep_manager_form;

// The sweeper tool window: steps an oscillator frequency or a sine-output
// level (sweep_engine), charts the instrument's answer to a "RALL?" query at
// every step against the swept value, keeps every run as one record of its
// history (sweep_history), and exports the run shown.
//
// A run's record holds its points, its counts of missing points and its
// graph: its History row, its curve (sweep_run_chart) and its run file read
// only it. Each answer goes to the run that asked for it, whatever run is
// shown, at its place among the run's points. A run that lost points says so
// in its History row, over the chart while shown, and in its run file; its
// curve has a gap at each point missing.
//
// Its display app (sweeper_display_app) calls display_refresh_tick every
// 50 ms and hands it sweep points; the window steps and charts only while
// docked in a tab. A step's query and the next value go out as soon as they
// may (the step time over, the answer in), not on the tick.
class sweep_manager : public QWidget
{
    Q_OBJECT

public:
    sweep_manager(QWidget *parent, double tick_period);
    ~sweep_manager() override;

    // Sweep points received: each goes to its query at once, and an answer
    // in frees its step.
    void sample_data_append(const app_measure_batch_ptr &batch);
    void sample_data_append(const QVector<sweep_measure_info_t> &points);
    // The intake of the received answers and their waits, docked
    // or not; docked, also one engine step and, every third tick, the chart
    // tools, the input watch and a waiting export.
    void display_refresh_tick();
    // The recorder could not write a file: when it is this window's export,
    // the save page shows no path any more, and the result is true.
    bool save_file_write_failed(const QIODevice *file);

    // Points the run lost so far, and the queries it sent.
    int missing_points(int run) const;
    int asked_points(int run) const;

    bool is_built() const { return built; }
    const sweep_engine &engine() const { return stepper; }
    const QVector<sweep_run> &runs() const { return run_history->runs(); }
    // Test seam: the monotonic clock the steps are timed on (nanoseconds).
    void set_clock_for_tests(const sweep_engine::clock &now);
    chart_context *context() const { return run_chart->context(); }
    sweep_history *history() const { return run_history; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<sweep_measure_info_t> save);
    // A command text and the id the link gives back with it.
    void to_app_config_command_signal(QString text, quint64 id);
    void chart_range_overload_signal_send(QLabel *label);
    void sweep_finish_display_flush_signal_send(uint type);
    void sweep_start_initial_signal(sweep_ui_manager::sweep_active_mode_type mode);
    void update_parameters_display_signal(int index);
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    // Command texts the link has just written, every window's, in order,
    // with their ids, when the write began (steady clock, ns) and the
    // line's number on its connection (command_ledger).
    void commands_written_slot(QStringList texts, QVector<quint64> ids, qint64 began_ns, quint64 line);
    // Command texts the link will never write, with their ids.
    void commands_dropped_slot(QStringList texts, QVector<quint64> ids);
    // For each answer of the batches that follow, in order: the last
    // command line of its connection the instrument had surely taken
    // before it, and whether the answer itself shows that was all it had
    // taken (command_ledger::answer_came).
    void answer_lines_taken_slot(QVector<quint64> lines_taken, QVector<bool> sure);
    void interface_rebuild_slot(QString json);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> events);
    void chart_tools_display_flush_slot();
    void sweep_finish_display_flush_slot(uint type);
    void on_sweeper_parameters_combox_currentIndexChanged(int index);
    void on_sweeper_step_type_combox_currentIndexChanged(int index);
    void on_sweeper_start_value_edit_editingFinished();
    void on_sweeper_stop_value_edit_editingFinished();
    void on_sweeper_step_value_edit_editingFinished();
    void on_sweeper_step_time_value_edit_editingFinished();
    void on_sweeper_singal_button_clicked();
    void on_sweeper_loop_button_clicked();
    void on_sweeper_stop_button_clicked();
    void on_sweeper_chart_display_class_currentIndexChanged(const QString &text);
    void on_chart_vertical_button_clicked();
    void on_chart_horizontal_zoom_button_clicked();
    void on_chart_auto_button_clicked();
    void on_save_save_file_button_clicked();
    void on_history_list_view_clicked(const QModelIndex &index);
    void on_chart_limit_cursor_display_button_clicked();
    void on_chart_trace_cursor_display_button_clicked();
    void chart_move_event_handle_slot(QMouseEvent *event);
    void chart_graph_select_slot(QCPAbstractPlottable *plottable, int data_index, QMouseEvent *event);
    void chart_range_overload_display_slot(QLabel *label_text);
    void on_history_clear_all_button_clicked();
    void on_history_clear_button_clicked();
    void on_bw_mode_combox_currentIndexChanged(int index);
    void on_chart_xaxis_log_display_button_clicked();
    void on_chart_yaxis_log_display_button_clicked();
    void sweep_start_sweep_initial_slot(sweep_ui_manager::sweep_active_mode_type active_mode_type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class edit_kind { start, stop, step, step_time };

    void connect_form();
    void load_help_notes();
    void show_store_parameters();
    void show_sweep_parameters(int p);
    void show_step(int p, int step_type);
    void set_run_mode_widgets(int mode);
    void value_edited(edit_kind kind, QLineEdit *edit);
    std::pair<double, double> linear_step_range(int p) const;
    int stored_step_type() const;

    void engine_step();
    void step_when_ready();
    void time_the_query();
    void apply_step(const sweep_engine::tick_result &result);
    void take_answers_now();
    void take_sweep_points();
    void place_answers(const sweep_answer_order::outcome &placed);
    void send(const sweep_engine::command &command);
    void new_run(int p, int id);
    void next_loop_pass();
    void drop_run_without_query();
    void remove_run(int row);
    void show_run_state(int row);
    void show_missing_points();
    std::array<int, 2> applied_sources() const;
    void show_run(int row);
    void tools_flush();
    void flush_sweep_save();

    std::unique_ptr<sweep_manager_form> form;
    std::unique_ptr<analyser_side_menu> side_menu;
    sweep_ui_manager model;
    sweep_engine::clock test_clock;
    sweep_engine stepper;
    // Fires when the standing value has stood its step time: its query goes
    // out then, not at the next tick.
    QTimer query_timer;
    device_state_store store;
    bool built = false;
    // The store holds the set-up the user sees: a page was loaded or an edit
    // made since the rebuild. Only then is the page saved.
    bool setup_known = false;
    sweep_history *run_history = nullptr;
    std::unique_ptr<sweep_run_chart> run_chart;
    // The engine's number of the run a waiting Save Data writes: the one
    // shown at the click.
    int export_run_id = -1;
    // What came since the last tick, held as the batches themselves; the
    // tick takes it into incoming_points, whose memory serves every tick.
    measure_batch_intake<sweep_measure_info_t> incoming{QStringLiteral("sweeper")};
    QVector<sweep_measure_info_t> incoming_points;
    // The lines taken before each answer not yet taken, oldest first.
    std::deque<sweep_answer_order::lines_taken> incoming_lines_taken;
    int tools_flush_count = 0;
    plotter_input_sources input_sources;
    analyser_snapshot export_file{save_module_sweep};
};

Q_DECLARE_METATYPE(sweep_ui_manager::sweep_active_mode_type)
