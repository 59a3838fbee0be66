/*
 * Runs a page that edits the carrier and both side bands of one modulation channel and turns
 * changes into command text. The values live in description.entries, where the shown channel picks
 * one of each pair, and the widgets display them. User changes enter through the combo box and
 * edit slots, are stored and shown, then leave by modem_cfg_sync_signal and, while the enable
 * value is not 0, by command_signal. Reported values pass the filter before apply stores them.
 * Code that sends reads the entries, so a value has to be stored before emit_exchange is called.
 */
#include "tools/modulation/mod_demod_process.h"

#include "tools/modulation/mod_demod_process_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"
#include "tools/modulation/side_band_page_keys.h"

#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

using tools = lock_in_component_tools;
using commands = modulation_commands;

constexpr int pm_mode = 2;
constexpr int first_manual_source = side_band_view::first_manual_source;

} // namespace

// The steps depend on their order: the form creates the widgets, the view takes them over, the
// option lists are filled before a source is selected, and the slots are connected last. A shown
// channel above 1 is taken as 1.
mod_demod_process::mod_demod_process(QWidget *parent, const panel_description &panel, unsigned shown_channel) :
    QWidget(parent),
    form(new mod_demod_process_form),
    description(panel),
    channel(std::min(shown_channel, 1u)),
    demodulators(panel.demodulator_count)
{
    form->setup_ui(this);
    sources = side_band_view(side_band_view::widgets_of(*form));
    sources.set_options(range(carrier_source_entry).values.value(0), range(upper_source_entry).values.value(0));
    show_carrier_source(0);
    show_upper_source(0);
    // Only the shown channel is cleared; the other channel's values and the upper frequency stay
    // as the description brought them.
    for (int first_entry : {carrier_order_entry, carrier_frequency_entry, upper_order_entry, lower_order_entry})
        value(first_entry) = 0;
    show_orders();
    sources.show_carrier_frequency(0);

    // Connected after the first fill, so that the initial selections are not handled as choices of
    // the user.
    connect(form->mod_upper_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_demod_process::combobox_handle_slot);
    connect(form->carrier_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_demod_process::combobox_handle_slot);
    for (QLineEdit *edit : {form->mod_upper_frequency_edit, form->carrier_frequency_edit, form->mod_upper_order_edit,
                            form->carrier_order_edit, form->mod_lower_order_edit})
        connect(edit, &QLineEdit::editingFinished, this, &mod_demod_process::edit_handle_slot);
    load_help_notes();
}

mod_demod_process::~mod_demod_process()
{
    // The child widgets are destroyed later, by the QWidget base, when the form and the other
    // members are already gone. They are silenced first so that a late signal, such as an edit
    // losing focus, does not reach a slot of this class.
    modulation_form_tools::silence_children(this);
    delete form;
}

// --- values of the shown channel ---

double &mod_demod_process::value(int first_entry)
{
    // Entries 2 to 15 come in pairs, one for each channel; those before and after are single. On
    // channel 1, upper_order_entry (10) gives entry 11, while demod_frequency_entry + 1 gives 17
    // on either channel. Callers pass the first entry of a pair and must not add the channel
    // themselves.
    const bool paired = first_entry >= carrier_source_entry && first_entry < demod_frequency_entry;
    return description.entries[std::size_t(first_entry + (paired ? int(channel) : 0))].value;
}

double mod_demod_process::value(int first_entry) const
{
    // The cast lets both overloads share one index rule. The result is returned as a copy, so a
    // const caller cannot change the entry through it.
    return const_cast<mod_demod_process *>(this)->value(first_entry);
}

const component_description &mod_demod_process::range(int first_entry) const
{
    // Adds the channel in every case, unlike value(), so only paired entries may be asked for: on
    // channel 1, mode_entry would give the range of entry 2.
    return description.entries[std::size_t(first_entry) + channel].description;
}

int mod_demod_process::whole(int first_entry) const
{
    // Flags, sources and orders are held as doubles beside the frequencies; this reads one as the
    // integer that commands and signals take.
    return commands::whole(value(first_entry));
}

