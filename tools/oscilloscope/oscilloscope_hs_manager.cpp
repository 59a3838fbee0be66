/*
 * Gathers raw samples, draws and measures whole captures, and ties the side panel to the stored
 * settings. Incoming samples wait in raw_samples until the tick; raw_samples works back through
 * the private overrides, where capture_restarted clears the chart and capture_taken queues a
 * drawing and measures at once. Panel signals write through the model to the store, and drawing
 * code reads the settings from there. interface_rebuild_slot has to succeed before there is a
 * panel, so methods that need one test for it or rely on interface_built.
 */
#include "tools/oscilloscope/oscilloscope_hs_manager.h"

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_input_kind.h"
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

// The page name under which the destructor saves the settings.
const QString last_user = QStringLiteral("last");
constexpr int light_theme = 0;
constexpr int volts_units = 0;

} // namespace

// raw_samples already holds a reference to this window when the body starts, but the model and the
// chart interaction exist only after the lines below have run. The overrides and slots that use
// them depend on that.
oscilloscope_hs_manager::oscilloscope_hs_manager(QWidget *parent)
    : analyser_window(parent, save_module_oscilloscope),
      form(std::make_unique<oscilloscope_hs_manager_form>()),
      owner_widget(parent)
{
    // The form comes first because its chart_side is handed to the chart interaction below.
    form->setup_ui(this);
    style_sheet_apply(light_theme);
    model = new oscilloscope_ui_manager(this);
    analyser_chart_interaction::hooks hooks;
    // The hooks read the store at the moment of the call, so the chart sees a changed cursor
    // setting without being told.
    hooks.cursor_type = [this] { return model->scope_value(cfg_scope_cursor_type); };
    hooks.cursor_line = [this] { return model->scope_value(cfg_scope_cursor_line); };
    hooks.write_readout = [this] { write_readout(); };
    hooks.show_panel_page = [this](int page) {
        // Before the panel is built a page change is dropped here; interface_rebuild_slot applies
        // the chart's current page once the panel exists.
        if (interface_built)
            model->osci_menu_page_switch(page);
    };
    // A queued connection copies its arguments into an event, for which Qt must know the type by
    // the name used in the signal. Without this registration the drawings would not be delivered.
    qRegisterMetaType<QSharedPointer<QVector<qreal>>>("QSharedPointer<QVector<qreal>>");
    // Drawing, markers, the overload label and the read-back run after the
    // tick, each as an event of its own, in this order.
    connect(this, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, this,
            &oscilloscope_hs_manager::chart_data_display_flush_slot, Qt::QueuedConnection);
    // The axes start in volts, in agreement with current_input, which is false until a capture
    // restarts with another kind.
    chart_interaction_create(form->chart_side, chart_tools::axis_units(volts_units), std::move(hooks));
    connect(this, &oscilloscope_hs_manager::control_status_parameter_flush_signal_send, this,
            &oscilloscope_hs_manager::control_status_parameter_flush_slot, Qt::QueuedConnection);
}

oscilloscope_hs_manager::~oscilloscope_hs_manager()
{
    // The model is a child of this window and is deleted later, by the QObject base, so its panel
    // and store can still be used here.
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
    // The tick can lead back into this object through the window_side overrides, so a capture
    // completed here reaches capture_taken.
    raw_samples.tick();
}

QString oscilloscope_hs_manager::instrument_model() const
{
    return model->description().model;
}

void oscilloscope_hs_manager::save_path_show(const QString &path)
{
    model->save_path_show(path);
}

void oscilloscope_hs_manager::interface_rebuild_slot(QString)
{
    // Both flags drop before the old panel goes. If the description turns out unusable, the early
    // return leaves them false, and page_save and the page hook then do nothing.
    interface_built = false;
    page_values_refreshed = false;
    raw_samples.forget();
    model->osci_menu_destroy();
    if (!model->description_update())
        return;
    model->osci_menu_create(form->chart_side.tool_bar_function_tab_widget);
    // The panel is a new object after each rebuild, so its signals have to be connected again.
    connect_menu();
    interface_built = true;
    // The new panel starts running on its first source; the chart follows it
    // and shows the tool bar's page.
    osci_menu *menu = model->menu();
    raw_samples.set_running(menu->run_state());
    model->osci_menu_page_switch(interaction->page());
    chart_trigger_source_slot(menu->source_text());
}

