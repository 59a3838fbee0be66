/*
 * Keeps the settings of the modulation channels in description.entries, mirrors those of the shown
 * channel in the widgets and turns the user's choices into command text. Outside values arrive by
 * setter, read-back, loaded page or sync slot and end in the set and show functions, which store
 * first and display second. User actions start in a slot, which stores the change, tells the other
 * views by signal and sends the commands. The mode decides which source list is offered and which
 * demodulator a source drives, so it has to be stored before the sources are shown.
 */
#include "tools/modulation/mod_list.h"

#include "tools/modulation/mod_list_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"
#include "tools/modulation/side_band_page_keys.h"

#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using tools = lock_in_component_tools;
using commands = modulation_commands;

// The tests below compare with this mode only; any other mode number takes the side-band path.
constexpr int pm_mode = 2;
// The upper source s from the first manual one on sets the manual frequency
// of demodulator s - 2.
constexpr int first_manual_source = side_band_view::first_manual_source;

// Only negative modes are corrected, to 0; there is no upper limit here.
int clamped_mode(int mode)
{
    return mode < 0 ? 0 : mode;
}

} // namespace

mod_list::mod_list(QWidget *parent, const panel_description &panel, unsigned shown_channel, bool /*indexed*/) :
    QWidget(parent),
    form(new mod_list_form),
    description(panel),
    channel(std::min(shown_channel, 1u)),
    demodulators(panel.demodulator_count)
{
    // Has to run first: mode_box and sources are made from the form's widgets, and set_mode writes
    // to its labels.
    form->setup_ui(this);
    mode_box = modulation_option_box(form->mod_mode_combobox);
    sources = side_band_view(side_band_view::widgets_of(*form));

    mode_box.set_options(description.entries[mode_entry].description.values.value(0));
    set_mode(0);
    set_carrier_source(0);
    set_upper_source(0);

    // Connected after the start values are set, so that filling the boxes sends nothing.
    connect(form->mod_mode_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_list::combobox_handle_slot);
    connect(form->carrier_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_list::combobox_handle_slot);
    connect(form->mod_upper_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_list::combobox_handle_slot);
    connect(form->mod_upper_frequency_edit, &QLineEdit::editingFinished, this, &mod_list::edit_handle_slot);
    connect(form->carrier_frequency_edit, &QLineEdit::editingFinished, this, &mod_list::edit_handle_slot);
    connect(form->mod_enable_button, &QPushButton::clicked, this, &mod_list::on_mod_enable_button_clicked);
    load_help_notes();
}

mod_list::~mod_list()
{
    // The form is no QObject child and is deleted by hand; the widgets themselves belong to this
    // widget.
    modulation_form_tools::silence_children(this);
    delete form;
}

// --- values of the shown channel ---

double &mod_list::value(int first_entry)
{
    // Entries from carrier_source_entry on are stored in pairs, channel 0 first, while those
    // before it are single and shared. With channel 1 shown, carrier_source_entry leads to the
    // slot after it, but mode_entry stays where it is.
    const int paired = first_entry >= carrier_source_entry ? int(channel) : 0;
    return description.entries[std::size_t(first_entry + paired)].value;
}

double mod_list::value(int first_entry) const
{
    // The cast is harmless to the const promise: the other overload only looks the entry up, and
    // the number is returned by value.
    return const_cast<mod_list *>(this)->value(first_entry);
}

int mod_list::whole(int first_entry) const
{
    return commands::whole(value(first_entry));
}

bool mod_list::is_pm() const
{
    return commands::whole(value(mode_entry)) == pm_mode;
}

std::optional<quint16> mod_list::demodulator(int k) const
{
    // Can be empty, so code that calculates with the number, as side_band_configuration does, has
    // to test it first.
    return demodulators.at(k);
}

int mod_list::combination_base() const
{
    // Each channel uses two combinations, this one and the next: 0 and 1 for channel 0, 2 and 3
    // for channel 1, so the channels do not overwrite each other.
    return channel == 0 ? 0 : 2;
}

double mod_list::held_value(int entry, unsigned held_channel) const
{
    // Out of range reads as 0. Unlike value(), this adds the channel to whatever entry it gets, so
    // the caller must pass the first entry of a pair; a single entry with channel 1 would read its
    // neighbour.
    if (entry < 0 || entry + int(held_channel) >= int(description.entries.size()))
        return 0;
    return description.entries[std::size_t(entry + held_channel)].value;
}

// --- operations of the window model ---

