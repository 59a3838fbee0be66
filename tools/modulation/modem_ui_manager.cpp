/*
 * Builds the modulation window's panels from a copied instrument description, hands them out
 * through accessors and wires them to each other and to the parameter store. The order of calls
 * matters: the description is loaded first, because the build methods do nothing while it has no
 * modulation channel, then the panels are built, then connect_panels runs once. A mode picked in
 * the channel list or in the generation rows travels to other panels, decides which demodulation
 * page is up and ends in the store under current_channel. The panels are held through QPointer, so
 * one that is destroyed elsewhere reads as null here.
 */
#include "tools/modulation/modem_ui_manager.h"

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"
#include "tools/modulation/modem_panel_descriptions.h"

#include "model/app_log.h"
#include "model/sys_config_types.h"
#include "toolkit/quick_widget_tools.h"

#include <QLayout>
#include <QWidget>

namespace {

using descriptions = modem_panel_descriptions;

// Unsigned, to match the index that the mode signals carry.
constexpr uint pm_mode = 2;
// Width of the side-band page's parent widget while that page is up; the PM rows need the larger
// width below.
constexpr int side_band_page_width = 520;
constexpr int pm_page_width = 1010;
const QString caption_ground = QStringLiteral("#F5F5F5");

// A new panel in its container; shown unless told otherwise.
template <typename panel_type>
panel_type *placed(panel_type *panel, QLayout *layout, bool shown = true)
{
    // Without a layout the panel is still shown or hidden and returned; only its placing is left
    // to others.
    if (layout)
        layout->addWidget(panel);
    // This sets the explicit show or hide state, which holds even while the window itself is not
    // on screen. mod_demod_process_display_slot later tests that state with isHidden().
    panel->setVisible(shown);
    return panel;
}

} // namespace

modem_ui_manager::modem_ui_manager(QObject *parent) : QObject(parent) {}

// QPointer does not own its object, so the end of the manager deletes no panel.
modem_ui_manager::~modem_ui_manager() = default;

// Null until the matching build method has run with a modulation channel present, again after
// clear_panels, and once the panel has been destroyed, so callers have to check. The six accessors
// below behave alike.
mod_list *modem_ui_manager::mod_list_panel() const
{
    return mod_list_pointer;
}

demod_list *modem_ui_manager::demod_list_panel() const
{
    return demod_list_pointer;
}

generation_list *modem_ui_manager::generation_list_panel() const
{
    return generation_list_pointer;
}

mod_demod_process *modem_ui_manager::mod_demod_process_panel() const
{
    return mod_demod_process_pointer;
}

mod_pm_demod_process *modem_ui_manager::mod_pm_demod_process_panel() const
{
    return mod_pm_demod_process_pointer;
}

mod_demod_result *modem_ui_manager::mod_demod_result_panel() const
{
    return mod_demod_result_pointer;
}

mod_generation_process *modem_ui_manager::mod_generation_process_panel() const
{
    return mod_generation_process_pointer;
}

void modem_ui_manager::clear_panels()
{
    const QList<QPointer<QWidget>> panels{mod_list_pointer.data(),          demod_list_pointer.data(),
                                          generation_list_pointer.data(),   mod_demod_process_pointer.data(),
                                          mod_pm_demod_process_pointer.data(), mod_demod_result_pointer.data(),
                                          mod_generation_process_pointer.data()};
    // deleteLater leaves a panel alive until control is back in the event loop, so a panel whose
    // own signal led here can still finish its work.
    for (const QPointer<QWidget> &panel : panels) {
        if (panel)
            panel->deleteLater();
    }
    // A QPointer becomes null by itself only when its object is destroyed, which is still to come
    // at this point. Clearing now keeps the refresh off the outgoing panels and lets a rebuild
    // start from null.
    mod_list_pointer.clear();
    demod_list_pointer.clear();
    generation_list_pointer.clear();
    mod_demod_process_pointer.clear();
    mod_pm_demod_process_pointer.clear();
    mod_demod_result_pointer.clear();
    mod_generation_process_pointer.clear();
}

