/*
 * Runs the controls of one or more demodulators in both directions. Values from outside arrive
 * through the registered kinds and go to a show method, which stores the value in its entry and
 * draws it. User input arrives in a slot, which finds the row from sender(), has the choice or
 * text checked, calls the same show method and then sends the command. Derived classes decide
 * through entry_of where a value lies and through is_held whether a row is locked. The time
 * constant is kept in seconds throughout; a bandwidth exists only in the edit's text.
 */
#include "panels/demodulator_panel.h"

#include "model/command_builders.h"
#include "model/lock_in_math.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using tools = lock_in_component_tools;

namespace {

// A pressed auto button shows its "on" picture this long.
constexpr int auto_button_on_ms = 500;
// make_parameter_command writes this channel as 0: every demodulator.
constexpr quint16 all_demodulators = 65535;
// Filter orders 1 to 8 have bandwidth factors.
constexpr int filter_order_indexes = 8;

} // namespace

// Tells whether a widget is one of this row's controls. Null pointers are skipped, so a null
// widget matches no row, even one with unset members.
bool demodulator_panel::row_widgets::holds(const QObject *widget) const
{
    const QObject *const widgets[] = {signal_source, reference_source, harmonic, frequency, phase,
                                      auto_phase,    filter_slope,     auto_filter, time_constant, sync};
    for (const QObject *own : widgets) {
        if (own && own == widget)
            return true;
    }
    return false;
}

// Only stores its arguments. Rows cannot be attached here, because entry_of is pure virtual until
// the derived constructor runs.
demodulator_panel::demodulator_panel(QWidget *parent, const QVector<component_entry> &entries, int channel,
                                     const QString &model, bool fixed_first_source)
    : parameter_panel(parent, entries, channel),
      model(model),
      fixed_first_source(fixed_first_source)
{
}

void demodulator_panel::set_modulation_demod_channels(const QList<QList<quint16>> &lists)
{
    // Stored first, because the lock takes its rows from these lists through
    // modulation_channel_rows.
    modulation_demod_channels = lists;
    reapply_modulation_lock();
}

// Call it once, from the derived constructor or later: it uses the virtual entry_of and
// redraws_kind, and a second call would connect each slot twice.
void demodulator_panel::attach_rows(const QVector<row_widgets> &form_rows, QComboBox *tc_type_box_in,
                                    QPushButton *all_phase, QPushButton *all_filter)
{
    rows = form_rows;
    tc_type_box = tc_type_box_in;
    all_phase_button = all_phase;
    all_filter_button = all_filter;

    const int count = rows.size();
    // Registers a kind as a run of count entries from row 0 of its column. With eight rows, phase
    // (column 5) covers entries 40 to 47; a page with one row and the column as its entry covers
    // entry 5 alone.
    const auto kind = [this, count](unsigned number, value_type type, int column, auto show) {
        add_kind(number, type, entry_of(column, 0), count, show, redraws_kind(number));
    };
    kind(0, value_type::option, signal_source_column, [this](int row, double v) { show_signal_source(int(v), row); });
    kind(1, value_type::option, reference_source_column,
         [this](int row, double v) { show_reference_source(int(v), row); });
    kind(2, value_type::integer, harmonic_column, [this](int row, double v) { show_harmonic(int(v), row); });
    kind(3, value_type::real, frequency_column, [this](int row, double v) { show_demod_frequency(v, row); });
    kind(4, value_type::real, phase_column, [this](int row, double v) { show_phase_offset(v, row); });
    kind(5, value_type::option, filter_slope_column, [this](int row, double v) { show_filter_slope(int(v), row); });
    kind(6, value_type::real, time_constant_column, [this](int row, double v) { show_time_constant(v, row); });
    kind(7, value_type::integer, sync_column, [this](int row, double v) { show_sync(int(v), row); });

    using self = demodulator_panel;
    // In Qt 5 the signal has an int and a QString form, so the int one must be picked explicitly.
    const auto index_changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    // All rows share one set of slots; each slot asks row_of(sender()) which demodulator it
    // serves.
    for (const row_widgets &w : qAsConst(rows)) {
        connect(w.signal_source, &QComboBox::currentTextChanged, this, &self::signal_source_combobox_handle_slot);
        connect(w.reference_source, index_changed, this, &self::ref_source_combobox_handle_slot);
        connect(w.harmonic, &QLineEdit::editingFinished, this, &self::harmonic_edit_handle_slot);
        connect(w.phase, &QLineEdit::editingFinished, this, &self::phase_edit_handle_slot);
        connect(w.filter_slope, index_changed, this, &self::slope_combobox_handle_slot);
        connect(w.time_constant, &QLineEdit::editingFinished, this, &self::time_constant_edit_handle_slot);
        connect(w.sync, &QPushButton::clicked, this, &self::sync_button_handle_slot);
        connect(w.auto_phase, &QPushButton::clicked, this, &self::auto_phase_button_handle_slot);
        connect(w.auto_filter, &QPushButton::clicked, this, &self::auto_filter_button_handle_slot);
    }
    // A panel without buttons for all demodulators passes null for them.
    for (QPushButton *button : {all_phase_button, all_filter_button}) {
        if (button)
            connect(button, &QPushButton::clicked, this,
                    button == all_phase_button ? &self::auto_phase_button_handle_slot
                                               : &self::auto_filter_button_handle_slot);
    }
    connect(tc_type_box, index_changed, this, &self::on_time_constant_type_combobox_currentIndexChanged);
}