void mod_list::set_channel(unsigned shown_channel)
{
    // Set before anything else, because value() picks the slots of the shown channel by it.
    channel = std::min(shown_channel, 1u);
    demodulators.set_channel(channel);
    // Reports counted for the previous channel must not help to accept a value for the new one.
    filter.reset();
    mode_box.set_options(description.entries[mode_entry].description.values.value(int(channel)));
    mode_box.show_index(commands::whole(value(mode_entry)));
    show_held_values();
}

void mod_list::set_modulation_demod_channels(const QVector<quint16> &list)
{
    demodulators.set_list(list);
}

void mod_list::set_parameter_value(double reported, unsigned kind)
{
    // Only the enable state and the mode are taken here; other kinds are ignored and reach the
    // entries through apply or the sync slot.
    if (kind == enable_kind) {
        value(enable_entry) = commands::whole(reported);
        tools::set_checked_quiet(commands::whole(reported), form->mod_enable_button);
    } else if (kind == mode_kind) {
        set_mode(commands::whole(reported));
    }
}

void mod_list::readback_parameter_value(double reported, unsigned kind)
{
    // Indexed by kind, so the order must follow the kind enumeration: the lower order stands
    // before the upper frequency. A new kind needs a slot here as well as a higher limit in the
    // check below.
    static const int kind_entries[] = {
        enable_entry,       mode_entry,        carrier_source_entry, carrier_order_entry,  carrier_frequency_entry,
        upper_source_entry, upper_order_entry, lower_order_entry,    upper_frequency_entry};
    if (kind > upper_frequency_kind)
        return;
    const double shown = value(kind_entries[kind]);
    // A mode box the user cannot change takes no mode from the instrument either.
    if (kind == mode_kind && !form->mod_mode_combobox->isEnabled())
        reported = shown;
    // For a locked mode box the report now equals the shown value, so the filter gets an agreeing
    // report and not none at all.
    if (filter.offer(kind, channel, shown, reported))
        apply(reported, kind);
}

void mod_list::apply(double reported, unsigned kind)
{
    switch (kind) {
    case enable_kind:
        set_parameter_value(reported, enable_kind);
        break;
    case mode_kind:
        set_mode(commands::whole(reported));
        break;
    case carrier_source_kind:
        set_carrier_source(commands::whole(reported));
        break;
    // The order kinds are only stored; they take effect when the next combinations are built.
    case carrier_order_kind:
        value(carrier_order_entry) = reported;
        break;
    case carrier_frequency_kind:
        value(carrier_frequency_entry) = reported;
        show_carrier_frequency();
        break;
    case upper_source_kind:
        set_upper_source(commands::whole(reported));
        break;
    case upper_order_kind:
        value(upper_order_entry) = reported;
        break;
    case lower_order_kind:
        value(lower_order_entry) = reported;
        break;
    case upper_frequency_kind:
        set_upper_frequency(reported);
        break;
    }
}

void mod_list::apply_page_settings(const QMap<QString, QString> &page, unsigned page_channel)
{
    if (page_channel > 1)
        return;
    // Loads into the slots of the page's own channel even if the other one is shown; the widgets
    // are refreshed only for the shown channel.
    side_band_page_keys::load<mod_list>(page, page_channel, description.entries);
    const bool shown = page_channel == channel;
    if (shown)
        show_held_values();
    // A loaded page never switches the analysis on by itself.
    if (page.contains(QStringLiteral("mod_enable"))) {
        if (shown) {
            // The enable entry is shared and stands for the shown channel, so a page for the other
            // channel must leave it alone. The signal below goes out in both cases, with the
            // page's channel.
            value(enable_entry) = 0;
            tools::set_checked_quiet(0, form->mod_enable_button);
        }
        emit modem_enable_signal(0, ushort(page_channel));
    }
}

// --- the configuration sent for a mode ---

void mod_list::send_configuration(int mode)
{
    // The text is built even while the channel is off, and on the side-band path building it can
    // correct stored settings.
    send(mode == pm_mode ? pm_configuration() : side_band_configuration());
}

// PM: the first and third demodulators follow the carrier, the second the
// modulation reference.
QString mod_list::pm_configuration() const
{
    const int cs = whole(carrier_source_entry);
    const double cf = value(carrier_frequency_entry);
    return commands::join(
        {commands::reference_source(demodulator(0), cs), commands::reference_source(demodulator(2), cs),
         commands::reference_source(demodulator(1), whole(upper_source_entry)),
         commands::manual_frequency(demodulator(1), value(upper_frequency_entry)),
         commands::manual_frequency(demodulator(0), cf), commands::manual_frequency(demodulator(2), cf)},
        true);
}

