/*
 * Turns settings of a modulation channel into command texts and sends nothing itself. The
 * demodulator builders all pass through demodulator(), which yields an empty text when there is no
 * demodulator to address. Callers can therefore build a whole batch without testing each part, and
 * join() then makes one line of whatever is left.
 */
#include "tools/modulation/modulation_commands.h"

#include "model/command_builders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Parameter codes of the lock-in command table.
constexpr int code_harmonic = 20;
constexpr int code_reference_source = 23;
constexpr int code_manual_frequency = 24;
constexpr int code_combination = 25;
constexpr int indexed = 1;

} // namespace

QString modulation_commands::combination(int combination, int f1_order, int f1_source, int f2_order, int f2_source)
{
    // The cast below would wrap a negative number into a valid-looking one: -1 would address
    // combination 65535.
    if (combination < 0)
        return QString();
    return make_parameter_command(
        code_combination, indexed,
        {QString::number(f1_order), QString::number(f1_source), QString::number(f2_order), QString::number(f2_source)},
        quint16(combination));
}

QStringList modulation_commands::side_band_combinations(int base, int carrier_order, int carrier_source,
                                                        int upper_order, int lower_order, int upper_source)
{
    return {combination(base, carrier_order, carrier_source, upper_order, upper_source),
            combination(base + 1, carrier_order, carrier_source, lower_order, upper_source)};
}

QString modulation_commands::demodulator(int code, std::optional<quint16> demodulator, const QStringList &values)
{
    if (!demodulator)
        return QString();
    return make_parameter_command(code, indexed, values, *demodulator);
}

QString modulation_commands::reference_source(std::optional<quint16> demodulator, int source)
{
    // The parameter hides the member function of the same name, so the call needs the class name
    // in front.
    return modulation_commands::demodulator(code_reference_source, demodulator, {QString::number(source)});
}

QString modulation_commands::manual_frequency(std::optional<quint16> demodulator, double hertz)
{
    const QString value = command_real_text(hertz);
    // Without this test a frequency that has no text form would go out as a command with an empty
    // value.
    if (value.isEmpty())
        return QString();
    return modulation_commands::demodulator(code_manual_frequency, demodulator, {value});
}

QString modulation_commands::harmonic(std::optional<quint16> demodulator, int harmonic)
{
    return modulation_commands::demodulator(code_harmonic, demodulator, {QString::number(harmonic)});
}

QString modulation_commands::join(const QStringList &commands, bool trailing)
{
    QStringList present;
    for (const QString &command : commands) {
        if (!command.isEmpty())
            present.append(command);
    }
    QString text = present.join(QLatin1Char(';'));
    // {"A", "", "B"} gives "A;B", or "A;B;" with trailing. A list of only empty texts stays empty
    // instead of becoming a lone ";".
    if (trailing && !text.isEmpty())
        text += QLatin1Char(';');
    return text;
}

int modulation_commands::whole(double value)
{
    // Infinities give 0 here as well, not the nearest limit. NaN has to leave before the clamp,
    // which would pass it on to an undefined conversion.
    if (!std::isfinite(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined: 3e9 becomes 2147483647, and -2.7 becomes -2.
    return int(std::trunc(std::clamp(value, lowest, highest)));
}
