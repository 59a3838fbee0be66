#include "tools/fft/frequency_spectrum_hs_manager.h"

#include "tools/analyser/spectrum_window_form.h"
#include "tools/analyser/analyser_input_kind.h"
#include "tools/analyser/raw_sample_rate.h"
#include "tools/fft/fft_menu.h"

#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/qcustomplot_header.h"

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

const QString last_user = QStringLiteral("last");
constexpr int light_theme = 0;
constexpr int dbv_units = 9;
constexpr double waiting_levels_db_lower = -140;
constexpr double waiting_levels_db_upper = 0;

} // namespace

frequency_spectrum_hs_manager::frequency_spectrum_hs_manager(QWidget *parent)
    : spectrum_analyser_window(parent, "frequency_spectrum_hs_manager", save_module_fft)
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
    chart_interaction_create(chart_tools::axis_units(dbv_units), std::move(hooks));
    // Until the first spectrum the levels span the raw input's full scale
    // down to below its resolution; the frequencies follow at the first tick.
    interaction->graph()->valueAxis()->setRange(waiting_levels_db_lower, waiting_levels_db_upper);
    // The read-back runs after the overload label.
    using self = frequency_spectrum_hs_manager;
    connect(this, &self::control_status_parameter_flush_signal_send, this, &self::control_status_parameter_flush_slot,
            Qt::QueuedConnection);
}

frequency_spectrum_hs_manager::~frequency_spectrum_hs_manager()
{
    page_save(last_user);
}

void frequency_spectrum_hs_manager::sample_data_append(const app_measure_batch_ptr &batch)
{
    raw_samples.append(batch);
}

void frequency_spectrum_hs_manager::sample_data_append(const QVector<scope_measure_info_t> &samples)
{
    raw_samples.append(samples);
}

void frequency_spectrum_hs_manager::display_refresh_tick()
{
    raw_samples.tick();
}

QString frequency_spectrum_hs_manager::instrument_model() const
{
    return model->description().model;
}

void frequency_spectrum_hs_manager::save_path_show(const QString &path)
{
    model->save_path_show(path);
}

void frequency_spectrum_hs_manager::interface_rebuild_slot(QString)
{
    interface_built = false;
    page_values_refreshed = false;
    raw_samples.forget();
    model->fft_menu_destroy();
    if (!model->description_update())
        return;
    model->fft_menu_create(form->chart_side.tool_bar_function_tab_widget);
    connect_menu();
    interface_built = true;
    fft_menu *menu = model->menu();
    raw_samples.set_running(menu->run_state());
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

void frequency_spectrum_hs_manager::control_status_parameter_flush_slot()
{
    if (!model->menu())
        return;
    model->fft_menu_status_flush();
    page_values_refreshed = true;
    raw_samples.follow_shown_setting();
}

void frequency_spectrum_hs_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    raw_samples.set_running(status);
}

// The axes take the unit with the spectrum of the new source or input kind,
// never over the spectrum before.
void frequency_spectrum_hs_manager::chart_trigger_source_slot(QString source)
{
    raw_samples.show_input_kind(analyser_input_kind::raw_source_setting(model->description(), source, store));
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
    raw_samples.follow_panel(menu);
    connect(menu, &fft_menu::chart_active_signal, this, &self::chart_wave_run_stop_button_clicked_slot);
    connect(menu, &fft_menu::chart_trigger_source_signal, this, &self::chart_trigger_source_slot);
    connect(menu, &fft_menu::chart_cursor_type_signal, this, &self::chart_cursor_type_slot);
    connect(menu, &fft_menu::chart_cursor_line_signal, this, &self::chart_cursor_line_slot);
    connect(menu, &fft_menu::fft_windows_type_signal, this, &self::fft_window_type_slot);
    connect(menu, &fft_menu::save_data_signal, this, &self::data_save_clicked_slot);
}

const raw_sample_controls *frequency_spectrum_hs_manager::sample_controls() const
{
    const fft_menu *menu = model->menu();
    return menu ? &menu->sample_controls() : nullptr;
}

raw_sample_capture::setting frequency_spectrum_hs_manager::reported_setting() const
{
    const int source = model->fft_value(cfg_fft_source);
    return {model->fft_value(cfg_fft_rate_divider), model->fft_value(cfg_fft_length), source,
            analyser_input_kind::raw_source_setting(model->description(), source, store)};
}

int frequency_spectrum_hs_manager::source_input(int source) const
{
    return analyser_input_kind::raw_source_input(model->description(), source);
}

double frequency_spectrum_hs_manager::adc_clock_hz() const
{
    return model->description().dma_adc_clock.value;
}

// The spectrum shown, if any, was taken at another time, rate, length,
// source or input kind: it goes at once, and the axes show the unit and the
// frequency span of the one to come.
void frequency_spectrum_hs_manager::capture_restarted(const raw_sample_capture::setting &coming)
{
    current_input = coming.in_amperes();
    frequency_spectrum_ui_manager::graph_units_update(current_input, interaction->graph());
    interaction->cursors_follow_axes();
    const std::optional<double> rate = raw_sample_rate::rate_hz(adc_clock_hz(), coming.rate_divider);
    interaction->clear_drawn(0, rate ? *rate / 2 : 0);
}

// One spectrum of each whole block of N samples, on the frequencies of the
// rate it was taken at; a length or rate that allows no transform (no valid
// rate, in the capture or in the store) skips the tick.
void frequency_spectrum_hs_manager::capture_taken(const QVector<double> &capture,
                                                 const raw_sample_capture::setting &at)
{
    const int stored_divider = model->fft_value(cfg_fft_rate_divider);
    if (capture.isEmpty() || !raw_sample_rate::rate_hz(adc_clock_hz(), stored_divider))
        return;
    const std::optional<lock_in_math::spectrum_result> spectrum =
        model->fft_compute(capture, capture.size(), at.rate_divider, model->fft_value(cfg_fft_window));
    if (spectrum)
        draw_later(*spectrum);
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
