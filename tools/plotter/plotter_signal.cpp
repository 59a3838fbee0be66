/*
 * Turns a signal's display name into a record field and a unit. Parsing the name and reading a
 * value are separate steps, so a field found once can serve many records. The name's first run of
 * digits gives the channel for both the field and the unit.
 */
#include "tools/plotter/plotter_signal.h"

#include <QRegularExpression>

namespace {

constexpr int demodulator_fields = 8;
constexpr int oscillator_fields = 2;
constexpr int current_input_source = 2;

enum unit_kind_code { volts = 0, amperes = 1, degrees = 2, hertz = 3 };

} // namespace

plotter_signal::field plotter_signal::field_of(const QString &name)
{
    static const struct {
        const char *word;
        component part;
    } words[] = {{"R Demod", r}, {"X Demod", x}, {"Y Demod", y}, {"Theta Demod", theta}, {"Osc", oscillator}};
    field found;
    // "R Demod3" gives 2. Without digits, 0 - 1 wraps round and is cut to 65535, which the range
    // checks in value_of turn into a value of 0.
    found.channel_index = quint16(channel_number(name) - 1);
    for (const auto &word : words) {
        if (name.contains(QLatin1String(word.word))) {
            found.part = word.part;
            break;
        }
    }
    return found;
}

double plotter_signal::value_of(const rxy_measure_info_t &record, const field &selected)
{
    const int channel = selected.channel_index;
    if (selected.part == oscillator)
        return channel < oscillator_fields ? record.osc_freq[channel] : 0.0;
    if (channel >= demodulator_fields)
        return 0.0;
    switch (selected.part) {
    case r:
        return record.r[channel];
    case x:
        return record.x[channel];
    case y:
        return record.y[channel];
    case theta:
        return record.theta[channel];
    default:
        return 0.0;
    }
}

int plotter_signal::unit_kind(const QString &name, int input_1_source, int input_2_source)
{
    if (name.contains(QLatin1String("Theta")))
        return degrees;
    if (name.contains(QLatin1String("Osc")))
        return hertz;
    const quint32 n = channel_number(name);
    // With sources 0 and 2, "X Demod4" follows input 1 and gives volts, while "X Demod5" follows
    // input 2 and gives amperes.
    const int source = n >= 1 && n <= 4 ? input_1_source : input_2_source;
    return source == current_input_source ? amperes : volts;
}

// 0 for a name without digits or with a number past 32 bits.
quint32 plotter_signal::channel_number(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return digits.match(name).captured(0).toUInt();
}
