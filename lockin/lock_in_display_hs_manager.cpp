/*
 * Runs the lock-in tool window: switches between its views, fills them with parameter panels for a
 * newly described instrument, and gathers demodulator records for a file. Panel commands leave by
 * signal, while refreshes, layout of the channel picture and the parameter store belong to model.
 * While recording, batches pass from incoming to tick_records on each tick, gather in
 * save_record.samples and leave inside save_record by signal. The methods share built, view_kind
 * and save_record.save_enable: until a rebuild has set built, a tick neither refreshes nor records
 * and just empties the intake.
 */
#include "lockin/lock_in_display_hs_manager.h"

#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "panels/ref_in_list.h"
#include "panels/ref_in_process.h"
#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "panels/sine_out_list.h"
#include "panels/sine_out_process.h"

#include "model/sys_config_types.h"
#include "toolkit/lock_in_component_tools.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QQuickWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

using form_type = lock_in_display_hs_manager_form;
using tools = lock_in_component_tools;

// Page of tab_widget that each view kind shows: the all view is page 5, the
// eight demodulators share the channel view (page 0).
constexpr std::array<int, form_type::view_count> view_pages = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
constexpr int all_view = 0;
// A demodulator's index is its view kind minus this value, so view 1 shows demodulator 0 and view
// 8 shows demodulator 7.
constexpr int first_demodulator_view = 1;
constexpr int demodulator_views = 8;
// A rebuild folds the Sample section this long after it, when it is open.
constexpr int sample_fold_delay_ms = 100;

} // namespace

lock_in_display_hs_manager::lock_in_display_hs_manager(QWidget *parent, const QString &/*settings_path*/)
    : QWidget(parent),
      form(new lock_in_display_hs_manager_form),
      model(this)
{
    // setup_ui must come first: the section records and the four init steps below all take widgets
    // from the form.
    form->setup_ui(this);
    for (int i = 0; i < form_type::section_count; ++i) {
        const form_type::section &s = form->sections[i];
        section_records[i] = {s.title, s.zoom_button, s.widget, s.status, s.name_strip,
                              form_type::collapsed_width, s.expanded_width};
    }
    lock_in_style_init(lock_in_display_ui_manager::light_theme);
    view_buttons_init();
    section_buttons_init();
    all_view_init();
}

lock_in_display_hs_manager::~lock_in_display_hs_manager()
{
    // The pages are saved while the panels still exist, and only when a rebuild got as far as
    // building them. A window that never saw an instrument leaves the pages stored under "last"
    // alone.
    if (built)
        model.save_settings_pages(QStringLiteral("last"));
    // Unload the QML before the form's widgets go.
    for (const form_type::section &s : form->sections)
        s.caption->setSource(QUrl());
    for (QQuickWidget *line : {form->signal_input_line_quick_widget, form->sample_line_1_quick_widget,
                               form->sample_line_2_quick_widget, form->ref_in_line_quick_widget,
                               form->osc_line_quick_widget})
        line->setSource(QUrl());
    delete form;
}

// The view shows the parameter store; the records serve only a recording,
// so without one no batch is kept waiting for the tick.
void lock_in_display_hs_manager::append_save_samples(const app_measure_batch_ptr &batch)
{
    // A batch that arrives between two ticks waits in the intake until flush_control_status takes
    // it.
    if (is_recording())
        incoming.add(batch);
}

void lock_in_display_hs_manager::append_save_samples(const QVector<rxy_measure_info_t> &records)
{
    if (is_recording())
        incoming.add(records);
}

void lock_in_display_hs_manager::flush_control_status()
{
    // Both conditions gate the refresh and the recording together, so an undocked window adds no
    // rows to its file even while a recording is on.
    if (tools::is_in_tab_widget(this) && built) {
        // all_view_init connects this signal to the window's own read-back slot. Sender and
        // receiver share a thread, so the refresh has finished before the records are handled.
        emit control_status_parameter_flush_signal_send(view_kind);
        if (is_recording()) {
            // The records move through a member rather than a local so that its buffer can be
            // reused. It must be cleared after the step, or the next tick could find old rows in
            // it.
            incoming.take_into(tick_records);
            save_sample_step(tick_records);
            tick_records.clear();
        }
    }
    // Records that came while the window was undocked or not built go too.
    incoming.discard();
}

void lock_in_display_hs_manager::control_status_parameter_set(uint kind)
{
    // Sets the panels in immediate mode; the tick uses the same call in readback mode. The line
    // widgets are passed along because they belong to the form, not to the model.
    model.refresh_view(kind, lock_in_display_ui_manager::refresh_mode::immediate, reference_lines());
}

