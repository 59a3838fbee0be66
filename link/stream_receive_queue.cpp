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
    drop_front(excess);
    return excess;
}

void stream_receive_queue::drop_front(qsizetype count)
{
    while (count > 0) {
        const qsizetype left = pieces.front().size() - front_offset;
        if (left > count) {
            front_offset += count;
            bytes -= count;
            return;
        }
        pieces.pop_front();
        front_offset = 0;
        bytes -= left;
        count -= left;
    }
}

qsizetype stream_receive_queue::take_into(QByteArray &out, qsizetype max_bytes)
{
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
    front_offset = 0;
    bytes = 0;
}
