// The refresh of the lock-in window's panels from the parameter store: on
// every window tick the panels of the shown view are offered the stored
// values through their read-back setters (a differing value shows on its
// sixth report), on a view switch they are set at once.

#include "lockin/lock_in_display_ui_manager.h"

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

#include "model/lock_in_math.h"
#include "model/parameter_layouts.h"
#include "model/sys_config_types.h"

#include <algorithm>
#include <cmath>

namespace {

using mode_type = lock_in_display_ui_manager::refresh_mode;
using offered_value = lock_in_display_ui_manager::offered_value;
using value_record = lock_in_display_ui_manager::value_record;

// Which store code a panel kind shows, and whether it is a real quantity.
struct store_field {
    int code;
    // The number the panel's setters know the value by. It has meaning within one panel type only:
    // kind 0 is the source for a signal input but the slope for a reference input.
    unsigned kind;
    // Selects a double or a qint32 for the read, as in the tables of the settings pages.
    bool real;
};

// The tables list the fields in the order they are offered.
constexpr store_field signal_in_fields[] = {
    {cfg_lock_in_input_source, 0, false},    {cfg_lock_in_input_range, 2, false},
    {cfg_lock_in_input_zground, 3, false},   {cfg_lock_in_input_impedance, 4, false},
    {cfg_lock_in_input_coupling, 5, false},  {cfg_lock_in_input_bar_low, 6, true},
    {cfg_lock_in_input_bar_high, 7, true},   {cfg_lock_in_gain_overload, 8, false},
};
// The reference input is the store index here, with block 0.
constexpr store_field ref_in_fields[] = {
    {cfg_lock_in_ref_slope, 0, false},
    {cfg_lock_in_ref_impedance, 1, false},
};
// The loop bandwidth is one setting for every oscillator (index 0).
constexpr store_field loop_bandwidth_field = {cfg_lock_in_loop_bandwidth_mode, 5, false};
// Kinds 0 and 2 must stay equal to reference_mode_kind and reference_source_kind:
// refresh_channel_oscillator recognizes mode and source by them and rearranges the view. Kind 5
// belongs to the loop bandwidth, which is read separately.
constexpr store_field osc_fields[] = {
    {cfg_lock_in_ref_mode, 0, false},     {cfg_lock_in_ref_int_freq, 1, true}, {cfg_lock_in_ref_source, 2, false},
    {cfg_lock_in_ref_ext_freq, 3, true},  {cfg_lock_in_pll_locked, 4, false},
};
constexpr store_field multi_freq_field = {cfg_lock_in_demod_manual_freq, 0, true};
// The first two rows must remain signal source and reference source. demodulator_record reads them
// as columns 0 and 1, and demodulator_offer handles those two by hand before it loops from column
// 2.
constexpr store_field demodulator_fields[] = {
    {cfg_lock_in_demod_signal_source, 0, false}, {cfg_lock_in_demod_ref_source, 1, false},
    {cfg_lock_in_demod_harmonic, 2, false},      {cfg_lock_in_demod_freq_in_use, 3, true},
    {cfg_lock_in_demod_phase, 4, true},          {cfg_lock_in_demod_slope, 5, false},
    {cfg_lock_in_demod_tc, 6, true},             {cfg_lock_in_demod_sync, 7, false},
};
// The output number is the block, with index 0.
constexpr store_field sine_out_fields[] = {
    {cfg_lock_in_sine_add_mode, 0, false}, {cfg_lock_in_ttl_mode, 1, false},   {cfg_lock_in_sine_switch, 2, false},
    {cfg_lock_in_sine_source, 3, false},   {cfg_lock_in_sine_voltage, 4, true}, {cfg_lock_in_sine_offset, 5, true},
    {cfg_lock_in_sine_phase, 6, true},     {cfg_lock_in_ttl_phase, 7, true},   {cfg_lock_in_sine_impedance, 8, false},
};
// Kinds of the trigger panels; the rate comes from the stored divider.
constexpr unsigned trigger_source_kind = 0;
constexpr unsigned trigger_mode_kind = 1;
constexpr unsigned trigger_rate_kind = 2;
// Also used by show_record_state, which sets this one value without a full trigger record.
constexpr unsigned trigger_record_kind = 3;
// Kinds of the frequency-combination page.
enum combination_kind : unsigned {
    f1_source_kind = 0,
    f1_order_kind = 1,
    f2_source_kind = 2,
    f2_order_kind = 3,
    // Offered only when the matching source resolves to a frequency, so a combination record may
    // lack this kind or the next.
    f1_frequency_kind = 4,
    f2_frequency_kind = 5,
    // Carries the modulation state that holds the combination's controls, not a setting of the
    // combination itself.
    combination_lock_kind = 6,
};
// The demodulator's signal source under the number the signal-input page uses for it; the
// demodulator panels know the same value as kind 0. The gap at 1 in signal_in_fields is this kind.
constexpr unsigned signal_source_on_input_page = 1;
// Continues after kinds 0 to 7 of demodulator_fields. It is not in that table because it is read
// per modulation channel, not per demodulator.
constexpr unsigned modulation_lock_kind = 8;
constexpr int reference_mode_kind = 0;
constexpr int reference_source_kind = 2;
// Reference sources 3 to 6 select frequency combinations 0 to 3 (1 to 4).
constexpr int first_combination_source = 3;
// Together with the first source this bounds the range test that guards each subtraction giving a
// combination index.
constexpr int last_combination_source = 6;
// An oscillator's mode 1 runs it at its internal frequency.
constexpr int internal_mode = 1;

// Leaves the real flag at its default and fills the integer member.
offered_value integer_value(unsigned kind, qint32 value)
{
    offered_value v;
    v.kind = kind;
    v.integer = value;
    return v;
}

// Sets the flag as well as the number, marking which member of the value is in use.
offered_value real_value(unsigned kind, double value)
{
    offered_value v;
    v.kind = kind;
    v.real = true;
    v.number = value;
    return v;
}

// True when the panel showed the value: at once, or on its sixth report.
template <typename panel_type>
bool offer(panel_type *panel, const offered_value &value, mode_type mode, quint16 row = 0)
{
    // A missing panel counts as not shown. Callers can therefore pass an empty pointer, and
    // follow-up work tied to the result is skipped.
    if (!panel)
        return false;
    if (mode == mode_type::immediate) {
        // The panel gets an address belonging to the value, so the value has to live until the
        // call returns; the records on the callers' stacks do.
        panel->set_parameter_value(value.address(), value.kind, row);
        return true;
    }
    return panel->readback_parameter_value(value.address(), value.kind, row);
}

// Drops the result of each offer, so it suits panels where a changed value needs no further work
// on the view.
template <typename panel_type>
void offer_all(panel_type *panel, const value_record &record, mode_type mode, quint16 row = 0)
{
    for (const offered_value &value : record)
        offer(panel, value, mode, row);
}

// Serves for demodulator references and for combination sources alike, since both number the two
// oscillators 0 and 1.
bool is_oscillator(int reference_source)
{
    return reference_source == 0 || reference_source == 1;
}

} // namespace

