/*
 * Connects the demodulator rows' form to the description's flat entry table and decides which
 * controls can be used. Setters and slots of the base class reach an entry through entry_of, while
 * the two modulation states lie behind the nine columns. A state change is stored and then enables
 * or disables the rows listed for that channel; is_held reads the stored states back when a
 * reference source is redrawn. The constructor's order matters: the form first, then the record of
 * selectable sources, then attach_rows, and the locks last.
 */
#include "panels/demodulator_list.h"

#include "panels/demodulator_list_form.h"
#include "panels/panel_command_codes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Must equal demodulator_list_form::row_count, because the loops here index the form's arrays with
// it.
constexpr int rows_per_column = 8;
// Nine columns of eight rows fill entries 0 to 71, so the states start at 72.
constexpr int first_modulation_entry = 72;
constexpr int modulation_channels = 2;
// The fifth demodulator's signal source is fixed on these models.
const QStringList fifth_source_fixed_models = {QStringLiteral("ZI2012"), QStringLiteral("QZ2022")};

// A bound of a whole-number range; an unbounded side stays far out.
qint64 whole_bound(double bound, bool lower)
{
    // Below 2^53, so the double is exact and the cast to qint64 cannot overflow.
    constexpr double far = 9.0e15;
    // The negated comparison also catches NaN, which becomes -far. Finite bounds round inward: 0.5
    // to 10.7 gives 1 to 10.
    const double limited = !(bound >= -far) ? -far : (bound > far ? far : bound);
    return qint64(lower ? std::ceil(limited) : std::floor(limited));
}

} // namespace

demodulator_list::demodulator_list(QWidget *parent, const panel_description &description, const QString &model,
                                   bool fixed_first_source)
    : demodulator_panel(parent, description.entry_list(), 0, model, fixed_first_source),
      form(new demodulator_list_form)
{
    form->setup_ui(this);
    // Column 0 has the presence flags, so its entry index is simply the row.
    for (int row = 0; row < rows_per_column; ++row)
        form->demod_widgets[row]->setVisible(entry(row).flag);
    if (fifth_source_fixed_models.contains(model))
        form->rows[4].signal_source->setEnabled(false);
    // Taken after the form and the model have disabled their fixed sources and before any lock
    // runs; taken later, it would record held rows as not selectable.
    for (const row_widgets &w : qAsConst(form->rows))
        source_enabled.append(w.signal_source->isEnabled());

    // Fills rows, which fill_row and apply_modulation_lock index below.
    attach_rows(form->rows, form->time_constant_type_combobox, form->demod_phase_button_all,
                form->demod_filter_button_all);
    // For this kind the setter's row is the modulation channel: 0 writes entry 72 and 1 writes
    // entry 73.
    add_kind(8, value_type::integer, first_modulation_entry, modulation_channels,
             [this](int modulation_channel, double state) { apply_modulation_lock(int(state), modulation_channel); });
    for (int row = 0; row < rows_per_column; ++row) {
        if (entry(row).flag)
            fill_row(row);
    }
    // Both channels start released, which also applies the fixed first source to the default row
    // lists.
    apply_modulation_lock(0, 0);
    apply_modulation_lock(0, 1);
    load_demodulator_notes();
}

demodulator_list::~demodulator_list()
{
    // The form is no QObject and has no destructor of its own, so this frees the struct of
    // pointers, not the widgets.
    delete form;
}

int demodulator_list::entry_of(int column, int row) const
{
    // Phase (column 5) of the third demodulator (row 2) is entry 5 x 8 + 2 = 42.
    return column * rows_per_column + row;
}

bool demodulator_list::is_held(int row) const
{
    for (int channel = 0; channel < modulation_channels; ++channel) {
        if (value(first_modulation_entry + channel) != 0 && modulation_channel_rows(channel).contains(quint16(row)))
            return true;
    }
    return false;
}

void demodulator_list::reapply_modulation_lock()
{
    for (int channel = 0; channel < modulation_channels; ++channel)
        apply_modulation_lock(int(value(first_modulation_entry + channel)), channel);
}

void demodulator_list::apply_modulation_lock(int state, int modulation_channel)
{
    if (modulation_channel < 0 || modulation_channel >= modulation_channels)
        return;
    // Stored even if no row is present, since is_held and reapply_modulation_lock work from this
    // entry.
    entry(first_modulation_entry + modulation_channel).value = state;
    const bool released = state == 0;
    const QList<quint16> held_rows = modulation_channel_rows(modulation_channel);
    for (int position = 0; position < held_rows.size(); ++position) {
        const int row = held_rows[position];
        // The description names the demodulators; one this panel lacks is none.
        if (row >= rows.size())
            continue;
        const row_widgets &w = rows[row];
        // Position in the channel's list counts, not the row number: with rows 4, 5 and 6 the
        // fixed one is row 4.
        const bool fixed_source = fixed_first_source && position == 0;
        w.signal_source->setEnabled(released && source_enabled[row] && !fixed_source);
        w.reference_source->setEnabled(released);
        // Same condition as in show_reference_source, so releasing a row does not open the
        // harmonic of a frequency combination.
        w.harmonic->setEnabled(released && !selects_freq_comb(row));
        // The frequency edit is left out because the form disables it for good.
        for (QWidget *control : std::initializer_list<QWidget *>{w.phase, w.filter_slope, w.time_constant, w.sync,
                                                                 w.auto_phase, w.auto_filter})
            control->setEnabled(released);
    }
}

// A demodulator's page: the stored values of its present row, checked by
// type and range.
std::vector<parameter_panel::page_key> demodulator_list::page_keys(int channel) const
{
    if (channel < 0 || channel >= rows_per_column || !entry(channel).flag)
        return {};
    // Limits are read from the row's own entries, so two demodulators may have different ranges.
    const auto range_of = [this, channel](int column) { return entry(entry_of(column, channel)).description; };
    const auto list_of = [&range_of](int column) { return range_of(column).values.value(0); };
    const auto real = [&range_of](int column) {
        return page_value_rule::real(range_of(column).min, range_of(column).max);
    };
    const component_description harmonic = range_of(harmonic_column);
    return {
        {QStringLiteral("demod_freq"), command_dmfr, true, real(frequency_column)},
        {QStringLiteral("demod_harm"), command_harm, true,
         page_value_rule::integer(whole_bound(harmonic.min, true), whole_bound(harmonic.max, false))},
        {QStringLiteral("demod_phase"), command_phas, true, real(phase_column)},
        {QStringLiteral("demod_ref_source"), command_dmod, true,
         page_value_rule::option_index(list_of(reference_source_column))},
        {QStringLiteral("demod_signal_source"), command_dsrc, true,
         page_value_rule::option_index(list_of(signal_source_column))},
        {QStringLiteral("demod_slope"), command_ofsl, true, page_value_rule::option_index(list_of(filter_slope_column))},
        {QStringLiteral("demod_sync"), command_sync, true, page_value_rule::integer(0, 1)},
        {QStringLiteral("demod_tc"), command_oflt, true, real(time_constant_column)},
    };
}