int mod_demod_process::combination_base() const
{
    // Each channel has two combinations, the upper side band at the base and the lower at base +
    // 1: 0 and 1 for channel 0, 2 and 3 for channel 1.
    return channel == 0 ? 0 : 2;
}

// --- operations of the window model ---

void mod_demod_process::set_channel(unsigned shown_channel)
{
    // The channel changes first because the steps below read through it. The filter is reset so
    // that reports counted for the old channel do not count towards the new one. The old channel's
    // values stay in their entries.
    channel = std::min(shown_channel, 1u);
    demodulators.set_channel(channel);
    filter.reset();
    relabel();
    show_held_values();
}

void mod_demod_process::set_modulation_demod_channels(const QVector<quint16> &list)
{
    // The list also decides which demodulators later commands address, not only the labels.
    demodulators.set_list(list);
    relabel();
}

void mod_demod_process::set_parameter_value(double reported, unsigned kind)
{
    switch (kind) {
    case enable_kind:
        value(enable_entry) = commands::whole(reported);
        break;
    case mode_kind:
        set_mode(commands::whole(reported));
        break;
    case demod_frequency_1_kind:
    case demod_frequency_2_kind:
    case demod_frequency_3_kind: {
        // The three kinds follow one another, so the difference serves as index for both entry and
        // edit: the second kind gives k = 1, entry 17 and the middle edit.
        const int k = int(kind - demod_frequency_1_kind);
        value(demod_frequency_entry + k) = reported;
        tools::show_frequency(reported, form->demod_frequency_edits[std::size_t(k)]);
        break;
    }
    default:
        break;
    }
}

void mod_demod_process::readback_parameter_value(double reported, unsigned kind)
{
    // The position in this table is the kind, so its order must follow the kinds and not the
    // entries: upper frequency stands after lower order here although its entry number, 12, is
    // smaller than 14.
    static const int kind_entries[] = {enable_entry,
                                       mode_entry,
                                       carrier_source_entry,
                                       carrier_order_entry,
                                       carrier_frequency_entry,
                                       upper_source_entry,
                                       upper_order_entry,
                                       lower_order_entry,
                                       upper_frequency_entry,
                                       demod_frequency_entry,
                                       demod_frequency_entry + 1,
                                       demod_frequency_entry + 2};
    // Guards the table access below; the last demodulator frequency is the highest kind listed.
    if (kind > demod_frequency_3_kind)
        return;
    // The filter gets the held value to compare with the report. Until it accepts, neither the
    // entry nor the widget changes.
    if (filter.offer(kind, channel, value(kind_entries[kind]), reported))
        apply(reported, kind);
}

void mod_demod_process::apply(double reported, unsigned kind)
{
    // Accepted reports are stored and shown but not passed on through emit_exchange. Enable, mode
    // and the demodulator frequencies take the default branch, which shares the code of the direct
    // setter.
    switch (kind) {
    case carrier_source_kind:
        show_carrier_source(commands::whole(reported));
        break;
    case carrier_order_kind:
        value(carrier_order_entry) = reported;
        show_orders();
        break;
    case carrier_frequency_kind:
        value(carrier_frequency_entry) = reported;
        sources.show_carrier_frequency(reported);
        break;
    case upper_source_kind:
        show_upper_source(commands::whole(reported));
        break;
    case upper_order_kind:
        value(upper_order_entry) = reported;
        show_orders();
        break;
    case lower_order_kind:
        correct_lower_order(reported);
        break;
    case upper_frequency_kind:
        show_upper_frequency(reported);
        break;
    default:
        set_parameter_value(reported, kind);
        break;
    }
}

// The lower side band needs a negative order: one reported at 0 or above is
// put right at once, whether or not the analysis is switched on.
void mod_demod_process::correct_lower_order(double reported)
{
    if (reported >= 0) {
        // On channel 1 a report of 2 stores -1 and sends combination 2 + 1 = 3 with order -1. A
        // report of -3 is stored as it stands and nothing is sent.
        value(lower_order_entry) = -1;
        emit command_signal(commands::combination(combination_base() + 1, whole(carrier_order_entry),
                                                  whole(carrier_source_entry), -1, whole(upper_source_entry)));
    } else {
        value(lower_order_entry) = reported;
    }
    show_orders();
}

