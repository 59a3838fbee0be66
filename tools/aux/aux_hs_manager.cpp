/*
 * Runs the AUX window: a new instrument description replaces the old panels, and a tick carries
 * fresh measurements into them. On a tick the newest stored record is copied into latest_record
 * and its values are emitted as signals, which return through queued connections to the display
 * slots and go on to the builder. The built flag gates both the tick and the final save, and it is
 * set only while panels from a successful rebuild exist.
 */
#include "tools/aux/aux_hs_manager.h"

#include "tools/aux/aux_input.h"
#include "tools/aux/aux_output.h"
#include "tools/aux/aux_resources.h"
#include "tools/aux/ch_output.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_component_tools.h"

namespace {

const QString last_user = QStringLiteral("last");

} // namespace

aux_hs_manager::aux_hs_manager(QWidget *parent)
    : QWidget(parent)
{
    init_aux_resources();
    form.setup_ui(this);
    // Queued to the window itself: the values of one tick are shown in a
    // later pass of the event loop.
    connect(this, &aux_hs_manager::aux_input_value_display_flush_signal_send, this,
            &aux_hs_manager::aux_input_value_display_slot, Qt::QueuedConnection);
    connect(this, &aux_hs_manager::aux_output_value_display_flush_signal_send, this,
            &aux_hs_manager::aux_output_value_display_slot, Qt::QueuedConnection);
    connect(this, &aux_hs_manager::ch_output_value_display_flush_signal_send, this,
            &aux_hs_manager::ch_output_value_display_slot, Qt::QueuedConnection);
}

// The builder is a member and still alive in this body, and saving reads the parameter store
// rather than the panels. Without a successful build there is nothing to save.
aux_hs_manager::~aux_hs_manager()
{
    if (built)
        builder.save_pages(last_user);
}

void aux_hs_manager::interface_rebuild_slot(QString /*string_data*/)
{
    // Cleared before anything else, so a description without AUX channels leaves the window empty,
    // with ticks ignored and no save on destruction.
    built = false;
    builder.drop_panels(form.gridLayout_2);
    if (!builder.copy_description())
        return;
    builder.build_aux_input_panel(form.aux_input_widget->layout(), form.aux_input_widget);
    builder.build_aux_output_panel(form.gridLayout_2, form.aux_output_widget);
    builder.build_ch_output_panel(form.gridLayout_2, form.aux_output_widget);
    // The CH panel is null when the instrument has no CH outputs, hence the test in the loop. The
    // string form of connect is needed because command_signal is not a member of QWidget.
    for (QWidget *panel : {static_cast<QWidget *>(builder.aux_input_panel()),
                           static_cast<QWidget *>(builder.aux_output_panel()),
                           static_cast<QWidget *>(builder.ch_output_panel())}) {
        if (panel)
            connect(panel, SIGNAL(command_signal(QString)), this, SIGNAL(to_app_config_command_signal(QString)));
    }
    built = true;
    // The sensitivity lists depend on the source selected in each panel, so they can be filled in
    // only after the panels have been built.
    builder.refresh_sensitivity_lists();
}

void aux_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value)
{
    // Events are handled in list order, so a save followed by a load in one list stores the
    // present settings first.
    for (const auto &event : set_value) {
        if (event.first == app_event_config_save)
            builder.save_pages(event.second);
        else if (event.first == app_event_config_load)
            builder.load_pages(event.second);
    }
}

void aux_hs_manager::interface_update_slot()
{
    // The record is checked last because latest_record_changed marks it as seen. While the window
    // is undocked or unbuilt the check is skipped, so a record that arrives then still counts as
    // new at the first tick afterwards.
    if (!lock_in_component_tools::is_in_tab_widget(this) || !built || !latest_record_changed())
        return;
    for (int channel = 0; channel < builder.aux_count(); ++channel)
        emit aux_input_value_display_flush_signal_send(aux_interface_builder::aux_input_value(channel, latest_record),
                                                       ushort(channel));
    for (int channel = 0; channel < builder.aux_count(); ++channel)
        emit aux_output_value_display_flush_signal_send(builder.source_value(channel, latest_record), ushort(channel));
    for (int channel = 0; channel < builder.ch_count(); ++channel)
        emit ch_output_value_display_flush_signal_send(builder.ch_source_value(channel, latest_record),
                                                       ushort(channel));
}

// Any difference in the time stamp counts, not just a later one, so a stamp that jumps back still
// refreshes the panels. A second call for the same record returns false.
bool aux_hs_manager::latest_record_changed()
{
    device_state_store store;
    store.get_lock_in_parameter(&latest_record, cfg_lock_in_measure_record, 0, 0);
    if (latest_record.timestamp == last_time_stamp)
        return false;
    last_time_stamp = latest_record.timestamp;
    return true;
}

void aux_hs_manager::aux_input_value_display_slot(double display, ushort channel)
{
    builder.show_aux_input_value(display, channel);
}

void aux_hs_manager::aux_output_value_display_slot(double display, ushort channel)
{
    builder.push_aux_output_readback(display, channel);
}

void aux_hs_manager::ch_output_value_display_slot(double display, ushort channel)
{
    builder.push_ch_output_readback(display, channel);
}