// AM and FM: combination B is carrier order x carrier + upper order x upper
// frequency and feeds the first demodulator, combination B+1 the same with
// the (negative) lower order feeds the third; the second follows the carrier.
QString mod_list::side_band_configuration()
{
    // A manual carrier is tied to the middle demodulator. If the channel has demodulators 0, 1 and
    // 2, the last is 2 and the source becomes 3, which by the rule s - 2 means demodulator 1, the
    // one that gets the carrier frequency below.
    const std::optional<quint16> last = demodulator(2);
    if (whole(carrier_source_entry) >= first_manual_source && last)
        value(carrier_source_entry) = *last + 1;
    // The side bands need positive carrier and upper orders and a negative lower one. Orders of 0,
    // 0 and 0 become 1, 1 and -1, and they are stored so that later commands use them too.
    if (whole(carrier_order_entry) <= 0)
        value(carrier_order_entry) = 1;
    if (whole(upper_order_entry) <= 0)
        value(upper_order_entry) = 1;
    if (whole(lower_order_entry) >= 0)
        value(lower_order_entry) = -1;
    // Read only now, after the corrections above, so that the text and the entries agree.
    const int cs = whole(carrier_source_entry);
    const int co = whole(carrier_order_entry);
    const int us = whole(upper_source_entry);
    const int b = combination_base();
    QStringList text =
        commands::side_band_combinations(b, co, cs, whole(upper_order_entry), whole(lower_order_entry), us);
    // Upper source 4 sets the frequency of demodulator 2. A source whose demodulator does not
    // exist adds no frequency command.
    if (us >= first_manual_source && demodulators.exists(us - first_manual_source))
        text << commands::manual_frequency(quint16(us - first_manual_source), value(upper_frequency_entry));
    if (cs >= first_manual_source) {
        // The source number cs names a demodulator among the manual sources, but the middle
        // demodulator's own reference is set to plain manual, which is first_manual_source.
        text << commands::manual_frequency(demodulator(1), value(carrier_frequency_entry))
             << commands::reference_source(demodulator(1), first_manual_source);
    } else {
        text << commands::reference_source(demodulator(1), cs);
    }
    text << commands::harmonic(demodulator(1), co);
    return commands::join(text);
}

void mod_list::carrier_source_chosen(int index)
{
    const double cf = value(carrier_frequency_entry);
    QString text;
    // In PM the carrier drives the first and third demodulators directly, so the row index is used
    // as it is, without the mapping to a demodulator number.
    if (is_pm()) {
        text = commands::join(
            {commands::reference_source(demodulator(0), index), commands::reference_source(demodulator(2), index),
             commands::manual_frequency(demodulator(0), cf), commands::manual_frequency(demodulator(2), cf)});
        set_carrier_source(index);
    } else {
        const std::optional<quint16> last = demodulator(2);
        // The same mapping as in side_band_configuration: any manual choice ends up at the last
        // demodulator's number plus 1, whichever manual row was picked.
        const int chosen = index >= first_manual_source && last ? *last + 1 : index;
        const bool manual = chosen >= first_manual_source;
        const int co = whole(carrier_order_entry);
        const int us = whole(upper_source_entry);
        text = commands::join(commands::side_band_combinations(combination_base(), co, chosen,
                                                               whole(upper_order_entry), whole(lower_order_entry), us)
                                  << commands::reference_source(demodulator(1), manual ? first_manual_source : chosen),
                              true);
        if (manual)
            text += commands::manual_frequency(demodulator(1), cf);
        set_carrier_source(chosen);
    }
    // Follows set_carrier_source, because the signal is filled from the stored entries and would
    // otherwise carry the old source.
    emit_exchange();
    send(text);
}

void mod_list::upper_source_chosen(int index)
{
    QString text;
    if (is_pm()) {
        text = commands::reference_source(demodulator(1), index);
    } else {
        const int co = whole(carrier_order_entry);
        const int cs = whole(carrier_source_entry);
        // The upper source is part of both combinations, so both are rebuilt. The new index is
        // passed in because the entry still holds the old source at this point.
        text = commands::join(commands::side_band_combinations(combination_base(), co, cs, whole(upper_order_entry),
                                                               whole(lower_order_entry), index),
                              true);
        if (index >= first_manual_source && demodulators.exists(index - first_manual_source))
            text += commands::manual_frequency(quint16(index - first_manual_source), value(upper_frequency_entry));
    }
    set_upper_source(index);
    emit_exchange();
    send(text);
}

