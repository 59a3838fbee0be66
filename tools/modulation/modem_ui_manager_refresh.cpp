// The refresh and the channel switch of the modulation panels, and the store
// reads they share with the settings pages.

#include "tools/modulation/modem_ui_manager.h"

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"
#include "tools/modulation/modem_panel_descriptions.h"
#include "tools/modulation/modulation_demodulators.h"

#include "model/sys_config_types.h"

#include <cstring>
#include <utility>

namespace {

using gen = generation_engine;
using rows = demod_row_engine;

// Modes count from 0 in the store, while the reported generation is one higher and uses 0 for off:
// generation 3 is mode 2.
constexpr int pm_mode = 2;
constexpr int fm_mode = 1;
constexpr int am_mode = 0;
// Sources 0 and 1 are the oscillators, 2 to 9 the manual frequency of a
// demodulator; the upper source s names demodulator s - 2.
constexpr int oscillator_sources = 2;
constexpr int highest_source = 9;
// The PM read-out: the reference demodulator's amplitude as a peak phase
// deviation in degrees.
constexpr double pm_degrees_per_volt = 1.4142135623730951 * 180;
// These are the two demodulators whose references pm_references_of reads; the third one supplies
// the carrier in the PM result.
constexpr int pm_rows = 2;

// The carrier slot of a channel's frequency-combination pair; the lower
// side band uses the next one.
int carrier_slot(quint16 c)
{
    // Channel 0 uses slots 0 and 1, the other channel slots 2 and 3.
    return c == 0 ? 0 : 2;
}

// Lock-in code of each demodulator row kind, and whether it is a real;
// column 0 is the row-present flag, no stored value.
struct row_code {
    int code;
    bool real;
};
// Indexed by row kind, so the entries have to stay in the order of the kinds in demod_row_engine.
// The flag decides whether demod_row_value reads through demod_real or demod_int, and it has to
// agree with how the code is stored.
const row_code row_codes[rows::columns] = {
    {0, false},
    {cfg_lock_in_demod_signal_source, false},
    {cfg_lock_in_demod_ref_source, false},
    {cfg_lock_in_demod_harmonic, false},
    {cfg_lock_in_demod_freq_in_use, true},
    {cfg_lock_in_demod_phase, true},
    {cfg_lock_in_demod_slope, false},
    {cfg_lock_in_demod_tc, true},
    {cfg_lock_in_demod_sync, false},
};

} // namespace

// --- store reads ---

int modem_ui_manager::modem_int(int code, quint16 c) const
{
    // The result of the read is not checked; this start value is what the caller gets when the
    // store writes nothing. The other readers work in the same way.
    int32_t value = 0;
    store.get_modem_parameter(&value, code, c);
    return value;
}

double modem_ui_manager::modem_real(int code, quint16 c) const
{
    // The caller has to choose the reader that suits the code: this one for frequencies, depths
    // and deviations, modem_int for enables, sources and the mode.
    double value = 0;
    store.get_modem_parameter(&value, code, c);
    return value;
}

int modem_ui_manager::lock_in_int(int code, int index, int record) const
{
    // For demodulator codes the index is the demodulator, for frequency combinations it is the
    // slot. The sine output codes use index 0 and give the modulation channel as the record.
    int32_t value = 0;
    store.get_lock_in_parameter(&value, code, index, record);
    return value;
}

double modem_ui_manager::lock_in_real(int code, int index, int record) const
{
    double value = 0;
    store.get_lock_in_parameter(&value, code, index, record);
    return value;
}

int modem_ui_manager::demod_int(int code, std::optional<quint16> demodulator) const
{
    // A row without a demodulator reads as 0 and so does not show the values of a demodulator that
    // belongs elsewhere.
    return demodulator ? lock_in_int(code, *demodulator) : 0;
}

double modem_ui_manager::demod_real(int code, std::optional<quint16> demodulator) const
{
    return demodulator ? lock_in_real(code, *demodulator) : 0;
}

