/*
 * Keeps the values of up to three demodulator rows, shows them in widgets found by object name,
 * and turns user input into command texts. A value from any side goes through set_parameter_value,
 * which stores it in the panel's entries and then redraws the widget from there; read-backs must
 * first pass the filter. The input methods find the row from the sender's name, check and store
 * the value, and return a text for the caller to send, empty when there is nothing to send. The
 * form has to exist before construction, since the option boxes are looked up there.
 */
#include "tools/modulation/demod_row_engine.h"

#include "tools/modulation/modulation_commands.h"

#include "model/command_builders.h"
#include "model/lock_in_math.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

using tools = lock_in_component_tools;
using commands = modulation_commands;

// Indexed by kind, so the order has to follow the enum; column 0 is only a flag and has no widget.
// The "%1" takes the row plus 1.
const char *const widget_names[demod_row_engine::columns] = {
    nullptr,
    "demod_input_source_combobox_%1",
    "demod_reference_source_combobox_%1",
    "demod_harmonic_edit_%1",
    "demod_frequency_edit_%1",
    "demod_phase_edit_%1",
    "demod_filter_combobox_%1",
    "demod_time_const_value_edit_%1",
    "demod_sync_button_%1",
};
// Parameter codes of the row controls, by kind: DSRC, DMOD, HARM, -, PHAS, OFSL, OFLT, SYNC.
constexpr int command_codes[demod_row_engine::columns] = {-1, 15, 23, 20, -1, 21, 17, 16, 19};
constexpr int all_demodulators = 65535; // written as channel number 0
constexpr int auto_light_ms = 500;
// Filter orders that have bandwidth factors.
constexpr int filter_orders = 8;

// Decides both how a value is stored (whole or real) and whether a typed number must be an
// integer. Sources, harmonic, slope and sync are whole; frequency, phase and time constant keep
// their fraction.
bool is_integer_kind(unsigned kind)
{
    return kind != demod_row_engine::frequency_kind && kind != demod_row_engine::phase_kind &&
           kind != demod_row_engine::time_constant_kind;
}

} // namespace

demod_row_engine::demod_row_engine(QWidget *panel, component_entry *entries, int demodulator_count,
                                   int highest_sender_number) :
    panel(panel),
    entries(entries),
    demodulators(demodulator_count),
    highest_sender(highest_sender_number)
{
    // This order fixes the first index of `boxes` and has to match option_box: 0 signal, 1
    // reference, 2 slope. A row without its combo box, such as the third on a page with two
    // blocks, gets a null widget, and option_box then returns null for it.
    const unsigned box_kinds[] = {signal_source_kind, reference_source_kind, slope_kind};
    for (std::size_t b = 0; b < 3; ++b) {
        for (int row = 0; row < rows; ++row)
            boxes[b][std::size_t(row)] = modulation_option_box(qobject_cast<QComboBox *>(widget(box_kinds[b], row)));
    }
}

// Rows whose present flag is off are skipped, so their widgets keep the state the form gave them.
void demod_row_engine::init_rows()
{
    for (int row = 0; row < rows; ++row) {
        if (!row_present(row))
            continue;
        // Options go in before the value is set, so that index 0 has an option to select.
        for (unsigned kind : {signal_source_kind, reference_source_kind, slope_kind}) {
            if (modulation_option_box *box = option_box(kind, row))
                box->set_options(entry(int(kind), row).description.values.value(0));
            set_parameter_value(0, kind, row);
        }
        for (unsigned kind : {harmonic_kind, frequency_kind, phase_kind, time_constant_kind, sync_kind})
            set_parameter_value(0, kind, row);
    }
}

// --- demodulators ---

void demod_row_engine::set_channel(unsigned channel)
{
    // The filter works by kind and row, and after this change a row can stand for another
    // demodulator, so what it noted for the old one must not judge the new read-backs. The
    // remembered values stay until the next setter call.
    modulation_channel = channel;
    demodulators.set_channel(channel);
    filter.reset();
}

void demod_row_engine::set_demod_channels(const QVector<quint16> &list)
{
    demodulators.set_list(list);
    filter.reset();
}

std::optional<quint16> demod_row_engine::demodulator(int row) const
{
    return demodulators.at(row);
}

// --- entries and widgets ---

const component_entry &demod_row_engine::entry(int column, int row) const
{
    // Entries lie column by column: harmonic (column 3) of the second row (row 1) is 3 * 3 + 1 =
    // 10. The index is not checked, so callers must keep column within 0..8 and row within 0..2.
    return entries[rows * column + row];
}

component_entry &demod_row_engine::at(int column, int row)
{
    return entries[rows * column + row];
}

bool demod_row_engine::row_present(int row) const
{
    // The range test comes first and keeps a bad row from reaching the unchecked entry().
    return row >= 0 && row < rows && entry(present_column, row).flag;
}