qint32 lock_in_display_ui_manager::lock_in_int(int code, int index, int block) const
{
    // Starting at 0 gives the caller a defined value even if the store writes nothing.
    qint32 value = 0;
    store.get_lock_in_parameter(&value, code, index, block);
    return value;
}

// The counterpart for codes that hold a double; which of the two readers to use has to follow the
// code's type.
double lock_in_display_ui_manager::lock_in_real(int code, int index, int block) const
{
    double value = 0;
    store.get_lock_in_parameter(&value, code, index, block);
    return value;
}

namespace {

// Reads the fields in table order, so a value's position in the record equals its row in the
// table. index and block are passed through; each record function sets the one its panel kind is
// stored by.
template <std::size_t n>
value_record read_fields(const device_state_store &store, const store_field (&fields)[n], int index, int block)
{
    value_record record;
    record.reserve(int(n));
    for (const store_field &f : fields) {
        if (f.real) {
            double value = 0;
            store.get_lock_in_parameter(&value, f.code, index, block);
            record.append(real_value(f.kind, value));
        } else {
            qint32 value = 0;
            store.get_lock_in_parameter(&value, f.code, index, block);
            record.append(integer_value(f.kind, value));
        }
    }
    return record;
}

} // namespace

// The input goes in as block, not as index.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::signal_in_record(int input) const
{
    return read_fields(store, signal_in_fields, 0, input);
}

// The input goes in as index, not as block; swapping the two would read another place in the
// store.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::ref_in_record(int input) const
{
    return read_fields(store, ref_in_fields, input, 0);
}