void lock_in_display_hs_manager::control_status_parameter_flush_slot(uint kind)
{
    model.refresh_view(kind, lock_in_display_ui_manager::refresh_mode::readback, reference_lines());
}

// A recording of the previous instrument ends with it; the new panels show
// what the new instrument reports.
void lock_in_display_hs_manager::interface_rebuild_slot(QString /*string_data*/)
{
    // The recording has to stop before the panels are cleared, because stopping also updates the
    // record state that the trigger panels show.
    stop_recording();
    model.clear_panels();
    // Dropped before the description is loaded: if loading fails, the method returns with the
    // window empty and the tick and the destructor treat it as unbuilt.
    built = false;
    if (!model.load_instrument_description())
        return;
    model.note_rebuild();
    // The eight channel buttons go to the model in view order, so position n in this list stands
    // for demodulator n.
    QList<QWidget *> demodulator_buttons;
    for (int view = first_demodulator_view; view < first_demodulator_view + demodulator_views; ++view)
        demodulator_buttons.append(form->view_buttons[view]);
    model.show_channel_buttons(demodulator_buttons);
    build_panels();
    connect_panels();
    // Set only after the panels exist and are connected, since from here on a tick may refresh
    // them.
    built = true;

    // A programmatic click takes the same path as the user's: the handler shows page 5, sets
    // view_kind to 0 and fills the new panels from the store.
    form->view_buttons[all_view]->click();
    QLabel *sample_title = form->sections[form_type::sample].title;
    QToolButton *sample_zoom = form->sections[form_type::sample].zoom_button;
    // The zoom button is the timer's context object, so the call is dropped if that button is
    // destroyed within the delay. isHidden looks at the title's own hidden flag, not at whether
    // the window is on screen, so an already folded section is not toggled open again.
    QTimer::singleShot(sample_fold_delay_ms, sample_zoom, [sample_title, sample_zoom] {
        if (!sample_title->isHidden())
            sample_zoom->click();
    });
}

// The containers in the order the panels are built; the channel view's
// frames have no layout.
void lock_in_display_hs_manager::build_panels()
{
    using builder = void (lock_in_display_ui_manager::*)(QLayout *, QWidget *);
    // Each entry pairs a model method with the container it fills. The oscillator and
    // multi-frequency channel pages share one frame, so that container is listed twice.
    const std::pair<builder, QWidget *> builders[] = {
        {&lock_in_display_ui_manager::build_signal_in_rows, form->sections[form_type::signal_inputs].status},
        {&lock_in_display_ui_manager::build_ref_in_rows, form->sections[form_type::ref_inputs].status},
        {&lock_in_display_ui_manager::build_osci_rows, form->sections[form_type::oscillators].status},
        {&lock_in_display_ui_manager::build_multi_freq_rows, form->sections[form_type::osc_multi_freq].status},
        {&lock_in_display_ui_manager::build_demodulator_rows, form->sections[form_type::demodulators].status},
        {&lock_in_display_ui_manager::build_sample_rate_rows, form->sections[form_type::sample].status},
        {&lock_in_display_ui_manager::build_sine_out_rows, form->sections[form_type::sine_out].status},
        {&lock_in_display_ui_manager::build_channel_signal_in_page, form->signal_in_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_ref_in_page, form->ref_in_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_osci_page, form->osc_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_multi_freq_page, form->osc_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_demodulator_page, form->demodulator_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_sample_rate_page, form->sample_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_channel_equation_page, form->equation_demodulators_page_frame},
        {&lock_in_display_ui_manager::build_osci_pages, form->osc_layout_osc_page_widget},
        {&lock_in_display_ui_manager::build_multi_freq_pages, form->mult_freq_layout_osc_page_widget},
        {&lock_in_display_ui_manager::build_signal_in_pages, form->signal_in_signal_in_page_frame},
        {&lock_in_display_ui_manager::build_ref_in_pages, form->ref_in_ref_in_page_widget},
        {&lock_in_display_ui_manager::build_sine_out_pages, form->sine_signal_out_page_frame},
    };
    // layout() gives null for a container without a layout, so the builders of the channel pages
    // receive null there and have just the widget to work with.
    for (const auto &[build, container] : builders)
        (model.*build)(container->layout(), container);
}

