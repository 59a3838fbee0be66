/*
 * Builds the start-up settings as key/value texts, one page per section and channel, and hands
 * them out by instrument family. Each window has a function that appends its pages to one shared
 * vector, mostly through add_pages, which repeats a set of values over channels; with derives a
 * variant from a base set. make_default_config_pages runs these functions in a fixed order, and
 * that order is the order of the result. Two finished lists, one per oscillator count, are kept
 * until exit, and default_config_pages chooses between them.
 */
#include "model/default_config_pages.h"

namespace {

using page_values = QMap<QString, QString>;

// Returns base with the entries of changes laid over it. A key already in base has its value
// replaced; a key that base lacks is added, so a misspelt override yields an extra row and leaves
// the intended one at its old value. base is taken by value, so the caller's map stays as it was.
page_values with(page_values base, const page_values &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Appends channel_count pages that differ only in their channel text: a count of 2 gives "0" and
// "1", a count of 0 appends nothing.
void add_pages(QVector<default_config_page> &pages, const QString &app, const QString &function,
               int channel_count, const page_values &values)
{
    for (int channel = 0; channel < channel_count; ++channel)
        pages.append({app, function, QString::number(channel), values});
}

void add_lock_in_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "lock_in", "signal_in", 2,
              {{"input_zground", "1"}, {"input_source", "0"}, {"input_range", "0"},
               {"input_impedance", "0"}, {"input_coupling", "1"}});
    add_pages(pages, "lock_in", "ref_in", 2, {{"slope", "0"}, {"impedance", "1"}});
    add_pages(pages, "lock_in", "osci", 2,
              {{"ref_bandwidth", "0"}, {"ref_amode", "1"}, {"ref_asource", "0"},
               {"ref_int_freq", "10000.0"}});
    // Shared by both demodulator sections, so a change here reaches all 16 of their pages.
    const page_values demodulator = {
        {"demod_freq", "10000.0"},         {"demod_signal_source", "0"},
        {"demod_ref_source", "0"},         {"demod_harm", "1"},
        {"demod_phase", "0.0"},            {"demod_slope", "2"},
        {"demod_tc", "0.1"},               {"demod_sync", "0"},
        {"demod_equa_f1_source", "0"},     {"demod_equa_f2_source", "1"},
        {"demod_equa_f1_order", "1"},      {"demod_equa_f2_order", "1"},
        {"demod_equa_f2_frequency", "10000.0"}};
    add_pages(pages, "lock_in", "demodulator_1", 8, demodulator);
    // The second section differs from the first in two keys, both moved from "0" to "1"; the other
    // eleven are the same.
    add_pages(pages, "lock_in", "demodulator_2", 8,
              with(demodulator, {{"demod_signal_source", "1"}, {"demod_ref_source", "1"}}));
    add_pages(pages, "lock_in", "trigger", 1,
              {{"trigger_source", "0"}, {"trigger_mode", "0"}, {"trigger_rate", "1000.0"},
               {"trigger_record", "0"}});
    add_pages(pages, "lock_in", "sine_out", 2,
              {{"sine_add_mode", "0"}, {"sine_switch", "0"}, {"sine_source", "0"},
               {"sine_voltage", "1.0"}, {"sine_offset", "0.0"}, {"sine_phase", "0.0"},
               {"ttl_phase", "0.0"}, {"ttl_mode", "0"}, {"sine_impedance", "1"}});
}

void add_aux_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "aux", "aux", 4,
              {{"aux_source", "0"}, {"aux_voltage", "0.0"}, {"aux_offset", "0.0"},
               {"aux_expand", "1.0"}, {"aux_sensitivity", "29"}});
    add_pages(pages, "aux", "ch_out", 2,
              {{"ch_out_source", "0"}, {"ch_out_voltage", "0.0"}, {"ch_out_offset", "0.0"},
               {"ch_out_expand", "1.0"}, {"ch_out_sensitivity", "29"}});
}

// PID pages hold option names, not indexes: the window looks them up in the
// instrument's source lists.
void add_pid_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "pid", "pid", 4,
              {{"ainput_source", "AUXIN1"}, {"aoutput_source", "AUXOUT1"}, {"set_point", "1.0"},
               {"up_limit", "2.0"}, {"down_limit", "-2.0"}, {"offset", "0.0"},
               {"pid_p", "0.1"}, {"pid_i", "0.01"}, {"pid_d", "0.0"},
               {"integral_up_limit", "2.0"}, {"integral_down_limit", "-2.0"},
               {"filter_bw", "0.0"}, {"sample_interval", "0"}, {"enable", "0"}});
}