void mod_demod_process::apply_page_settings(const QMap<QString, QString> &page, unsigned page_channel)
{
    if (page_channel > 1)
        return;
    side_band_page_keys::load<mod_demod_process>(page, page_channel, description.entries);
    // Settings for the other channel go into its entries without touching the widgets; set_channel
    // shows them later.
    if (page_channel == channel)
        show_held_values();
    // The exchange carries the shown channel's values, whichever channel the page was for. Loading
    // sends no command text.
    emit_exchange();
}

// --- the user's changes ---

void mod_demod_process::combobox_handle_slot(int row)
{
    // Both boxes share this slot, so the sender decides. Source 0 is a valid choice, which is why
    // only a negative index falls through to the next test.
    const QObject *box = sender();
    if (const int index = sources.carrier_index(box, row); index >= 0)
        carrier_source_chosen(index);
    else if (const int index = sources.upper_index(box, row); index >= 0)
        upper_source_chosen(index);
}

// A manual carrier (index 2 and above) is the manual frequency of the third
// demodulator, which the instrument numbers one above its index.
void mod_demod_process::carrier_source_chosen(int index)
{
    // With 5 as the third demodulator, index 2 becomes source 6, while index 1 stays 1. If no
    // third demodulator is assigned, a manual index is kept unchanged.
    const std::optional<quint16> last = demodulators.at(2);
    const int chosen = index >= first_manual_source && last ? *last + 1 : index;
    const int co = whole(carrier_order_entry);
    const int us = whole(upper_source_entry);
    // The carrier source is part of both combinations, so both are built again. The reference
    // source of the second demodulator follows, with manual sources reduced to
    // first_manual_source: a chosen 6 is sent there as that value.
    const QString text = commands::join(
        commands::side_band_combinations(combination_base(), co, chosen, whole(upper_order_entry),
                                         whole(lower_order_entry), us)
        << commands::reference_source(demodulators.at(1), chosen < first_manual_source ? chosen : first_manual_source));
    show_carrier_source(chosen);
    emit_exchange();
    // While the enable value is 0 the choice is still stored and passed on, but no command leaves.
    if (whole(enable_entry) != 0 && !text.isEmpty())
        emit command_signal(text);
}

void mod_demod_process::upper_source_chosen(int index)
{
    const int co = whole(carrier_order_entry);
    const int cs = whole(carrier_source_entry);
    // Both side bands use this source, so one choice rebuilds both combinations. The carrier is
    // unchanged and needs no new reference source command.
    const QString text = commands::join(commands::side_band_combinations(
        combination_base(), co, cs, whole(upper_order_entry), whole(lower_order_entry), index));
    show_upper_source(index);
    emit_exchange();
    if (whole(enable_entry) != 0 && !text.isEmpty())
        emit command_signal(text);
}

void mod_demod_process::edit_handle_slot()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    // Orders are whole: a fraction is refused, not cut off.
    using kind = line_edit_commit::value_kind;
    // Ties each edit to its entry, which gives both the held value and the range, and to the type
    // of number it accepts. A new edit needs a row here as well as a connection in the
    // constructor.
    const struct {
        QLineEdit *edit;
        int first_entry;
        kind typed;
    } edits[] = {
        {form->mod_upper_frequency_edit, upper_frequency_entry, kind::real},
        {form->carrier_frequency_edit, carrier_frequency_entry, kind::real},
        {form->carrier_order_edit, carrier_order_entry, kind::integer},
        {form->mod_upper_order_edit, upper_order_entry, kind::integer},
        {form->mod_lower_order_edit, lower_order_entry, kind::integer},
    };
    // A sender that is not a line edit casts to null and matches no row.
    const auto found =
        std::find_if(std::begin(edits), std::end(edits), [edit](const auto &e) { return e.edit == edit; });
    if (found == std::end(edits))
        return;
    // Return keeps the focus: taking it away finishes the edit once more,
    // and that second call commits.
    if (tools::clear_focus_if_focused(edit))
        return;
    // A frequency edit acts only while its source is a manual one.
    if ((edit == form->mod_upper_frequency_edit && whole(upper_source_entry) < first_manual_source) ||
        (edit == form->carrier_frequency_edit && whole(carrier_source_entry) < first_manual_source))
        return;
    const line_edit_commit commit =
        line_edit_commit::take(edit, value(found->first_entry), range(found->first_entry), found->typed);
    if (commit.what == line_edit_commit::outcome::untouched)
        return;
    // Writes the held values back over the refused text; nothing is stored or sent.
    if (commit.what == line_edit_commit::outcome::restore) {
        show_held_values();
        return;
    }
    // Stores the value as well as building the text, so it has to run before the exchange reads
    // the entries.
    const QString text = edit_committed(edit, commit.value);
    emit_exchange();
    if (whole(enable_entry) != 0 && !text.isEmpty())
        emit command_signal(text);
}