bool modem_ui_manager::load_instrument_description()
{
    description = instrument_description_copy(instrument_description_instance());
    // With two sections and commands that carry no channel number, mid(0, 1) leaves section 0 and
    // modulation_channel_count() becomes 1. The cut is made in this manager's copy, before a panel
    // is built from it.
    if (description.modulation_channels.size() > 1 && !descriptions::indexed(description)) {
        description.modulation_channels = description.modulation_channels.mid(0, 1);
        log_info(QStringLiteral("Modulation: only CH-1 is offered for %1, whose generation commands carry no "
                                "channel number")
                     .arg(description.model));
    }
    return !description.modulation_channels.isEmpty();
}

void modem_ui_manager::build_mod_list(QLayout *layout, QWidget *container)
{
    // The pointer is left as it was, null after clear_panels, and connect_panels then wires
    // nothing. The other build methods start with the same test.
    if (modulation_channel_count() == 0)
        return;
    mod_list_pointer = placed(new mod_list(container, descriptions::channel_list(description), 0,
                                           descriptions::indexed(description)),
                              layout);
}

void modem_ui_manager::build_demod_list(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    demod_list_pointer = placed(new demod_list(container, descriptions::demodulator_rows(description), 0,
                                               descriptions::dual_channel(description)),
                                layout);
}

void modem_ui_manager::build_mod_demod_process(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    // Built shown while the PM rows are built hidden, so one of the two demodulation pages is up
    // from the start.
    mod_demod_process_pointer =
        placed(new mod_demod_process(container, descriptions::side_band_page(description), 0), layout);
}

void modem_ui_manager::build_mod_pm_demod_process(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    // The last argument hides the page until a PM mode arrives.
    mod_pm_demod_process_pointer =
        placed(new mod_pm_demod_process(container, descriptions::pm_rows(description), 0), layout, false);
}

void modem_ui_manager::build_mod_demod_result(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    mod_demod_result_pointer = placed(new mod_demod_result(container, descriptions::results(description), 0), layout);
}

// The instrument does not report the output's load, so the setting made
// here is stored at once for the refresh to read back.
void modem_ui_manager::build_generation_list(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    generation_list *panel = placed(new generation_list(container, descriptions::generation_rows(description), 0,
                                                        descriptions::indexed(description)),
                                    layout);
    generation_list_pointer = panel;
    // The panel is the context object, so the connection ends with it and is made anew at each
    // build. The lambda captures the manager, which therefore has to exist for as long as the
    // panel can emit.
    connect(panel, &generation_list::impedance_signal, panel, [this](int high) {
        const int32_t value = high;
        // Index 0 and the channel as record are the place that generation_values_of reads, so the
        // next refresh brings back this very choice. current_channel is read when the signal
        // fires, not when it is connected.
        store.set_lock_in_parameter(&value, cfg_lock_in_sine_impedance, 0, current_channel);
    });
}

void modem_ui_manager::build_mod_generation_process(QLayout *layout, QWidget *container)
{
    if (modulation_channel_count() == 0)
        return;
    mod_generation_process_pointer =
        placed(new mod_generation_process(container, descriptions::generation_page(description), 0,
                                          descriptions::indexed(description)),
               layout);
}

void modem_ui_manager::connect_panels()
{
    mod_list *list = mod_list_pointer;
    demod_list *rows = demod_list_pointer;
    mod_demod_process *side_bands = mod_demod_process_pointer;
    // All or nothing: with one panel missing no connection is made, rather than a partly wired
    // window. A second call for the same panels would double the connections, and one signal would
    // then run its slot twice.
    if (!list || !rows || !side_bands || !mod_pm_demod_process_pointer || !generation_list_pointer ||
        !mod_demod_result_pointer || !mod_generation_process_pointer)
        return;
    connect(list, &mod_list::modem_mode_demod_cfg_signal, rows, &demod_list::modem_demod_configure_slot);
    // The enable change names its channel; it need not be the one shown.
    connect(list, &mod_list::modem_enable_signal, this, [this](uint enable, ushort channel) {
        const int32_t value = int32_t(enable);
        store.set_modem_parameter(&value, cfg_modem_mod_enable, channel);
    });
    connect_mode_signals();
    // The two sync connections run in opposite directions, so a slot that answered with its own
    // sync signal would set off an endless exchange.
    connect(list, &mod_list::modem_cfg_sync_signal, side_bands, &mod_demod_process::modem_cfg_sync_slot);
    connect(side_bands, &mod_demod_process::modem_cfg_sync_signal, list, &mod_list::modem_cfg_sync_slot);
    connect(mod_pm_demod_process_pointer.data(), &mod_pm_demod_process::tc_display_mode_signal, rows,
            &demod_list::time_constant_type_change_slot);
}