rxy_measure_info_t modem_ui_manager::newest_record() const
{
    rxy_measure_info_t record;
    // Cleared as a whole, so that without a stored measurement the oscillator frequencies and the
    // amplitudes come out as 0 and not as stack contents.
    std::memset(&record, 0, sizeof record);
    store.get_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
    return record;
}

QVector<quint16> modem_ui_manager::demod_channels_of(quint16 c) const
{
    QVector<quint16> list;
    // Any channel but 0 means the second section. Where the description was cut to one section,
    // channel 1 finds none and gets the default list below.
    const int section = c == 0 ? 0 : 1;
    if (section < description.modulation_channels.size()) {
        for (quint16 demodulator : description.modulation_channels[section].demod_channels) {
            // Extra entries are dropped from the end: a list of 0, 1, 2, 3 gives 0, 1, 2.
            if (list.size() == modulation_demodulators::per_channel)
                break;
            list << demodulator;
        }
    }
    // This also covers a section that is present but names no demodulators. The defaults are not
    // compared with the number of demodulators here; demodulators_of passes that number on, and
    // its at() may return nothing.
    if (list.isEmpty()) {
        const quint16 first = c == 0 ? 0 : 4;
        list = {first, quint16(first + 1), quint16(first + 2)};
    }
    return list;
}

modulation_demodulators modem_ui_manager::demodulators_of(quint16 c) const
{
    // Built anew for each request, so it follows the current description and channel and there is
    // no second copy to keep in step on a rebuild.
    modulation_demodulators demodulators(modem_panel_descriptions::demodulator_count(description));
    demodulators.set_channel(c);
    demodulators.set_list(demod_channels_of(c));
    return demodulators;
}

double modem_ui_manager::source_frequency(int source, std::optional<quint16> demodulator) const
{
    // Sources 0 and 1 index the oscillator frequencies of the newest record directly, and the
    // demodulator argument plays no part.
    if (source >= 0 && source < oscillator_sources)
        return newest_record().osc_freq[source];
    if (source > highest_source)
        return 0;
    // The source number does not select the demodulator here; the caller does. A side-band carrier
    // passes the channel's second demodulator, upper_frequency the one that the source names. With
    // no demodulator the result is 0.
    return demod_real(cfg_lock_in_demod_manual_freq, demodulator);
}

double modem_ui_manager::upper_frequency(int upper_source) const
{
    // Source 5 gives demodulator 3. Sources 0 and 1 give a negative number and count as not
    // present, which does no harm because source_frequency answers them from the oscillators.
    const int demodulator = upper_source - oscillator_sources;
    const bool present =
        demodulator >= 0 && demodulator < modem_panel_descriptions::demodulator_count(description);
    // On an instrument with four demodulators source 7 would mean demodulator 5, so nothing is
    // passed and the frequency is 0 instead of a read past the last demodulator.
    return source_frequency(upper_source, present ? std::optional<quint16>(quint16(demodulator)) : std::nullopt);
}

modem_ui_manager::side_band_values modem_ui_manager::side_band_values_of(quint16 c) const
{
    // For channel 1 this is slot 2: the carrier and the upper side band are read there, and the
    // lower order from slot 3.
    const int s = carrier_slot(c);
    side_band_values v;
    v.carrier_source = lock_in_int(cfg_lock_in_freq_comb_f1_source, s);
    v.carrier_order = lock_in_real(cfg_lock_in_freq_comb_f1_order, s);
    // at(1) is the channel's second demodulator, the one whose amplitude results_of takes as the
    // carrier in AM and FM.
    v.carrier_frequency = source_frequency(v.carrier_source, demodulators_of(c).at(1));
    v.upper_source = lock_in_int(cfg_lock_in_freq_comb_f2_source, s);
    v.upper_order = lock_in_real(cfg_lock_in_freq_comb_f2_order, s);
    v.upper_frequency = upper_frequency(v.upper_source);
    v.lower_order = lock_in_real(cfg_lock_in_freq_comb_f2_order, s + 1);
    return v;
}

