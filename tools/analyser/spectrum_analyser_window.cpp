/*
 * Carries a spectrum from a window's calculation to its chart through a queued signal to itself.
 * draw_later marks the drawing as queued and emits the points; the slot runs later from the event
 * loop, gives up if the drawing is no longer current, and otherwise sets the graph and fits the
 * axes. chart_interaction_create has to come before the first draw_later, since it makes that
 * connection.
 */
#include "tools/analyser/spectrum_analyser_window.h"

#include "tools/analyser/spectrum_window_form.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/qcustomplot_header.h"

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
    : analyser_window(parent, module), form(built_form(this, object_name))
{
}

// Stands here because the header only declares spectrum_window_form, and unique_ptr needs the
// complete type to delete it.
spectrum_analyser_window::~spectrum_analyser_window() = default;

void spectrum_analyser_window::chart_data_display_flush_slot(QSharedPointer<spectrum_points> data)
{
    if (!interaction->drawing_current())
        return;
    chart_context *context = interaction->context();
    graph_units_refresh();
    // Without points the graph is not given new data and data_drawn is not called; the axes are
    // still fitted.
    if (!data || data->first.isEmpty()) {
        chart_tools::auto_range(context);
        return;
    }
    chart_tools::set_graph_data(data->first, data->second, interaction->graph());
    chart_tools::auto_range(context);
    interaction->data_drawn();
}

void spectrum_analyser_window::draw_later(const lock_in_math::spectrum_result &spectrum)
{
    interaction->drawing_queued();
    // The points go into a shared object of their own, since the caller's spectrum may be gone
    // when the slot runs.
    emit chart_data_display_flush_signal_send(QSharedPointer<spectrum_points>::create(spectrum.first, spectrum.second));
}

void spectrum_analyser_window::chart_interaction_create(const QStringList &graph_units,
                                                        analyser_chart_interaction::hooks hooks)
{
    // Qt has to know the type of a queued argument to keep it until delivery.
    qRegisterMetaType<QList<qreal>>("QList<qreal>");
    qRegisterMetaType<QSharedPointer<spectrum_points>>("QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>>");
    connect(this, &spectrum_analyser_window::chart_data_display_flush_signal_send, this,
            &spectrum_analyser_window::chart_data_display_flush_slot, Qt::QueuedConnection);
    analyser_window::chart_interaction_create(form->chart_side, graph_units, std::move(hooks));
}
