#pragma once

#include <QtGlobal>

#include <optional>
#include <utility>

// The writes that change what a window's records measure, as positions in
// the records its intake received, from one take of the records to the next.
class anew_marks
{
public:
    // From the first write on, the records up to the last one are of
    // neither setting.
    struct span {
        int first = 0;
        int last = 0;
    };

    // A write at intake position `position`.
    void mark(qint64 position);
    // The first and the last write since the last take, as indexes into the
    // `count` records taken from intake position `start`; none without one.
    std::optional<span> take(qint64 start, int count);
    void clear() { positions.reset(); }

private:
    std::optional<std::pair<qint64, qint64>> positions;
};
