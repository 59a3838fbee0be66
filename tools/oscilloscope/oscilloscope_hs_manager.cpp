#include "tools/oscilloscope/oscilloscope_hs_manager.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/oscilloscope/osci_menu.h"
#include "tools/oscilloscope/oscilloscope_hs_manager_form.h"
#include "tools/oscilloscope/oscilloscope_trigger.h"
#include "tools/oscilloscope/oscilloscope_ui_manager.h"

#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

#include <QLabel>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

const QString last_user = QStringLiteral("last");
constexpr int light_theme = 0;
constexpr int volts_units = 0;

} // namespace

oscilloscope_hs_manager::oscilloscope_hs_manager(QWidget *parent)
    : QWidget(parent), form(std::make_unique<oscilloscope_hs_manager_form>()), owner_widget(parent)
{
    form->setup_ui(this);
    style_sheet_apply(light_theme);
    model = new oscilloscope_ui_manager(this);
    analyser_chart_interaction::hooks hooks;
    hooks.cursor_type = [this] { return model->scope_value(cfg_scope_cursor_type); };
    hooks.cursor_line = [this] { return model->scope_value(cfg_scope_cursor_line); };
    hooks.write_readout = [this] { write_readout(); };
    hooks.show_panel_page = [this](int page) {
        if (interface_built)
            model->osci_menu_page_switch(page);
    };
    interaction = std::make_unique<analyser_chart_interaction>(form->chart_side, chart_tools::axis_units(volts_units),
                                                               std::move(hooks));

    qRegisterMetaType<QSharedPointer<QVector<qreal>>>("QSharedPointer<QVector<qreal>>");
    // Drawing, markers, the overload label and the read-back run after the
    // tick, each as an event of its own, in this order.
    connect(this, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, this,
            &oscilloscope_hs_manager::chart_data_display_flush_slot, Qt::QueuedConnection);
    connect(this, &oscilloscope_hs_manager::chart_tools_display_flush_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_tools_display_flush_slot, Qt::QueuedConnection);
    connect(this, &oscilloscope_hs_manager::chart_range_overload_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_range_overload_display_slot, Qt::QueuedConnection);
    connect(this, &oscilloscope_hs_manager::control_status_parameter_flush_signal_send, this,
            &oscilloscope_hs_manager::control_status_parameter_flush_slot, Qt::QueuedConnection);
}

oscilloscope_hs_manager::~oscilloscope_hs_manager()
{
    page_save(last_user);
}

void oscilloscope_hs_manager::sample_data_append(const app_measure_batch_ptr &batch)
{
    raw_samples.append(batch);
}

void oscilloscope_hs_manager::sample_data_append(const QVector<scope_measure_info_t> &samples)
{
    raw_samples.append(samples);
}

void oscilloscope_hs_manager::display_refresh_tick()
{
    raw_samples.tick();
}

bool oscilloscope_hs_manager::save_file_write_failed(const QIODevice *file)
{
    if (!snapshot.handed_over(file))
        return false;
    model->save_path_show(QString());
    return true;
}

void oscilloscope_hs_manager::interface_rebuild_slot(QString)
{
    interface_built = false;
    page_values_refreshed = false;
    raw_samples.forget();
    model->osci_menu_destroy();
    if (!model->description_update())
        return;
    model->osci_menu_create(form->chart_side.tool_bar_function_tab_widget);
    connect_menu();
    interface_built = true;
    // The new panel starts running on its first source; the chart follows it
    // and shows the tool bar's page.
    osci_menu *menu = model->menu();
    chart_running = menu->run_state();
    model->osci_menu_page_switch(interaction->page());
    chart_trigger_source_slot(menu->source_text());
}

void oscilloscope_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point)
{
    for (const auto &event : qAsConst(display_point)) {
        if (event.first == app_event_config_save)
            page_save(event.second);
        else if (event.first == app_event_config_load)
            emit to_app_config_command_signal(model->scope_page_load(event.second));
    }
}

