/*
 * Turns the source names an instrument lists into a fixed numbering, and numbers of that kind into
 * measured values and signal inputs. Names are matched by the words they contain and the digits at
 * their end, while the lookups by number use arithmetic on blocks of eight demodulators. The
 * family table and that arithmetic must keep the same order, because both rest on the same
 * numbering.
 */
#include "tools/aux/aux_source_names.h"

#include <QRegularExpression>

#include <array>

namespace {

struct numbered_family {
    const char *word;
    int first_number; // source number of the family's channel 1
    int channels;
};

// Tested in this order; "Theta-Demod" holds no other family's word.
constexpr std::array<numbered_family, 5> families = {{
    {"X-Demod", 1, aux_source_names::demodulators},
    {"Y-Demod", 1 + aux_source_names::demodulators, aux_source_names::demodulators},
    {"R-Demod", 1 + 2 * aux_source_names::demodulators, aux_source_names::demodulators},
    {"Theta-Demod", 1 + 3 * aux_source_names::demodulators, aux_source_names::demodulators},
    {"AUXIN", 1 + 4 * aux_source_names::demodulators, aux_source_names::aux_inputs},
}};

const QString dc_word = QStringLiteral("DC OUT");

} // namespace

aux_source_names::source_kind aux_source_names::kind_of(const QString &name)
{
    if (name.contains(dc_word))
        return source_kind::dc;
    if (name.contains(QLatin1String("AUXIN")))
        return source_kind::aux_input;
    if (name.contains(QLatin1String("Theta")))
        return source_kind::phase;
    return source_kind::amplitude;
}

int aux_source_names::number_of(const QString &name)
{
    static const QRegularExpression trailing_digits(QStringLiteral("(\\d+)\\s*$"));
    if (name.contains(dc_word))
        return dc_number;
    const QRegularExpressionMatch match = trailing_digits.match(name);
    const int channel = match.hasMatch() ? match.captured(1).toInt() : 0;
    for (const numbered_family &family : families) {
        if (!name.contains(QLatin1String(family.word)))
            continue;
        // "Theta-Demod3" gives 25 + 3 - 1 = 27. "X-Demod9" lies past its family's 8 channels and
        // gives 0, as does a name without digits.
        return channel >= 1 && channel <= family.channels ? family.first_number + channel - 1 : dc_number;
    }
    return dc_number;
}

double aux_source_names::measured_value(int number, const rxy_measure_info_t &record)
{
    // Number 12 gives n = 11, so block 1 and channel 3: y[3]. Number 36 gives n = 35, block 4, and
    // so aux_in[3].
    const int n = number - 1;
    if (n < 0 || n >= last_number)
        return 0;
    const int channel = n % demodulators;
    switch (n / demodulators) {
    case 0: return record.x[channel];
    case 1: return record.y[channel];
    case 2: return record.r[channel];
    case 3: return record.theta[channel];
    default: return record.aux_in[n - 4 * demodulators];
    }
}

bool aux_source_names::input_of_source(int number, int instrument_channels, int *input)
{
    *input = 0;
    if (number < 1 || number > 4 * demodulators)
        return false;
    const int demodulator = (number - 1) % demodulators;
    // Number 13 is Y of demodulator 5, index 4 here, so it reads the second input where there is
    // one.
    if (instrument_channels > 1 && demodulator > 3)
        *input = 1;
    return true;
}
