#include "tools/spectrum/spectrum_interface_manager.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/spectrum_window_form.h"
#include "tools/spectrum/spectrum_menu.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QLabel>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

const QString last_user = QStringLiteral("last");
constexpr int volts_units = 5;

std::unique_ptr<spectrum_window_form> built_form(QWidget *window)
{
    auto form = std::make_unique<spectrum_window_form>();
    form->setup_ui(window, "spectrum_interface_manager");
    return form;
}

} // namespace

spectrum_interface_manager::spectrum_interface_manager(QWidget *parent) : QWidget(parent), form(built_form(this))
{
    setStyleSheet(tools::read_text_file(QStringLiteral(":/qss/qss/frequency_spectrum_interface_light_style.qss")));
    model = new spectrum_ui_manager(this);
    analyser_chart_interaction::hooks hooks;
    hooks.cursor_type = [this] { return model->cursor_type(); };
    hooks.cursor_line = [this] { return model->menu() ? model->menu()->cursor_line() : 0; };
    hooks.write_readout = [this] { write_readout(); };
    hooks.show_panel_page = [this](int page) {
        if (interface_built)
            model->spectrum_menu_page_switch(page);
    };
    interaction = std::make_unique<analyser_chart_interaction>(form->chart_side, chart_tools::axis_units(volts_units),
                                                               std::move(hooks));

    qRegisterMetaType<QList<qreal>>("QList<qreal>");
    qRegisterMetaType<QSharedPointer<spectrum_points>>("QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>>");
    // Drawing, markers and the overload label run after the tick, each as an
    // event of its own, in this order.
    using self = spectrum_interface_manager;
    connect(this, &self::chart_data_display_flush_signal_send, this, &self::chart_data_display_flush_slot,
            Qt::QueuedConnection);
    connect(this, &self::chart_tools_display_flush_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_tools_display_flush_slot, Qt::QueuedConnection);
    connect(this, &self::chart_range_overload_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_range_overload_display_slot, Qt::QueuedConnection);
}

spectrum_interface_manager::~spectrum_interface_manager()
{
    page_save(last_user);
}

void spectrum_interface_manager::sample_data_append(const QVector<rxy_measure_info_t> &records)
{
    sample_buffer += records;
}

void spectrum_interface_manager::display_refresh_tick()
{
    if (interface_built && tools::is_in_tab_widget(this)) {
        if (model->is_running())
            spectrum_data_process();
        emit chart_tools_display_flush_signal_send();
        emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
        sample_save_process();
    }
    sample_buffer.clear();
}

void spectrum_interface_manager::save_file_write_failed(const QIODevice *file)
{
    if (snapshot.handed_over(file))
        model->save_path_show(QString());
}

void spectrum_interface_manager::interface_rebuild_slot(QString)
{
    interface_built = false;
    page_values_loaded = false;
    model->spectrum_menu_destroy();
    if (!model->description_update())
        return;
    model->spectrum_menu_create(form->chart_side.tool_bar_function_tab_widget);
    connect_menu();
    model->spectrum_menu_page_switch(interaction->page());
    // Magnitudes span decades: the value axis starts logarithmic.
    chart_context *context = interaction->context();
    context->key_log = false;
    context->value_log = true;
    chart_tools::set_log_axes(false, true, form->chart_side.chart_xaxis_log_display_button,
                              form->chart_side.chart_yaxis_log_display_button, form->chart_side.chart);
    interaction->cursors_follow_axes();
    interface_built = true;
}

void spectrum_interface_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point)
{
    for (const auto &event : qAsConst(display_point)) {
        if (event.first == app_event_config_save) {
            page_save(event.second);
        } else if (event.first == app_event_config_load && model->menu()) {
            model->spectrum_page_load(event.second);
            page_values_loaded = true;
        }
    }
}

void spectrum_interface_manager::chart_data_display_flush_slot(QSharedPointer<spectrum_points> data)
{
    chart_context *context = interaction->context();
    model->graph_units_update(interaction->graph());
    if (!data || data->first.isEmpty()) {
        chart_tools::auto_range(context);
        return;
    }
    chart_tools::set_graph_data(data->first, data->second, interaction->graph());
    chart_tools::auto_range(context);
    interaction->data_drawn();
}

void spectrum_interface_manager::control_status_parameter_flush_slot() {}

void spectrum_interface_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void spectrum_interface_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    model->set_running(status);
}

void spectrum_interface_manager::chart_cursor_type_slot(int set_value)
{
    model->set_cursor_type(set_value);
    interaction->show_cursor_type(set_value);
}

void spectrum_interface_manager::chart_cursor_line_slot(int index)
{
    model->set_cursor_line(index);
}

// A click while a snapshot waits does nothing; a file that could not be
// created leaves the path empty and nothing waiting.
void spectrum_interface_manager::data_save_clicked_slot()
{
    if (snapshot.is_pending())
        return;
    snapshot.start(model->description().model);
    model->save_path_show(snapshot.file_path());
}

bool spectrum_interface_manager::eventFilter(QObject *watched, QEvent *event)
{
    if (interaction && interaction->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void spectrum_interface_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (interaction)
        interaction->window_resized();
}

void spectrum_interface_manager::connect_menu()
{
    using self = spectrum_interface_manager;
    spectrum_menu *menu = model->menu();
    spectrum_ui_manager *settings = model;
    connect(menu, &spectrum_menu::chart_active_signal, this, &self::chart_wave_run_stop_button_clicked_slot);
    connect(menu, &spectrum_menu::chart_display_source_signal, settings, &spectrum_ui_manager::set_source);
    connect(menu, &spectrum_menu::chart_display_length_signal, settings, &spectrum_ui_manager::set_length);
    connect(menu, &spectrum_menu::fft_windows_type_signal, settings, &spectrum_ui_manager::set_window_position);
    connect(menu, &spectrum_menu::chart_cursor_type_signal, this, &self::chart_cursor_type_slot);
    connect(menu, &spectrum_menu::chart_cursor_line_signal, this, &self::chart_cursor_line_slot);
    connect(menu, &spectrum_menu::save_data_signal, this, &self::data_save_clicked_slot);
}

// At most one spectrum a tick, when the tick's records complete a block.
void spectrum_interface_manager::spectrum_data_process()
{
    if (sample_buffer.isEmpty())
        return;
    const std::optional<lock_in_math::spectrum_result> spectrum = model->spectrum_compute(sample_buffer);
    if (spectrum)
        emit chart_data_display_flush_signal_send(
            QSharedPointer<spectrum_points>::create(spectrum->first, spectrum->second));
}

void spectrum_interface_manager::sample_save_process()
{
    if (!snapshot.is_pending())
        return;
    for (const analyser_snapshot::request &request :
         snapshot.take_requests(chart_tools::graph_data_map(interaction->graph())))
        emit to_app_save_sample_data_signal(request);
}

// Only the settings of a panel that took the user's page during this
// connection may become a page: a fresh panel's start values would
// overwrite the user's.
void spectrum_interface_manager::page_save(const QString &user)
{
    if (interface_built && page_values_loaded)
        model->spectrum_page_save(user);
}

void spectrum_interface_manager::write_readout()
{
    model->cursor_readout_update(model->cursor_type(), interaction->cursors(), interaction->readout());
}