// Stores and shows a committed value and gives its command text. Orders are
// whole numbers; the lower side band's order is negative.
QString mod_demod_process::edit_committed(QLineEdit *edit, double committed)
{
    const int b = combination_base();
    const int cs = whole(carrier_source_entry);
    const int us = whole(upper_source_entry);
    if (edit == form->mod_upper_frequency_edit) {
        show_upper_frequency(committed);
        // A manual upper source less first_manual_source is the demodulator's number. If that
        // demodulator does not exist, the frequency is stored and shown but the empty text keeps
        // the caller from sending a command.
        if (!demodulators.exists(us - first_manual_source))
            return QString();
        return commands::manual_frequency(quint16(us - first_manual_source), committed);
    }
    if (edit == form->carrier_frequency_edit) {
        value(carrier_frequency_entry) = committed;
        sources.show_carrier_frequency(committed);
        // The carrier frequency goes to the channel's second demodulator, index 1, the same one
        // that gets the harmonic below.
        return commands::manual_frequency(demodulators.at(1), committed);
    }
    int order = commands::whole(committed);
    if (edit == form->carrier_order_edit) {
        value(carrier_order_entry) = order;
        show_orders();
        // The carrier order enters both combinations and is also the harmonic of the second
        // demodulator, so three settings go out together.
        return commands::join(
            commands::side_band_combinations(b, order, cs, whole(upper_order_entry), whole(lower_order_entry), us)
            << commands::harmonic(demodulators.at(1), order));
    }
    if (edit == form->mod_upper_order_edit) {
        value(upper_order_entry) = order;
        show_orders();
        // The lower side band does not contain this order, so its combination is left alone.
        return commands::combination(b, whole(carrier_order_entry), cs, order, us);
    }
    // An order of 0 or above becomes -1 and is not negated: 3 gives -1, while -2 stays -2.
    // show_orders then puts the corrected number into the edit.
    if (order >= 0)
        order = -1;
    value(lower_order_entry) = order;
    show_orders();
    return commands::combination(b + 1, whole(carrier_order_entry), cs, order, us);
}

void mod_demod_process::modem_cfg_sync_slot(int carrier_source, int carrier_order, double carrier_frequency,
                                            int mod_upper_source, int mod_upper_order, double mod_upper_frequency,
                                            int mod_lower_order)
{
    // Takes over all seven values for the shown channel without emitting a command or an exchange;
    // answering would send the same change back and forth between the panels. The lower order is
    // stored as given, without the correction applied to typed and reported ones.
    show_carrier_source(carrier_source);
    value(carrier_order_entry) = carrier_order;
    value(carrier_frequency_entry) = carrier_frequency;
    sources.show_carrier_frequency(carrier_frequency);
    show_upper_source(mod_upper_source);
    value(upper_order_entry) = mod_upper_order;
    show_upper_frequency(mod_upper_frequency);
    value(lower_order_entry) = mod_lower_order;
    show_orders();
}

void mod_demod_process::modem_mode_display_set_slot(uint set_value)
{
    // Limits the value before the conversion, since a number above the int range could turn
    // negative. Such a mode selects the first name list, like any other that is not pm_mode.
    set_mode(int(std::min<uint>(set_value, std::numeric_limits<int>::max())));
}

