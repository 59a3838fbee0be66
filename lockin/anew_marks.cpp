/*
 * Keeps only the first and latest marked positions; take() turns them into indexes and forgets
 * them.
 */
#include "lockin/anew_marks.h"

#include <algorithm>

void anew_marks::mark(qint64 position)
{
    positions = {positions ? positions->first : position, position};
}

std::optional<anew_marks::span> anew_marks::take(qint64 start, int count)
{
    if (!positions)
        return std::nullopt;
    // With start 100 and count 50, positions 90 and 170 become 0 and 50.
    const auto index = [&](qint64 position) { return int(std::clamp<qint64>(position - start, 0, count)); };
    const span taken{index(positions->first), index(positions->second)};
    positions.reset();
    return taken;
}