void lock_in_display_hs_manager::connect_panels()
{
    // These helpers accept null, so a panel that was not built for this instrument is skipped
    // instead of being connected.
    const auto commands = [this](parameter_panel *panel) {
        if (panel)
            connect(panel, &parameter_panel::command_signal, this, &lock_in_display_hs_manager::config_command_slot);
    };
    const auto records = [this](sample_rate_panel *panel) {
        if (panel)
            connect(panel, &sample_rate_panel::save_signal, this, &lock_in_display_hs_manager::save_slot);
    };
    // The load of output k goes into the store, not to the instrument.
    const auto load_impedance = [this](sine_out_panel *panel, int k) {
        // The panel is also the context object, so the connection ends with the panel. A direct
        // connection puts the value in the store before the emitting call returns.
        if (panel)
            connect(panel, &sine_out_panel::impedance_signal, panel, [this, k](int value) {
                const qint32 load = value;
                model.store.set_lock_in_parameter(&load, cfg_lock_in_sine_impedance, 0, k);
            }, Qt::DirectConnection);
    };
    for (const auto &panel : qAsConst(model.signal_in_rows))
        commands(panel);
    for (const auto &panel : qAsConst(model.ref_in_rows))
        commands(panel);
    for (const auto &panel : qAsConst(model.osci_rows))
        commands(panel);
    commands(model.multi_freq_rows);
    commands(model.demodulator_rows);
    for (const auto &panel : qAsConst(model.sample_rate_rows)) {
        commands(panel);
        records(panel);
    }
    // Index k is the output number. The row here and the page in the last loop write the same
    // store entry for output k, so either can change the load.
    for (int k = 0; k < model.sine_out_rows.size(); ++k) {
        commands(model.sine_out_rows[k]);
        load_impedance(model.sine_out_rows[k], k);
    }
    commands(model.channel_signal_in_page);
    commands(model.channel_ref_in_page);
    commands(model.channel_osci_page);
    if (model.channel_osci_page)
        connect(model.channel_osci_page, &osci_process::ref_area_update_signal, this,
                &lock_in_display_hs_manager::demod_page_ref_space_fast_update_slot);
    commands(model.channel_demodulator_page);
    if (model.channel_demodulator_page)
        connect(model.channel_demodulator_page, &demodulator_process::osc_area_update_signal, this,
                &lock_in_display_hs_manager::demod_page_osc_space_fast_update_slot);
    commands(model.channel_equation_page);
    commands(model.channel_multi_freq_page);
    commands(model.channel_sample_rate_page);
    records(model.channel_sample_rate_page);
    for (const auto &panel : qAsConst(model.osci_pages))
        commands(panel);
    for (const auto &panel : qAsConst(model.multi_freq_pages))
        commands(panel);
    for (const auto &panel : qAsConst(model.signal_in_pages))
        commands(panel);
    for (const auto &panel : qAsConst(model.ref_in_pages))
        commands(panel);
    for (int k = 0; k < model.sine_out_pages.size(); ++k) {
        commands(model.sine_out_pages[k]);
        load_impedance(model.sine_out_pages[k], k);
    }
}

// Page events from the app, in order: kind 1 saves the settings pages under
// the user in the text, kind 2 loads that user's pages.
void lock_in_display_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value)
{
    // Events run in list order, so a save followed by a load in one list stores the current pages
    // before they are replaced.
    for (const auto &event : qAsConst(set_value)) {
        if (event.first == app_event_config_save)
            model.save_settings_pages(event.second);
        else if (event.first == app_event_config_load)
            model.load_settings_pages(event.second);
    }
}

void lock_in_display_hs_manager::function_tab_button_handle_slot(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    const auto found = std::find(form->view_buttons.cbegin(), form->view_buttons.cend(), button);
    // sender() is null when the slot is called directly rather than by a signal; such a call, or
    // one from a button outside the strip, changes nothing.
    if (!button || found == form->view_buttons.cend())
        return;
    // The button's position is the view kind, so the order of view_buttons must match view_pages.
    // The tenth button gives view 9, which shows page 1; the fourth gives view 3, which shows page
    // 0.
    const int view = int(found - form->view_buttons.cbegin());
    tools::set_tab_index(view_pages[view], form->tab_widget);
    tools::check_exclusive_quiet(button, view_button_list());
    view_kind = quint32(view);
    control_status_parameter_set(view_kind);
}

void lock_in_display_hs_manager::all_list_scrollarea_widget_handle_slot(bool)
{
    auto *button = qobject_cast<QToolButton *>(sender());
    // The sender is matched against each section's toggle button. The null check keeps a direct
    // call from matching a record whose button is null.
    for (const collapsible_panel &record : section_records) {
        if (button && record.toggle_button == button)
            tools::toggle_collapsible_panel(&record);
    }
}

void lock_in_display_hs_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