QWidget *demod_row_engine::widget(unsigned kind, int row) const
{
    // Null for the flag column, for a kind or row out of range, and for a control the form lacks.
    // The setters use that as their guard. Kind 3 in row 1 looks for "demod_harmonic_edit_2".
    if (kind < signal_source_kind || kind > sync_kind || row < 0 || row >= rows)
        return nullptr;
    return panel->findChild<QWidget *>(QString::fromLatin1(widget_names[kind]).arg(row + 1));
}

modulation_option_box *demod_row_engine::option_box(unsigned kind, int row)
{
    const int b = kind == signal_source_kind ? 0 : kind == reference_source_kind ? 1 : kind == slope_kind ? 2 : -1;
    if (b < 0 || row < 0 || row >= rows || !boxes[std::size_t(b)][std::size_t(row)].widget())
        return nullptr;
    return &boxes[std::size_t(b)][std::size_t(row)];
}

// --- setters ---

void demod_row_engine::set_parameter_value(double value, unsigned kind, int row)
{
    // Without a widget the value is not even remembered. Otherwise it is stored before show(),
    // which reads the entry and not the argument.
    if (!widget(kind, row))
        return;
    at(int(kind), row).value = is_integer_kind(kind) ? commands::whole(value) : value;
    show(kind, row);
}

void demod_row_engine::readback_parameter_value(double value, unsigned kind, int row)
{
    // Checked here as well, so that the filter is not offered values for a row that cannot show
    // them. The filter gets the remembered and the read value; on refusal both entry and display
    // stay as they are.
    if (!widget(kind, row))
        return;
    if (filter.offer(kind, unsigned(row), entry(int(kind), row).value, value))
        set_parameter_value(value, kind, row);
}

void demod_row_engine::show(unsigned kind, int row)
{
    const double value = entry(int(kind), row).value;
    QWidget *target = widget(kind, row);
    switch (kind) {
    case signal_source_kind:
    case reference_source_kind:
    case slope_kind:
        if (modulation_option_box *box = option_box(kind, row))
            box->show_index(commands::whole(value));
        break;
    case harmonic_kind:
        tools::show_integer(commands::whole(value), qobject_cast<QLineEdit *>(target));
        break;
    case frequency_kind:
        tools::show_frequency(value, qobject_cast<QLineEdit *>(target));
        break;
    case phase_kind:
        tools::show_phase(value, qobject_cast<QLineEdit *>(target));
        break;
    case time_constant_kind:
        show_time_constant(row);
        break;
    case sync_kind:
        tools::set_checked_quiet(commands::whole(value), qobject_cast<QAbstractButton *>(target));
        break;
    default:
        break;
    }
}

// --- time-constant display ---

void demod_row_engine::set_display_type(int type)
{
    // A type outside 0..2 falls back to the time constant, so 3 acts like 0. The remembered
    // seconds do not change, only their display.
    display_kind = type >= time_constant_display && type <= minus_3db_display ? type : time_constant_display;
    for (int row = 0; row < rows; ++row) {
        if (widget(time_constant_kind, row))
            show_time_constant(row);
    }
}

// A bandwidth needs the factor of the row's filter order; without a known
// order the row shows its time constant.
int demod_row_engine::shown_display(int row) const
{
    // Orders 0 to 7 pass; 8 or a negative slope index gives the time constant display for this
    // row, while display_kind keeps the user's choice for the others.
    const int order = commands::whole(entry(slope_kind, row).value);
    return order >= 0 && order < filter_orders ? display_kind : int(time_constant_display);
}

void demod_row_engine::show_time_constant(int row)
{
    auto *edit = qobject_cast<QLineEdit *>(widget(time_constant_kind, row));
    const double seconds = entry(time_constant_kind, row).value;
    const int type = shown_display(row);
    if (type == time_constant_display)
        tools::show_time(seconds, edit);
    else
        tools::show_frequency(
            lock_in_math::filter_bandwidth(seconds, uint8_t(commands::whole(entry(slope_kind, row).value)), type),
            edit);
}

// A number typed while a bandwidth is shown is a bandwidth; the same
// conversion turns it into a time constant, which is then clamped.
double demod_row_engine::committed_time_constant(int row, QLineEdit *edit, bool *send)
{
    // The limits are in seconds, as is the remembered value, whichever form is on display.
    const component_description &limits = entry(time_constant_kind, row).description;
    const double seconds = entry(time_constant_kind, row).value;
    const int type = shown_display(row);
    *send = false;
    if (type == time_constant_display) {
        const line_edit_commit commit = line_edit_commit::take(edit, seconds, limits);
        if (commit.what == line_edit_commit::outcome::restore)
            show_time_constant(row);
        *send = commit.what == line_edit_commit::outcome::send;
        return commit.value;
    }
    // The edit now holds hertz, to which limits in seconds do not apply. The typed number is
    // therefore taken without bounds and only its conversion back to seconds is clamped.
    const auto order = uint8_t(commands::whole(entry(slope_kind, row).value));
    component_description unbounded;
    unbounded.min = -std::numeric_limits<double>::infinity();
    unbounded.max = std::numeric_limits<double>::infinity();
    unbounded.unit = QStringLiteral("Hz");
    const line_edit_commit commit =
        line_edit_commit::take(edit, lock_in_math::filter_bandwidth(seconds, order, type), unbounded);
    if (commit.what == line_edit_commit::outcome::restore)
        show_time_constant(row);
    // `*send` is still false here, so the caller drops the returned value and nothing is stored.
    if (commit.what != line_edit_commit::outcome::send)
        return seconds;
    *send = true;
    // With an upper limit of 30, for example, a bandwidth that converts to 50 seconds is stored
    // and sent as 30, and the edit then shows the bandwidth belonging to 30.
    return std::min(std::max(lock_in_math::filter_bandwidth(commit.value, order, type), limits.min), limits.max);
}