// Puts a row into its starting state without sending a command. Each list is filled before index 0
// is shown, since the index refers to that list.
void demodulator_panel::fill_row(int row)
{
    const row_widgets &w = rows[row];
    fill_options(w.signal_source, entry_of(signal_source_column, row));
    show_signal_source(0, row);
    fill_options(w.reference_source, entry_of(reference_source_column, row));
    show_reference_source(0, row);
    fill_options(w.filter_slope, entry_of(filter_slope_column, row));
    // Also redraws the time constant from its old entry; the call further down then sets it to
    // zero.
    show_filter_slope(0, row);
    show_harmonic(0, row);
    show_demod_frequency(0, row);
    show_phase_offset(0, row);
    show_time_constant(0, row);
    show_sync(0, row);
}

// Gathers the object names of the same control over all rows, so one note text serves them
// together. With eight rows and the button for all, "Auto Phase" gets nine names. The names must
// therefore be set before this runs.
void demodulator_panel::load_demodulator_notes()
{
    const QString section = QStringLiteral("Demodulators");
    QStringList signal_sources, reference_sources, harmonics, phases, slopes, time_constants, syncs, auto_phases,
        auto_filters, frequencies;
    for (const row_widgets &w : qAsConst(rows)) {
        signal_sources.append(w.signal_source->objectName());
        reference_sources.append(w.reference_source->objectName());
        harmonics.append(w.harmonic->objectName());
        phases.append(w.phase->objectName());
        slopes.append(w.filter_slope->objectName());
        time_constants.append(w.time_constant->objectName());
        syncs.append(w.sync->objectName());
        auto_phases.append(w.auto_phase->objectName());
        auto_filters.append(w.auto_filter->objectName());
        frequencies.append(w.frequency->objectName());
    }
    if (all_phase_button)
        auto_phases.append(all_phase_button->objectName());
    if (all_filter_button)
        auto_filters.append(all_filter_button->objectName());
    load_notes({
        {section, QStringLiteral("Signal Source"), signal_sources},
        {section, QStringLiteral("Reference Source"), reference_sources},
        {section, QStringLiteral("Harmonic"), harmonics},
        {section, QStringLiteral("Phase"), phases},
        {section, QStringLiteral("Filter Slope"), slopes},
        {section, QStringLiteral("TC"), time_constants},
        {section, QStringLiteral("Sync"), syncs},
        {section, QStringLiteral("Auto Phase"), auto_phases},
        {section, QStringLiteral("Auto Filter"), auto_filters},
        {section, QStringLiteral("Demod Freq"), frequencies},
        {section, QStringLiteral("TC Type"), {tc_type_box->objectName()}},
    });
}

// By default no kind is reported; a derived panel overrides this before attach_rows asks for it.
bool demodulator_panel::redraws_kind(unsigned) const
{
    return false;
}

// Hook for derived panels; the default does nothing.
void demodulator_panel::reference_chosen(int, int)
{
}

QList<quint16> demodulator_panel::modulation_channel_rows(int modulation_channel) const
{
    // value() gives an empty list for a missing channel, so a missing list and an empty one both
    // lead to the defaults.
    const QList<quint16> listed = modulation_demod_channels.value(modulation_channel);
    if (!listed.isEmpty())
        return listed;
    // Rows count from 0. By default rows 3 and 7, demodulators 4 and 8, belong to neither channel.
    return modulation_channel == 0 ? QList<quint16>{0, 1, 2} : QList<quint16>{4, 5, 6};
}

// Decides by the text of the stored option, not by a fixed index, so it follows the instrument's
// own list.
bool demodulator_panel::selects_freq_comb(int row) const
{
    const int index = entry_of(reference_source_column, row);
    return option_text(index, int(value(index))).contains(QLatin1String("FreqComb"));
}

void demodulator_panel::show_signal_source(int index, int row)
{
    show_option(rows[row].signal_source, entry_of(signal_source_column, row), index);
}

