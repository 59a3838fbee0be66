#include "tools/spectrum/spectrum_block.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr quint64 stamp_mask = (quint64(1) << 40) - 1;

// The stamps count ticks of the instrument's clock and wrap at 2^40.
quint64 ticks_between(quint64 earlier, quint64 later)
{
    return (later - earlier) & stamp_mask;
}

// Spacings of one rate agree to a tick or 1 %, whichever is wider: the
// instrument rounds each stamp to whole ticks.
bool same_spacing(quint64 a, quint64 b)
{
    const quint64 larger = std::max(a, b);
    const quint64 difference = larger - std::min(a, b);
    return difference <= 1 || difference * 100 <= larger;
}

} // namespace

bool spectrum_block::follow(const setting &now)
{
    if (now == at)
        return false;
    restart();
    at = now;
    return true;
}

bool spectrum_block::gather(const QVector<rxy_measure_info_t> &records, int first, int end, int length,
                            int &taken_end)
{
    taken_end = first;
    for (; taken_end < end && records_held.size() < length; ++taken_end)
        add(records.at(taken_end));
    return length > 0 && records_held.size() >= length;
}

std::optional<double> spectrum_block::stamp_rate_hz(double clock_hz) const
{
    if (records_held.size() < 2 || !(clock_hz > 0))
        return std::nullopt;
    const quint64 span = ticks_between(records_held.first().timestamp, records_held.last().timestamp);
    if (span == 0)
        return std::nullopt;
    return clock_hz * (records_held.size() - 1) / double(span);
}

void spectrum_block::restart()
{
    records_held.clear();
    spacing_ticks = 0;
}

// A record that does not follow the last one at the block's spacing starts
// the block again from the last one, the first pair of the new stretch.
void spectrum_block::add(const rxy_measure_info_t &record)
{
    if (!records_held.isEmpty()) {
        const quint64 spacing = ticks_between(records_held.last().timestamp, record.timestamp);
        if (records_held.size() == 1) {
            spacing_ticks = spacing;
        } else if (!same_spacing(spacing, spacing_ticks)) {
            const rxy_measure_info_t last = records_held.last();
            records_held.clear();
            records_held.append(last);
            spacing_ticks = spacing;
        }
    }
    records_held.append(record);
}
