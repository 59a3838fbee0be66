/*
 * Connects an analyser window's chart interaction, panel commands and data snapshot to the rest of
 * the application by signals. A save click creates the file, and a later sample_save_process()
 * sends the graph's points as requests for the recorder. The derived window must call
 * chart_interaction_create() before saving, since both steps read the graph through the
 * interaction.
 */
#include "tools/analyser/analyser_window.h"

#include "tools/analyser/analyser_window_form.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <QLabel>

analyser_window::analyser_window(QWidget *parent, save_module_type module) : QWidget(parent), snapshot(module) {}

analyser_window::~analyser_window() = default;

bool analyser_window::save_file_write_failed(const QIODevice *file)
{
    // Reports about other files, or about one replaced by a newer start, leave the shown path
    // untouched.
    if (!snapshot.handed_over(file))
        return false;
    save_path_show(QString());
    return true;
}

void analyser_window::sample_save_process()
{
    // Checked first so that the graph's data is not gathered into a map on ticks with nothing to
    // save.
    if (!snapshot.is_pending())
        return;
    // take_requests() finishes before the first emit, so the snapshot is no longer pending while
    // receivers run.
    for (const analyser_snapshot::request &request :
         snapshot.take_requests(lock_in_chart_tools::graph_data_map(interaction->graph())))
        emit to_app_save_sample_data_signal(request);
}

void analyser_window::tick_signals_send()
{
    emit chart_tools_display_flush_signal_send();
    emit chart_range_overload_signal_send(overload_label);
    emit control_status_parameter_flush_signal_send();
}

void analyser_window::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void analyser_window::data_save_clicked_slot()
{
    if (snapshot.is_pending())
        return;
    // An empty chart also returns false but leaves the failure path empty, so only a real creation
    // failure is signalled.
    if (!snapshot.start_from_chart(instrument_model(), interaction->graph()->dataCount()) &&
        !snapshot.last_failure().path.isEmpty())
        emit save_file_create_failed_signal(snapshot.last_failure().path, snapshot.last_failure().reason);
    save_path_show(snapshot.path_text());
}

void analyser_window::chart_interaction_create(analyser_window_form &chart_side, const QStringList &graph_units,
                                               analyser_chart_interaction::hooks hooks)
{
    interaction = std::make_unique<analyser_chart_interaction>(chart_side, graph_units, std::move(hooks));
    overload_label = chart_side.chart_overload_label;
    using self = analyser_window;
    // Queued, so the slot runs from the event loop after the emitting tick has returned.
    connect(this, &self::chart_tools_display_flush_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_tools_display_flush_slot, Qt::QueuedConnection);
    connect(this, &self::chart_range_overload_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_range_overload_display_slot, Qt::QueuedConnection);
}

bool analyser_window::eventFilter(QObject *watched, QEvent *event)
{
    // Events can arrive before chart_interaction_create() has run, hence the null check.
    if (interaction && interaction->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void analyser_window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (interaction)
        interaction->window_resized();
}
