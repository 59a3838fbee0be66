#include "link/stream_receive_queue.h"

#include <algorithm>

stream_receive_queue::stream_receive_queue(qsizetype limit_bytes)
    : limit_bytes(std::max<qsizetype>(1, limit_bytes))
{
}

qsizetype stream_receive_queue::append(const QByteArray &piece)
{
    if (piece.isEmpty())
        return 0;
    pieces.push_back(piece);
    bytes += piece.size();
    const qsizetype excess = std::max<qsizetype>(0, bytes - limit_bytes);
    if (excess > 0) {
        drop_front(excess);
        while (!marks.empty() && marks.front() <= front_position)
            marks.pop_front();
        marks.push_front(front_position);
    }
    return excess;
}

void stream_receive_queue::mark()
{
    marks.push_back(front_position + bytes);
}

bool stream_receive_queue::take_mark()
{
    if (marks.empty() || marks.front() > front_position)
        return false;
    marks.pop_front();
    return true;
}

void stream_receive_queue::drop_front(qsizetype count)
{
    while (count > 0) {
        const qsizetype left = pieces.front().size() - front_offset;
        if (left > count) {
            front_offset += count;
            bytes -= count;
            front_position += count;
            return;
        }
        pieces.pop_front();
        front_offset = 0;
        bytes -= left;
        front_position += left;
        count -= left;
    }
}

qsizetype stream_receive_queue::take_into(QByteArray &out, qsizetype max_bytes)
{
    if (!marks.empty())
        max_bytes = std::min(max_bytes, std::max<qsizetype>(0, marks.front() - front_position));
    qsizetype taken = 0;
    while (taken < max_bytes && !pieces.empty()) {
        const QByteArray &front = pieces.front();
        const qsizetype n = std::min(front.size() - front_offset, max_bytes - taken);
        out.append(front.constData() + front_offset, int(n));
        taken += n;
        drop_front(n);
    }
    return taken;
}

void stream_receive_queue::clear()
{
    pieces.clear();
    marks.clear();
    front_offset = 0;
    front_position += bytes;
    bytes = 0;
}
