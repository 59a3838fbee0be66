#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command texts that the channel list, the side-band page and the
// demodulator rows send for one modulation channel. A command addressed to a
// demodulator the instrument does not have is an empty text, and join()
// leaves empty texts out, so no command ever reaches a missing demodulator.
class modulation_commands
{
public:
    // "FCMB<combination+1>,<f1 order>,<f1 source>,<f2 order>,<f2 source>".
    static QString combination(int combination, int f1_order, int f1_source, int f2_order, int f2_source);
    // The two combinations of a side-band analysis: `base` is carrier order x
    // carrier + upper order x upper source, `base` + 1 the same with the
    // (negative) lower order.
    static QStringList side_band_combinations(int base, int carrier_order, int carrier_source, int upper_order,
                                              int lower_order, int upper_source);
    // A demodulator command (a parameter code of the lock-in table) with its
    // values; "APHS<d+1>" without values.
    static QString demodulator(int code, std::optional<quint16> demodulator, const QStringList &values = {});
    static QString reference_source(std::optional<quint16> demodulator, int source);
    static QString manual_frequency(std::optional<quint16> demodulator, double hertz);
    static QString harmonic(std::optional<quint16> demodulator, int harmonic);

    // The commands joined by ";", empty ones left out; with `trailing` the
    // text ends in ";" when it holds a command.
    static QString join(const QStringList &commands, bool trailing = false);

    // Orders, harmonics and source indexes are whole numbers on the wire: the
    // value truncated toward zero, 0 for a value that is not a number.
    static int whole(double value);
};