// In PM the carrier and the modulation reference are what the first two
// demodulators follow.
modem_ui_manager::side_band_values modem_ui_manager::pm_references_of(quint16 c) const
{
    const modulation_demodulators demodulators = demodulators_of(c);
    // The orders keep their default of 0, so this result is no full set of side-band values;
    // list_values_of takes just the sources and frequencies from it.
    side_band_values v;
    v.carrier_source = demod_int(cfg_lock_in_demod_ref_source, demodulators.at(0));
    v.carrier_frequency = source_frequency(v.carrier_source, demodulators.at(0));
    v.upper_source = demod_int(cfg_lock_in_demod_ref_source, demodulators.at(1));
    v.upper_frequency = source_frequency(v.upper_source, demodulators.at(1));
    return v;
}

// In PM the list's sources and frequencies are the references; the orders
// stay those of the side-band combinations, for a later AM or FM.
modem_ui_manager::side_band_values modem_ui_manager::list_values_of(quint16 c) const
{
    side_band_values v = side_band_values_of(c);
    // The stored mode decides, not what a panel shows at the moment. Starting from the side-band
    // values lets a page saved in PM still record the real orders.
    if (modem_int(cfg_modem_mode, c) != pm_mode)
        return v;
    const side_band_values references = pm_references_of(c);
    v.carrier_source = references.carrier_source;
    v.carrier_frequency = references.carrier_frequency;
    v.upper_source = references.upper_source;
    v.upper_frequency = references.upper_frequency;
    return v;
}

double modem_ui_manager::demod_row_value(unsigned kind, std::optional<quint16> demodulator) const
{
    // The kind is used as an index without a range check; the callers loop from signal_source_kind
    // to sync_kind. An integer value is widened to double, which holds any int exactly.
    const row_code &code = row_codes[kind];
    return code.real ? demod_real(code.code, demodulator) : demod_int(code.code, demodulator);
}

void modem_ui_manager::take_reported_mode(quint16 c)
{
    // The manager tracks two channels; a higher number is ignored before it can index the array.
    if (c >= reported_generation.size())
        return;
    const int generation = modem_int(cfg_modem_gen_enable, c);
    // The new report is remembered before the test below, so a switch to off counts as well. After
    // AM, off, AM the last report is a change again and stores mode 0 once more.
    const int previous = std::exchange(reported_generation[c], generation);
    // Going from 1 to 3 stores mode 2. A report of 0 stores nothing, so the mode outlives the
    // generation being switched off. If the user picks FM while the instrument still repeats 1,
    // the two reports are equal and the pick stands.
    if (generation == previous || generation < am_mode + 1 || generation > pm_mode + 1)
        return;
    store_mode(c, generation - 1);
}

void modem_ui_manager::store_mode(quint16 c, int32_t mode)
{
    // Marked even when the mode is unchanged: page_of saves the mode on the strength of this flag,
    // and picking the mode already stored is a choice too.
    if (c < mode_set.size())
        mode_set[c] = true;
    if (mode != modem_int(cfg_modem_mode, c))
        store.set_modem_parameter(&mode, cfg_modem_mode, c);
}

void modem_ui_manager::note_reported_modes()
{
    // If generation 2 is reported while a page with AM is loaded, later reports of 2 equal this
    // note and leave the loaded mode alone.
    for (quint16 c = 0; c < reported_generation.size(); ++c)
        reported_generation[c] = modem_int(cfg_modem_gen_enable, c);
}

// --- the channel list ---

void modem_ui_manager::flush_mod_list(quint16 c)
{
    mod_list *panel = mod_list_pointer;
    if (!panel)
        return;
    const int enable = modem_int(cfg_modem_mod_enable, c);
    const int mode = modem_int(cfg_modem_mode, c);
    // The enable and the mode are offered even with the analysis off, so the list can follow when
    // either changes at the instrument.
    panel->readback_parameter_value(enable, mod_list::enable_kind);
    panel->readback_parameter_value(mode, mod_list::mode_kind);
    // With the analysis off, the carrier and side-band fields are not offered values and keep what
    // they hold.
    if (enable == 0)
        return;
    const side_band_values v = list_values_of(c);
    panel->readback_parameter_value(v.carrier_source, mod_list::carrier_source_kind);
    panel->readback_parameter_value(v.carrier_frequency, mod_list::carrier_frequency_kind);
    panel->readback_parameter_value(v.upper_source, mod_list::upper_source_kind);
    panel->readback_parameter_value(v.upper_frequency, mod_list::upper_frequency_kind);
    // In PM the orders are held back, because the stored ones belong to the side-band combinations
    // and not to the references just offered.
    if (mode == pm_mode)
        return;
    panel->readback_parameter_value(v.carrier_order, mod_list::carrier_order_kind);
    panel->readback_parameter_value(v.upper_order, mod_list::upper_order_kind);
    panel->readback_parameter_value(v.lower_order, mod_list::lower_order_kind);
}

