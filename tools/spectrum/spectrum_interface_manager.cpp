/*
 * Turns the stream of demodulator records into drawn spectra. Arriving records are only queued;
 * the display tick moves them into a buffer, splits that buffer where a console write changed what
 * they measure, and hands the parts to the model, which gives back at most one spectrum per call.
 * Panel choices go to the model straight or through slots here that also move the chart along. The
 * window must be rebuilt for a connected instrument before the tick gathers anything, and a
 * settings page must be loaded before one is saved.
 */
#include "tools/spectrum/spectrum_interface_manager.h"

#include "tools/analyser/spectrum_window_form.h"
#include "tools/spectrum/spectrum_menu.h"

#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"

#include <QLabel>

#include <algorithm>

namespace {

using chart_tools = lock_in_chart_tools;
using tools = lock_in_component_tools;

const QString last_user = QStringLiteral("last");
// The axis_units type of frequency against volts, the same number the model's units_of gives for
// volts.
constexpr int volts_units = 5;

} // namespace

// The model is created before the hooks are handed over, because they call into it. The cursor
// line hook answers 0 as long as there is no menu, which exists only after a rebuild.
spectrum_interface_manager::spectrum_interface_manager(QWidget *parent)
    : spectrum_analyser_window(parent, "spectrum_interface_manager", save_module_spectrum)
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
    chart_interaction_create(chart_tools::axis_units(volts_units), std::move(hooks));
}

spectrum_interface_manager::~spectrum_interface_manager()
{
    // The model is a child object and is deleted only by the base class destructor, so its
    // settings can still be read here.
    page_save(last_user);
}

void spectrum_interface_manager::sample_data_append(const app_measure_batch_ptr &batch)
{
    // The tag is taken here and not at the tick, so that it tells when the records arrived.
    incoming.add(batch, report_order::arrival_tag());
}

void spectrum_interface_manager::sample_data_append(const QVector<rxy_measure_info_t> &records)
{
    incoming.add(records, report_order::arrival_tag());
}

void spectrum_interface_manager::sample_records_anew()
{
    // The mark is a running count of records, not a buffer index. With 1000 taken, none dropped
    // and 20 held it is 1020; the next tick's buffer starts at 1000, so the new stretch begins at
    // index 20.
    anew_writes.mark(intake_position());
}

void spectrum_interface_manager::display_refresh_tick()
{
    model->tick();
    if (interface_built && tools::is_in_tab_widget(this)) {
        // Read before take_into moves the held records, so that it is the running count at index 0
        // of the buffer. The marks are turned into buffer indexes against it.
        const qint64 buffer_start = incoming.taken() + incoming.dropped();
        incoming.take_into(sample_buffer, buffer_starts);
        places = report_order::taken(buffer_starts);
        gather(anew_writes.take(buffer_start, sample_buffer.size()));
        // Follows gather, which decides what the block waits for or why one was dropped.
        show_caption();
        emit chart_tools_display_flush_signal_send();
        emit chart_range_overload_signal_send(form->chart_side.chart_overload_label);
        sample_save_process();
    } else {
        model->restart_block();
        // A write made while out of sight still counts. It is passed on after restart_block,
        // because that call forgets a pending kind write; in the other order the wait for its
        // report would be lost.
        if (anew_writes.take(0, 0))
            model->records_anew();
        interaction->gathering_label()->hide();
    }
    sample_buffer.clear();
    // When out of sight nothing was taken above, so this is what keeps the queue from growing from
    // tick to tick.
    incoming.discard();
}