// Puts the shared loop bandwidth in front, so an oscillator's mode sits at position 1 and not 0.
// Code using this record has to go by kind.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::osc_record(int oscillator) const
{
    value_record record{integer_value(loop_bandwidth_field.kind, lock_in_int(loop_bandwidth_field.code, 0))};
    record += read_fields(store, osc_fields, oscillator, 0);
    return record;
}

lock_in_display_ui_manager::value_record lock_in_display_ui_manager::multi_freq_record(int demodulator) const
{
    return {real_value(multi_freq_field.kind, lock_in_real(multi_freq_field.code, demodulator))};
}

// Gathers the columns and what the reference source leads to. Source 1 adds mode and source of
// oscillator 1 and leaves the combination empty; source 4 leaves those two at their defaults and
// adds combination 1. demodulator_offer takes an empty combination to mean that there is no
// equation to show.
lock_in_display_ui_manager::demodulator_values lock_in_display_ui_manager::demodulator_record(int demodulator) const
{
    demodulator_values v;
    v.columns = read_fields(store, demodulator_fields, demodulator, 0);
    v.signal_source = v.columns[0].integer;
    v.reference_source = v.columns[1].integer;
    const int r = v.reference_source;
    // Tested before r serves as an oscillator index, since other sources are no oscillator
    // numbers.
    if (is_oscillator(r)) {
        v.reference_mode = qint16(lock_in_int(cfg_lock_in_ref_mode, r));
        v.reference_osc_source = qint16(lock_in_int(cfg_lock_in_ref_source, r));
    }
    if (r >= first_combination_source && r <= last_combination_source)
        v.combination = combination_record(r - first_combination_source);
    return v;
}

// Holds five to seven values: each of the two frequencies is added only if its source resolves,
// right after that source. Positions therefore vary and values have to be told apart by kind. k
// runs from 0 to 3.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::combination_record(int k) const
{
    value_record combination;
    const qint32 f1_source = lock_in_int(cfg_lock_in_freq_comb_f1_source, k);
    const qint32 f2_source = lock_in_int(cfg_lock_in_freq_comb_f2_source, k);
    // Shared by both lookups. It is read only after a lookup returned true, and so has just
    // written it.
    double hertz = 0;
    combination.append(integer_value(f1_source_kind, f1_source));
    if (combination_source_frequency(f1_source, &hertz))
        combination.append(real_value(f1_frequency_kind, hertz));
    combination.append(integer_value(f2_source_kind, f2_source));
    if (combination_source_frequency(f2_source, &hertz))
        combination.append(real_value(f2_frequency_kind, hertz));
    combination.append(real_value(f1_order_kind, lock_in_real(cfg_lock_in_freq_comb_f1_order, k)));
    combination.append(real_value(f2_order_kind, lock_in_real(cfg_lock_in_freq_comb_f2_order, k)));
    // Combinations 1 and 2 belong to modulation channel 1, 3 and 4 to channel 2.
    combination.append(integer_value(combination_lock_kind, modulation_enable(k < 2 ? 0 : 1)));
    return combination;
}

// There is one trigger, hence index 0 throughout. Without a valid divider the rate is left out,
// and the panel is offered no rate instead of a wrong one.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::trigger_record() const
{
    value_record record{integer_value(trigger_source_kind, lock_in_int(cfg_lock_in_trigger_source, 0)),
                        integer_value(trigger_mode_kind, lock_in_int(cfg_lock_in_trigger_mode, 0))};
    double rate_hz = 0;
    if (trigger_rate(&rate_hz))
        record.append(real_value(trigger_rate_kind, rate_hz));
    record.append(integer_value(trigger_record_kind, lock_in_int(cfg_lock_in_record_switch, 0)));
    return record;
}

// The output goes in as block, as with the signal inputs.
lock_in_display_ui_manager::value_record lock_in_display_ui_manager::sine_out_record(int output) const
{
    return read_fields(store, sine_out_fields, 0, output);
}

// Reads the modem parameters, a set apart from the lock-in ones. It is the same value
// load_settings_pages clears to release the demodulators.
qint32 lock_in_display_ui_manager::modulation_enable(int modulation_channel) const
{
    qint32 value = 0;
    store.get_modem_parameter(&value, cfg_modem_mod_enable, modulation_channel);
    return value;
}

