#pragma once

// Bytes of the response stream that wait for the parser, kept as the pieces
// they arrived in. Adding a piece copies nothing, and past the bound the
// oldest bytes leave in one step by dropping whole pieces from the front (and
// cutting into one), so neither costs more when much is waiting.
//
// A mark stands between two bytes where the stream starts anew: the bytes
// after it are not the continuation of those before (the instrument was told
// to start streaming, or bytes between were dropped here). A take stops at a
// mark, so the reader learns of it between the two parts.

#include <QByteArray>

#include <deque>

class stream_receive_queue {
public:
    explicit stream_receive_queue(qsizetype limit_bytes);

    // Appends a piece; returns how many of the oldest bytes were dropped to
    // stay within the bound (a piece longer than the bound keeps its newest
    // bytes). Dropped bytes leave a mark where they were.
    qsizetype append(const QByteArray &piece);
    // Marks the end of the bytes held now.
    void mark();
    // Whether a mark stands before the next byte; it is taken with the answer.
    bool take_mark();
    // Moves up to max_bytes from the front to the end of `out`, up to the
    // next mark; returns their count.
    qsizetype take_into(QByteArray &out, qsizetype max_bytes);
    void clear();

    // Stream positions: of the next byte to take, and past the last held.
    qsizetype position() const { return front_position; }
    qsizetype end_position() const { return front_position + bytes; }
    qsizetype size() const { return bytes; }
    bool isEmpty() const { return bytes == 0; }

private:
    void drop_front(qsizetype count);

    std::deque<QByteArray> pieces;
    // Stream positions (bytes ever appended before them) of the marks, and
    // of the first byte held.
    std::deque<qsizetype> marks;
    qsizetype front_position = 0;
    qsizetype front_offset = 0; // bytes of pieces.front() already gone
    qsizetype bytes = 0;
    qsizetype limit_bytes;
};
