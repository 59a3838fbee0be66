#include "tools/analyser/spectrum_analyser_window.h"

#include "tools/analyser/spectrum_window_form.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <QLabel>

namespace {

using chart_tools = lock_in_chart_tools;

std::unique_ptr<spectrum_window_form> built_form(QWidget *window, const char *object_name)
{
    auto form = std::make_unique<spectrum_window_form>();
    form->setup_ui(window, object_name);
    return form;
}

} // namespace

spectrum_analyser_window::spectrum_analyser_window(QWidget *parent, const char *object_name,
                                                   save_module_type module)
    : QWidget(parent), form(built_form(this, object_name)), snapshot(module)
{
}

spectrum_analyser_window::~spectrum_analyser_window() = default;

bool spectrum_analyser_window::save_file_write_failed(const QIODevice *file)
{
    if (!snapshot.handed_over(file))
        return false;
    save_path_show(QString());
    return true;
}

void spectrum_analyser_window::chart_data_display_flush_slot(QSharedPointer<spectrum_points> data)
{
    chart_context *context = interaction->context();
    graph_units_refresh();
    if (!data || data->first.isEmpty()) {
        chart_tools::auto_range(context);
        return;
    }
    chart_tools::set_graph_data(data->first, data->second, interaction->graph());
    chart_tools::auto_range(context);
    interaction->data_drawn();
}

void spectrum_analyser_window::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void spectrum_analyser_window::data_save_clicked_slot()
{
    if (snapshot.is_pending())
        return;
    if (!snapshot.start_from_chart(instrument_model(), interaction->graph()->dataCount()) &&
        !snapshot.last_failure().path.isEmpty())
        emit save_file_create_failed_signal(snapshot.last_failure().path, snapshot.last_failure().reason);
    save_path_show(snapshot.path_text());
}

void spectrum_analyser_window::chart_interaction_create(const QStringList &graph_units,
                                                        analyser_chart_interaction::hooks hooks)
{
    interaction = std::make_unique<analyser_chart_interaction>(form->chart_side, graph_units, std::move(hooks));

    qRegisterMetaType<QList<qreal>>("QList<qreal>");
    qRegisterMetaType<QSharedPointer<spectrum_points>>("QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>>");
    using self = spectrum_analyser_window;
    connect(this, &self::chart_data_display_flush_signal_send, this, &self::chart_data_display_flush_slot,
            Qt::QueuedConnection);
    connect(this, &self::chart_tools_display_flush_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_tools_display_flush_slot, Qt::QueuedConnection);
    connect(this, &self::chart_range_overload_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_range_overload_display_slot, Qt::QueuedConnection);
}

void spectrum_analyser_window::sample_save_process()
{
    if (!snapshot.is_pending())
        return;
    for (const analyser_snapshot::request &request :
         snapshot.take_requests(chart_tools::graph_data_map(interaction->graph())))
        emit to_app_save_sample_data_signal(request);
}

bool spectrum_analyser_window::eventFilter(QObject *watched, QEvent *event)
{
    if (interaction && interaction->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void spectrum_analyser_window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (interaction)
        interaction->window_resized();
}