// Works the rate out from the stored divider and the instrument's clock. On false the caller's
// variable is untouched, so the result must be checked before it is used.
bool lock_in_display_ui_manager::trigger_rate(double *rate_hz) const
{
    // Taken as unsigned, so a divider with its top bit set stays a large number and does not turn
    // negative.
    const auto divider = quint32(lock_in_int(cfg_lock_in_trigger_rate_divider, 0));
    if (divider == 0)
        return false;
    const double rate = lock_in_math::divider_to_rate(divider, description.dma_xy_clock.value);
    // The negated comparison also rejects a NaN, for which every ordering comparison is false;
    // isfinite rejects an infinity.
    if (!(rate > 0) || !std::isfinite(rate))
        return false;
    *rate_hz = rate;
    return true;
}

// Sources 0 and 1 give an oscillator's frequency, higher ones a demodulator's manual frequency:
// source 5 reads that of demodulator 3. For a source outside both ranges it returns false and does
// not write the result.
bool lock_in_display_ui_manager::combination_source_frequency(qint32 source, double *hertz) const
{
    if (is_oscillator(source)) {
        // An oscillator in internal mode runs at the frequency set for it; in another mode the
        // external frequency is read.
        const bool internal = lock_in_int(cfg_lock_in_ref_mode, source) == internal_mode;
        *hertz = lock_in_real(internal ? cfg_lock_in_ref_int_freq : cfg_lock_in_ref_ext_freq, source);
        return true;
    }
    // Sources from 2 on name the demodulators' manual frequencies.
    const int demodulator = source - 2;
    // The lower bound is needed too: source -1 would give demodulator -3.
    if (demodulator < 0 || demodulator >= std::min(demodulator_count(), parameter_layouts::demodulators))
        return false;
    *hertz = lock_in_real(cfg_lock_in_demod_manual_freq, demodulator);
    return true;
}

// Limits a panel count to the blocks the store has, because callers use the loop variable as the
// block number.
int lock_in_display_ui_manager::signal_input_blocks(int panels) const
{
    return std::min(panels, device_state_store::lock_in_channel_count);
}

int lock_in_display_ui_manager::sine_output_blocks(int panels) const
{
    return std::min(panels, device_state_store::lock_in_channel_count);
}

// Zero when the instrument has no modulation channels; modulation_lock_offer turns that into a
// released page.
int lock_in_display_ui_manager::modulation_channel_count() const
{
    return std::min(int(description.modulation_channels.size()), device_state_store::modem_channel_count);
}

// Kind 0 is the view of all rows and kinds 1 to 8 are demodulators 0 to 7, so kind 3 refreshes
// demodulator 2. The other views are compared after that range and so need numbers above 8. A kind
// that matches nothing refreshes nothing. Only the channel view uses the lines.
void lock_in_display_ui_manager::refresh_view(uint view_kind, refresh_mode mode, const QList<QWidget *> &lines)
{
    constexpr uint last_demodulator_view = 8;
    if (view_kind == 0)
        refresh_all_view(mode);
    else if (view_kind <= last_demodulator_view)
        refresh_channel_view(quint16(view_kind - 1), mode, lines);
    else if (view_kind == osc_view_target)
        refresh_osc_view(mode);
    else if (view_kind == signal_in_view_target)
        refresh_signal_in_view(mode);
    else if (view_kind == ref_in_view_target)
        refresh_ref_in_view(mode);
    else if (view_kind == signal_out_view_target)
        refresh_signal_out_view(mode);
}

// Goes through the row panels of every section. The missing widgets need no special care in most
// sections, as offer ignores a null panel; the two shared lists are tested because they are asked
// for their channel count.
void lock_in_display_ui_manager::refresh_all_view(refresh_mode mode)
{
    for (int n = 0; n < signal_input_blocks(signal_in_rows.size()); ++n)
        signal_in_offer(signal_in_record(n), rows_target, quint16(n), mode);
    for (int n = 0; n < ref_in_rows.size(); ++n)
        ref_in_offer(ref_in_record(n), rows_target, quint16(n), mode);
    for (int n = 0; n < osci_rows.size(); ++n)
        osc_offer(osc_record(n), rows_target, quint16(n), mode);
    if (multi_freq_rows) {
        for (int n = 0; n < multi_freq_rows->channel_count(); ++n)
            multi_freq_offer(multi_freq_record(n), rows_target, quint16(n), mode);
    }
    if (demodulator_rows) {
        // The rows draw no reference lines, hence the empty list in place of them.
        for (int n = 0; n < demodulator_rows->channel_count(); ++n)
            demodulator_offer(demodulator_record(n), {}, rows_target, quint16(n), mode);
        // Counts modulation channels, not demodulators: the number passed on tells the rows which
        // channel's lock has changed.
        for (int j = 0; j < modulation_channel_count(); ++j)
            modulation_lock_offer(modulation_enable(j), rows_target, quint16(j), mode);
    }
    trigger_offer(trigger_record(), rows_target, mode);
    for (int n = 0; n < sine_output_blocks(sine_out_rows.size()); ++n)
        sine_out_offer(sine_out_record(n), rows_target, quint16(n), mode);
}

