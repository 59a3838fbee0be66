/*
 * Handles the trigger controls for a form with one or more rows. attach stores the rows and the
 * entry layout, registers a handler per kind and connects the rows to four shared slots. A slot
 * finds its row from the sender, reads the control, shows the result and sends a command, or for
 * the record button emits save_signal. Reported values enter through the registered handlers and
 * take the same show methods, without sending. The derived constructor calls attach first and
 * show_start_values afterwards.
 */
#include "panels/sample_rate_panel.h"

#include "model/command_builders.h"
#include "model/lock_in_math.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

using tools = lock_in_component_tools;

namespace {

// A rate at or below 0 has no divider: as NaN it makes the edit show the
// shown rate again instead of being clamped into the range.
double rate_with_divider(double typed_hz)
{
    // A NaN input fails the comparison as well and stays NaN.
    return typed_hz > 0 ? typed_hz : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

sample_rate_panel::sample_rate_panel(QWidget *parent, const QVector<component_entry> &entries, double clock_hz,
                                     int channel)
    : parameter_panel(parent, entries, channel),
      clock_hz(clock_hz)
{
}

void sample_rate_panel::attach(const QVector<trigger_widgets> &form_rows, const entry_layout &layout)
{
    // Both members come first: the registrations below need the count, and the handlers index rows
    // and entries_of.
    rows = form_rows;
    entries_of = layout;
    const int count = rows.size();
    // One kind covers the whole column: its entries start at layout.source, and the handler
    // receives the row along with the value.
    add_kind(0, value_type::option, layout.source, count,
             [this](int row, double index) { show_trigger_source(int(index), row); });
    add_kind(1, value_type::option, layout.mode, count,
             [this](int row, double index) { show_trigger_mode(int(index), row); });
    add_kind(2, value_type::real, layout.rate, count, [this](int row, double rate) { show_trigger_rate(rate, row); });
    add_kind(3, value_type::integer, layout.record, count,
             [this](int row, double state) { show_record_state(int(state), row); });

    // The slots get no row from the signal, which is why they look it up with row_of(sender()).
    for (const trigger_widgets &w : qAsConst(rows)) {
        connect(w.source, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &sample_rate_panel::trigger_source_combobox_handle_slot);
        connect(w.mode, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &sample_rate_panel::trigger_mode_combobox_handle_slot);
        connect(w.rate, &QLineEdit::editingFinished, this, &sample_rate_panel::trigger_rate_edit_handle_slot);
        connect(w.record, &QPushButton::clicked, this, &sample_rate_panel::trigger_record_button_handle_slot);
    }

    // The notes go to the first trigger's controls.
    const QString section = QStringLiteral("Trigger");
    // Needs at least one row; the list form supplies eight and the page form one.
    const trigger_widgets &first = rows.first();
    load_notes({
        {section, QStringLiteral("Source"), {first.source->objectName()}},
        {section, QStringLiteral("Trigger Mode"), {first.mode->objectName()}},
        {section, QStringLiteral("Trig Rate"), {first.rate->objectName()}},
        {section, QStringLiteral("Record Button"), {first.record->objectName()}},
    });
}

void sample_rate_panel::show_start_values(int row)
{
    // The options go in before index 0 is shown, because the index refers to this list.
    fill_options(rows[row].source, entries_of.source + row);
    show_trigger_source(0, row);
    fill_options(rows[row].mode, entries_of.mode + row);
    show_trigger_mode(0, row);
    // Zero is a start value that no typed entry can produce, as rate_with_divider turns it into
    // NaN.
    show_trigger_rate(0, row);
    show_record_state(0, row);
}

QString sample_rate_panel::rate_commands(double rate_hz, bool from_page) const
{
    using rounding = lock_in_math::divider_rounding;
    // A typed rate truncates the divider, while a stored one takes the nearest. The result is
    // empty when the rate has no valid divider.
    const std::optional<uint64_t> pair =
        lock_in_math::valid_trigger_divider(rate_hz, clock_hz, from_page ? rounding::nearest : rounding::truncate);
    if (!pair)
        return QString();
    // Two numbers share the 64 bits: the divider in the low half, the count in the high half.
    // 0x0000000500000064 gives divider 100 and count 5, hence "HTSI100;HTDL5".
    const QString divider = QString::number(quint32(*pair));
    const QString count = QString::number(quint32(*pair >> 32));
    // Joined into one string so that divider and count, which belong together, leave in a single
    // send.
    return make_parameter_command(command_htsi, 0, {divider}, 0) + QLatin1Char(';')
           + make_parameter_command(command_htdl, 0, {count}, 0);
}

// Compares pointers row by row. A null sender, as in a direct call of a slot, matches nothing
// because the forms fill in all four controls, so the slots then return early.
int sample_rate_panel::row_of(const QObject *widget) const
{
    for (int row = 0; row < rows.size(); ++row) {
        const trigger_widgets &w = rows[row];
        if (widget == w.source || widget == w.mode || widget == w.rate || widget == w.record)
            return row;
    }
    return -1;
}

void sample_rate_panel::show_trigger_source(int index, int row)
{
    show_option(rows[row].source, entries_of.source + row, index);
}

void sample_rate_panel::show_trigger_mode(int index, int row)
{
    show_option(rows[row].mode, entries_of.mode + row, index);
}

void sample_rate_panel::show_trigger_rate(double rate_hz, int row)
{
    // The number itself is stored, since the edit holds text formatted for reading; a rejected
    // entry is restored from here.
    entry(entries_of.rate + row).value = rate_hz;
    tools::show_sample_rate(rate_hz, rows[row].rate);
}

void sample_rate_panel::show_record_state(int state, int row)
{
    entry(entries_of.record + row).value = state;
    // A nonzero state counts as recording.
    tools::set_checked_quiet(state, rows[row].record);
}

void sample_rate_panel::trigger_source_combobox_handle_slot(int)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    // The index comes from chosen_option and not from the signal's argument; a negative one ends
    // the slot with nothing sent.
    const int index = chosen_option(rows[row].source, entries_of.source + row);
    if (index < 0)
        return;
    show_trigger_source(index, row);
    send(command(command_trig, {QString::number(index)}, 0, false));
}

void sample_rate_panel::trigger_mode_combobox_handle_slot(int)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    // Same path as for the source, with the mode's own option list.
    const int index = chosen_option(rows[row].mode, entries_of.mode + row);
    if (index < 0)
        return;
    show_trigger_mode(index, row);
    send(command(command_trim, {QString::number(index)}, 0, false));
}

