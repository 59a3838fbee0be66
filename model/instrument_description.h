#pragma once

// The capability record of the connected instrument, read from its JSON
// description. Plain data built from implicitly shared Qt containers, so a
// copy costs reference counts only.

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "model/value_range.h"

struct clock_description {
    double value = 0.0; // used as Hz wherever the system divides by it
    QString unit;       // reported beside the value, never applied
};

// Per-channel section records. Every section map is keyed "Channel0",
// "Channel1", ...; all channels of one section carry equal records.
struct signal_input_description {
    QStringList input_source;
    QStringList range_v; // voltage ranges
    QStringList range_i; // current ranges
    QStringList shield;
    QStringList impedance;
    QStringList coupling;
};

struct ref_input_description {
    QStringList slope;
    QStringList impedance;
};

struct oscillator_description {
    QStringList ref_mode;
    QStringList source;
    value_range manual_freq; // internal oscillator frequency
};

struct demodulator_description {
    QStringList signal_source;
    QStringList reference_source;
    value_range harmonic;
    value_range manual_freq; // demodulator frequency
    value_range phase;
    QStringList filter_slope;
    value_range tc; // time constant
    QStringList sync;
};

struct freq_combine_description {
    QStringList f1_source;
    QStringList f2_source;
    value_range f1_order;
    value_range f2_order;
    QString spare_text; // the reader never fills it
};

struct sine_out_description {
    QStringList add_in;
    QStringList sw; // output switch
    QStringList ttl_out;
    QStringList output_source;
    value_range voltage; // amplitude
    value_range offset;
};

// Blocks without channel keys.
struct trigger_description {
    QStringList source;
    QStringList trigger_mode;
    value_range trig_rate;
};

struct pid_setting_description {
    QStringList input_source;
    QStringList sample_interval;
    value_range p;
    value_range i;
    value_range d;
    value_range filter_bw;
    value_range set_point_value;
    value_range integral_up_limit;
    value_range integral_down_limit;
};

struct pid_output_description {
    value_range range_max;
    value_range range_min;
    value_range offset;
    QStringList output_source;
};

struct pid_description {
    quint16 channels = 0;
    pid_setting_description setting;
    pid_output_description output;
};

// AUX and CH outputs share this record; CH outputs never fill `input_range`.
struct aux_description {
    quint16 channels = 0;
    value_range input_range;
    QStringList output_source;
    QStringList sensitivity_v;
    QStringList sensitivity_i;
    value_range offset;
    value_range expand;
};

struct scope_description {
    QStringList sample_rate_l; // rates for AUX input sources
    QStringList sample_rate_h; // rates for signal input sources
    QStringList sample_length;
    QStringList trigger_source; // "empty" keeps the place of a missing source
};

struct sweeper_description {
    QStringList wave_source;
    QStringList sweep_source;
};

struct spectrum_description {
    QStringList wave_source;
    QStringList sample_length;
};

struct modulation_channel_description {
    quint16 channels = 0;
    QList<quint16> demod_channels; // zero-based demodulator indices
    QStringList modulate_mode;
    QStringList carrier_freq_source;
    QStringList mod_freq_source;
    QStringList mod_upper_source;
    QStringList mod_carrier_source;
    QStringList pm_mod_ref_source;
    QStringList pm_carrier_ref_source;
    value_range am_depth;
    value_range fm_dev;
    value_range pm_dev;
    value_range modulate_freq;
};

struct lock_in_description {
    QMap<QString, signal_input_description> signal_inputs;
    QMap<QString, ref_input_description> ref_inputs;
    QMap<QString, oscillator_description> oscillators;
    QMap<QString, value_range> manual_frequencies;
    QMap<QString, demodulator_description> demodulators;
    QMap<QString, freq_combine_description> freq_combines;
    trigger_description trigger;
    QMap<QString, sine_out_description> sine_outputs;
};

struct instrument_description {
    QString model;
    quint16 instrument_channels = 0;
    double adc_amplitude = 0.0; // never 0 after a parse
    double dds_clock = 0.0;     // ticks per second of the 40-bit record time stamps
    QStringList loop_bandwidth_modes;
    clock_description dma_xy_clock;  // demodulator record stream
    clock_description dma_adc_clock; // raw input samples
    lock_in_description lock_in;
    pid_description pid;
    aux_description aux;
    aux_description ch_out;
    scope_description scope;
    QStringList plotter_wave_sources;
    sweeper_description sweeper;
    QList<modulation_channel_description> modulation_channels; // "Modulate Ch1", then "Modulate Ch2"
    spectrum_description spectrum;

    // Set on a holder's copy once it has taken one (instrument_description_copy);
    // false on the process-wide record and on a holder that has none yet.
    bool valid = false;
};

// Map key of channel `index` in every section map.
QString instrument_channel_key(int index);

// The process-wide record. Only the link controller writes it, holding
// instrument_description_mutex() for the whole parse.
instrument_description &instrument_description_instance();
QMutex &instrument_description_mutex();

// A copy of `record` with `valid` set. When `record` is the process-wide
// record the copy is taken under its mutex, so the caller must not hold it.
instrument_description instrument_description_copy(const instrument_description &record);