// The demodulator goes first: offering it may rearrange the view and change which channel a page
// shows, and the oscillator and reference input follow from its reference source. They are given
// the source already read, so one refresh works with one reference throughout.
void lock_in_display_ui_manager::refresh_channel_view(quint16 demodulator, refresh_mode mode,
                                                      const QList<QWidget *> &lines)
{
    if (channel_signal_in_page) {
        // The input comes from the page, not from the demodulator number: several demodulators can
        // take their signal from one input.
        const int input = channel_signal_in_page->channel();
        if (input < signal_input_blocks(description.lock_in.signal_inputs.size()))
            signal_in_offer(signal_in_record(input), channel_target, quint16(input), mode);
    }
    multi_freq_offer(multi_freq_record(demodulator), channel_target, demodulator, mode);
    const demodulator_values values = demodulator_record(demodulator);
    demodulator_offer(values, lines, channel_target, demodulator, mode);
    // The state is looked up for the modulation channel this demodulator belongs to. The index is
    // 0 because it matters for the rows only.
    modulation_lock_offer(modulation_enable(modulation_channel_of(demodulator)), channel_target, 0, mode);
    trigger_offer(trigger_record(), channel_target, mode);
    refresh_channel_oscillator(demodulator, values.reference_source, mode, lines);
    refresh_channel_ref_in(values.reference_source, mode);
}

void lock_in_display_ui_manager::refresh_channel_oscillator(quint16 c, int r, refresh_mode mode,
                                                            const QList<QWidget *> &lines)
{
    osci_process *page = channel_osci_page;
    if (!page)
        return;
    const bool oscillator = is_oscillator(r);
    // On a view switch filling the page is enough: demodulator_offer has already arranged the view
    // and drawn the lines in this mode.
    if (mode == refresh_mode::immediate) {
        if (oscillator)
            offer_all(page, osc_record(r), mode);
        return;
    }
    // Without an oscillator the page is told only the loop bandwidth and mode 0.
    const value_record record = oscillator ? osc_record(r)
                                           : value_record{integer_value(loop_bandwidth_field.kind,
                                                                        lock_in_int(loop_bandwidth_field.code, 0)),
                                                          integer_value(reference_mode_kind, 0)};
    // Mode and source are read apart from the record because the view needs both, whichever of the
    // two values has just been accepted.
    const short oscillator_mode = short(oscillator ? lock_in_int(cfg_lock_in_ref_mode, r) : 0);
    const short oscillator_source = short(oscillator ? lock_in_int(cfg_lock_in_ref_source, r) : 0);
    for (const offered_value &value : record) {
        // False until the page takes over a differing value, so the view is not rearranged on
        // every tick.
        if (!offer(page, value, mode))
            continue;
        // A new mode alters both the arrangement and the reference lines, a new source the
        // arrangement alone.
        if (value.kind == reference_mode_kind) {
            arrange_channel_view(oscillator_mode, oscillator_source, ushort(r), c);
            update_reference_lines(oscillator_mode, oscillator_source, ushort(r), lines);
        } else if (value.kind == reference_source_kind) {
            arrange_channel_view(oscillator_mode, oscillator_source, ushort(r), c);
        }
    }
}

// Only while an oscillator runs from the reference input, and only its values.
void lock_in_display_ui_manager::refresh_channel_ref_in(int r, refresh_mode mode)
{
    // is_oscillator comes before the store read, so r is known to be 0 or 1 when it is used as an
    // index.
    if (!channel_ref_in_page || !is_oscillator(r) || lock_in_int(cfg_lock_in_ref_mode, r) == internal_mode)
        return;
    // The page knows which input it shows; the check below keeps that number within the inputs
    // listed and stored.
    const int input = channel_ref_in_page->channel();
    if (input < std::min(int(description.lock_in.ref_inputs.size()), parameter_layouts::ref_inputs))
        ref_in_offer(ref_in_record(input), channel_target, quint16(input), mode);
}