// The picture follows the user's choice before the read-back brings it. Only
// a channel view shows a demodulator.
void lock_in_display_hs_manager::demod_page_ref_space_fast_update_slot(short, int ref_mode, int ref_source)
{
    // view_kind gives the demodulator, since the channel argument is unused. View 3 means
    // demodulator 2, while view 0 and views 9 to 12 have none and are left alone.
    if (view_kind < first_demodulator_view || view_kind >= first_demodulator_view + demodulator_views)
        return;
    const auto demodulator = ushort(view_kind - first_demodulator_view);
    qint32 reference = 0;
    // The signal carries the mode and source but not which reference the demodulator uses, so that
    // is read from the store.
    model.store.get_lock_in_parameter(&reference, cfg_lock_in_demod_ref_source, demodulator, 0);
    model.arrange_channel_view(short(ref_mode), short(ref_source), ushort(reference), demodulator);
    model.update_reference_lines(short(ref_mode), short(ref_source), ushort(reference), reference_lines());
}

void lock_in_display_hs_manager::demod_page_osc_space_fast_update_slot(short channel, int set_value)
{
    if (channel < 0 || set_value < 0)
        return;
    qint32 mode = 0;
    qint32 source = 0;
    // Only references 0 and 1 have a mode and source read from the store; higher values are drawn
    // with both at 0. With set_value 1 entry 1 is read, with set_value 3 nothing is.
    if (set_value <= 1) {
        model.store.get_lock_in_parameter(&mode, cfg_lock_in_ref_mode, set_value, 0);
        model.store.get_lock_in_parameter(&source, cfg_lock_in_ref_source, set_value, 0);
    }
    model.arrange_channel_view(short(mode), short(source), ushort(set_value), ushort(channel));
    model.update_reference_lines(short(mode), short(source), ushort(set_value), reference_lines());
}

void lock_in_display_hs_manager::save_slot(bool status)
{
    // The store and the panels are set from is_recording(), not from the requested status, so all
    // of them agree when a start fails.
    set_recording(status);
    store_record_state();
    // A start whose file could not be created shows no recording.
    model.show_record_state(is_recording());
}

void lock_in_display_hs_manager::set_recording(bool status)
{
    // A repeated start or stop ends here, so a second start cannot replace the open file and a
    // second stop sends no further close.
    if (status == is_recording())
        return;
    // Batches that no tick has taken are dropped in both directions: a new file starts with
    // records that arrive after the start, and a stopped one ends with those of the last recorded
    // tick.
    incoming.discard();
    save_record.tick_count = 0;
    if (!status) {
        // What was collected goes into the file before it is closed.
        if (!save_record.samples.isEmpty()) {
            // The remaining rows must be sent while the file is still open, ahead of the closing
            // record. The signal takes save_record by value, so clearing the samples afterwards
            // does not touch what was sent.
            save_record.action = save_action_write;
            send_save_record();
            save_record.samples.clear();
        }
        save_record.save_enable = 0;
        model.prepare_save_record(false, save_record);
        send_save_record();
        // The recorder deletes the file with its close.
        save_record.file = nullptr;
        // A stop ends here, with save_enable at 0 and no file held.
        return;
    }
    save_record.samples.clear();
    measurement_file_writer::creation_failure failure;
    // On failure save_enable is still 0, so is_recording() stays false and later batches are not
    // collected.
    if (!model.prepare_save_record(true, save_record, &failure)) {
        emit save_file_create_failed_signal(failure.path, failure.reason);
        return;
    }
    save_record.save_enable = 1;
    // Announces the new file; its rows follow in batches.
    send_save_record();
}

void lock_in_display_hs_manager::save_sample_step(const QVector<rxy_measure_info_t> &records)
{
    // A tick without records returns before the counter, so only ticks that bring data count
    // towards a batch.
    if (!is_recording() || records.isEmpty())
        return;
    save_record.samples += records;
    qint32 divider = 0;
    // The divider is read on every recorded tick, so a change of rate during a recording alters
    // the batch length at once.
    model.store.get_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    const uint batch_ticks = model.save_interval_ticks(quint32(divider));
    // With batch_ticks at 5, the first four ticks raise the count from 0 to 4 and the fifth, where
    // 4 + 1 is not below 5, sends the batch. A value of 0 or 1 sends on every tick.
    if (uint(save_record.tick_count) + 1 < batch_ticks) {
        ++save_record.tick_count;
        return;
    }
    save_record.tick_count = 0;
    save_record.action = save_action_write;
    send_save_record();
    save_record.samples.clear();
}

int lock_in_display_hs_manager::view_tab(uint view_kind)
{
    return view_kind < view_pages.size() ? view_pages[view_kind] : 0;
}