void oscilloscope_hs_manager::chart_data_display_flush_slot(QSharedPointer<QVector<qreal>> data)
{
    chart_context *context = interaction->context();
    const std::optional<double> dt = model->sample_interval(model->scope_value(cfg_scope_rate_divider));
    if (!data || data->isEmpty() || !dt) {
        chart_tools::auto_range(context);
        return;
    }
    oscilloscope_ui_manager::trigger_window_extract(*data, model->trigger_level(), model->scope_value(cfg_scope_length),
                                                    *dt, model->scope_value(cfg_scope_trigger_edge), context);
    interaction->data_drawn();
}

void oscilloscope_hs_manager::control_status_parameter_flush_slot()
{
    if (!model->menu())
        return;
    model->osci_menu_status_flush();
    page_values_refreshed = true;
    raw_samples.follow_shown_setting();
}

void oscilloscope_hs_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void oscilloscope_hs_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    chart_running = status;
}

void oscilloscope_hs_manager::chart_trigger_source_slot(QString source)
{
    current_input = model->source_is_current_input(source);
    oscilloscope_ui_manager::graph_units_update(current_input, interaction->graph());
    interaction->cursors_follow_axes();
}

void oscilloscope_hs_manager::chart_trigger_edge_slot(int index)
{
    model->set_scope_value(cfg_scope_trigger_edge, index);
}

void oscilloscope_hs_manager::chart_trigger_level_slot(double set_value)
{
    model->set_trigger_level(set_value);
}

void oscilloscope_hs_manager::chart_cursor_type_slot(int set_value)
{
    model->set_scope_value(cfg_scope_cursor_type, set_value);
    interaction->show_cursor_type(set_value);
}

void oscilloscope_hs_manager::chart_cursor_line_slot(int index)
{
    model->set_scope_value(cfg_scope_cursor_line, index);
}

void oscilloscope_hs_manager::new_measure_menu_display_slot()
{
    model->measure_menu_open(owner_widget ? owner_widget->parentWidget() : nullptr);
}

void oscilloscope_hs_manager::measure_numeric_display_slot(QList<QPair<QVariant, QString>> &set_value)
{
    if (!set_value.isEmpty() && model)
        model->measure_values_show(set_value);
}

// A click while a snapshot waits does nothing; a file that could not be
// created leaves the path empty and nothing waiting; a chart without points
// gets no file, and the path box says that nothing is captured yet.
void oscilloscope_hs_manager::data_save_clicked_slot()
{
    if (snapshot.is_pending())
        return;
    if (!snapshot.start_from_chart(model->description().model, interaction->graph()->dataCount()) &&
        !snapshot.last_failure().path.isEmpty())
        emit save_file_create_failed_signal(snapshot.last_failure().path, snapshot.last_failure().reason);
    model->save_path_show(snapshot.path_text());
}