// This view holds two kinds of pages. Their counts were limited when they were built, so the loops
// need no further bound.
void lock_in_display_ui_manager::refresh_osc_view(refresh_mode mode)
{
    for (int n = 0; n < osci_pages.size(); ++n)
        osc_offer(osc_record(n), osc_view_target, quint16(n), mode);
    for (int n = 0; n < multi_freq_pages.size(); ++n)
        multi_freq_offer(multi_freq_record(n), osc_view_target, quint16(n), mode);
}

void lock_in_display_ui_manager::refresh_signal_in_view(refresh_mode mode)
{
    // Repeats the block limit, since the list's size alone says nothing about the store.
    for (int n = 0; n < signal_input_blocks(signal_in_pages.size()); ++n)
        signal_in_offer(signal_in_record(n), signal_in_view_target, quint16(n), mode);
}

void lock_in_display_ui_manager::refresh_ref_in_view(refresh_mode mode)
{
    for (int n = 0; n < ref_in_pages.size(); ++n)
        ref_in_offer(ref_in_record(n), ref_in_view_target, quint16(n), mode);
}

void lock_in_display_ui_manager::refresh_signal_out_view(refresh_mode mode)
{
    for (int n = 0; n < sine_output_blocks(sine_out_pages.size()); ++n)
        sine_out_offer(sine_out_record(n), signal_out_view_target, quint16(n), mode);
}

// Sends a record to the panel the target names. QList's value() yields an empty pointer for a
// position outside the list, so a missing panel is skipped. The channel page takes the record only
// while it shows input n; otherwise another input's values would appear on it.
void lock_in_display_ui_manager::signal_in_offer(const value_record &record, quint16 target, quint16 n,
                                                 refresh_mode mode)
{
    if (target == rows_target) {
        offer_all(signal_in_rows.value(n).data(), record, mode);
    } else if (target == signal_in_view_target) {
        offer_all(signal_in_pages.value(n).data(), record, mode);
    } else if (channel_signal_in_page && channel_signal_in_page->channel() == n) {
        offer_all(channel_signal_in_page.data(), record, mode);
    }
}

// Same rules as signal_in_offer, including the check that the channel page shows input n.
void lock_in_display_ui_manager::ref_in_offer(const value_record &record, quint16 target, quint16 n,
                                              refresh_mode mode)
{
    if (target == rows_target) {
        offer_all(ref_in_rows.value(n).data(), record, mode);
    } else if (target == ref_in_view_target) {
        offer_all(ref_in_pages.value(n).data(), record, mode);
    } else if (channel_ref_in_page && channel_ref_in_page->channel() == n) {
        offer_all(channel_ref_in_page.data(), record, mode);
    }
}

// For the channel page n is not looked at: the caller has to pass the record of the oscillator
// that page shows.
void lock_in_display_ui_manager::osc_offer(const value_record &record, quint16 target, quint16 n,
                                           refresh_mode mode)
{
    if (target == rows_target)
        offer_all(osci_rows.value(n).data(), record, mode);
    else if (target == osc_view_target)
        offer_all(osci_pages.value(n).data(), record, mode);
    else
        offer_all(channel_osci_page.data(), record, mode);
}

// The rows are one widget, so n travels along as the row. The pages are one widget each, so n
// picks the page and the row stays 0.
void lock_in_display_ui_manager::multi_freq_offer(const value_record &record, quint16 target, quint16 n,
                                                  refresh_mode mode)
{
    if (target == rows_target)
        offer_all(multi_freq_rows.data(), record, mode, n);
    else if (target == osc_view_target)
        offer_all(multi_freq_pages.value(n).data(), record, mode);
    else
        offer_all(channel_multi_freq_page.data(), record, mode);
}

