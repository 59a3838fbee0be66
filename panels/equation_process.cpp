/*
 * Edits one frequency combination, a sum of two terms that each have a source, an order and a
 * frequency. Both terms run through the same code by way of the terms array, which ties the
 * widgets of a term to its entries. A value that is reported or typed is first shown and recorded
 * in its entry, and commands are then built from the entries. Source and order changes send the
 * whole combination, while a typed frequency goes to the demodulator named by the source. Page
 * settings take a separate path, through page_keys and page_commands, and do not touch the shown
 * values.
 */
#include "panels/equation_process.h"

#include "model/command_builders.h"
#include "panels/equation_process_form.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <limits>

using tools = lock_in_component_tools;

namespace {

enum entry_index {
    f1_source_entry = 0,
    f1_order_entry = 1,
    f2_source_entry = 2,
    f2_order_entry = 3,
    f1_frequency_entry = 4,
    f2_frequency_entry = 5,
    lock_entry = 6,
};

// Reference sources 3 to 6 of a demodulator select combinations 1 to 4.
constexpr int first_combination_source = 3;
constexpr int combination_count = 4;

// Names of the settings in a page; page_keys declares them and page_commands looks them up, so
// both have to use the same constants.
const QString f1_order_key = QStringLiteral("demod_equa_f1_order");
const QString f1_source_key = QStringLiteral("demod_equa_f1_source");
const QString f2_order_key = QStringLiteral("demod_equa_f2_order");
const QString f2_source_key = QStringLiteral("demod_equa_f2_source");
const QString f2_frequency_key = QStringLiteral("demod_equa_f2_frequency");
const QString reference_source_key = QStringLiteral("demod_ref_source");

} // namespace

equation_process::equation_process(QWidget *parent, const panel_description &description, int channel)
    : parameter_panel(parent, description.entry_list(), channel),
      form(new equation_process_form)
{
    form->setup_ui(this);
    // Copies the widget pointers, which are null until setup_ui has run.
    terms[0] = {form->f1_source_combobox, form->f1_order_edit, form->f1_freq_edit,
                f1_source_entry,          f1_order_entry,      f1_frequency_entry};
    terms[1] = {form->f2_source_combobox, form->f2_order_edit, form->f2_freq_edit,
                f2_source_entry,          f2_order_entry,      f2_frequency_entry};
    channel_changed();

    for (const term_widgets &term : terms) {
        // The lambdas keep a pointer into terms, a member array whose elements never move, so it
        // stays valid as long as the panel does.
        const term_widgets *t = &term;
        add_kind(unsigned(term.source_entry), value_type::option, term.source_entry, 1,
                 [this, t](int, double index) { show_source(*t, int(index)); });
        add_kind(unsigned(term.order_entry), value_type::real, term.order_entry, 1,
                 [this, t](int, double order) { show_order(*t, order); });
        add_kind(unsigned(term.frequency_entry), value_type::real, term.frequency_entry, 1,
                 [this, t](int, double hertz) { show_frequency(*t, hertz); });
    }
    add_kind(lock_entry, value_type::integer, lock_entry, 1, [this](int, double state) {
        apply_modulation_lock(int(state));
    });

    for (const term_widgets &term : terms) {
        // Without its flag a source gets neither options nor a first choice, and an order keeps
        // the text the form gave it. With the flag both start at 0.
        if (entry(term.source_entry).flag) {
            fill_options(term.source, term.source_entry);
            show_source(term, 0);
        }
        if (entry(term.order_entry).flag)
            show_order(term, 0);
    }
    for (const term_widgets &term : terms)
        show_frequency(term, 0);
    // Comes after the sources are filled, because frequency_editable reads the text of the chosen
    // option.
    apply_modulation_lock(int(value(lock_entry)));

    // Connected last, so that filling the boxes above does not reach the slots and send commands
    // while the panel is being built.
    for (const term_widgets &term : terms) {
        connect(term.source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &equation_process::combobox_handle_slot);
        connect(term.order, &QLineEdit::editingFinished, this, &equation_process::edit_handle_slot);
        connect(term.frequency, &QLineEdit::editingFinished, this, &equation_process::edit_handle_slot);
    }
    const QString section = QStringLiteral("Freq Combine");
    load_notes({
        {section, QStringLiteral("equation_f1_freq"), {form->f1_freq_edit->objectName()}},
        {section, QStringLiteral("FreqComb F1 Source"), {form->f1_source_combobox->objectName()}},
        {section, QStringLiteral("FreqComb F1 Order"), {form->f1_order_edit->objectName()}},
        {section, QStringLiteral("FreqComb F2 Source"), {form->f2_source_combobox->objectName()}},
        {section, QStringLiteral("FreqComb F2 Order"), {form->f2_order_edit->objectName()}},
    });
}