// --- row controls ---

std::optional<int> demod_row_engine::row_of(const QObject *sender) const
{
    // Only digits at the very end count: "demod_sync_button_2" gives row 1, while
    // "demod_phase_button_all" has none and gives row 0.
    static const QRegularExpression trailing_number(QStringLiteral("(\\d+)$"));
    if (!sender)
        return std::nullopt;
    const QRegularExpressionMatch match = trailing_number.match(sender->objectName());
    if (!match.hasMatch())
        return 0;
    // toInt fails on a number too large for int, and such a sender has no row.
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number < 1 || number > highest_sender || number > rows)
        return std::nullopt;
    return number - 1;
}

QString demod_row_engine::option_chosen(unsigned kind, const QObject *sender, int combobox_row)
{
    // The combo box row is translated into an option index, and that index, not the row, is
    // remembered and sent. A negative index means no option, and nothing is stored.
    const std::optional<int> row = row_of(sender);
    if (!row)
        return QString();
    modulation_option_box *box = option_box(kind, *row);
    const int index = box ? box->index_of_row(combobox_row) : -1;
    if (index < 0)
        return QString();
    set_parameter_value(index, kind, *row);
    return commands::demodulator(command_codes[kind], demodulator(*row), {QString::number(index)});
}

QString demod_row_engine::edit_finished(unsigned kind, QLineEdit *edit)
{
    const std::optional<int> row = row_of(edit);
    if (!row || !edit)
        return QString();
    // Return keeps the focus: taking it away finishes the edit once more,
    // and that second call commits.
    if (tools::clear_focus_if_focused(edit))
        return QString();
    // The time constant goes its own way because its edit may hold a bandwidth; the other kinds
    // are checked directly against their entry's limits.
    double committed = 0;
    bool send = false;
    if (kind == time_constant_kind) {
        committed = committed_time_constant(*row, edit, &send);
    } else {
        // A harmonic is a whole number: "2.9" is none, and the shown one returns.
        const auto value_kind = is_integer_kind(kind) ? line_edit_commit::value_kind::integer
                                                      : line_edit_commit::value_kind::real;
        const line_edit_commit commit =
            line_edit_commit::take(edit, entry(int(kind), *row).value, entry(int(kind), *row).description, value_kind);
        if (commit.what == line_edit_commit::outcome::restore)
            show(kind, *row);
        send = commit.what == line_edit_commit::outcome::send;
        committed = commit.value;
    }
    if (!send)
        return QString();
    // Storing also redraws the edit, so the typed text gives way to the formatted value. A time
    // constant leaves as seconds even when a bandwidth was typed.
    set_parameter_value(committed, kind, *row);
    const QString value = kind == harmonic_kind ? QString::number(int(committed)) : command_real_text(committed);
    return commands::demodulator(command_codes[kind], demodulator(*row), {value});
}

QString demod_row_engine::sync_clicked(QAbstractButton *button)
{
    const std::optional<int> row = row_of(button);
    if (!row || !button)
        return QString();
    // Qt emits clicked after a checkable button has toggled, so isChecked() is already the new
    // state.
    const int on = button->isChecked() ? 1 : 0;
    set_parameter_value(on, sync_kind, *row);
    return commands::demodulator(command_codes[sync_kind], demodulator(*row), {QString::number(on)});
}

QString demod_row_engine::auto_clicked(int code, QAbstractButton *button, bool all)
{
    if (!button)
        return QString();
    QString text;
    // Tested before row_of, because an "all" button has no trailing number and would otherwise
    // address row 0 alone.
    if (all) {
        text = make_parameter_command(code, 1, {}, quint16(all_demodulators));
    } else if (const std::optional<int> row = row_of(button)) {
        text = commands::demodulator(code, demodulator(*row));
    }
    // Without a command the button must not light, as nothing was started.
    if (text.isEmpty())
        return text;
    tools::set_checked_quiet(1, button);
    // The panel as context cancels the callback if the panel is destroyed first; the QPointer
    // covers a button deleted while the panel lives on.
    QTimer::singleShot(auto_light_ms, panel, [lit = QPointer<QAbstractButton>(button)] {
        if (lit)
            tools::set_checked_quiet(0, lit);
    });
    return text;
}
