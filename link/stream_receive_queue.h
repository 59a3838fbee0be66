#pragma once

// Bytes of the response stream that wait for the parser, kept as the pieces
// they arrived in. Adding a piece copies nothing, and past the bound the
// oldest bytes leave in one step by dropping whole pieces from the front (and
// cutting into one), so neither costs more when much is waiting.
//
// Where bytes were dropped a loss mark stands: the bytes after it are not
// the continuation of those before. The status lines that stood in the
// dropped bytes go with the mark, so that no command line's answer is lost
// with them (command_ledger). A take stops at a mark, so the reader learns
// of it between the two parts.

#include <QByteArray>

#include <deque>
#include <optional>
#include <vector>

class stream_receive_queue {
public:
    explicit stream_receive_queue(qsizetype limit_bytes);

    // Appends a piece; returns how many of the oldest bytes were dropped to
    // stay within the bound (a piece longer than the bound keeps its newest
    // bytes). Dropped bytes leave a loss mark where they were.
    qsizetype append(const QByteArray &piece);
    // Whether a loss mark stands before the next byte: then the status
    // lines ("success" true) of the bytes lost there, in order. It is taken
    // with the answer.
    std::optional<std::vector<bool>> take_loss();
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
    struct loss_mark {
        qsizetype position = 0;
        std::vector<bool> status_lines;
    };

    void drop_front(qsizetype count);
    // The status lines among the `count` bytes at the front.
    std::vector<bool> status_lines_at_front(qsizetype count) const;

    std::deque<QByteArray> pieces;
    // Stream positions (bytes ever appended before them) of the marks, and
    // of the first byte held.
    std::deque<loss_mark> marks;
    qsizetype front_position = 0;
    qsizetype front_offset = 0; // bytes of pieces.front() already gone
    qsizetype bytes = 0;
    qsizetype limit_bytes;
    // The byte before the front, which tells whether a status line can
    // start there; the stream's start counts as a line end.
    char byte_before_front = '\n';
};
