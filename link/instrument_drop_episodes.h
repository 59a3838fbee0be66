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

    // One pass of the stream, in which `fewest` to `most` records were left
    // out (exactly that many where the two agree). Records that may be
    // missing start an episode as surely as those that are. True when what
    // summary() says changed.
    bool note_pass(qint64 fewest, qint64 most);
    bool note_pass(qint64 dropped) { return note_pass(dropped, dropped); }
    // The instrument went (a new connection): an episode still on ends now.
    // True when one did.
    bool end();
    // No records come: an episode still on ends now if the console
    // switched the stream off, else once the quiet span has passed since
    // its last drop. True when one did.
    bool end_while_nothing_comes(bool stream_switched_off);

    // The current or last episode in one sentence: "The instrument dropped
    // 98 records for want of room on the link from 10:01:02 to 10:01:05.",
    // "dropped at least 0 and up to 98 records" where the count is in
    // doubt; empty before the first.
    QString summary() const;
    bool active() const { return episode.active(); }
    // Records left out in the current or last episode: the fewest, and the
    // most.
    qint64 episode_total() const { return total_fewest; }
    qint64 episode_most() const { return total_most; }

private:
    void log_end();
    // "98 records", or "at least 0 and up to 98 records".
    static QString count_text(qint64 fewest, qint64 most, bool records_word);

    loss_episode episode;
    qint64 total_fewest = 0;
    qint64 total_most = 0;
    QDateTime first_drop;
    QDateTime last_drop;
};