void demodulator_panel::show_reference_source(int index, int row)
{
    // Comes before the harmonic check, which reads the option from the entry.
    show_option(rows[row].reference_source, entry_of(reference_source_column, row), index);
    // A held row keeps its harmonic disabled; apply_modulation_lock makes the same check when the
    // row is released.
    if (!is_held(row))
        rows[row].harmonic->setEnabled(!selects_freq_comb(row));
}

void demodulator_panel::show_harmonic(int harmonic, int row)
{
    entry(entry_of(harmonic_column, row)).value = harmonic;
    tools::show_integer(harmonic, rows[row].harmonic);
}

void demodulator_panel::show_demod_frequency(double hertz, int row)
{
    entry(entry_of(frequency_column, row)).value = hertz;
    tools::show_frequency(hertz, rows[row].frequency);
}

void demodulator_panel::show_phase_offset(double degrees, int row)
{
    entry(entry_of(phase_column, row)).value = degrees;
    tools::show_phase(degrees, rows[row].phase);
}

// Shows the slope and then redraws the time constant, whose entry in seconds stays as it was.
void demodulator_panel::show_filter_slope(int index, int row)
{
    show_option(rows[row].filter_slope, entry_of(filter_slope_column, row), index);
    // The shown bandwidth depends on the filter order.
    show_time_constant(value(entry_of(time_constant_column, row)), row);
}

void demodulator_panel::show_time_constant(double seconds, int row)
{
    // Seconds are stored whatever the display type, so switching the type back and forth loses no
    // precision.
    entry(entry_of(time_constant_column, row)).value = seconds;
    if (!shows_bandwidth(row)) {
        tools::show_time(seconds, rows[row].time_constant);
        return;
    }
    // This is the slope index, 0 for a first-order filter. shows_bandwidth has limited it to 0 to
    // 7, so the narrowing cast keeps its value.
    const auto order = uint8_t(value(entry_of(filter_slope_column, row)));
    tools::show_frequency(lock_in_math::filter_bandwidth(seconds, order, tc_display_type), rows[row].time_constant);
}

void demodulator_panel::show_sync(int state, int row)
{
    entry(entry_of(sync_column, row)).value = state;
    // Set quietly: the state comes from the entry and must not look like a user's change.
    tools::set_checked_quiet(state, rows[row].sync);
}

// A slope index outside 0 to 7 has no bandwidth factor, so such a row shows the time even in a
// bandwidth display type.
bool demodulator_panel::shows_bandwidth(int row) const
{
    const double slope = value(entry_of(filter_slope_column, row));
    return tc_display_type != time_constant_display && slope >= 0 && slope < filter_order_indexes;
}

// Returns -1 for a foreign widget and for null, which sender() gives when a slot is called
// directly; the slots then do nothing.
int demodulator_panel::row_of(const QObject *widget) const
{
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].holds(widget))
            return row;
    }
    return -1;
}

// Follows another panel's display type. Box and rows are updated without emitting
// tc_display_mode_signal, so two connected panels do not send the change back and forth.
void demodulator_panel::time_constant_type_change_slot(ushort index)
{
    // The type is unsigned, so only the upper end needs a check.
    if (index > minus_3db_bandwidth_display)
        return;
    tc_display_type = index;
    tools::set_combobox_index_quiet(index, tc_type_box);
    for (int row = 0; row < rows.size(); ++row)
        show_time_constant(value(entry_of(time_constant_column, row)), row);
}

// The user's own choice: redraws every row from its stored seconds, then tells the other panel. No
// instrument command is sent, as only the display changes.
void demodulator_panel::on_time_constant_type_combobox_currentIndexChanged(int index)
{
    // A combobox reports -1 when nothing is selected.
    if (index < time_constant_display || index > minus_3db_bandwidth_display)
        return;
    tc_display_type = index;
    for (int row = 0; row < rows.size(); ++row)
        show_time_constant(value(entry_of(time_constant_column, row)), row);
    emit tc_display_mode_signal(ushort(index));
}

// The text argument is ignored; chosen_option supplies the index, and a negative one ends the slot
// with entry and instrument unchanged.
void demodulator_panel::signal_source_combobox_handle_slot(QString)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = chosen_option(rows[row].signal_source, entry_of(signal_source_column, row));
    if (index < 0)
        return;
    show_signal_source(index, row);
    send(command(command_dsrc, {QString::number(index)}, row));
}

void demodulator_panel::ref_source_combobox_handle_slot(int)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = chosen_option(rows[row].reference_source, entry_of(reference_source_column, row));
    if (index < 0)
        return;
    show_reference_source(index, row);
    // Built before the hook runs, so whatever reference_chosen changes, the command carries the
    // user's choice; it is sent after the hook.
    const QString text = command(command_dmod, {QString::number(index)}, row);
    reference_chosen(row, index);
    send(text);
}

