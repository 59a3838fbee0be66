/*
 * Turns the instrument's capability JSON into an instrument_description. The parse function builds
 * a fresh record from the root object and hands each section to its own reader, then replaces the
 * caller's record in one assignment. The section readers fetch members through object_of, list_of
 * and range_of, which give empty or default values for what is missing, so once the text is a JSON
 * document nothing in a section can fail the parse. Sections repeated per channel go through
 * read_section, which stores one record under every channel key.
 */
#include "model/instrument_description_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "model/json_document.h"

namespace {

QJsonObject object_of(const QJsonObject &parent, const char *name)
{
    // A missing member or one that is not an object gives an empty object, so calls can be nested
    // without checks: reads from the result simply find nothing and fall to their defaults.
    return parent.value(QLatin1String(name)).toObject();
}

QStringList list_of(const QJsonObject &parent, const char *name)
{
    return read_option_list(parent.value(QLatin1String(name)));
}

value_range range_of(const QJsonObject &parent, const char *name)
{
    return read_value_range(parent.value(QLatin1String(name)));
}

// A whole number of channels; 0 for one that no instrument can have.
quint16 to_channel_count(double value)
{
    // The range is checked before the cast because converting a double that does not fit into
    // quint16 is undefined behaviour. 64 passes, while 65, -1 and NaN give 0.
    if (!std::isfinite(value) || value < 0.0 || value > max_channel_count)
        return 0;
    return quint16(value);
}

quint16 read_instrument_channels(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // A fraction is refused here, whereas read_channel_count rounds it: 8.0 gives 8 and 8.5 gives
    // 0.
    return number == std::floor(number) ? to_channel_count(number) : 0;
}

double read_adc_amplitude(const QJsonValue &value)
{
    const double amplitude = value.isDouble() ? value.toDouble() : 0.0;
    // A missing, non-numeric or zero amplitude becomes 1.0, so the record never carries 0 after a
    // parse. A negative amplitude passes through unchanged.
    return amplitude == 0.0 ? 1.0 : amplitude;
}

clock_description read_clock(const QJsonObject &object)
{
    clock_description clock;
    // A missing or non-numeric value leaves the clock at 0, so whoever divides by it has to check
    // first.
    clock.value = object.value(QLatin1String("Value")).toDouble(0.0);
    clock.unit = object.value(QLatin1String("Unit")).toString();
    return clock;
}

// Every channel of a section carries the same record, read once from
// "Descriptions". The key prefix is always "Channel", whatever the section's
// first member happens to be.
template <typename T, typename Reader>
void read_section(QMap<QString, T> &map, const QJsonObject &section, Reader read_record)
{
    const quint16 count = read_channel_count(section);
    // Read once before the loop, even when the count is 0, so read_record must cope with an empty
    // object. With "Channel": 2 the same record goes in under Channel0 and Channel1; with no
    // usable count the map ends up empty, whatever "Descriptions" holds.
    const T record = read_record(object_of(section, "Descriptions"));
    map.clear();
    for (int i = 0; i < count; ++i)
        map.insert(instrument_channel_key(i), record);
}

signal_input_description read_signal_input(const QJsonObject &d)
{
    signal_input_description r;
    r.input_source = list_of(d, "Input Source");
    r.range_v = list_of(d, "Range_V");
    r.range_i = list_of(d, "Range_I");
    r.shield = list_of(d, "Shield");
    r.impedance = list_of(d, "Impedance");
    r.coupling = list_of(d, "Coupling");
    return r;
}

ref_input_description read_ref_input(const QJsonObject &d)
{
    ref_input_description r;
    r.slope = list_of(d, "Slope");
    r.impedance = list_of(d, "Impedance");
    return r;
}

oscillator_description read_oscillator(const QJsonObject &d)
{
    oscillator_description r;
    r.ref_mode = list_of(d, "Ref Mode");
    r.source = list_of(d, "Source");
    r.manual_freq = range_of(d, "Manual Freq");
    return r;
}

demodulator_description read_demodulator(const QJsonObject &d)
{
    demodulator_description r;
    r.signal_source = list_of(d, "Signal Source");
    r.reference_source = list_of(d, "Reference Source");
    r.harmonic = range_of(d, "Harmonic");
    r.manual_freq = range_of(d, "Manual Freq");
    r.phase = range_of(d, "Phase");
    r.filter_slope = list_of(d, "Filter Slope");
    r.tc = range_of(d, "TC");
    r.sync = list_of(d, "Sync");
    return r;
}

freq_combine_description read_freq_combine(const QJsonObject &d)
{
    freq_combine_description r;
    r.f1_source = list_of(d, "FreqComb F1 Source");
    r.f2_source = list_of(d, "FreqComb F2 Source");
    r.f1_order = range_of(d, "FreqComb F1 Order");
    r.f2_order = range_of(d, "FreqComb F2 Order");
    return r;
}

sine_out_description read_sine_out(const QJsonObject &d)
{
    sine_out_description r;
    r.add_in = list_of(d, "Add In");
    r.sw = list_of(d, "SW");
    r.ttl_out = list_of(d, "TTL Out");
    r.output_source = list_of(d, "Output Source");
    r.voltage = range_of(d, "Voltage");
    r.offset = range_of(d, "Offset");
    return r;
}

trigger_description read_trigger(const QJsonObject &t)
{
    trigger_description r;
    r.source = list_of(t, "Source");
    r.trigger_mode = list_of(t, "Trigger Mode");
    r.trig_rate = range_of(t, "Trig Rate");
    return r;
}

// Optional sections ("Loop Bandwidth Mode", the manual frequencies,
// "Freq Combine") are read only when present with members; otherwise they stay
// empty, so a reconnect to another model never keeps the previous entries.
void read_lock_in(instrument_description &record, const QJsonObject &lock_in)
{
    lock_in_description &l = record.lock_in;
    read_section(l.signal_inputs, object_of(lock_in, "Signal Inputs"), read_signal_input);
    read_section(l.ref_inputs, object_of(lock_in, "Ref Inputs"), read_ref_input);
    read_section(l.oscillators, object_of(lock_in, "Oscillators"), read_oscillator);

    const QJsonObject loop_bandwidth = object_of(lock_in, "Loop Bandwidth Mode");
    // The section and the list inside its "Descriptions" carry the same name. The section's
    // channel count is not read, since these modes apply to the whole record.
    if (!loop_bandwidth.isEmpty())
        record.loop_bandwidth_modes = list_of(object_of(loop_bandwidth, "Descriptions"), "Loop Bandwidth Mode");

    // The manual frequencies may come under either of two names. The second is looked up only when
    // the first is missing or has no members, so the two are never merged.
    QJsonObject manual = object_of(lock_in, "Demod Manual Freq");
    if (manual.isEmpty())
        manual = object_of(lock_in, "Osc Multi-Freq");
    // Here "Descriptions" is itself the range, with "min", "max" and "Unit" directly inside, so it
    // goes to read_value_range whole and not through range_of.
    if (!manual.isEmpty())
        read_section(l.manual_frequencies, manual, [](const QJsonObject &d) { return read_value_range(d); });

    read_section(l.demodulators, object_of(lock_in, "Demodulators"), read_demodulator);

    const QJsonObject freq_combine = object_of(lock_in, "Freq Combine");
    if (!freq_combine.isEmpty())
        read_section(l.freq_combines, freq_combine, read_freq_combine);

    // The trigger has neither channels nor a "Descriptions" level; its members are read straight
    // from the section.
    l.trigger = read_trigger(object_of(lock_in, "Trigger"));
    read_section(l.sine_outputs, object_of(lock_in, "Sine Out"), read_sine_out);
}

pid_description read_pid(const QJsonObject &pid)
{
    pid_description r;
    r.channels = read_channel_count(pid);
    // The setting and output blocks sit beside "Channel" rather than under "Descriptions", and
    // there is one of each for all controllers, so they are not stored per channel.
    const QJsonObject s = object_of(pid, "PID Setting");
    r.setting.input_source = list_of(s, "Input Source");
    r.setting.sample_interval = list_of(s, "Sample Interval");
    r.setting.p = range_of(s, "P");
    r.setting.i = range_of(s, "I");
    r.setting.d = range_of(s, "D");
    r.setting.filter_bw = range_of(s, "Filter BW");
    r.setting.set_point_value = range_of(s, "Set Point Value");
    r.setting.integral_up_limit = range_of(s, "Integral Up Limit");
    r.setting.integral_down_limit = range_of(s, "Integral Down Limit");
    const QJsonObject o = object_of(pid, "PID Output");
    r.output.range_max = range_of(o, "Range Max");
    r.output.range_min = range_of(o, "Range Min");
    r.output.offset = range_of(o, "Offset");
    r.output.output_source = list_of(o, "Output Source");
    return r;
}

aux_description read_aux(const QJsonObject &aux)
{
    aux_description r;
    r.channels = read_channel_count(aux);
    // The instrument nests the input range under the same name twice.
    r.input_range = range_of(object_of(aux, "Input Descriptions"), "Input Descriptions");
    const QJsonObject o = object_of(aux, "Output Descriptions");
    r.output_source = list_of(o, "Output Source");
    r.sensitivity_v = list_of(o, "Sensitivity");
    // "Sensitivity_V" is consulted only when "Sensitivity" yields no texts. If both are present,
    // "Sensitivity" wins and the other is ignored.
    if (r.sensitivity_v.isEmpty())
        r.sensitivity_v = list_of(o, "Sensitivity_V");
    r.sensitivity_i = list_of(o, "Sensitivity_I");
    r.offset = range_of(o, "Offset");
    r.expand = range_of(o, "Expand");
    return r;
}

aux_description read_ch_out(const QJsonObject &ch_out)
{
    aux_description r;
    r.channels = read_channel_count(ch_out);
    const QJsonObject o = object_of(ch_out, "Output Descriptions");
    r.output_source = list_of(o, "Output Source");
    // Only the suffixed name is read for these outputs; the plain "Sensitivity" that read_aux
    // tries first has no effect here.
    r.sensitivity_v = list_of(o, "Sensitivity_V");
    r.sensitivity_i = list_of(o, "Sensitivity_I");
    r.offset = range_of(o, "Offset");
    r.expand = range_of(o, "Expand");
    return r;
}

scope_description read_scope(const QJsonObject &scope)
{
    const QJsonObject d = object_of(scope, "Descriptions");
    scope_description r;
    r.trigger_source = list_of(d, "Trigger Source");
    r.sample_rate_l = list_of(d, "Sample Rate L");
    r.sample_rate_h = list_of(d, "Sample Rate H");
    r.sample_length = list_of(d, "Sample Length");
    return r;
}

sweeper_description read_sweeper(const QJsonObject &sweeper)
{
    const QJsonObject d = object_of(sweeper, "Descriptions");
    sweeper_description r;
    r.wave_source = list_of(d, "Wave Source");
    r.sweep_source = list_of(d, "Sweep Source");
    return r;
}

spectrum_description read_spectrum(const QJsonObject &spectrum)
{
    const QJsonObject d = object_of(spectrum, "Descriptions");
    spectrum_description r;
    r.wave_source = list_of(d, "Wave Source");
    r.sample_length = list_of(d, "Sample Length");
    return r;
}

modulation_channel_description read_modulation_channel(const QJsonObject &channel)
{
    modulation_channel_description r;
    r.channels = read_channel_count(channel);
    const QJsonObject d = object_of(channel, "Descriptions");
    // The names become zero-based indices, for example "Demod 1" and "Demod 3" give 0 and 2. Names
    // without a usable number drop out, so this list can be shorter than the one in the JSON.
    r.demod_channels = parse_channel_indices(list_of(d, "Demod Channel"));
    r.carrier_freq_source = list_of(d, "Carrier Freq Source");
    r.modulate_mode = list_of(d, "Modulate Mode");
    r.mod_freq_source = list_of(d, "Mod Freq Source");
    r.mod_upper_source = list_of(d, "Mod Upper Source");
    r.mod_carrier_source = list_of(d, "Mod Carrier Source");
    r.pm_mod_ref_source = list_of(d, "PM Mod Ref Source");
    r.pm_carrier_ref_source = list_of(d, "PM Carrier Ref Source");
    r.am_depth = range_of(d, "AM Depth");
    r.fm_dev = range_of(d, "FM Dev");
    r.pm_dev = range_of(d, "PM Dev");
    r.modulate_freq = range_of(d, "Modulate Freq");
    return r;
}

// "Modulate Ch1" always gives an entry (defaults when missing); "Modulate Ch2"
// only when it has members.
QList<modulation_channel_description> read_modulation_channels(const QJsonObject &root)
{
    QList<modulation_channel_description> channels;
    // Appending this entry unconditionally fixes the positions: index 0 is always "Modulate Ch1",
    // and a second entry, if there is one, is always "Modulate Ch2".
    channels.append(read_modulation_channel(object_of(root, "Modulate Ch1")));
    const QJsonObject second = object_of(root, "Modulate Ch2");
    if (!second.isEmpty())
        channels.append(read_modulation_channel(second));
    return channels;
}

} // namespace

