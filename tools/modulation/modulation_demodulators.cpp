/*
 * Works out which demodulator stands at each position of a channel, from a list, a fallback base
 * and the demodulator count. set_channel() and a non-empty set_list() both write the base, so the
 * later call decides it.
 */
#include "tools/modulation/modulation_demodulators.h"

#include <algorithm>

modulation_demodulators::modulation_demodulators(int demodulator_count) :
    count(std::clamp(demodulator_count, 0, addressable))
{}

void modulation_demodulators::set_channel(unsigned channel)
{
    base = channel == 0 ? 0 : 4;
}

void modulation_demodulators::set_list(const QVector<quint16> &demodulators)
{
    list = demodulators;
    if (!list.isEmpty())
        base = list.front();
}

std::optional<quint16> modulation_demodulators::at(int k) const
{
    if (k < 0)
        return std::nullopt;
    // With the list {2, 5}, k = 1 gives 5 and k = 2 gives 2 + 2 = 4; with a count of 4 both are
    // then refused.
    const int demodulator = k < list.size() ? int(list[k]) : base + k;
    if (!exists(demodulator))
        return std::nullopt;
    return quint16(demodulator);
}

bool modulation_demodulators::exists(int demodulator) const
{
    return demodulator >= 0 && demodulator < count;
}