// For the rows it just passes the columns on. For the channel page the order counts: signal
// source, then reference source with the view's arrangement, then the remaining columns, and last
// the combination, whose page is used only if the reference selects one.
void lock_in_display_ui_manager::demodulator_offer(const demodulator_values &record, const QList<QWidget *> &lines,
                                                   quint16 target, quint16 n, refresh_mode mode)
{
    if (target == rows_target) {
        offer_all(demodulator_rows.data(), record.columns, mode, n);
        return;
    }
    demodulator_process *page = channel_demodulator_page;
    // The page has to know its demodulator before it is given that demodulator's values. Read-back
    // never changes the channel; only a view switch does.
    if (page && mode == refresh_mode::immediate)
        page->set_channel(n);
    offer(page, record.columns[0], mode);
    // The signal-input page follows the source; a new input shows at once.
    if (offer(channel_signal_in_page.data(), integer_value(signal_source_on_input_page, record.signal_source), mode))
        set_channel_signal_in_input();
    const ushort r = ushort(record.reference_source);
    // An immediate offer already returns true when the page exists. The second test makes sure the
    // view is arranged on a switch even without that page.
    if (offer(page, record.columns[1], mode) || mode == refresh_mode::immediate) {
        arrange_channel_view(record.reference_mode, record.reference_osc_source, r, n);
        update_reference_lines(record.reference_mode, record.reference_osc_source, r, lines);
    }
    // Columns 0 and 1 were offered above, where their results were needed.
    for (int i = 2; i < record.columns.size(); ++i)
        offer(page, record.columns[i], mode);
    // An empty combination means the reference is not 3 to 6, so this test also protects the
    // subtraction below.
    if (record.combination.isEmpty() || !channel_equation_page)
        return;
    // Reference source 5 puts the page on combination 2, before its values are set.
    if (mode == refresh_mode::immediate)
        channel_equation_page->set_channel(r - first_combination_source);
    offer_all(channel_equation_page.data(), record.combination, mode);
}

// Compares the channel each page shows now with the one noted in before and refills the pages that
// have moved. before has to be taken ahead of the change, or no difference is seen. The values are
// set at once, as waiting for read-back would leave those of the old channel on view.
void lock_in_display_ui_manager::show_reference_channels(const reference_channels &before)
{
    constexpr auto now = refresh_mode::immediate;
    if (channel_ref_in_page && channel_ref_in_page->channel() != before.ref_in) {
        const int input = channel_ref_in_page->channel();
        if (input < std::min(int(description.lock_in.ref_inputs.size()), parameter_layouts::ref_inputs))
            ref_in_offer(ref_in_record(input), channel_target, quint16(input), now);
    }
    // Reads the record for the channel the page has moved to, not the one it had before.
    if (channel_osci_page && channel_osci_page->channel() != before.oscillator)
        offer_all(channel_osci_page.data(), osc_record(channel_osci_page->channel()), now);
    if (channel_multi_freq_page && channel_multi_freq_page->channel() != before.manual_frequency)
        offer_all(channel_multi_freq_page.data(), multi_freq_record(channel_multi_freq_page->channel()), now);
    if (channel_equation_page && channel_equation_page->channel() != before.combination)
        offer_all(channel_equation_page.data(), combination_record(channel_equation_page->channel()), now);
}

// Expects the page to exist and does not test it: demodulator_offer calls this only after an offer
// to that page returned true, which a null page cannot give.
void lock_in_display_ui_manager::set_channel_signal_in_input()
{
    const int input = channel_signal_in_page->channel();
    if (input < signal_input_blocks(description.lock_in.signal_inputs.size()))
        offer_all(channel_signal_in_page.data(), signal_in_record(input), refresh_mode::immediate);
}

// Without modulation channels nothing holds a demodulator: the page, which
// holds its controls until it is told, is released.
void lock_in_display_ui_manager::modulation_lock_offer(qint32 enabled, quint16 target, quint16 index,
                                                       refresh_mode mode)
{
    // The rows are told nothing without modulation channels, while the page is sent 0. With
    // channels present, the index reaches the rows as their row argument and is ignored for the
    // page.
    const bool modulation = modulation_channel_count() > 0;
    if (target == rows_target) {
        if (modulation)
            offer(demodulator_rows.data(), integer_value(modulation_lock_kind, enabled), mode, index);
        return;
    }
    offer(channel_demodulator_page.data(), integer_value(modulation_lock_kind, modulation ? enabled : 0), mode);
}

// Takes no number because there is one trigger. Any target other than the rows means the channel
// page.
void lock_in_display_ui_manager::trigger_offer(const value_record &record, quint16 target, refresh_mode mode)
{
    if (target == rows_target)
        offer_all(sample_rate_rows.value(0).data(), record, mode);
    else
        offer_all(channel_sample_rate_page.data(), record, mode);
}

