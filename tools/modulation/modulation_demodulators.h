#pragma once

#include <QVector>

#include <optional>

// The three demodulators that serve one modulation channel. Demodulator k is
// element k of the channel's list ("Demod Channel") and, past the end of the
// list, its first element plus k; without a list it is 0, 1, 2 for CH-1 and
// 4, 5, 6 for CH-2. The list comes from the instrument, so a demodulator the
// instrument does not have (at or above its demodulator count, and never
// above the eight a record carries) is no demodulator at all.
class modulation_demodulators
{
public:
    static constexpr int addressable = 8;
    static constexpr int per_channel = 3;

    explicit modulation_demodulators(int demodulator_count = addressable);

    // The fallback first demodulator of a modulation channel: 0 or 4.
    void set_channel(unsigned channel);
    // Replaces the list; a list that is not empty also gives the first demodulator.
    void set_list(const QVector<quint16> &list);

    // The 0-based demodulator k (0..2), or none when the instrument lacks it.
    std::optional<quint16> at(int k) const;
    // Whether the instrument has this 0-based demodulator.
    bool exists(int demodulator) const;

private:
    int count;
    int base = 0;
    QVector<quint16> list;
};
