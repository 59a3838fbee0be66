#include "model/data_loss_watch.h"

#include <QMutexLocker>

data_loss_watch &data_loss_watch::instance()
{
    // Never destroyed: places may end their episodes during shut-down.
    static data_loss_watch *watch = new data_loss_watch;
    return *watch;
}

// Emitted under the lock, so that a start and an end from two threads reach
// the receivers in the order they happened.
void data_loss_watch::episode_started()
{
    QMutexLocker locker(&lock);
    if (++open_episodes == 1)
        emit losing_changed(true);
}

void data_loss_watch::episode_ended()
{
    QMutexLocker locker(&lock);
    if (open_episodes > 0 && --open_episodes == 0)
        emit losing_changed(false);
}

bool data_loss_watch::losing() const
{
    QMutexLocker locker(&lock);
    return open_episodes > 0;
}