void sample_rate_panel::trigger_rate_edit_handle_slot()
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = entries_of.rate + row;
    // Reads the stored rate when called, not when created, so it brings back the last shown value.
    const auto show_again = [this, index, row] { show_trigger_rate(value(index), row); };
    const std::optional<double> rate =
        confirmed_value(rows[row].rate, index, line_edit_commit::value_kind::real, show_again, rate_with_divider);
    // No confirmed rate means there is nothing to send.
    if (!rate)
        return;
    const QString text = rate_commands(*rate, false);
    // A positive rate can still lack a valid divider; the edit then returns to the stored rate.
    if (text.isEmpty()) {
        show_again();
        return;
    }
    // Shows the rate as confirmed, which can differ from what the divider yields: at a 1000 Hz
    // clock, 300 truncates 3.33 to 3, or about 333.3 per second. The read-back then supplies clock
    // / divider.
    show_trigger_rate(*rate, row);
    send(text);
}

void sample_rate_panel::trigger_record_button_handle_slot(bool)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    // Qt toggles a checkable button before it emits clicked, so this is the new state.
    const bool on = rows[row].record->isChecked();
    show_record_state(on ? 1 : 0, row);
    // No command is sent here; whoever is connected to the signal does the recording.
    emit save_signal(on);
}
