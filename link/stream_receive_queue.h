#pragma once

// Bytes of the response stream that wait for the parser, kept as the pieces
// they arrived in. Adding a piece copies nothing, and past the bound the
// oldest bytes leave in one step by dropping whole pieces from the front (and
// cutting into one), so neither costs more when much is waiting.

#include <QByteArray>

#include <deque>

class stream_receive_queue {
public:
    explicit stream_receive_queue(qsizetype limit_bytes);

    // Appends a piece; returns how many of the oldest bytes were dropped to
    // stay within the bound (a piece longer than the bound keeps its newest bytes).
    qsizetype append(const QByteArray &piece);
    // Moves up to max_bytes from the front to the end of `out`; returns their count.
    qsizetype take_into(QByteArray &out, qsizetype max_bytes);
    void clear();

    qsizetype size() const { return bytes; }
    bool isEmpty() const { return bytes == 0; }

private:
    void drop_front(qsizetype count);

    std::deque<QByteArray> pieces;
    qsizetype front_offset = 0; // bytes of pieces.front() already gone
    qsizetype bytes = 0;
    qsizetype limit_bytes;
};