equation_process::~equation_process()
{
    delete form;
}

void equation_process::channel_changed()
{
    form->equation_title_label->setText(QStringLiteral("Freq Combine %1").arg(channel() + 1));
}

// A new source can change whether the frequency may be typed. While the lock is held the edit is
// left alone; apply_modulation_lock works it out again on release.
void equation_process::show_source(const term_widgets &term, int index)
{
    show_option(term.source, term.source_entry, index);
    if (value(lock_entry) == 0)
        term.frequency->setEnabled(frequency_editable(term));
}

// Orders are real factors; they show as the numbers they are.
void equation_process::show_order(const term_widgets &term, double order)
{
    entry(term.order_entry).value = order;
    // digits10 is 15 for the usual 64-bit double, and the g format drops trailing zeros: 2 shows
    // as "2", and 0.1 as "0.1" without binary rounding digits.
    term.order->setText(QString::number(order, 'g', std::numeric_limits<double>::digits10));
}

void equation_process::show_frequency(const term_widgets &term, double hertz)
{
    entry(term.frequency_entry).value = hertz;
    tools::show_frequency(hertz, term.frequency);
}

void equation_process::apply_modulation_lock(int state)
{
    entry(lock_entry).value = state;
    const bool released = state == 0;
    for (const term_widgets &term : terms) {
        term.source->setEnabled(released);
        term.order->setEnabled(released);
        // Needs both conditions: with state 0 and a source named "Osc1", the source and order are
        // enabled but the frequency is not.
        term.frequency->setEnabled(released && frequency_editable(term));
    }
}

bool equation_process::frequency_editable(const term_widgets &term) const
{
    return !option_text(term.source_entry, int(value(term.source_entry))).contains(QLatin1String("Osc"));
}

// Reads the entries and not the widgets, so a change must be recorded before this is called. The
// order goes before the source in each term: F1 order 2 with source 1 and F2 order 1 with source 0
// give 2, 1, 1, 0.
QString equation_process::combination_command() const
{
    return command(command_fcmb, {command_real_text(value(f1_order_entry)), QString::number(int(value(f1_source_entry))),
                                  command_real_text(value(f2_order_entry)), QString::number(int(value(f2_source_entry)))});
}

// Null for a widget of neither term, and also for a null sender, as when a slot is called
// directly; the slots then do nothing.
const equation_process::term_widgets *equation_process::term_of(const QObject *widget) const
{
    for (const term_widgets &term : terms) {
        if (widget == term.source || widget == term.order || widget == term.frequency)
            return &term;
    }
    return nullptr;
}

void equation_process::combobox_handle_slot(int)
{
    const term_widgets *term = term_of(sender());
    if (!term || sender() != term->source)
        return;
    const int index = chosen_option(term->source, term->source_entry);
    if (index < 0)
        return;
    // Must precede the send, since the command is built from the recorded index.
    show_source(*term, index);
    send(combination_command());
}