// Events are handled in list order and types other than save and load are passed over. A save
// still has to meet the conditions in page_save, while a load sends on the command text that the
// panel makes from the stored page.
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
    // This runs as a later event, so the drawing may have been overtaken since capture_taken
    // announced it with drawing_queued; an outdated one is dropped.
    if (!interaction->drawing_current())
        return;
    chart_context *context = interaction->context();
    const std::optional<double> dt = model->sample_interval(drawn_setting.rate_divider);
    // Without samples or a valid sample interval there is nothing to place on a time axis, so the
    // ranges are fitted and data_drawn is not reported.
    if (!data || data->isEmpty() || !dt) {
        chart_tools::auto_range(context);
        return;
    }
    // Length and rate belong to the drawn capture, but level and edge are read now, so a change
    // made after the capture was taken already counts.
    oscilloscope_ui_manager::trigger_window_extract(*data, model->trigger_level(), drawn_setting.length, *dt,
                                                    model->scope_value(cfg_scope_trigger_edge), context);
    interaction->data_drawn();
}

void oscilloscope_hs_manager::control_status_parameter_flush_slot()
{
    if (!model->menu())
        return;
    // The panel takes the stored values before page_values_refreshed allows a save and before
    // raw_samples follows the setting shown.
    model->osci_menu_status_flush();
    page_values_refreshed = true;
    raw_samples.follow_shown_setting();
}

void oscilloscope_hs_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    raw_samples.set_running(status);
}

// The axes take the unit with the capture of the new source or input kind,
// never over the capture before.
void oscilloscope_hs_manager::chart_trigger_source_slot(QString source)
{
    raw_samples.show_input_kind(analyser_input_kind::raw_source_setting(model->description(), source, store));
}

void oscilloscope_hs_manager::chart_trigger_edge_slot(int index)
{
    // Nothing is redrawn here: the stored edge is read again when the next capture is drawn and
    // measured.
    model->set_scope_value(cfg_scope_trigger_edge, index);
}

void oscilloscope_hs_manager::chart_trigger_level_slot(double set_value)
{
    model->set_trigger_level(set_value);
}

void oscilloscope_hs_manager::chart_cursor_type_slot(int set_value)
{
    // The type is stored first because the cursor_type hook and write_readout read it back from
    // the store.
    model->set_scope_value(cfg_scope_cursor_type, set_value);
    interaction->show_cursor_type(set_value);
}

void oscilloscope_hs_manager::chart_cursor_line_slot(int index)
{
    model->set_scope_value(cfg_scope_cursor_line, index);
}

void oscilloscope_hs_manager::new_measure_menu_display_slot()
{
    // With no owner, or an owner without a parent, a null is passed on and measure_menu_open opens
    // nothing.
    model->measure_menu_open(owner_widget ? owner_widget->parentWidget() : nullptr);
}

void oscilloscope_hs_manager::measure_numeric_display_slot(QList<QPair<QVariant, QString>> &set_value)
{
    if (!set_value.isEmpty() && model)
        model->measure_values_show(set_value);
}

void oscilloscope_hs_manager::style_sheet_apply(int theme)
{
    // Theme 0 selects the light sheet and any other value the dark one.
    const QString path = theme == light_theme ? QStringLiteral(":/qss/qss/oscilloscope_interface_light_style.qss")
                                              : QStringLiteral(":/qss/qss/oscilloscope_interface_dark_style.qss");
    setStyleSheet(tools::read_text_file(path));
}

void oscilloscope_hs_manager::connect_menu()
{
    using self = oscilloscope_hs_manager;
    // The menu must exist here, so osci_menu_create has to come first. The connections end with
    // the panel, which is why a rebuild does not have to undo them.
    osci_menu *menu = model->menu();
    connect(menu, &osci_menu::command_signal, this, &self::config_command_slot);
    raw_samples.follow_panel(menu);
    connect(menu, &osci_menu::chart_active_signal, this, &self::chart_wave_run_stop_button_clicked_slot);
    connect(menu, &osci_menu::chart_trigger_source_signal, this, &self::chart_trigger_source_slot);
    connect(menu, &osci_menu::chart_trigger_edge_signal, this, &self::chart_trigger_edge_slot);
    connect(menu, &osci_menu::chart_trigger_level_signal, this, &self::chart_trigger_level_slot);
    connect(menu, &osci_menu::chart_cursor_type_signal, this, &self::chart_cursor_type_slot);
    connect(menu, &osci_menu::chart_cursor_line_signal, this, &self::chart_cursor_line_slot);
    connect(menu, &osci_menu::new_measure_signal, this, &self::new_measure_menu_display_slot);
    connect(menu, &osci_menu::save_data_signal, this, &self::data_save_clicked_slot);
}