// The list keeps both channels' side-band values and takes only the enable
// and the mode at once; the rest follows through the refresh.
void modem_ui_manager::show_mod_list(quint16 c)
{
    // Set before the panel test, so the channel moves even without a list. Of the show methods
    // this is the one that changes current_channel, and the handlers for a picked mode and for the
    // output load write to that channel; a channel switch that left this call out would send their
    // changes to the former one.
    current_channel = c;
    mod_list *panel = mod_list_pointer;
    if (!panel)
        return;
    // The channel and its demodulators come before the values, so that the values meet a panel
    // already turned to the new channel. They are set even when the instrument has not reported
    // yet.
    panel->set_channel(c);
    panel->set_modulation_demod_channels(demod_channels_of(c));
    if (!reported_since_rebuild())
        return;
    // set_parameter_value puts the value in at once, while the refresh goes through
    // readback_parameter_value and its filter.
    panel->set_parameter_value(modem_int(cfg_modem_mod_enable, c), mod_list::enable_kind);
    panel->set_parameter_value(modem_int(cfg_modem_mode, c), mod_list::mode_kind);
}

// --- the demodulator rows and the PM rows ---

void modem_ui_manager::flush_demod_list(quint16 c)
{
    demod_list *panel = demod_list_pointer;
    if (!panel)
        return;
    const modulation_demodulators demodulators = demodulators_of(c);
    // Row n shows the n-th demodulator of the channel. Without a list in the description, row 1 of
    // channel 1 is demodulator 5, if the instrument has it.
    for (int row = 0; row < rows::rows; ++row) {
        for (unsigned kind = rows::signal_source_kind; kind <= rows::sync_kind; ++kind)
            panel->readback_parameter_value(demod_row_value(kind, demodulators.at(row)), kind, row);
    }
}

void modem_ui_manager::show_demod_list(quint16 c)
{
    demod_list *panel = demod_list_pointer;
    if (!panel)
        return;
    // Both calls are made before the test below, so the rows name the right demodulators even
    // while there are no values to show.
    panel->set_modulation_channel(c);
    panel->set_demod_channels(demod_channels_of(c));
    if (!reported_since_rebuild())
        return;
    const modulation_demodulators demodulators = demodulators_of(c);
    // The same rows and kinds as in the refresh, but set directly, so that the former channel's
    // values do not linger until the filter lets new ones through.
    for (int row = 0; row < rows::rows; ++row) {
        for (unsigned kind = rows::signal_source_kind; kind <= rows::sync_kind; ++kind)
            panel->set_parameter_value(demod_row_value(kind, demodulators.at(row)), kind, row);
    }
}

void modem_ui_manager::flush_mod_pm_demod_process(quint16 c)
{
    mod_pm_demod_process *panel = mod_pm_demod_process_pointer;
    if (!panel)
        return;
    const modulation_demodulators demodulators = demodulators_of(c);
    // The row kinds are those of the demodulator rows, so both panels show the same stored values
    // for the channel's first two demodulators.
    for (int row = 0; row < pm_rows; ++row) {
        for (unsigned kind = rows::signal_source_kind; kind <= rows::sync_kind; ++kind)
            panel->readback_parameter_value(demod_row_value(kind, demodulators.at(row)), kind, row);
    }
}