// The channel view has no sine-output page, so any target other than the rows goes to the output
// view's pages.
void lock_in_display_ui_manager::sine_out_offer(const value_record &record, quint16 target, quint16 n,
                                                refresh_mode mode)
{
    if (target == rows_target)
        offer_all(sine_out_rows.value(n).data(), record, mode);
    else
        offer_all(sine_out_pages.value(n).data(), record, mode);
}

// Shows the state on both trigger panels without waiting for six reports. The store is not
// changed, so the refresh goes on offering the stored record switch.
void lock_in_display_ui_manager::show_record_state(bool recording)
{
    const offered_value state = integer_value(trigger_record_kind, recording ? 1 : 0);
    offer(sample_rate_rows.value(0).data(), state, refresh_mode::immediate);
    offer(channel_sample_rate_page.data(), state, refresh_mode::immediate);
}

// This and the functions below fix the mode and pass the rest on, so the target rules of the
// matching offer function apply. The readback forms leave it to the panel when a value shows; the
// set forms show it at once.
void lock_in_display_ui_manager::signal_in_readback(const value_record &record, quint16 target, quint16 n)
{
    signal_in_offer(record, target, n, refresh_mode::readback);
}

void lock_in_display_ui_manager::signal_in_set(const value_record &record, quint16 target, quint16 n)
{
    signal_in_offer(record, target, n, refresh_mode::immediate);
}

void lock_in_display_ui_manager::ref_in_readback(const value_record &record, quint16 target, quint16 n)
{
    ref_in_offer(record, target, n, refresh_mode::readback);
}

void lock_in_display_ui_manager::ref_in_set(const value_record &record, quint16 target, quint16 n)
{
    ref_in_offer(record, target, n, refresh_mode::immediate);
}

void lock_in_display_ui_manager::osc_readback(const value_record &record, quint16 target, quint16 n)
{
    osc_offer(record, target, n, refresh_mode::readback);
}

// With the channel target n has no effect; the record alone decides what the page shows.
void lock_in_display_ui_manager::osc_set(const value_record &record, quint16 target, quint16 n)
{
    osc_offer(record, target, n, refresh_mode::immediate);
}

void lock_in_display_ui_manager::multi_freq_readback(const value_record &record, quint16 target, quint16 n)
{
    multi_freq_offer(record, target, n, refresh_mode::readback);
}

// With the rows target n is a row of the shared list, otherwise a page.
void lock_in_display_ui_manager::multi_freq_set(const value_record &record, quint16 target, quint16 n)
{
    multi_freq_offer(record, target, n, refresh_mode::immediate);
}

// The lines matter only for a target other than the rows, and only when the page accepts a new
// reference source.
void lock_in_display_ui_manager::demodulator_readback(const demodulator_values &record,
                                                      const QList<QWidget *> &lines, quint16 target, quint16 n)
{
    demodulator_offer(record, lines, target, n, refresh_mode::readback);
}

// On the channel page this does more than set values: it moves the page to demodulator n, arranges
// the view and updates the reference lines.
void lock_in_display_ui_manager::demodulator_set(const demodulator_values &record, const QList<QWidget *> &lines,
                                                 quint16 target, quint16 n)
{
    demodulator_offer(record, lines, target, n, refresh_mode::immediate);
}

// index is a modulation channel, not a demodulator, and counts for the rows only.
void lock_in_display_ui_manager::modulation_lock_readback(qint32 enabled, quint16 target, quint16 index)
{
    modulation_lock_offer(enabled, target, index, refresh_mode::readback);
}

void lock_in_display_ui_manager::modulation_lock_set(qint32 enabled, quint16 target, quint16 index)
{
    modulation_lock_offer(enabled, target, index, refresh_mode::immediate);
}

void lock_in_display_ui_manager::trigger_readback(const value_record &record, quint16 target)
{
    trigger_offer(record, target, refresh_mode::readback);
}

// A record without a rate leaves the panel's rate as it is, because only the values present are
// set.
void lock_in_display_ui_manager::trigger_set(const value_record &record, quint16 target)
{
    trigger_offer(record, target, refresh_mode::immediate);
}

void lock_in_display_ui_manager::sine_out_readback(const value_record &record, quint16 target, quint16 n)
{
    sine_out_offer(record, target, n, refresh_mode::readback);
}

// n is the output; a number without a panel is ignored.
void lock_in_display_ui_manager::sine_out_set(const value_record &record, quint16 target, quint16 n)
{
    sine_out_offer(record, target, n, refresh_mode::immediate);
}