void mod_list::frequency_entered(QLineEdit *edit)
{
    const bool carrier = edit == form->carrier_frequency_edit;
    const int first_entry = carrier ? carrier_frequency_entry : upper_frequency_entry;
    // The held value and the description of the shown channel's slot go along, so the edit is
    // judged against what this channel holds.
    const line_edit_commit commit = line_edit_commit::take(
        edit, value(first_entry), description.entries[std::size_t(first_entry) + channel].description);
    if (commit.what == line_edit_commit::outcome::untouched)
        return;
    if (commit.what == line_edit_commit::outcome::restore) {
        // A rejected text is replaced by the held frequency; nothing is stored or sent.
        tools::show_frequency(value(first_entry), edit);
        return;
    }
    const double hertz = commit.value;
    QString text;
    if (carrier) {
        value(carrier_frequency_entry) = hertz;
        show_carrier_frequency();
        // In the side-band modes a carrier frequency matters only with a manual source. Otherwise
        // it stays stored and shown, but neither the exchange signal nor a command goes out.
        if (is_pm())
            text = commands::join(
                {commands::manual_frequency(demodulator(0), hertz), commands::manual_frequency(demodulator(2), hertz)});
        else if (whole(carrier_source_entry) >= first_manual_source)
            text = commands::manual_frequency(demodulator(1), hertz);
        else
            return;
    } else {
        set_upper_frequency(hertz);
        const int us = whole(upper_source_entry);
        if (is_pm())
            text = commands::manual_frequency(demodulator(1), hertz);
        else if (us >= first_manual_source && demodulators.exists(us - first_manual_source))
            text = commands::manual_frequency(quint16(us - first_manual_source), hertz);
        else
            return;
    }
    // Reached only when the new frequency is in use; the early returns above skip both the signal
    // and the command.
    emit_exchange();
    send(text);
}

void mod_list::emit_exchange()
{
    // Reads the entries, so callers store their change first. The arguments have the same order as
    // those of modem_cfg_sync_slot.
    emit modem_cfg_sync_signal(whole(carrier_source_entry), whole(carrier_order_entry), value(carrier_frequency_entry),
                               whole(upper_source_entry), whole(upper_order_entry), value(upper_frequency_entry),
                               whole(lower_order_entry));
}

// Commands are built and then dropped while the channel is switched off.
void mod_list::send(const QString &text)
{
    if (!text.isEmpty() && commands::whole(value(enable_entry)) != 0)
        emit command_signal(text);
}

// --- slots ---

void mod_list::on_mod_enable_button_clicked(bool checked)
{
    // Written before the configuration is sent, because send drops the text while this entry is 0.
    value(enable_entry) = checked ? 1 : 0;
    tools::set_checked_quiet(checked, form->mod_enable_button);
    if (checked) {
        // The index can be negative when the box shows no mode. The signal takes an unsigned
        // number, where -1 would become 4294967295, so it gets at least 0.
        const int mode = mode_box.current_index();
        emit modem_mode_demod_cfg_signal(uint(std::max(mode, 0)));
        send_configuration(mode);
    }
    // Comes after the configuration, so the settings are out before the channel is reported as on.
    // Switching off sends only this.
    emit modem_enable_signal(checked ? 1 : 0, ushort(channel));
}

void mod_list::combobox_handle_slot(int row)
{
    // The three boxes share this slot. The chain counts on a negative index from sources for a box
    // that is not the one asked about, and then falls through to the next test.
    auto *box = qobject_cast<QComboBox *>(sender());
    if (box == form->mod_mode_combobox) {
        const int mode = mode_box.index_of_row(row);
        if (mode < 0)
            return;
        // Stores the mode before the configuration is built, since the lists and is_pm depend on
        // it.
        set_mode(mode);
        emit modem_mode_signal(uint(mode));
        if (form->mod_enable_button->isChecked())
            emit modem_mode_demod_cfg_signal(uint(mode));
        send_configuration(mode);
    } else if (const int index = sources.carrier_index(box, row); index >= 0) {
        carrier_source_chosen(index);
    } else if (const int index = sources.upper_index(box, row); index >= 0) {
        upper_source_chosen(index);
    }
}

void mod_list::edit_handle_slot()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    if (edit != form->carrier_frequency_edit && edit != form->mod_upper_frequency_edit)
        return;
    // Return keeps the focus: taking it away finishes the edit once more,
    // and that second call commits.
    if (tools::clear_focus_if_focused(edit))
        return;
    frequency_entered(edit);
}