void equation_process::edit_handle_slot()
{
    const term_widgets *term = term_of(sender());
    if (!term)
        return;
    // A frequency is not part of FCMB, so it leaves here for its own command.
    if (sender() == term->frequency) {
        edit_frequency(*term);
        return;
    }
    // Orders are whole: "2.5" is no order, and the shown one returns.
    const std::optional<double> order =
        confirmed_value(term->order, term->order_entry, line_edit_commit::value_kind::integer,
                        [this, term] { show_order(*term, value(term->order_entry)); });
    if (!order)
        return;
    show_order(*term, *order);
    send(combination_command());
}

// A demodulator source: the typed frequency is that demodulator's manual
// frequency. For any other source nothing is read.
void equation_process::edit_frequency(const term_widgets &term)
{
    // Losing focus makes a QLineEdit emit editingFinished by itself, so a call that has just
    // cleared the focus stops here and one entry is not handled twice.
    if (tools::clear_focus_if_focused(term.frequency))
        return;
    static const QRegularExpression demodulator_number(QStringLiteral("Demod(\\d+)"));
    const QRegularExpressionMatch match =
        demodulator_number.match(option_text(term.source_entry, int(value(term.source_entry))));
    // No match gives 0, and anything below 1 is refused, which also keeps the subtraction below
    // from wrapping round in quint16.
    const int demodulator = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (demodulator < 1)
        return;
    const std::optional<double> hertz =
        confirmed_value(term.frequency, term.frequency_entry, line_edit_commit::value_kind::real,
                        [this, &term] { show_frequency(term, value(term.frequency_entry)); });
    if (!hertz)
        return;
    show_frequency(term, *hertz);
    // Addressed to the demodulator in the source name and not to the shown combination: "Demod3"
    // gives index 2.
    send(make_parameter_command(command_dmfr, 1, {command_real_text(*hertz)}, quint16(demodulator - 1)));
}

std::vector<parameter_panel::page_key> equation_process::page_keys(int) const
{
    // Orders are whole factors.
    const auto whole = [this](int index) {
        return page_value_rule::whole(entry(index).description.min, entry(index).description.max);
    };
    const auto options_of = [this](int index) {
        return page_value_rule::option_index(entry(index).description.values.value(0));
    };
    // page_commands only asks whether the F2 frequency is present and never sends its value, so no
    // range is set for it.
    const double unbounded = std::numeric_limits<double>::infinity();
    return {
        {f1_order_key, command_fcmb, true, whole(f1_order_entry)},
        {f1_source_key, command_fcmb, true, options_of(f1_source_entry)},
        {f2_order_key, command_fcmb, true, whole(f2_order_entry)},
        {f2_source_key, command_fcmb, true, options_of(f2_source_entry)},
        {f2_frequency_key, command_fcmb, true, page_value_rule::real(-unbounded, unbounded)},
        {reference_source_key, command_fcmb, true, page_value_rule::integer(0, std::numeric_limits<int>::max())},
    };
}

// Yields one command or an empty list; a missing or refused setting drops the whole combination,
// because FCMB cannot carry part of one.
QStringList equation_process::page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &,
                                            int) const
{
    // Source 3 gives combination 0 and source 6 gives 3, while 7 gives 4 and is refused. A missing
    // source reads as -1, gives -4 and is refused too.
    const int combination = checked.value(reference_source_key, QStringLiteral("-1")).toInt() - first_combination_source;
    if (!checked.contains(f2_frequency_key) || combination < 0 || combination >= combination_count)
        return {};
    for (const QString &key : {f1_order_key, f1_source_key, f2_order_key, f2_source_key}) {
        if (!checked.contains(key))
            return {};
    }
    // The same parameter order as combination_command, but the target comes from the page's
    // reference source and not from the shown channel.
    return {make_parameter_command(command_fcmb, 1,
                                   {checked[f1_order_key], checked[f1_source_key], checked[f2_order_key],
                                    checked[f2_source_key]},
                                   quint16(combination))};
}