// Up to a write that changes what the records measure the block goes on;
// with the records from it a new one begins. The report of the write's
// setting may be in the store already, so the model knows of the write
// before it takes the records before it.
void spectrum_interface_manager::gather(const std::optional<anew_marks::span> &anew)
{
    // With a span of 40 to 70 in 100 records, records 0 to 39 go to the old block, 40 to 69 to
    // none, and 70 to 99 to the new one. A stopped window passes no records, but the model still
    // hears of the write.
    if (anew) {
        model->write_ahead();
        if (model->is_running())
            spectrum_data_process(0, anew->first);
        model->records_anew();
    }
    // Called for an empty range too: a complete block that waits for its report can be drawn on a
    // tick that brought no records.
    if (model->is_running())
        spectrum_data_process(anew ? anew->last : 0, sample_buffer.size());
}

void spectrum_interface_manager::show_caption()
{
    QLabel *label = interaction->gathering_label();
    const QString text = model->caption();
    if (!text.isEmpty())
        label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString spectrum_interface_manager::instrument_model() const
{
    return model->description().model;
}

void spectrum_interface_manager::save_path_show(const QString &path)
{
    model->save_path_show(path);
}

// In any zoom mode the read-out takes the unit the axis takes.
void spectrum_interface_manager::graph_units_refresh()
{
    // Read before spectrum_drawn, which makes the next queued unit the drawn one. The cursor texts
    // are written again only when the unit differs, as from volts to amperes.
    const QString before = model->value_unit();
    model->spectrum_drawn();
    model->graph_units_update(interaction->graph());
    if (model->value_unit() != before)
        write_readout();
}

void spectrum_interface_manager::interface_rebuild_slot(QString)
{
    // Both flags fall first, so that after a failed description update the window neither gathers
    // nor saves a page.
    interface_built = false;
    page_values_loaded = false;
    model->spectrum_menu_destroy();
    if (!model->description_update())
        return;
    model->spectrum_menu_create(form->chart_side.tool_bar_function_tab_widget);
    // The menu emitted its start values while it was built, before this connection;
    // spectrum_menu_create therefore sets the model's start values itself.
    connect_menu();
    model->spectrum_menu_page_switch(interaction->page());
    // Magnitudes span decades: the value axis starts logarithmic.
    chart_context *context = interaction->context();
    context->key_log = false;
    context->value_log = true;
    chart_tools::set_log_axes(false, true, form->chart_side.chart_xaxis_log_display_button,
                              form->chart_side.chart_yaxis_log_display_button, form->chart_side.chart);
    // Comes after the axes have changed scale, since the cursors are placed by them.
    interaction->cursors_follow_axes();
    interface_built = true;
}

void spectrum_interface_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> display_point)
{
    for (const auto &event : qAsConst(display_point)) {
        if (event.first == app_event_config_save) {
            page_save(event.second);
        } else if (event.first == app_event_config_load && model->menu()) {
            // Loading goes through the menu's setters, whose signals bring the model to the same
            // values.
            model->spectrum_page_load(event.second);
            page_values_loaded = true;
        }
    }
}

void spectrum_interface_manager::control_status_parameter_flush_slot() {}

// What came while the chart was stopped is no part of what it gathers after Run.
void spectrum_interface_manager::chart_wave_run_stop_button_clicked_slot(bool status)
{
    // Only the step from stopped to running discards; a repeated Run keeps the records queued
    // since the last tick.
    if (status && !model->is_running())
        incoming.discard();
    model->set_running(status);
}

void spectrum_interface_manager::chart_cursor_type_slot(int set_value)
{
    // The model comes first, because the chart interaction asks it for the cursor type through its
    // hook.
    model->set_cursor_type(set_value);
    interaction->show_cursor_type(set_value);
}

void spectrum_interface_manager::chart_cursor_line_slot(int index)
{
    model->set_cursor_line(index);
}

// The connections end with the menu, so each rebuild connects its new menu once.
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

// A spectrum of the newest block whose report came.
void spectrum_interface_manager::spectrum_data_process(int first, int end)
{
    // A tick split by a write can get here twice and draw two spectra; the model queues their
    // units in the same order.
    const std::optional<lock_in_math::spectrum_result> spectrum =
        model->spectrum_compute(sample_buffer, places, first, end);
    if (spectrum)
        draw_later(*spectrum);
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
