#pragma once

// Whether data is being lost right now, as one episode rather than one report
// per drop. A buffer that drops under load drops again at almost every read
// until the load ends; the user needs to hear once that data is being lost,
// not a report on and off at every read. The episode starts with the first
// drop and ends only after a run of reads that dropped nothing, so a drop
// between two reads of a steady overload belongs to the same episode. Under a
// steady overload the drops come in bursts a few seconds apart, with runs of
// clean reads between them; so an episode also needs a quiet span without a
// drop (data_loss_watch::quiet_ms) before it ends, or it would be reported
// anew every few seconds. Every episode is told to the data-loss watch.

#include <QElapsedTimer>
#include <QtGlobal>

class loss_episode {
public:
    // Reads in a row without a drop that end an episode.
    static constexpr int default_clean_reads_to_end = 10;

    explicit loss_episode(int clean_reads_to_end = default_clean_reads_to_end);
    // An episode still on ends with it.
    ~loss_episode();
    loss_episode(const loss_episode &) = delete;
    loss_episode &operator=(const loss_episode &) = delete;

    // Counts `count` dropped items; true when this drop starts an episode
    // (the one the caller reports).
    bool note_drop(qint64 count);
    // The buffer was read: counts towards the end of the episode unless
    // something was dropped since the read before. True when this read ends
    // the episode (enough clean reads, and the quiet span since the last drop).
    bool note_read();
    // Ends an episode that is on (the place stops losing for good: its
    // source went away); true when one was.
    bool end_now();
    // Ends an episode that is on once the quiet span has passed since its
    // last drop, with no reads to count (nothing comes any more); true
    // when it did.
    bool end_when_quiet();

    bool active() const { return in_episode; }
    qint64 dropped_total() const { return total; }
    int episodes() const { return episode_count; }

private:
    int clean_reads_to_end;
    bool in_episode = false;
    bool dropped_since_read = false;
    int clean_reads = 0;
    QElapsedTimer since_drop;
    int episode_count = 0;
    qint64 total = 0;
};
