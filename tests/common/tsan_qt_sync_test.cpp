// What ThreadSanitizer reports about hand-overs through Qt once
// tsan_qt_sync.cpp has told it about them: the orderings Qt gives are seen,
// and accesses they do not order are still reported. Each case runs in a
// child process, since a report changes the exit code of the process that
// saw it.

#include "tests/common/hang_watchdog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

// A queued argument with a member that is copied deep, as a std::vector is.
struct parcel {
    std::vector<int> items;
};
Q_DECLARE_METATYPE(parcel)

class courier : public QObject {
    Q_OBJECT
signals:
    void sent(const parcel &contents);
    void rang();
};

// Sets a value through a setter that emits, and reads it when its own timer
// fires.
class gauge : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> ticked{false};

    void set(int value);

signals:
    void changed();

protected:
    void timerEvent(QTimerEvent *event) override;
};

namespace {

// What the two sides of each case write and read; plain, so that only the
// ordering under test keeps a report away.
int shared_value = 0;

// Waits, through a flag the sanitizer sees as no ordering, until `done`.
void wait_for(const std::atomic<bool> &done)
{
    while (!done.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// How a program that ThreadSanitizer reported on exits.
constexpr int tsan_exit_code = 66;

// Connects both signals of `from` to slots in the test thread that read the
// value (and the parcel), runs `emit_from_another_thread` and takes the
// queued call once it is posted. The call is taken straight from the posted
// events, not through the event loop, whose wake-up the sanitizer sees as an
// ordering of its own; and the emission is held open until the slot has run,
// so that what the sanitizer learns at the emission's end cannot order the
// two either.
template <typename Emitter>
void read_in_a_queued_slot(courier &from, Emitter emit_from_another_thread)
{
    QObject receiver;
    std::atomic<bool> posted{false};
    std::atomic<bool> read{false};
    std::atomic<int> seen{0};
    const auto take = [&read, &seen](int parcel_item) {
        seen.store(shared_value + parcel_item, std::memory_order_relaxed);
        read.store(true, std::memory_order_relaxed);
    };
    QObject::connect(&from, &courier::sent, &receiver, [take](const parcel &contents) { take(contents.items.back()); },
                     Qt::QueuedConnection);
    QObject::connect(&from, &courier::rang, &receiver, [take] { take(0); }, Qt::QueuedConnection);
    const auto hold_until_read = [&posted, &read] {
        posted.store(true, std::memory_order_relaxed);
        while (!read.load(std::memory_order_relaxed))
            std::this_thread::yield();
    };
    QObject::connect(&from, &courier::sent, hold_until_read);
    QObject::connect(&from, &courier::rang, hold_until_read);
    std::thread sender(emit_from_another_thread);
    hang_watchdog watchdog("the queued call");
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_TRUE(read.load(std::memory_order_relaxed));
    sender.join();
}

void written_before_the_emission()
{
    courier from;
    read_in_a_queued_slot(from, [&from] {
        shared_value = 1;
        emit from.sent(parcel{{1, 2, 3}});
    });
}

void written_before_an_emission_without_arguments()
{
    courier from;
    read_in_a_queued_slot(from, [&from] {
        shared_value = 1;
        emit from.rang();
    });
}

void written_after_the_emission()
{
    courier from;
    read_in_a_queued_slot(from, [&from] {
        emit from.sent(parcel{{1, 2, 3}});
        shared_value = 1;
    });
}

// The writer emits too, but from another sender than the one whose call the
// reader takes; a flag the sanitizer sees as no ordering starts the second
// emission after the first.
void written_before_another_senders_emission()
{
    courier from;
    courier elsewhere;
    std::atomic<bool> emitted{false};
    std::thread writer([&] {
        shared_value = 1;
        emit elsewhere.sent(parcel{{1, 2, 3}});
        emitted.store(true, std::memory_order_relaxed);
    });
    read_in_a_queued_slot(from, [&] {
        while (!emitted.load(std::memory_order_relaxed))
            std::this_thread::yield();
        emit from.sent(parcel{{1, 2, 3}});
    });
    writer.join();
}

void written_and_read_under_a_qmutex()
{
    QMutex lock;
    std::atomic<bool> written{false};
    std::thread writer([&] {
        QMutexLocker locker(&lock);
        shared_value = 1;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    {
        QMutexLocker locker(&lock);
        EXPECT_EQ(shared_value, 1);
    }
    writer.join();
}

// Sets a flag once the thread has wholly ended: its thread-local objects go
// after everything QThread does at a thread's end.
class ending_thread : public QThread {
public:
    std::atomic<bool> ended{false};

private:
    struct end_flag {
        std::atomic<bool> *ended;
        ~end_flag() { ended->store(true, std::memory_order_relaxed); }
    };

    void run() override { thread_local end_flag on_end{&ended}; }
};

// The value is written by a slot that the thread's finished() runs in the
// thread; the thread has ended before the wait, so the wait returns without
// blocking.
void written_by_a_thread_that_was_waited_for()
{
    ending_thread thread;
    QObject::connect(&thread, &QThread::finished, [] { shared_value = 1; });
    thread.start();
    hang_watchdog watchdog("the thread's end");
    while (!thread.ended.load(std::memory_order_relaxed))
        std::this_thread::yield();
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(shared_value, 1);
}

// The sender emits once more after the write, a signal connected to nothing:
// only the post of a queued call hands over, not every emission.
void written_between_a_queued_call_and_an_unconnected_emission()
{
    courier from;
    QObject receiver;
    std::atomic<bool> emitted{false};
    std::atomic<int> seen{0};
    QObject::connect(&from, &courier::sent, &receiver,
                     [&seen](const parcel &contents) {
                         seen.store(shared_value + contents.items.back(), std::memory_order_relaxed);
                     },
                     Qt::QueuedConnection);
    std::thread sender([&] {
        emit from.sent(parcel{{1, 2, 3}});
        shared_value = 1;
        emit from.rang();
        emitted.store(true, std::memory_order_relaxed);
    });
    hang_watchdog watchdog("the emissions");
    wait_for(emitted);
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_NE(seen.load(std::memory_order_relaxed), 0);
    sender.join();
}

// Another thread calls the setter directly: its emission runs there and
// hands nothing to the object's own thread, whose timer reads the value.
void written_by_a_setter_another_thread_calls()
{
    gauge target;
    std::atomic<bool> set{false};
    std::thread caller([&] {
        target.set(1);
        set.store(true, std::memory_order_relaxed);
    });
    hang_watchdog watchdog("the timer");
    wait_for(set);
    target.startTimer(0);
    while (!target.ticked.load(std::memory_order_relaxed))
        QCoreApplication::processEvents();
    caller.join();
}

// Where a table of 4096 edges, hashed by address, would keep `object`'s.
std::size_t table_slot(const void *object)
{
    const auto key = reinterpret_cast<std::uintptr_t>(object) >> 4;
    return (key * 0x9E3779B97F4A7C15u >> 40) % 4096;
}

// The writer hands a queued call of one sender to a receiver that never takes
// it; the reader takes a call of another sender that such a table puts in the
// same slot. Calls of different senders order nothing between them.
void written_before_a_call_of_a_sender_sharing_a_table_slot()
{
    auto writers_sender = std::make_unique<courier>();
    std::vector<std::unique_ptr<courier>> others;
    while (others.empty() || table_slot(others.back().get()) != table_slot(writers_sender.get()))
        others.push_back(std::make_unique<courier>());
    courier &readers_sender = *others.back();
    QObject never_delivered;
    QObject receiver;
    std::atomic<int> seen{0};
    QObject::connect(writers_sender.get(), &courier::rang, &never_delivered, [] {}, Qt::QueuedConnection);
    QObject::connect(&readers_sender, &courier::rang, &receiver,
                     [&seen] { seen.store(shared_value, std::memory_order_relaxed); }, Qt::QueuedConnection);
    std::atomic<bool> handed{false};
    std::thread writer([&] {
        shared_value = 1;
        emit writers_sender->rang();
        handed.store(true, std::memory_order_relaxed);
    });
    hang_watchdog watchdog("the writer's call");
    wait_for(handed);
    emit readers_sender.rang();
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_EQ(seen.load(std::memory_order_relaxed), 1);
    writer.join();
}

struct hand_over_case {
    const char *name;
    void (*run)();
    bool reported;
};

const hand_over_case hand_over_cases[] = {
    {"written_before_the_emission", written_before_the_emission, false},
    {"written_before_an_emission_without_arguments", written_before_an_emission_without_arguments, false},
    {"written_after_the_emission", written_after_the_emission, true},
    {"written_before_another_senders_emission", written_before_another_senders_emission, true},
    {"written_and_read_under_a_qmutex", written_and_read_under_a_qmutex, false},
    {"written_by_a_thread_that_was_waited_for", written_by_a_thread_that_was_waited_for, false},
    {"written_between_a_queued_call_and_an_unconnected_emission",
     written_between_a_queued_call_and_an_unconnected_emission, true},
    {"written_by_a_setter_another_thread_calls", written_by_a_setter_another_thread_calls, true},
    {"written_before_a_call_of_a_sender_sharing_a_table_slot", written_before_a_call_of_a_sender_sharing_a_table_slot,
     true},
};

void PrintTo(const hand_over_case &hand_over, std::ostream *out)
{
    *out << hand_over.name;
}

class tsan_qt_sync_test : public ::testing::TestWithParam<hand_over_case> {};

TEST_P(tsan_qt_sync_test, reports_exactly_the_accesses_no_hand_over_orders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const hand_over_case &hand_over = GetParam();
    if (hand_over.reported) {
        EXPECT_EXIT({ hand_over.run(); std::exit(0); }, ::testing::ExitedWithCode(tsan_exit_code),
                    "ThreadSanitizer: data race");
    } else {
        EXPECT_EXIT({ hand_over.run(); std::exit(0); }, ::testing::ExitedWithCode(0), "");
    }
}

INSTANTIATE_TEST_SUITE_P(hand_overs, tsan_qt_sync_test, ::testing::ValuesIn(hand_over_cases),
                         [](const ::testing::TestParamInfo<hand_over_case> &info) { return info.param.name; });

} // namespace

void gauge::set(int value)
{
    shared_value = value;
    emit changed();
}

void gauge::timerEvent(QTimerEvent *event)
{
    killTimer(event->timerId());
    EXPECT_EQ(shared_value, 1);
    ticked.store(true, std::memory_order_relaxed);
}

#include "tsan_qt_sync_test.moc"