void demodulator_panel::harmonic_edit_handle_slot()
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = entry_of(harmonic_column, row);
    // The callback redraws the stored harmonic, so the edit can return to the last valid value. An
    // empty result means there is nothing to send.
    const std::optional<double> harmonic =
        confirmed_value(rows[row].harmonic, index, line_edit_commit::value_kind::integer,
                        [this, row, index] { show_harmonic(int(value(index)), row); });
    if (!harmonic)
        return;
    show_harmonic(int(*harmonic), row);
    // Converted to a whole number first: QString::number on the double would write 1000000 as
    // 1e+06.
    send(command(command_harm, {QString::number(qint64(*harmonic))}, row));
}

void demodulator_panel::phase_edit_handle_slot()
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = entry_of(phase_column, row);
    // Same scheme as the harmonic, but for a real value; the callback puts the stored phase back.
    const std::optional<double> degrees = confirmed_value(rows[row].phase, index, line_edit_commit::value_kind::real,
                                                          [this, row, index] { show_phase_offset(value(index), row); });
    if (!degrees)
        return;
    show_phase_offset(*degrees, row);
    send(command(command_phas, {command_real_text(*degrees)}, row));
}

void demodulator_panel::slope_combobox_handle_slot(int)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = chosen_option(rows[row].filter_slope, entry_of(filter_slope_column, row));
    if (index < 0)
        return;
    // Also updates a shown bandwidth. The time constant in seconds is the same as before, so only
    // the slope command follows.
    show_filter_slope(index, row);
    send(command(command_ofsl, {QString::number(index)}, row));
}

// The text is a time constant, or in a bandwidth display type the bandwidth
// in Hz; the command always carries the time constant in seconds. The
// bandwidth factors are their own inverse: factor / bandwidth is the time
// constant.
void demodulator_panel::time_constant_edit_handle_slot()
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    const int index = entry_of(time_constant_column, row);
    // Turns the typed number into seconds, using the same function that show_time_constant draws
    // with. For a factor of 0.25, 0.1 s is shown as 2.5 Hz, and typing 2.5 gives 0.25 / 2.5 = 0.1
    // s again.
    const auto to_time_constant = [this, row](double typed) {
        if (!shows_bandwidth(row))
            return typed;
        const auto order = uint8_t(value(entry_of(filter_slope_column, row)));
        return lock_in_math::filter_bandwidth(typed, order, tc_display_type);
    };
    // The unit follows the same shows_bandwidth test as the conversion, so a number typed in Hz is
    // also converted from Hz.
    const std::optional<double> seconds =
        confirmed_value(rows[row].time_constant, index, line_edit_commit::value_kind::real,
                        [this, row, index] { show_time_constant(value(index), row); }, to_time_constant,
                        shows_bandwidth(row) ? QStringLiteral("Hz") : QStringLiteral("s"));
    if (!seconds)
        return;
    show_time_constant(*seconds, row);
    send(command(command_oflt, {command_real_text(*seconds)}, row));
}

void demodulator_panel::sync_button_handle_slot(bool)
{
    const int row = row_of(sender());
    if (row < 0)
        return;
    // Qt toggles a checkable button before it emits clicked, so this is already the new state.
    const int state = rows[row].sync->isChecked() ? 1 : 0;
    show_sync(state, row);
    send(command(command_sync, {QString::number(state)}, row));
}

void demodulator_panel::auto_phase_button_handle_slot(bool)
{
    // The member pointer names which button of a row may trigger this command.
    auto_button_sequence(command_aphs, &row_widgets::auto_phase, all_phase_button);
}

void demodulator_panel::auto_filter_button_handle_slot(bool)
{
    auto_button_sequence(command_aflt, &row_widgets::auto_filter, all_filter_button);
}

// The button shows its "on" picture for a moment; it keeps no state.
void demodulator_panel::auto_button_sequence(int code, QPushButton *row_widgets::*button_of, QPushButton *all_button)
{
    // Null if the slot was not called by a button's signal.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    QString text;
    // Tested first, because this button belongs to no row. Without such a button all_button is
    // null and cannot match.
    if (button == all_button) {
        text = make_parameter_command(code, 1, {}, all_demodulators);
    } else {
        const int row = row_of(button);
        // The sender must be this row's button for this very command, not just some widget of the
        // row.
        if (row < 0 || rows[row].*button_of != button)
            return;
        text = command(code, {}, row);
    }
    tools::set_checked_quiet(1, button);
    // The button is the timer's context object: if it is destroyed within the 500 ms, the callback
    // is dropped and does not touch a dead pointer.
    QTimer::singleShot(auto_button_on_ms, button, [button] { tools::set_checked_quiet(0, button); });
    send(text);
}