QStringList read_option_list(const QJsonValue &value)
{
    QStringList list;
    if (value.isString()) {
        list.append(value.toString());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            // Other elements are skipped without leaving a gap, so later texts move up: ["A", 5,
            // "B"] gives A at 0 and B at 1. An index into the list therefore matches the JSON
            // array only when all its elements are strings.
            if (element.isString())
                list.append(element.toString());
        }
    }
    return list;
}

value_range read_value_range(const QJsonValue &value)
{
    value_range range;
    if (!value.isObject())
        return range;
    const QJsonObject object = value.toObject();
    // Null and missing differ here. QJsonObject returns an undefined value for an absent key, for
    // which isNull is false, so it falls through to 0.0; only an explicit null means unbounded.
    // {"min": 0, "max": null} gives 0 to infinity, and {"min": 5} gives 5 to 0.
    const auto bound = [&object](const char *name, double when_null) {
        const QJsonValue b = object.value(QLatin1String(name));
        if (b.isNull())
            return when_null;
        return b.isDouble() ? b.toDouble() : 0.0;
    };
    range.min = bound("min", -std::numeric_limits<double>::infinity());
    range.max = bound("max", std::numeric_limits<double>::infinity());
    range.unit = object.value(QLatin1String("Unit")).toString();
    return range;
}

