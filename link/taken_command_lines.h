#pragma once

#include <QMutex>
#include <QtGlobal>

#include <deque>
#include <optional>

// How late the instrument had surely taken the command lines written on one
// connection, as its status lines tell. It takes the lines in order and
// answers a line with at most one status line ("success" or "fail"), behind
// everything it sent before it took the line: what arrives after the n-th
// status line of a connection left the instrument after the line answered
// began to be written. That line is the n-th written or a later one: a line
// of bare queries ("RALL?") may draw no status line of its own
// (written_line_count), and a status line lost on the way only makes the
// count run short, so every line written counts and the n-th stands for it.
// No time stamp is needed: this holds however the instrument's counter ran.
// Lines are told in the link's writing thread, the status lines counted in
// the thread that parses the stream.
class taken_command_lines
{
public:
    // A command line began to be written at `began_ns` of the steady clock.
    void written(qint64 began_ns);
    // A new connection: its lines count from the first again. The
    // connections are numbered from 1 on; 0 is the time before the first.
    void restart();
    quint64 connection() const;
    // What arrived after `status_lines` status lines of connection
    // `connection` left the instrument at or after this moment of the steady
    // clock; nothing before the first status line or for a connection that
    // is no longer (or not yet) the one written on. A line not told yet
    // stands after the newest told, whose write is given. The counts asked
    // only grow within a connection: lines before the one given are let go.
    std::optional<qint64> taken_after(quint64 connection, quint64 status_lines);

private:
    mutable QMutex lock;
    quint64 current = 0;
    // When each line of the connection began to be written, from its
    // (let_go + 1)-th line on.
    std::deque<qint64> began_ns;
    quint64 let_go = 0;
};
