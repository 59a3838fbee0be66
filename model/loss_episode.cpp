/*
 * Folds single drops into episodes: in_episode changes only in note_drop() and end_now(), so the
 * data-loss watch gets one start and one end for each.
 */
#include "model/loss_episode.h"

#include "model/data_loss_watch.h"

#include <algorithm>

loss_episode::loss_episode(int clean_reads_to_end)
    : clean_reads_to_end(std::max(1, clean_reads_to_end))
{
}

loss_episode::~loss_episode()
{
    end_now();
}

bool loss_episode::end_now()
{
    if (!in_episode)
        return false;
    in_episode = false;
    clean_reads = 0;
    dropped_since_read = false;
    data_loss_watch::instance().episode_ended();
    return true;
}

bool loss_episode::note_drop(qint64 count)
{
    if (count <= 0)
        return false;
    total += count;
    dropped_since_read = true;
    clean_reads = 0;
    since_drop.start();
    if (in_episode)
        return false;
    in_episode = true;
    ++episode_count;
    data_loss_watch::instance().episode_started();
    return true;
}

bool loss_episode::note_read()
{
    // The first read after a drop only clears the mark, so with 10 clean reads asked for, the
    // eleventh read after the last drop is the earliest that can end the episode.
    if (dropped_since_read) {
        dropped_since_read = false;
        return false;
    }
    if (!in_episode || ++clean_reads < clean_reads_to_end
        || since_drop.elapsed() < data_loss_watch::instance().quiet_ms())
        return false;
    return end_now();
}

bool loss_episode::end_when_quiet()
{
    if (!in_episode || since_drop.elapsed() < data_loss_watch::instance().quiet_ms())
        return false;
    return end_now();
}