void mod_list::modem_mode_display_set_slot(uint set_value)
{
    // Limited before the cast, so a large number cannot turn negative and be taken for mode 0.
    const int mode = int(std::min<uint>(set_value, std::numeric_limits<int>::max()));
    set_mode(mode);
    send_configuration(mode);
}

void mod_list::modem_cfg_sync_slot(int carrier_source, int carrier_order, double carrier_frequency,
                                   int mod_upper_source, int mod_upper_order, double mod_upper_frequency,
                                   int mod_lower_order)
{
    // Stores and shows without emitting, so two views that mirror each other do not keep answering
    // back.
    set_carrier_source(carrier_source);
    value(carrier_frequency_entry) = carrier_frequency;
    value(carrier_order_entry) = carrier_order;
    show_carrier_frequency();
    set_upper_source(mod_upper_source);
    value(upper_order_entry) = mod_upper_order;
    set_upper_frequency(mod_upper_frequency);
    value(lower_order_entry) = mod_lower_order;
}

// --- quiet widget updates ---

void mod_list::set_mode(int mode)
{
    mode = clamped_mode(mode);
    // Stored before the sources are set below, because set_upper_source asks is_pm, which reads
    // this entry.
    value(mode_entry) = mode;
    mode_box.show_index(mode);
    const bool pm = mode == pm_mode;
    // Each source entry holds two option lists: list 0 for the side-band modes and list 1 for PM.
    const int list = pm ? 1 : 0;
    sources.set_options(
        description.entries[std::size_t(carrier_source_entry) + channel].description.values.value(list),
        description.entries[std::size_t(upper_source_entry) + channel].description.values.value(list));
    form->mod_label_1->setText(pm ? QStringLiteral("Modulate") : QStringLiteral("Upper"));
    form->mod_label_2->setText(QStringLiteral("Carrier"));
    form->mod_widget_3->setVisible(!pm);
    form->mod_upper_source_combobox->setToolTip(
        modulation_notes::tooltip(notes, pm ? "PM Mod Ref Source" : "Mod Upper Source"));
    form->carrier_source_combobox->setToolTip(
        modulation_notes::tooltip(notes, pm ? "PM Carrier Ref Source" : "Carrier Source"));
    // The lists were just replaced, so the held sources are selected again; the lower source is
    // shown from the upper one.
    set_carrier_source(whole(carrier_source_entry));
    set_upper_source(whole(upper_source_entry));
    sources.show_lower_source(whole(upper_source_entry));
}

void mod_list::set_carrier_source(int index)
{
    value(carrier_source_entry) = index;
    sources.show_carrier_source(index);
}

void mod_list::set_upper_source(int index)
{
    value(upper_source_entry) = index;
    // In PM all manual sources are shown as one: a held upper source of 4 selects entry 2. The
    // entry itself keeps 4, so going back to AM or FM shows the same source as before.
    sources.show_upper_source(index, is_pm() ? std::min(index, first_manual_source) : index);
}

void mod_list::set_upper_frequency(double hertz)
{
    value(upper_frequency_entry) = hertz;
    sources.show_upper_frequency(hertz);
}

void mod_list::show_held_values()
{
    set_carrier_source(whole(carrier_source_entry));
    show_carrier_frequency();
    set_upper_source(whole(upper_source_entry));
    set_upper_frequency(value(upper_frequency_entry));
}

void mod_list::show_carrier_frequency()
{
    sources.show_carrier_frequency(value(carrier_frequency_entry));
}

void mod_list::load_help_notes()
{
    // If the notes cannot be loaded, they stay empty and the widgets keep the tooltips they have.
    const std::optional<QJsonObject> loaded = modulation_notes::load();
    if (!loaded)
        return;
    notes = *loaded;
    // The keys are those of the side-band modes; set_mode puts the PM notes on the two source
    // boxes when the mode changes.
    modulation_notes::set_tooltips(notes, {
                                              {"Modulate Mode", form->mod_mode_combobox},
                                              {"Carrier Source", form->carrier_source_combobox},
                                              {"Mod Upper Source", form->mod_upper_source_combobox},
                                              {"Mod Lower Source", form->mod_lower_source_combobox},
                                              {"Mod Upper Frequency", form->mod_upper_frequency_edit},
                                              {"Carrier Frequency", form->carrier_frequency_edit},
                                              {"Mod Lower Frequency", form->mod_lower_frequency_edit},
                                          });
}