quint16 read_channel_count(const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1String("Channel"));
    if (!value.isDouble())
        return 0;
    // Rounding comes before the limit check, so 2.5 gives 3 and 64.4 gives 64, but 64.5 becomes 65
    // and is refused. Slightly below zero, -0.4 still rounds to 0, and -0.6 becomes -1 and is
    // refused, which gives 0 as well.
    return to_channel_count(std::floor(value.toDouble() + 0.5));
}

QList<quint16> parse_channel_indices(const QStringList &names)
{
    static const QRegularExpression digits(QStringLiteral("([0-9]+)"));
    QList<quint16> indices;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = digits.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const ushort number = match.captured(1).toUShort(&ok);
        // Zero must be kept out because number - 1 would wrap to 65535 in a quint16. toUShort
        // clears ok when the digits exceed 65535. Order and duplicates are kept as they come.
        if (ok && number != 0)
            indices.append(quint16(number - 1));
    }
    return indices;
}

bool instrument_description_parse_json(instrument_description &record, const QByteArray &json)
{
    QJsonDocument document;
    if (!parse_json_document(json, document))
        return false;
    // An array document has an empty root: everything takes its default.
    const QJsonObject root = document.object();

    // Starting from a new record rather than the caller's keeps optional sections empty when this
    // document lacks them; filling the old one in place would leave the previous instrument's
    // entries behind.
    instrument_description parsed;
    parsed.model = root.value(QLatin1String("MODEL")).toString();
    parsed.instrument_channels = read_instrument_channels(root.value(QLatin1String("Instrument Channel")));
    parsed.adc_amplitude = read_adc_amplitude(root.value(QLatin1String("ADC Amplitude")));
    parsed.dds_clock = root.value(QLatin1String("DDS Clk")).toDouble(0.0);
    parsed.dma_xy_clock = read_clock(object_of(root, "DMA_XY_CLK"));
    parsed.dma_adc_clock = read_clock(object_of(root, "DMA_ADC_CLK"));
    read_lock_in(parsed, object_of(root, "lock_in"));
    parsed.pid = read_pid(object_of(root, "PID"));
    parsed.aux = read_aux(object_of(root, "AUX"));
    parsed.ch_out = read_ch_out(object_of(root, "CHOUT"));
    parsed.scope = read_scope(object_of(root, "Oscillscope"));
    // The plotter contributes a single list, so its two levels are opened here without a reader of
    // its own.
    parsed.plotter_wave_sources = list_of(object_of(object_of(root, "Plotter"), "Descriptions"), "Wave Source");
    parsed.sweeper = read_sweeper(object_of(root, "Sweeper"));
    parsed.modulation_channels = read_modulation_channels(root);
    parsed.spectrum = read_spectrum(object_of(root, "Spectrum"));

    // The flag belongs to the holder and not to the JSON. A new record has it false, so without
    // this line the assignment below would clear it on a holder that had it set.
    parsed.valid = record.valid;
    // The caller's record changes only here, after every section has been read.
    record = parsed;
    return true;
}