bool oscilloscope_hs_manager::eventFilter(QObject *watched, QEvent *event)
{
    if (interaction && interaction->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void oscilloscope_hs_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (interaction)
        interaction->window_resized();
}

void oscilloscope_hs_manager::style_sheet_apply(int theme)
{
    const QString path = theme == light_theme ? QStringLiteral(":/qss/qss/oscilloscope_interface_light_style.qss")
                                              : QStringLiteral(":/qss/qss/oscilloscope_interface_dark_style.qss");
    setStyleSheet(tools::read_text_file(path));
}

void oscilloscope_hs_manager::connect_menu()
{
    using self = oscilloscope_hs_manager;
    osci_menu *menu = model->menu();
    connect(menu, &osci_menu::command_signal, this, &self::config_command_slot);
    connect(menu, &osci_menu::command_signal, this, [this] { raw_samples.follow_shown_setting(); });
    connect(menu, &osci_menu::chart_active_signal, this, &self::chart_wave_run_stop_button_clicked_slot);
    connect(menu, &osci_menu::chart_trigger_source_signal, this, &self::chart_trigger_source_slot);
    connect(menu, &osci_menu::chart_trigger_edge_signal, this, &self::chart_trigger_edge_slot);
    connect(menu, &osci_menu::chart_trigger_level_signal, this, &self::chart_trigger_level_slot);
    connect(menu, &osci_menu::chart_cursor_type_signal, this, &self::chart_cursor_type_slot);
    connect(menu, &osci_menu::chart_cursor_line_signal, this, &self::chart_cursor_line_slot);
    connect(menu, &osci_menu::new_measure_signal, this, &self::new_measure_menu_display_slot);
    connect(menu, &osci_menu::save_data_signal, this, &self::data_save_clicked_slot);
}

raw_sample_display::hooks oscilloscope_hs_manager::raw_sample_hooks()
{
    raw_sample_display::hooks hooks;
    hooks.in_view = [this] { return interface_built && tools::is_in_tab_widget(this); };
    hooks.running = [this] { return chart_running; };
    hooks.shown = [this]() -> std::optional<raw_sample_capture::setting> {
        if (const osci_menu *menu = model->menu())
            return menu->shown_setting();
        return std::nullopt;
    };
    hooks.reported = [this] { return capture_setting(); };
    hooks.clock_hz = [this] { return model->description().dma_adc_clock.value; };
    hooks.chart = [this]() -> analyser_chart_interaction & { return *interaction; };
    hooks.serve_snapshot = [this] { sample_save_process(); };
    hooks.snapshot_pending = [this] { return snapshot.is_pending(); };
    hooks.restarted = [this](const raw_sample_capture::setting &coming) { capture_restarted(coming); };
    hooks.take = [this](const QVector<double> &capture) {
        wave_data_process(capture);
        measure_data_process(capture);
    };
    hooks.tick_done = [this] {
        emit chart_tools_display_flush_signal_send();
        emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
        emit control_status_parameter_flush_signal_send();
    };
    return hooks;
}

// The capture goes to the chart once whole; an empty one only auto-ranges.
void oscilloscope_hs_manager::wave_data_process(const QVector<double> &capture)
{
    emit chart_data_display_flush_signal_send(QSharedPointer<QVector<qreal>>::create(capture));
}

raw_sample_capture::setting oscilloscope_hs_manager::capture_setting() const
{
    return {model->scope_value(cfg_scope_rate_divider), model->scope_value(cfg_scope_length),
            model->scope_value(cfg_scope_source)};
}

// What the chart showed, if anything, was taken at another time, rate,
// length or source: it goes at once, and the time axis shows the span of
// the capture to come.
void oscilloscope_hs_manager::capture_restarted(const raw_sample_capture::setting &coming)
{
    const std::optional<double> dt = model->sample_interval(coming.rate_divider);
    if (!dt) {
        interaction->clear_drawn(0, 0);
        return;
    }
    const oscilloscope_trigger::displayed_window shown =
        oscilloscope_trigger::window_around(-1, coming.length, coming.length, *dt);
    interaction->clear_drawn(shown.first_key_s, shown.first_key_s + (shown.count - 1) * *dt);
}

void oscilloscope_hs_manager::measure_data_process(const QVector<double> &capture)
{
    if (capture.isEmpty())
        return;
    const scope_measurements::measurement_list measured = model->scope_measure_compute(
        model->scope_value(cfg_scope_rate_divider), model->scope_value(cfg_scope_trigger_edge),
        model->measurements_in_amperes(), capture);
    if (!measured.isEmpty())
        model->measure_values_show(measured);
}

void oscilloscope_hs_manager::sample_save_process()
{
    if (!snapshot.is_pending())
        return;
    for (const analyser_snapshot::request &request :
         snapshot.take_requests(chart_tools::graph_data_map(interaction->graph())))
        emit to_app_save_sample_data_signal(request);
}

// Only a built window whose panel was refreshed during this connection
// holds this instrument's values; any other would overwrite the page with
// values of another instrument or of none.
void oscilloscope_hs_manager::page_save(const QString &user)
{
    if (interface_built && page_values_refreshed)
        model->scope_page_save(user);
}

void oscilloscope_hs_manager::write_readout()
{
    oscilloscope_ui_manager::cursor_readout_update(current_input, model->scope_value(cfg_scope_cursor_type),
                                                   interaction->cursors(), interaction->readout());
}
