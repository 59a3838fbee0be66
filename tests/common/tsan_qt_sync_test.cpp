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

#include <gtest/gtest.h>

#include <atomic>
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

namespace {

// What the two sides of each case write and read; plain, so that only the
// ordering under test keeps a report away.
int shared_value = 0;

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
};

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

#include "tsan_qt_sync_test.moc"
