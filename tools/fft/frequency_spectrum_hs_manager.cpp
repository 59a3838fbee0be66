#include "tools/fft/frequency_spectrum_hs_manager.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/spectrum_window_form.h"
#include "tools/fft/fft_menu.h"

#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLabel>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

const QString last_user = QStringLiteral("last");
constexpr int light_theme = 0;
constexpr int dbv_units = 9;

std::unique_ptr<spectrum_window_form> built_form(QWidget *window)
{
    auto form = std::make_unique<spectrum_window_form>();
    form->setup_ui(window, "frequency_spectrum_hs_manager");
    return form;
}

} // namespace

frequency_spectrum_hs_manager::frequency_spectrum_hs_manager(QWidget *parent)
    : QWidget(parent), form(built_form(this))
{
    style_sheet_apply(light_theme);
    model = new frequency_spectrum_ui_manager(this);
    analyser_chart_interaction::hooks hooks;
    hooks.cursor_type = [this] { return model->fft_value(cfg_fft_cursor_type); };
    hooks.cursor_line = [this] { return model->fft_value(cfg_fft_cursor_line); };
    hooks.write_readout = [this] { write_readout(); };
    hooks.show_panel_page = [this](int page) {
        if (interface_built)
            model->fft_menu_page_switch(page);
    };
    interaction = std::make_unique<analyser_chart_interaction>(form->chart_side, chart_tools::axis_units(dbv_units),
                                                               std::move(hooks));

    qRegisterMetaType<QList<qreal>>("QList<qreal>");
    qRegisterMetaType<QSharedPointer<spectrum_points>>("QSharedPointer<std::pair<QVector<qreal>, QVector<qreal>>>");
    // Drawing, markers, the overload label and the read-back run after the
    // tick, each as an event of its own, in this order.
    using self = frequency_spectrum_hs_manager;
    connect(this, &self::chart_data_display_flush_signal_send, this, &self::chart_data_display_flush_slot,
            Qt::QueuedConnection);
    connect(this, &self::chart_tools_display_flush_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_tools_display_flush_slot, Qt::QueuedConnection);
    connect(this, &self::chart_range_overload_signal_send, interaction.get(),
            &analyser_chart_interaction::chart_range_overload_display_slot, Qt::QueuedConnection);
    connect(this, &self::control_status_parameter_flush_signal_send, this, &self::control_status_parameter_flush_slot,
            Qt::QueuedConnection);
}

frequency_spectrum_hs_manager::~frequency_spectrum_hs_manager()
{
    page_save(last_user);
}

void frequency_spectrum_hs_manager::sample_data_append(const QVector<scope_measure_info_t> &samples)
{
    sample_buffer += samples;
}

void frequency_spectrum_hs_manager::display_refresh_tick()
{
    if (interface_built && tools::is_in_tab_widget(this)) {
        if (chart_running)
            fft_data_process();
        emit chart_tools_display_flush_signal_send();
        emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
        emit control_status_parameter_flush_signal_send();
        sample_save_process();
    }
    sample_buffer.clear();
}

void frequency_spectrum_hs_manager::save_file_write_failed(const QIODevice *file)
{
    if (snapshot.handed_over(file))
        model->save_path_show(QString());
}

void frequency_spectrum_hs_manager::interface_rebuild_slot(QString)
{
    interface_built = false;
    page_values_refreshed = false;
    model->fft_menu_destroy();
    if (!model->description_update())
        return;
    model->fft_menu_create(form->chart_side.tool_bar_function_tab_widget);
    connect_menu();
    interface_built = true;
    fft_menu *menu = model->menu();
    chart_running = menu->run_state();
    model->fft_menu_page_switch(interaction->page());
    // The box, the panel, the store and the transform use one window from
    // here on: the store's, unless it holds none of the list.
    const int stored_window = model->fft_value(cfg_fft_window);
    menu->set_fft_window(stored_window >= 0 && stored_window < fft_menu::window_positions ? stored_window
                                                                                         : fft_menu::hanning_position);
    chart_trigger_source_slot(menu->source_text());
}

void frequency_spectrum_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point)
{
    for (const auto &event : qAsConst(display_point)) {
        if (event.first == app_event_config_save)
            page_save(event.second);
        else if (event.first == app_event_config_load)
            emit to_app_config_command_signal(model->fft_page_load(event.second));
    }
}

