#pragma once

// Measured records are dropped in several places under overload: the link's
// receive bound, the analysis stage's receive bound and each window's
// intake. Each place counts its own loss episodes (loss_episode) and tells
// them here; the user hears of them in one place, the COM light, lit from
// the first episode that starts anywhere until the last one has ended.

#include <QMutex>
#include <QObject>

#include <atomic>

class data_loss_watch : public QObject {
    Q_OBJECT
public:
    // How long a place must drop nothing before its episode can end.
    static constexpr int default_quiet_ms = 20000;

    // The process's watch.
    static data_loss_watch &instance();

    // Safe to call from any thread.
    void episode_started();
    void episode_ended();
    // Whether an episode is on anywhere.
    bool losing() const;

    int quiet_ms() const { return quiet; }
    void set_quiet_ms(int ms) { quiet = ms; }

signals:
    // True when the first episode starts, false when the last one ends;
    // emitted in the thread that changed it, in order.
    void losing_changed(bool losing);

private:
    data_loss_watch() = default;

    mutable QMutex lock;
    int open_episodes = 0;
    std::atomic<int> quiet{default_quiet_ms};
};