void modem_ui_manager::show_mod_pm_demod_process(quint16 c)
{
    mod_pm_demod_process *panel = mod_pm_demod_process_pointer;
    if (!panel)
        return;
    // This panel is brought to the channel even while it is hidden, so a later change to PM finds
    // it ready.
    panel->set_modulation_channel(c);
    panel->set_demod_channels(demod_channels_of(c));
    if (!reported_since_rebuild())
        return;
    const modulation_demodulators demodulators = demodulators_of(c);
    for (int row = 0; row < pm_rows; ++row) {
        for (unsigned kind = rows::signal_source_kind; kind <= rows::sync_kind; ++kind)
            panel->set_parameter_value(demod_row_value(kind, demodulators.at(row)), kind, row);
    }
}

// --- the side-band page ---

void modem_ui_manager::flush_mod_demod_process(quint16 c)
{
    mod_demod_process *panel = mod_demod_process_pointer;
    if (!panel)
        return;
    using page = mod_demod_process;
    const int mode = modem_int(cfg_modem_mode, c);
    const int enable = modem_int(cfg_modem_mod_enable, c);
    // Called before the enable is looked at, so a mode stored since the last pass changes the page
    // even with the analysis off. It does nothing when the right page is already up.
    mod_demod_process_display_slot(uint(mode));
    panel->readback_parameter_value(enable, page::enable_kind);
    panel->readback_parameter_value(mode, page::mode_kind);
    if (enable == 0)
        return;
    // Taken from the combinations even in PM, unlike in the channel list: this page is hidden
    // then, and its fields go on describing the side bands.
    const side_band_values v = side_band_values_of(c);
    const modulation_demodulators demodulators = demodulators_of(c);
    // The three demodulator frequencies are the ones in use, not the manual ones that
    // source_frequency reads.
    const kind_value values[] = {
        {page::carrier_source_kind, double(v.carrier_source)},
        {page::carrier_frequency_kind, v.carrier_frequency},
        {page::upper_source_kind, double(v.upper_source)},
        {page::upper_frequency_kind, v.upper_frequency},
        {page::demod_frequency_1_kind, demod_real(cfg_lock_in_demod_freq_in_use, demodulators.at(0))},
        {page::demod_frequency_2_kind, demod_real(cfg_lock_in_demod_freq_in_use, demodulators.at(1))},
        {page::demod_frequency_3_kind, demod_real(cfg_lock_in_demod_freq_in_use, demodulators.at(2))},
    };
    for (const kind_value &value : values)
        panel->readback_parameter_value(value.value, value.kind);
    if (mode == pm_mode)
        return;
    panel->readback_parameter_value(v.carrier_order, page::carrier_order_kind);
    panel->readback_parameter_value(v.upper_order, page::upper_order_kind);
    panel->readback_parameter_value(v.lower_order, page::lower_order_kind);
}

// The page keeps both channels' side-band values and takes the enable, the
// mode and the demodulator frequencies at once.
void modem_ui_manager::show_mod_demod_process(quint16 c)
{
    mod_demod_process *panel = mod_demod_process_pointer;
    if (!panel)
        return;
    using page = mod_demod_process;
    const int mode = modem_int(cfg_modem_mode, c);
    // The page is switched directly, without the test for a change, and before the report check:
    // the window has its proper width even when no values follow.
    put_up_demodulation_page(mode == pm_mode);
    panel->set_channel(c);
    panel->set_modulation_demod_channels(demod_channels_of(c));
    if (!reported_since_rebuild())
        return;
    panel->set_parameter_value(modem_int(cfg_modem_mod_enable, c), page::enable_kind);
    panel->set_parameter_value(mode, page::mode_kind);
    const modulation_demodulators demodulators = demodulators_of(c);
    // Entry k belongs to the channel's demodulator k. The loop runs to per_channel, so this array
    // needs as many entries as that.
    const unsigned frequency_kinds[] = {page::demod_frequency_1_kind, page::demod_frequency_2_kind,
                                        page::demod_frequency_3_kind};
    for (int k = 0; k < modulation_demodulators::per_channel; ++k)
        panel->set_parameter_value(demod_real(cfg_lock_in_demod_freq_in_use, demodulators.at(k)),
                                   frequency_kinds[k]);
}

// --- the result read-out ---