// A mode chosen in the generation rows or in the channel list reaches every
// other panel, then the page switch, then the store's mode of the shown
// channel. The side-band page follows it too, for its source lists.
void modem_ui_manager::connect_mode_signals()
{
    generation_list *generation = generation_list_pointer;
    mod_list *list = mod_list_pointer;
    mod_generation_process *generation_page = mod_generation_process_pointer;
    mod_demod_result *results = mod_demod_result_pointer;
    demod_list *rows = demod_list_pointer;
    mod_demod_process *side_bands = mod_demod_process_pointer;
    // The explicit this-> is needed because the local variable hides the method of the same name.
    // The channel is looked up at the time of the pick, so a channel switch needs no new
    // connection.
    const auto store_mode = [this](uint mode) { this->store_mode(current_channel, int32_t(mode)); };

    // Directly connected slots run in the order of their connection, so moving one of these lines
    // changes what has already been updated when a later slot runs.
    connect(generation, &generation_list::modem_mode_signal, generation_page,
            &mod_generation_process::modem_mode_display_set_slot);
    connect(generation, &generation_list::modem_mode_signal, list, &mod_list::modem_mode_display_set_slot);
    connect(generation, &generation_list::modem_mode_signal, results, &mod_demod_result::modem_mode_display_set_slot);
    connect(generation, &generation_list::modem_mode_signal, rows, &demod_list::modem_mode_display_set_slot);
    connect(generation, &generation_list::modem_mode_signal, side_bands,
            &mod_demod_process::modem_mode_display_set_slot);
    connect(generation, &generation_list::modem_mode_signal, this, &modem_ui_manager::mod_demod_process_display_slot);
    connect(generation, &generation_list::modem_mode_signal, this, store_mode);

    // Here the list drives the generation rows, while above they drive the list. The display slots
    // must therefore not emit modem_mode_signal themselves, or the two panels would call each
    // other without end.
    connect(list, &mod_list::modem_mode_signal, generation, &generation_list::modem_mode_display_set_slot);
    connect(list, &mod_list::modem_mode_signal, generation_page, &mod_generation_process::modem_mode_display_set_slot);
    connect(list, &mod_list::modem_mode_signal, results, &mod_demod_result::modem_mode_display_set_slot);
    connect(list, &mod_list::modem_mode_signal, rows, &demod_list::modem_mode_display_set_slot);
    connect(list, &mod_list::modem_mode_signal, side_bands, &mod_demod_process::modem_mode_display_set_slot);
    connect(list, &mod_list::modem_mode_signal, this, &modem_ui_manager::mod_demod_process_display_slot);
    connect(list, &mod_list::modem_mode_signal, this, store_mode);
}

void modem_ui_manager::mod_demod_process_display_slot(uint index)
{
    if (!mod_demod_process_pointer || !mod_pm_demod_process_pointer)
        return;
    const bool pm = index == pm_mode;
    // The casts give both branches one type, as the two page classes are different pointer types.
    QWidget *wanted = pm ? static_cast<QWidget *>(mod_pm_demod_process_pointer.data())
                         : static_cast<QWidget *>(mod_demod_process_pointer.data());
    // isHidden() and not isVisible(): in a window that is not on screen isVisible() is false for
    // both pages, and the refresh, which calls this slot too, would switch pages again on each
    // pass.
    if (wanted->isHidden())
        put_up_demodulation_page(pm);
}

void modem_ui_manager::put_up_demodulation_page(bool pm)
{
    if (!mod_demod_process_pointer || !mod_pm_demod_process_pointer)
        return;
    // No test for a change here, unlike in the slot above. A channel switch calls this directly,
    // and so the width is also set when the right page is already up, as it is just after a build
    // in AM or FM.
    mod_demod_process_pointer->setVisible(!pm);
    mod_pm_demod_process_pointer->setVisible(pm);
    if (QWidget *container = mod_demod_process_pointer->parentWidget())
        container->setFixedWidth(pm ? pm_page_width : side_band_page_width);
}

void modem_ui_manager::set_title_labels(const QMap<QString, QQuickWidget *> &labels, QWidget *owner)
{
    // Without an owner the labels stay untouched.
    if (owner)
        quick_widget_tools::set_captions(labels, caption_ground);
}