void mod_demod_process::emit_exchange()
{
    // Reads only held entries, so a value not yet stored would go out in its old state.
    emit modem_cfg_sync_signal(whole(carrier_source_entry), whole(carrier_order_entry), value(carrier_frequency_entry),
                               whole(upper_source_entry), whole(upper_order_entry), value(upper_frequency_entry),
                               whole(lower_order_entry));
}

// --- quiet widget updates ---

void mod_demod_process::set_mode(int mode)
{
    // Mode 2 takes the second list of source names, other modes the first. The boxes are filled
    // anew, so the held sources have to be selected again afterwards; the lower box follows the
    // upper source.
    value(mode_entry) = mode;
    const int list = mode == pm_mode ? 1 : 0;
    sources.set_options(range(carrier_source_entry).values.value(list), range(upper_source_entry).values.value(list));
    show_carrier_source(whole(carrier_source_entry));
    show_upper_source(whole(upper_source_entry));
    sources.show_lower_source(whole(upper_source_entry));
}

void mod_demod_process::show_carrier_source(int source)
{
    // Stores as well as shows, as do the two functions below, so callers need not write the entry
    // first.
    value(carrier_source_entry) = source;
    sources.show_carrier_source(source);
}

void mod_demod_process::show_upper_source(int source)
{
    value(upper_source_entry) = source;
    sources.show_upper_source(source, source);
}

void mod_demod_process::show_upper_frequency(double hertz)
{
    value(upper_frequency_entry) = hertz;
    sources.show_upper_frequency(hertz);
}

void mod_demod_process::show_orders()
{
    // Display only, unlike the functions above: the orders must be in their entries before this is
    // called.
    tools::show_integer(whole(carrier_order_entry), form->carrier_order_edit);
    tools::show_integer(whole(upper_order_entry), form->mod_upper_order_edit);
    tools::show_integer(whole(lower_order_entry), form->mod_lower_order_edit);
}

void mod_demod_process::show_held_values()
{
    // Refreshes what depends on the channel. The mode and the demodulator frequencies are shared
    // by both channels and are left out.
    show_carrier_source(whole(carrier_source_entry));
    sources.show_carrier_frequency(value(carrier_frequency_entry));
    show_upper_source(whole(upper_source_entry));
    show_upper_frequency(value(upper_frequency_entry));
    show_orders();
}

void mod_demod_process::relabel()
{
    for (int k = 0; k < modulation_demodulators::per_channel; ++k) {
        // Demodulators are counted from 0 but shown from 1: 3 reads "DEMOD 4". An unassigned place
        // shows a dash.
        const std::optional<quint16> demodulator = demodulators.at(k);
        form->demod_channel_edits[std::size_t(k)]->setText(
            demodulator ? QStringLiteral("DEMOD %1").arg(*demodulator + 1) : QStringLiteral("DEMOD -"));
    }
}

void mod_demod_process::load_help_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    // Without notes the page works as usual and merely gets no tooltips from here.
    if (!notes)
        return;
    modulation_notes::set_tooltips(*notes, {
                                               {"Mod Upper Source", form->mod_upper_source_combobox},
                                               {"Mod Lower Source", form->mod_lower_source_combobox},
                                               {"Carrier Source", form->carrier_source_combobox},
                                               {"Mod Upper Frequency", form->mod_upper_frequency_edit},
                                               {"Mod Lower Frequency", form->mod_lower_frequency_edit},
                                               {"Carrier Frequency", form->carrier_frequency_edit},
                                               {"Mod Upper Order", form->mod_upper_order_edit},
                                               {"Carrier Order", form->carrier_order_edit},
                                               {"Mod Lower Order", form->mod_lower_order_edit},
                                               {"Demod Frequency 1", form->demod_frequency_edits[0]},
                                               {"Demod Frequency 2", form->demod_frequency_edits[1]},
                                               {"Demod Frequency 3", form->demod_frequency_edits[2]},
                                               {"Demod Channel 1", form->demod_channel_edits[0]},
                                               {"Demod Channel 2", form->demod_channel_edits[1]},
                                               {"Demod Channel 3", form->demod_channel_edits[2]},
                                           });
}