int lock_in_display_hs_manager::view_demodulator(uint view_kind)
{
    // Kind 8 gives 7. Kind 1 gives 0 through the fallback, as do kinds without a demodulator, so a
    // caller cannot tell these cases apart by the result.
    return view_kind >= 2 && view_kind <= uint(demodulator_views) ? int(view_kind) - 1 : 0;
}

void lock_in_display_hs_manager::set_view_kind(uint kind)
{
    // Unlike a click on a view button, this method itself changes neither the tab page nor the
    // checked button; later ticks refresh the new kind.
    view_kind = kind;
    control_status_parameter_set(view_kind);
}

void lock_in_display_hs_manager::clear_built_state()
{
    // This must precede the resets below: once save_enable is 0, stop_recording returns at once
    // and the collected rows and the close would never be sent.
    stop_recording();
    built = false;
    save_record.save_enable = 0;
    save_record.tick_count = 0;
    save_record.reserved = 0;
}

void lock_in_display_hs_manager::request_view_flush()
{
    emit control_status_parameter_flush_signal_send(view_kind);
}

void lock_in_display_hs_manager::stop_recording()
{
    // Without a recording the store flag and the panels are left untouched, which lets callers
    // such as the rebuild call this freely.
    if (!is_recording())
        return;
    set_recording(false);
    store_record_state();
    model.show_record_state(false);
}

// The recorder has closed the file; what is collected cannot go there.
bool lock_in_display_hs_manager::save_file_write_failed(const QIODevice *file)
{
    // The pointer is only compared, never dereferenced. A late report about an earlier file does
    // not match and leaves the current recording running.
    if (!is_recording() || file != save_record.file)
        return false;
    // With the samples emptied first, the stop skips its final write and sends just the closing
    // record.
    save_record.samples.clear();
    stop_recording();
    return true;
}

void lock_in_display_hs_manager::store_record_state()
{
    const qint32 state = is_recording() ? 1 : 0;
    model.store.set_lock_in_parameter(&state, cfg_lock_in_record_switch, 0, 0);
}

void lock_in_display_hs_manager::send_save_record()
{
    emit to_app_save_sample_data_signal(save_record);
}

QList<QWidget *> lock_in_display_hs_manager::reference_lines() const
{
    // Both refresh paths and both fast updates pass this list to the model, so the order of the
    // two lines must stay fixed.
    return {form->ref_in_line_quick_widget, form->osc_line_quick_widget};
}

void lock_in_display_hs_manager::lock_in_style_init(int theme)
{
    QMap<QString, QQuickWidget *> captions;
    // The map is keyed by section title, so titles must differ: a second section with the same
    // title would replace the first one's caption.
    for (const form_type::section &s : form->sections)
        captions.insert(QString::fromLatin1(s.title_text), s.caption);
    const QMap<QString, QQuickWidget *> lines = {
        {QStringLiteral("signal line"), form->signal_input_line_quick_widget},
        {QStringLiteral("sample line 1"), form->sample_line_1_quick_widget},
        {QStringLiteral("sample line 2"), form->sample_line_2_quick_widget},
        {QStringLiteral("ref in line"), form->ref_in_line_quick_widget},
        {QStringLiteral("osc line"), form->osc_line_quick_widget},
    };
    model.apply_style(captions, lines, theme, this);
}

void lock_in_display_hs_manager::view_buttons_init()
{
    // This selection is provisional: all_view_init runs later in the constructor and moves it to
    // the all view.
    tools::check_exclusive_quiet(form->view_buttons[first_demodulator_view], view_button_list());
    for (QPushButton *button : form->view_buttons)
        connect(button, &QPushButton::clicked, this, &lock_in_display_hs_manager::function_tab_button_handle_slot);
}

void lock_in_display_hs_manager::section_buttons_init()
{
    for (const form_type::section &s : form->sections)
        connect(s.zoom_button, &QToolButton::clicked, this,
                &lock_in_display_hs_manager::all_list_scrollarea_widget_handle_slot);
}

void lock_in_display_hs_manager::all_view_init()
{
    // The page and button are set directly, without the click handler. view_kind already starts at
    // 0, the all view, so the three agree.
    tools::set_tab_index(view_pages[all_view], form->tab_widget);
    tools::check_exclusive_quiet(form->view_buttons[all_view], view_button_list());
    connect(this, &lock_in_display_hs_manager::control_status_parameter_flush_signal_send, this,
            &lock_in_display_hs_manager::control_status_parameter_flush_slot);
}

QList<QAbstractButton *> lock_in_display_hs_manager::view_button_list() const
{
    QList<QAbstractButton *> buttons;
    for (QPushButton *button : form->view_buttons)
        buttons.append(button);
    return buttons;
}