modem_ui_manager::result_values modem_ui_manager::results_of(quint16 c, int mode) const
{
    const modulation_demodulators demodulators = demodulators_of(c);
    const rxy_measure_info_t record = newest_record();
    // A demodulator that is not there leaves its amplitude at 0, so the sums below still work.
    double r[modulation_demodulators::per_channel] = {};
    for (int k = 0; k < modulation_demodulators::per_channel; ++k) {
        if (const std::optional<quint16> d = demodulators.at(k))
            r[k] = record.r[*d];
    }
    switch (mode) {
    case am_mode:
        // The middle demodulator is the carrier and the outer two are the side bands: amplitudes
        // 0.1, 1 and 0.1 give a carrier of 1 and a modulation of 0.2.
        return {r[1], r[0] + r[2]};
    case fm_mode:
        // Without a carrier there is no deviation to show; a division would show "inf".
        if (r[1] == 0)
            return {0, 0};
        // The side-band sum relative to the carrier, times the modulating frequency. Amplitudes
        // 0.05, 1 and 0.05 at 1000 Hz give 0.1 * 1000 = 100 Hz of deviation.
        return {r[1], (r[0] + r[2]) / r[1] *
                          upper_frequency(lock_in_int(cfg_lock_in_freq_comb_f2_source, carrier_slot(c)))};
    case pm_mode:
        // Here the third demodulator holds the carrier and the second the phase signal: 0.01 in
        // r[1] gives about 2.55 degrees.
        return {r[2], r[1] * pm_degrees_per_volt};
    default:
        return {0, 0};
    }
}

void modem_ui_manager::flush_mod_demod_result(quint16 c)
{
    mod_demod_result *panel = mod_demod_result_pointer;
    if (!panel)
        return;
    const int mode = modem_int(cfg_modem_mode, c);
    // With the analysis off zeros are offered, so the read-out falls to 0 and does not keep the
    // last measurement.
    const result_values results =
        modem_int(cfg_modem_mod_enable, c) == 0 ? result_values{0, 0} : results_of(c, mode);
    panel->readback_parameter_value(mode, mod_demod_result::mode_kind);
    panel->readback_parameter_value(results.carrier, mod_demod_result::carrier_kind);
    panel->readback_parameter_value(results.modulation, mod_demod_result::modulation_kind);
}

void modem_ui_manager::show_mod_demod_result(quint16 c)
{
    mod_demod_result *panel = mod_demod_result_pointer;
    if (!panel)
        return;
    panel->set_channel(c);
    // With the analysis off nothing is set here; the zeros come with the next refresh.
    if (!reported_since_rebuild() || modem_int(cfg_modem_mod_enable, c) == 0)
        return;
    const int mode = modem_int(cfg_modem_mode, c);
    const result_values results = results_of(c, mode);
    panel->set_parameter_value(mode, mod_demod_result::mode_kind);
    panel->set_parameter_value(results.carrier, mod_demod_result::carrier_kind);
    panel->set_parameter_value(results.modulation, mod_demod_result::modulation_kind);
}

// --- the generation rows and page ---

QVector<modem_ui_manager::kind_value> modem_ui_manager::generation_values_of(quint16 c) const
{
    // Both generation panels draw on this list. The load is the value that the impedance handler
    // wrote to the store, read back from the same index and record.
    return {
        {gen::enable_kind, double(modem_int(cfg_modem_gen_enable, c))},
        {gen::mode_kind, double(modem_int(cfg_modem_mode, c))},
        {gen::carrier_source_kind, double(lock_in_int(cfg_lock_in_sine_source, 0, c))},
        {gen::amplitude_kind, lock_in_real(cfg_lock_in_sine_voltage, 0, c)},
        {gen::offset_kind, lock_in_real(cfg_lock_in_sine_offset, 0, c)},
        {gen::phase_kind, lock_in_real(cfg_lock_in_sine_phase, 0, c)},
        {gen::load_kind, double(lock_in_int(cfg_lock_in_sine_impedance, 0, c))},
        {gen::frequency_kind, modem_real(cfg_modem_mod_frequency, c)},
    };
}

