#pragma once

// Tells the records the instrument left out of its stream for want of room
// on the link, one episode at a time: the COM light through the episode's
// loss_episode, and the log with a line when the episode starts and one
// when it ends, with its start, its end and its total, so that a reader of
// the log knows how much a recording of that time lacks.

#include "model/loss_episode.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class instrument_drop_episodes {
public:
    instrument_drop_episodes() = default;
    // An episode still on is logged as ended.
    ~instrument_drop_episodes();
    instrument_drop_episodes(const instrument_drop_episodes &) = delete;
    instrument_drop_episodes &operator=(const instrument_drop_episodes &) = delete;

    // One pass of the stream, in which `dropped` records were left out, or
    // at least that many where `at_least`. True when what summary() says
    // changed.
    bool note_pass(qint64 dropped, bool at_least = false);
    // The instrument went (a new connection): an episode still on ends now.
    // True when one did.
    bool end();
    // No records come: an episode still on ends now if the console
    // switched the stream off, else once the quiet span has passed since
    // its last drop. True when one did.
    bool end_while_nothing_comes(bool stream_switched_off);

    // The current or last episode in one sentence: "The instrument dropped
    // 98 records for want of room on the link from 10:01:02 to 10:01:05.",
    // "dropped at least 98 records" where a gap was counted at its fewest;
    // empty before the first.
    QString summary() const;
    bool active() const { return episode.active(); }
    // Records left out in the current or last episode.
    qint64 episode_total() const { return total; }

private:
    void log_end();
    QString total_text() const;

    loss_episode episode;
    qint64 total = 0;
    bool total_at_least = false;
    QDateTime first_drop;
    QDateTime last_drop;
};