const raw_sample_controls *oscilloscope_hs_manager::sample_controls() const
{
    const osci_menu *menu = model->menu();
    // The pointer leads into the panel itself, so it must not be kept across a rebuild; it is null
    // while there is no panel.
    return menu ? &menu->sample_controls() : nullptr;
}

raw_sample_capture::setting oscilloscope_hs_manager::reported_setting() const
{
    // The source is read once, so the index and the input kind in the result describe the same
    // source.
    const int source = model->scope_value(cfg_scope_source);
    return {model->scope_value(cfg_scope_rate_divider), model->scope_value(cfg_scope_length), source,
            analyser_input_kind::raw_source_setting(model->description(), source, store)};
}

int oscilloscope_hs_manager::source_input(int source) const
{
    return analyser_input_kind::raw_source_input(model->description(), source);
}

double oscilloscope_hs_manager::adc_clock_hz() const
{
    return model->description().dma_adc_clock.value;
}

// What the chart showed, if anything, was taken at another time, rate,
// length, source or input kind: it goes at once, and the axes show the unit
// and the time span of the capture to come.
void oscilloscope_hs_manager::capture_restarted(const raw_sample_capture::setting &coming)
{
    // The unit flag changes before the axes and cursors are updated, because write_readout takes
    // its unit from it.
    current_input = coming.in_amperes();
    oscilloscope_ui_manager::graph_units_update(current_input, interaction->graph());
    interaction->cursors_follow_axes();
    const std::optional<double> dt = model->sample_interval(coming.rate_divider);
    if (!dt) {
        interaction->clear_drawn(0, 0);
        return;
    }
    // Trigger -1 stands for no crossing, so the window is the free-running one. With a length of
    // 1000 and an interval of 1 us it holds 500 samples from -250 us, and the axis ends at -250 +
    // 499 = 249 us.
    const oscilloscope_trigger::displayed_window shown =
        oscilloscope_trigger::window_around(-1, coming.length, coming.length, *dt);
    interaction->clear_drawn(shown.first_key_s, shown.first_key_s + (shown.count - 1) * *dt);
}

// The capture goes to the chart once whole, on the time axis of the rate it
// was taken at (the store may report another by the time it is drawn); an
// empty one only auto-ranges. While the store holds a divider without a
// valid rate, the time axis and the frequency wait.
void oscilloscope_hs_manager::capture_taken(const QVector<double> &capture, const raw_sample_capture::setting &at)
{
    // An empty capture leaves drawn_setting alone, so it still describes the last capture that had
    // samples.
    if (!capture.isEmpty()) {
        drawn_setting = at;
        const int stored_divider = model->scope_value(cfg_scope_rate_divider);
        // Copying the invalid divider into drawn_setting is what makes the wait happen: the queued
        // slot then gets no interval and only fits the ranges, and the measurements get no sample
        // rate.
        if (!model->sample_interval(stored_divider))
            drawn_setting.rate_divider = stored_divider;
    }
    // The drawing is announced before the signal is sent, since the slot asks drawing_current
    // whether it still counts.
    interaction->drawing_queued();
    emit chart_data_display_flush_signal_send(QSharedPointer<QVector<qreal>>::create(capture));
    // Measuring does not wait for the queued drawing. It takes the divider from drawn_setting, not
    // from the argument, so that an invalid stored divider reaches it too.
    measure_data_process(capture, drawn_setting.rate_divider);
}

void oscilloscope_hs_manager::measure_data_process(const QVector<double> &capture, int rate_divider)
{
    if (capture.isEmpty())
        return;
    const scope_measurements::measurement_list measured = model->scope_measure_compute(
        rate_divider, model->scope_value(cfg_scope_trigger_edge), model->measurements_in_amperes(), capture);
    // An empty result, as when there is no panel, leaves the values already shown in place.
    if (!measured.isEmpty())
        model->measure_values_show(measured);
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
    // The unit follows the capture on the chart, not the stored source, which may already have
    // changed.
    oscilloscope_ui_manager::cursor_readout_update(current_input, model->scope_value(cfg_scope_cursor_type),
                                                   interaction->cursors(), interaction->readout());
}
