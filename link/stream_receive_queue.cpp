/*
 * Holds arrived bytes for a reader and drops the oldest once the limit is passed. Both taking and
 * dropping move the front through drop_front, which keeps the byte count, stream position, piece
 * offset and preceding byte in step. append leaves a mark at the new front after a drop, and the
 * reader has to call take_loss before take_into yields bytes again. There is no lock here, so
 * callers on several threads must serialise their calls.
 */
#include "link/stream_receive_queue.h"

#include "link/chunk_response_parser.h"

#include <algorithm>

// A limit of at least 1 keeps the excess below the bytes held, so a drop never empties the queue.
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
        // Scanned before the drop, while the bytes and the one before them are still held.
        const std::vector<bool> found = status_lines_at_front(excess);
        drop_front(excess);
        // Marks within the dropped bytes join this one, in stream order.
        std::vector<bool> lost;
        while (!marks.empty() && marks.front().position <= front_position) {
            lost.insert(lost.end(), marks.front().status_lines.begin(), marks.front().status_lines.end());
            marks.pop_front();
        }
        // take_into cannot pass a mark, so an earlier one still stood at the old front and its
        // lines are older than those just found.
        lost.insert(lost.end(), found.begin(), found.end());
        marks.push_front({front_position, std::move(lost)});
    }
    return excess;
}

// A status line cut by the drop counts when it starts among the dropped
// bytes; one that starts before them was taken whole or is cut short where
// the reader stopped, which the reader tells itself.
std::vector<bool> stream_receive_queue::status_lines_at_front(qsizetype count) const
{
    // The byte before, the dropped bytes, and enough after to see what follows.
    constexpr qsizetype following = 16;
    QByteArray front;
    front.reserve(int(1 + count + following));
    front.append(byte_before_front);
    qsizetype offset = front_offset;
    for (const QByteArray &piece : pieces) {
        // The offset applies to the first piece alone; n also stops at the room left in the
        // window.
        const qsizetype n = std::min(piece.size() - offset, 1 + count + following - front.size());
        front.append(piece.constData() + offset, int(n));
        offset = 0;
        if (front.size() >= 1 + count + following)
            break;
    }
    // Index 0 is the byte before the front, so the dropped bytes are 1 to count.
    return chunk_response_parser::status_lines_in(front, 1, 1 + count);
}

std::optional<std::vector<bool>> stream_receive_queue::take_loss()
{
    // An empty vector differs from nullopt: bytes were lost, but no status line among them.
    if (marks.empty() || marks.front().position > front_position)
        return std::nullopt;
    std::vector<bool> lost = std::move(marks.front().status_lines);
    marks.pop_front();
    return lost;
}

void stream_receive_queue::drop_front(qsizetype count)
{
    // count must not exceed the bytes held. Pieces are never empty, so each round makes progress.
    while (count > 0) {
        const qsizetype left = pieces.front().size() - front_offset;
        byte_before_front = pieces.front().at(int(front_offset + std::min(left, count) - 1));
        if (left > count) {
            front_offset += count;
            bytes -= count;
            front_position += count;
            return;
        }
        // A piece used up exactly is removed too, so front_offset stays inside the front piece.
        pieces.pop_front();
        front_offset = 0;
        bytes -= left;
        front_position += left;
        count -= left;
    }
}

qsizetype stream_receive_queue::take_into(QByteArray &out, qsizetype max_bytes)
{
    // With a mark at the front this gives 0, and nothing is taken until take_loss removes it.
    if (!marks.empty())
        max_bytes = std::min(max_bytes, std::max<qsizetype>(0, marks.front().position - front_position));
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
    if (bytes > 0)
        byte_before_front = pieces.back().at(pieces.back().size() - 1);
    pieces.clear();
    marks.clear();
    front_offset = 0;
    // Positions run on across a clear, while marks not yet taken are discarded.
    front_position += bytes;
    bytes = 0;
}