void frequency_spectrum_hs_manager::chart_data_display_flush_slot(QSharedPointer<spectrum_points> data)
{
    chart_context *context = interaction->context();
    if (!data || data->first.isEmpty()) {
        chart_tools::auto_range(context);
        return;
    }
    chart_tools::set_graph_data(data->first, data->second, interaction->graph());
    chart_tools::auto_range(context);
    interaction->data_drawn();
}

void frequency_spectrum_hs_manager::control_status_parameter_flush_slot()
{
    if (!model->menu())
        return;
    model->fft_menu_status_flush();
    page_values_refreshed = true;
}

void frequency_spectrum_hs_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void frequency_spectrum_hs_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    chart_running = status;
}

void frequency_spectrum_hs_manager::chart_trigger_source_slot(QString source)
{
    current_input = model->source_is_current_input(source);
    frequency_spectrum_ui_manager::graph_units_update(current_input, interaction->graph());
    interaction->cursors_follow_axes();
}

void frequency_spectrum_hs_manager::chart_cursor_type_slot(int set_value)
{
    model->set_fft_value(cfg_fft_cursor_type, set_value);
    interaction->show_cursor_type(set_value);
}

void frequency_spectrum_hs_manager::chart_cursor_line_slot(int index)
{
    model->set_fft_value(cfg_fft_cursor_line, index);
}

void frequency_spectrum_hs_manager::fft_window_type_slot(int position)
{
    model->set_fft_value(cfg_fft_window, position);
}

// A click while a snapshot waits does nothing; a file that could not be
// created leaves the path empty and nothing waiting.
void frequency_spectrum_hs_manager::data_save_clicked_slot()
{
    if (snapshot.is_pending())
        return;
    snapshot.start(model->description().model);
    model->save_path_show(snapshot.file_path());
}

bool frequency_spectrum_hs_manager::eventFilter(QObject *watched, QEvent *event)
{
    if (interaction && interaction->filter_event(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frequency_spectrum_hs_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (interaction)
        interaction->window_resized();
}

void frequency_spectrum_hs_manager::style_sheet_apply(int theme)
{
    const QString path = theme == light_theme
                             ? QStringLiteral(":/qss/qss/frequency_spectrum_interface_light_style.qss")
                             : QStringLiteral(":/qss/qss/frequency_spectrum_interface_dark_style.qss");
    setStyleSheet(tools::read_text_file(path));
}

void frequency_spectrum_hs_manager::connect_menu()
{
    using self = frequency_spectrum_hs_manager;
    fft_menu *menu = model->menu();
    connect(menu, &fft_menu::command_signal, this, &self::config_command_slot);
    connect(menu, &fft_menu::chart_active_signal, this, &self::chart_wave_run_stop_button_clicked_slot);
    connect(menu, &fft_menu::chart_trigger_source_signal, this, &self::chart_trigger_source_slot);
    connect(menu, &fft_menu::chart_cursor_type_signal, this, &self::chart_cursor_type_slot);
    connect(menu, &fft_menu::chart_cursor_line_signal, this, &self::chart_cursor_line_slot);
    connect(menu, &fft_menu::fft_windows_type_signal, this, &self::fft_window_type_slot);
    connect(menu, &fft_menu::save_data_signal, this, &self::data_save_clicked_slot);
}

// One spectrum of the first N samples of the tick; fewer than N only
// auto-range the chart, and a length or rate that allows no transform
// (no valid rate) skips the tick.
void frequency_spectrum_hs_manager::fft_data_process()
{
    if (sample_buffer.isEmpty())
        return;
    const int N = model->fft_value(cfg_fft_length);
    if (sample_buffer.size() < N) {
        emit chart_data_display_flush_signal_send(QSharedPointer<spectrum_points>::create());
        return;
    }
    if (N < 1)
        return;
    QVector<double> block(N);
    for (int i = 0; i < N; ++i)
        block[i] = sample_buffer.at(i).first;
    const std::optional<lock_in_math::spectrum_result> spectrum =
        model->fft_compute(block, N, model->fft_value(cfg_fft_rate_divider), model->fft_value(cfg_fft_window));
    if (spectrum)
        emit chart_data_display_flush_signal_send(
            QSharedPointer<spectrum_points>::create(spectrum->first, spectrum->second));
}

void frequency_spectrum_hs_manager::sample_save_process()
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
void frequency_spectrum_hs_manager::page_save(const QString &user)
{
    if (interface_built && page_values_refreshed)
        model->fft_page_save(user);
}

void frequency_spectrum_hs_manager::write_readout()
{
    frequency_spectrum_ui_manager::cursor_readout_update(current_input, model->fft_value(cfg_fft_cursor_type),
                                                         interaction->cursors(), interaction->readout());
}