// The modulating source and the depth or deviation of the mode that the
// generation rows show, source first; none for a mode outside AM, FM, PM.
QVector<modem_ui_manager::kind_value> modem_ui_manager::depth_values_of(quint16 c) const
{
    // The mode comes from the panel and not from the store, because the filter may not have let a
    // new stored mode through yet, and a depth for another mode would then stand in the row.
    // Without the panel the -1 gives an empty list.
    const int mode = generation_list_pointer ? generation_list_pointer->current_mode_index() : -1;
    if (mode < am_mode || mode > pm_mode)
        return {};
    // The source and depth codes of AM, FM and PM have to lie two apart: the step is 0, 2 or 4, so
    // FM reads cfg_modem_am_source + 2 and cfg_modem_am_depth + 2. A code inserted between them
    // would break this.
    const int step = 2 * mode;
    return {
        {gen::frequency_source_kind, double(modem_int(cfg_modem_am_source + step, c))},
        {gen::depth_kind, modem_real(cfg_modem_am_depth + step, c)},
    };
}

void modem_ui_manager::flush_generation_list(quint16 c)
{
    generation_list *panel = generation_list_pointer;
    if (!panel)
        return;
    // The mode is among these values and has to go first: depth_values_of is called after this
    // loop and asks the panel for its mode, so a mode taken here already selects the right depth.
    for (const kind_value &v : generation_values_of(c))
        panel->readback_parameter_value(v.value, v.kind);
    for (const kind_value &v : depth_values_of(c))
        panel->readback_parameter_value(v.value, v.kind);
}

void modem_ui_manager::show_generation_list(quint16 c)
{
    generation_list *panel = generation_list_pointer;
    if (!panel)
        return;
    panel->set_channel(c);
    if (!reported_since_rebuild())
        return;
    // The same order as in the refresh, and for the same reason: the mode set here decides which
    // source and depth the second loop reads.
    for (const kind_value &v : generation_values_of(c))
        panel->set_parameter_value(v.value, v.kind);
    for (const kind_value &v : depth_values_of(c))
        panel->set_parameter_value(v.value, v.kind);
}

// The page's values in their order: the mode only while generation is on,
// after the others, and the depth before its source.
QVector<modem_ui_manager::kind_value> modem_ui_manager::generation_page_values_of(quint16 c) const
{
    QVector<kind_value> values;
    // Held back during the loop, because whether it is passed on depends on the enable value, and
    // it has to follow the others.
    kind_value mode{};
    bool enabled = false;
    for (const kind_value &v : generation_values_of(c)) {
        if (v.kind == gen::mode_kind)
            mode = v;
        else
            values << v;
        if (v.kind == gen::enable_kind)
            enabled = v.value != 0;
    }
    // With generation on, the order is enable, carrier source, amplitude, offset, phase, load,
    // frequency, mode, depth, modulating source. With generation off the mode is left out and the
    // page keeps the one it shows.
    if (enabled)
        values << mode;
    const QVector<kind_value> depth = depth_values_of(c);
    // depth_values_of lists the source first, so walking it backwards gives the depth first. The
    // list is empty when there are no generation rows, and the page then gets no depth or source.
    for (auto it = depth.crbegin(); it != depth.crend(); ++it)
        values << *it;
    return values;
}

void modem_ui_manager::flush_mod_generation_process(quint16 c)
{
    mod_generation_process *panel = mod_generation_process_pointer;
    if (!panel)
        return;
    // The depth follows the mode shown in the generation rows, so refreshing those rows first lets
    // this page use their latest mode.
    for (const kind_value &v : generation_page_values_of(c))
        panel->readback_parameter_value(v.value, v.kind);
}

void modem_ui_manager::show_mod_generation_process(quint16 c)
{
    mod_generation_process *panel = mod_generation_process_pointer;
    if (!panel)
        return;
    panel->set_channel(c);
    if (!reported_since_rebuild())
        return;
    // The list's order is kept here as well, so the page takes the depth and its source after the
    // mode.
    for (const kind_value &v : generation_page_values_of(c))
        panel->set_parameter_value(v.value, v.kind);
}