void add_sweep_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "sweep", "frequency", 2,
              {{"sweep_type", "0"}, {"sweep_start", "100.0"}, {"sweep_stop", "10000.0"},
               {"sweep_step", "100.0"}, {"sweep_step_percent", "10.0"},
               {"sweep_step_time", "0.1"}});
    // Same keys as the frequency section, with only start, stop and step changed: 0.1 to 0.5 in
    // steps of 0.1.
    add_pages(pages, "sweep", "sine", 2,
              {{"sweep_type", "0"}, {"sweep_start", "0.1"}, {"sweep_stop", "0.5"},
               {"sweep_step", "0.1"}, {"sweep_step_percent", "10.0"},
               {"sweep_step_time", "0.1"}});
}

// The oscilloscope's app and function texts are spelt "oscillsocpe" while its
// keys begin with "oscillscope_"; stored pages rely on both spellings.
void add_oscilloscope_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "oscillsocpe", "oscillsocpe", 1,
              {{"oscillscope_source", "0"}, {"oscillscope_rate", "1"},
               {"oscillscope_length", "32768"}, {"oscillscope_edge", "0"},
               {"oscillscope_level", "0"}, {"oscillscope_cursor_type", "0"},
               {"oscillscope_cursor_line", "0"}});
}

void add_fft_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "fft", "fft", 1,
              {{"fft_source", "0"}, {"fft_rate", "1"}, {"fft_length", "32768"},
               {"fft_window", "1"}, {"fft_cursor_type", "0"}, {"fft_cursor_line", "0"}});
}

// single_oscillator: the family's models have one oscillator, so both
// channels are modulated from oscillator 1 (index 0).
void add_modulation_pages(QVector<default_config_page> &pages, bool single_oscillator)
{
    // Base values for both channels, written as channel "0" needs them with two oscillators:
    // source 0 for the carrier, source 1 for AM, FM, PM and upper.
    const page_values channel_1 = {
        {"mod_enable", "0"},            {"mod_mode", "0"},
        {"gen_enable", "0"},            {"mod_frequency", "1000.0"},
        {"mod_am_source", "1"},         {"mod_am_dev", "0.0"},
        {"mod_fm_source", "1"},         {"mod_fm_dev", "1000.0"},
        {"mod_pm_source", "1"},         {"mod_pm_dev", "1.0"},
        {"mod_carrier_source", "0"},    {"mod_carrier_order", "1.0"},
        {"mod_carrier_frequency", "1000.0"}, {"mod_upper_source", "1"},
        {"mod_upper_order", "1.0"},     {"mod_upper_frequency", "1000.0"},
        {"mod_lower_order", "-1.0"}};
    // With one oscillator the four source keys that are "1" in the base fall back to "0", so no
    // source on this page names index 1.
    pages.append({"modulate", "modulate", "0",
                  single_oscillator ? with(channel_1, {{"mod_am_source", "0"}, {"mod_fm_source", "0"},
                                                       {"mod_pm_source", "0"}, {"mod_upper_source", "0"}})
                                    : channel_1});
    // This page is the same for both families: the carrier moves to source 1 and the other four to
    // source 0, the mirror of channel "0" with two oscillators.
    pages.append({"modulate", "modulate", "1",
                  with(channel_1, {{"mod_am_source", "0"}, {"mod_fm_source", "0"},
                                   {"mod_pm_source", "0"}, {"mod_carrier_source", "1"},
                                   {"mod_upper_source", "0"}})});
}

void add_spectrum_pages(QVector<default_config_page> &pages)
{
    add_pages(pages, "spectrum", "spectrum", 1,
              {{"spectrum_source", "0"}, {"spectrum_length", "4096"}, {"spectrum_window", "1"},
               {"spectrum_cursor_type", "0"}, {"spectrum_cursor_line", "0"}});
}

QVector<default_config_page> make_default_config_pages(bool single_oscillator)
{
    QVector<default_config_page> pages;
    add_lock_in_pages(pages);
    add_aux_pages(pages);
    add_pid_pages(pages);
    add_sweep_pages(pages);
    add_oscilloscope_pages(pages);
    add_fft_pages(pages);
    add_modulation_pages(pages, single_oscillator);
    add_spectrum_pages(pages);
    return pages;
}

} // namespace

// Both lists are built on the first call, whichever family it names, and the returned reference
// stays valid until exit. The match is exact and case-sensitive: only "VA2041" gets the
// one-oscillator list, and any other text gets the two-oscillator one.
const QVector<default_config_page> &default_config_pages(const QString &family)
{
    static const QVector<default_config_page> two_oscillators = make_default_config_pages(false);
    static const QVector<default_config_page> one_oscillator = make_default_config_pages(true);
    return family == QLatin1String("VA2041") ? one_oscillator : two_oscillators;
}
