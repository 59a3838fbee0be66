/*
 * Exercises the shell's start-up object from construction to shut-down: the windows it creates and
 * docks, its worker threads, the order in which it takes everything down, the types it passes
 * between threads and the reload after a preset message. The fixture builds one
 * system_initializations under an owner widget, and resetting that owner is the shut-down the
 * tests examine. Two of the shut-down tests hang a shut_down_order recorder on the thread and
 * object signals before the reset and read its event list afterwards; the other two read back the
 * recorder's file. The metatype test instead sends its own signals from a worker thread to a probe
 * whose slots run once the test spins the event loop.
 */
#include "shell/system_initializations.h"

#include "link/analysis_packet_app.h"
#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/config_packet_struct_info.h"
#include "link/app_save_signal_info_t.h"
#include "link/communication_app.h"
#include "lockin/lock_in_interface_app.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "model/sys_config_types.h"
#include "shell/device_information_app.h"
#include "tools/status_bar/monitor_display_app.h"

#include "tests/common/hang_watchdog.h"
#include "tests/common/edited_instrument.h"
#include "tests/shell/loopback_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <iterator>
#include <memory>

namespace {

using dm = display_application_manager;

// A test that does not reset owner itself still shuts the start-up object down when the fixture is
// destroyed. After a reset, init dangles, so whatever a test wants to look at later has to be
// taken into a QPointer, a recorder or a file name beforehand.
class system_initializations_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the construction below, so the loopback setting is in place by the time the
        // start-up object exists.
        keep_link_on_loopback();
        owner = std::make_unique<QWidget>();
        init = new system_initializations(owner.get());
    }

    std::unique_ptr<QWidget> owner;
    // Not owned here: it goes with owner, which was passed as its parent.
    system_initializations *init = nullptr;
};

TEST_F(system_initializations_test, window_table_holds_every_app_hidden_but_the_status_bar)
{
    const dm::window_table &table = init->window_table();
    for (int slot = 0; slot < dm::window_slot_count; ++slot) {
        // Fatal on a null entry because the checks below dereference the same entry; the streamed
        // slot number tells which window is missing.
        ASSERT_FALSE(table[slot].isNull()) << slot;
        if (slot == dm::status_bar_slot)
            continue;
        EXPECT_TRUE(table[slot]->isHidden()) << slot;
        // An undocked window hangs from init, which is what deletes it at shut-down as long as it
        // is never docked and closed.
        EXPECT_EQ(table[slot]->parent(), init) << slot;
    }
    EXPECT_EQ(table[dm::status_bar_slot].data(), static_cast<QWidget *>(init->status_bar()));
    // The owner is not shown in this test, so isVisible() would be false for the bar as well.
    // isHidden() asks whether the widget itself was hidden, which tells the bar apart from the
    // other windows.
    EXPECT_FALSE(table[dm::status_bar_slot]->isHidden());
    EXPECT_EQ(table[dm::status_bar_slot]->parentWidget()->objectName(), QStringLiteral("status_bar_widget"));
    EXPECT_EQ(init->display_manager()->parent(), owner.get());
}

TEST_F(system_initializations_test, tool_windows_dock_close_and_dock_again)
{
    dm *area = init->display_manager();
    auto *upper = area->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
    ASSERT_NE(upper, nullptr);
    QWidget *pid = init->window_table()[dm::pid_slot];
    // The number passed here is the one that opens the PID window; it is a separate numbering from
    // the slot constants, so a change to either has to keep this pair matched.
    area->open_function_window(4);
    ASSERT_EQ(upper->count(), 1);
    EXPECT_EQ(upper->widget(0), pid);
    EXPECT_EQ(upper->tabText(0), QStringLiteral("Pid"));

    // Emitting the signal stands in for a click on the tab's close button; the index is that of
    // the only tab, 0.
    emit upper->tabCloseRequested(0);
    EXPECT_EQ(upper->count(), 0);
    EXPECT_EQ(pid->parent(), nullptr);

    // The second opening has to bring back the same widget, not a fresh one, which the pointer
    // comparison below checks.
    area->open_function_window(4);
    EXPECT_EQ(upper->widget(0), pid);
}

// A window closed from its pane has no parent; the start-up object still
// deletes it (the leak checker fails this test otherwise).
TEST_F(system_initializations_test, windows_closed_from_a_pane_are_deleted_at_shut_down)
{
    dm *area = init->display_manager();
    // A QPointer turns null when its widget is deleted, so it can still be asked after the owner
    // and the window table are gone.
    QPointer<QWidget> fft = init->window_table()[dm::fft_slot].data();
    area->open_function_window(7);
    area->close_all_function_windows();
    // Makes sure the window is outside the object tree. With a parent left, the null check at the
    // end would show no more than Qt's ordinary deletion of children.
    ASSERT_EQ(fft->parent(), nullptr);
    owner.reset();
    EXPECT_TRUE(fft.isNull());
}

} // namespace

namespace {

TEST_F(system_initializations_test, threads_start_only_when_asked_and_with_their_priorities)
{
    // The position in this list is the thread's identity: expected[] here and names[] in
    // shut_down_order both rely on the same order.
    const QVector<QThread *> threads = init->worker_threads();
    // sample, response, analysis, configuration, file saving
    const QThread::Priority expected[] = {QThread::HighestPriority, QThread::HighPriority, QThread::HighPriority,
                                          QThread::NormalPriority, QThread::LowPriority};
    // Fatal because the loop below indexes expected[] by thread number and would run past its end
    // if a thread were added.
    ASSERT_EQ(threads.size(), int(std::size(expected)));
    for (QThread *thread : threads)
        EXPECT_FALSE(thread->isRunning());

    init->start_threads();
    for (int i = 0; i < threads.size(); ++i) {
        EXPECT_TRUE(threads[i]->isRunning()) << i;
        // Qt reports InheritPriority for a thread that is not running, so the priority can be
        // checked only after the start.
        EXPECT_EQ(threads[i]->priority(), expected[i]) << i;
    }
}

// Records, in order and from whichever thread they happen in, the end of
// every worker thread and the destruction of the objects they drive.
class shut_down_order
{
public:
    // The lambdas are connected without a receiver object, so Qt runs them directly in the thread
    // that emits. A thread's end is therefore noted at once, without waiting for an event loop
    // that the shut-down may be blocking, and note() needs its lock.
    explicit shut_down_order(system_initializations *init)
    {
        // Listed in the order of worker_threads(); the loop below takes one name per thread, so a
        // new thread needs a new entry here.
        const char *const names[] = {"sample", "response", "analysis", "configuration", "file saving"};
        const QVector<QThread *> threads = init->worker_threads();
        for (int i = 0; i < threads.size(); ++i) {
            const QString name = QString::fromLatin1(names[i]) + QStringLiteral(" thread ended");
            // The name is captured by value because the loop's string is gone long before the
            // thread ends.
            QObject::connect(threads[i], &QThread::finished, [this, name] { note(name); });
            watched << threads[i];
        }
        // destroyed comes from the QObject destructor, after the derived class's own destructor
        // has run.
        QObject::connect(init->link_controller(), &QObject::destroyed, [this] { note("link controller gone"); });
        QObject::connect(init->packet_analysis(), &QObject::destroyed, [this] { note("packet analysis gone"); });
    }

    // Every watched thread object is gone, and each object went after the
    // threads that drive it had ended.
    void expect_threads_ended_before_their_objects_went() const
    {
        for (const QPointer<QThread> &thread : watched)
            EXPECT_TRUE(thread.isNull());
        // A copy taken once, so all comparisons below look at the same list.
        const QStringList seen = events();
        // An event that was not recorded has index -1 and makes the result false, so a missing
        // event cannot pass as an early one. With the thread's end at 0 and the object's at 3 the
        // result is true; with the thread's end missing, -1 < 3 alone would wrongly hold.
        const auto before = [&seen](const char *first, const char *second) {
            const int a = seen.indexOf(QLatin1String(first));
            const int b = seen.indexOf(QLatin1String(second));
            return a >= 0 && b >= 0 && a < b;
        };
        EXPECT_TRUE(before("sample thread ended", "link controller gone")) << seen.join(", ").toStdString();
        EXPECT_TRUE(before("response thread ended", "link controller gone")) << seen.join(", ").toStdString();
        EXPECT_TRUE(before("analysis thread ended", "packet analysis gone")) << seen.join(", ").toStdString();
        // No destruction is recorded for what these two threads drive, so their end is checked
        // without an order.
        for (const char *name : {"configuration thread ended", "file saving thread ended"})
            EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    }

    QStringList events() const
    {
        // The return value is copied before the locker goes out of scope, so a note() from another
        // thread cannot change the list during the copy.
        QMutexLocker locker(&lock);
        return seen_events;
    }

private:
    void note(const QString &event)
    {
        QMutexLocker locker(&lock);
        seen_events << event;
    }

    // Mutable so that the const events() can lock it.
    mutable QMutex lock;
    QStringList seen_events;
    // Guarded pointers, since the thread objects are expected to be deleted before they are
    // checked.
    QList<QPointer<QThread>> watched;
};

// Shut-down while the analysis thread still has stream bytes queued: every
// thread ends before the objects it drives go, and nothing is touched after
// its death (the address checker fails the test otherwise).
TEST_F(system_initializations_test, shut_down_with_queued_data_ends_every_thread_before_its_objects)
{
    init->start_threads();
    shut_down_order order(init);
    analysis_packet_app *analysis = init->packet_analysis();
    // Posted 64 times below, this makes 64 x 256 KiB = 16 MiB of stream for the analysis thread to
    // work through. The queued copies share one buffer, as QByteArray copies only on write.
    const QByteArray junk(256 * 1024, '\x5a');
    for (int i = 0; i < 64; ++i)
        QMetaObject::invokeMethod(analysis, "analysis_packet_app_receive_data_packet_slot", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, junk));

    // Taken before the shut-down so that the last check can see the controller's deletion.
    QPointer<communication_app> link = init->link_controller();
    ASSERT_FALSE(link.isNull());
    EXPECT_EQ(link->parent(), init->worker_threads()[0]); // owned by the sample-thread object

    {
        // The inner braces end the watchdog right after the destruction, so it times the shut-down
        // and not the checks that follow.
        hang_watchdog watchdog("shut-down with queued stream bytes");
        owner.reset();
    }
    order.expect_threads_ended_before_their_objects_went();
    EXPECT_TRUE(link.isNull());
}

// Shut-down while the response thread waits inside a connect to an
// instrument that accepted the link and never answers: the wait ends, both
// link threads end before the controller goes. That the wait ends at once,
// rather than after the identity time-out, the device manager's tests show.
TEST_F(system_initializations_test, shut_down_ends_a_link_thread_waiting_on_the_instrument)
{
    init->start_threads();
    shut_down_order order(init);
    communication_app *link = init->link_controller();
    // Attached before the connect is asked for, so the first result cannot slip past it.
    QSignalSpy results(link, &communication_app::communication_app_connect_result_signal);
    link->communication_app_connect_device_set_slot(QStringLiteral("127.0.0.1"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, watchdog_ms));
    // The first result reports a start, not a success; the attempt is still open when the
    // shut-down begins.
    EXPECT_EQ(results.at(0).at(0).value<uchar>(), communication_app::connect_started);
    QTest::qWait(700); // past the pause after "started": now waiting for the identity

    {
        hang_watchdog watchdog("shut-down during a connect");
        owner.reset();
    }
    order.expect_threads_ended_before_their_objects_went();
}

// Sample batches a window sent just before shut-down reach its file: the
// recorder writes out its queue and closes the file before its thread ends.
TEST_F(system_initializations_test, shut_down_writes_the_recorder_queue_out)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The request below carries a plain pointer to this object, so it has to live until the
    // recorder's thread has ended; it is a local of the test and outlasts the reset.
    QFile file(dir.filePath(QStringLiteral("data_lock_in_test.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    init->start_threads();

    // qobject_cast gives null if the slot holds a window of another class, which the assertion
    // below turns into a clear failure.
    auto *lock_in = qobject_cast<lock_in_interface_app *>(init->window_table()[dm::lock_in_slot].data());
    ASSERT_NE(lock_in, nullptr);
    // Two requests of different size, 5 + 3 = 8 records, so a lost request shows in the line count
    // whichever of the two it is.
    for (int records : {5, 3}) {
        app_save_signal_info_t request;
        request.file = &file;
        request.action = save_action_write;
        request.module = save_module_lock_in;
        // The payload is a plain array of records, so its length has to be a whole multiple of the
        // record size.
        request.data = QByteArray(records * int(sizeof(rxy_measure_info_t)), '\0');
        emit lock_in->app_sample_data_save_signal_send(request);
    }
    {
        hang_watchdog watchdog("shut-down with queued recorder requests");
        owner.reset();
    }

    // The recorder closes the very QFile it was handed, so the state can be read from this object.
    EXPECT_FALSE(file.isOpen());
    QFile written(file.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One line per record and nothing else: 5 + 3 gives 8 line ends.
    EXPECT_EQ(written.readAll().count('\n'), 8);
}

// A lock-in recording still running at shut-down ends with the records it
// had collected: its file holds them and is closed.
TEST_F(system_initializations_test, shut_down_ends_a_lock_in_recording_with_its_last_records)
{
    edited_instrument da2011("da2011_capability.json");
    ASSERT_TRUE(da2011.parsed_ok);
    // The recording picks its own file name in the current directory. Files left from an earlier
    // run have to go first, or the count of exactly one file below would fail.
    for (const QString &name : QDir().entryList({QStringLiteral("data_lock_in_*.csv")}))
        QFile::remove(name);
    // 1 MHz over 1000: a batch every ten ticks, so three ticks' records wait.
    const qint32 divider = 1000;
    device_state_store_instance().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    init->start_threads();
    auto *lock_in = qobject_cast<lock_in_interface_app *>(init->window_table()[dm::lock_in_slot].data());
    ASSERT_NE(lock_in, nullptr);
    lock_in->interface_rebuild_slot(QString());
    init->display_manager()->open_function_window(1);
    lock_in->save_slot(true);
    ASSERT_TRUE(lock_in->is_recording());
    for (int tick = 0; tick < 3; ++tick) {
        // Four zeroed records a tick, so three ticks collect 4 x 3 = 12.
        lock_in->append_save_samples(QVector<rxy_measure_info_t>(4, rxy_measure_info_t{}));
        lock_in->flush_control_status();
    }
    // Shows that all 12 records are still held in the window, so the ones found in the file later
    // can have got there only through the shut-down.
    ASSERT_EQ(lock_in->records_since_batch(), 12);
    {
        hang_watchdog watchdog("shut-down while recording");
        owner.reset();
    }

    const QStringList files = QDir().entryList({QStringLiteral("data_lock_in_*.csv")});
    ASSERT_EQ(files.size(), 1);
    QFile written(files.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Here the file holds five lines besides the records, so 5 + 12 = 17 line ends are expected;
    // the requests sent directly in the test above produce record lines alone.
    EXPECT_EQ(written.readAll().count('\n'), 5 + 12);
}

// A receiver in the GUI thread of signals emitted in a worker thread.
class cross_thread_probe : public QObject
{
    Q_OBJECT

public:
    // These lists need no lock: the queued slots fill them in the GUI thread, which is also the
    // one that reads them.
    QList<app_config_signal_info_t> events;
    QList<QSharedPointer<app_measure_signal_info_t>> batches;
    QList<QVector<config_data_struct::config_packet_struct_info>> packets;
    QList<QList<QStringList>> device_lists;

public slots:
    void on_event(app_config_signal_info_t info) { events << info; }
    void on_batch(QSharedPointer<app_measure_signal_info_t> batch) { batches << batch; }
    void on_packets(QVector<config_data_struct::config_packet_struct_info> list) { packets << list; }
    void on_devices(QList<QStringList> list) { device_lists << list; }
};

// Lives in the GUI thread like the probe, although its signals are emitted from the worker; the
// explicit queued connection is what carries the arguments across.
class cross_thread_source : public QObject
{
    Q_OBJECT

signals:
    void event_signal(app_config_signal_info_t info);
    void batch_signal(QSharedPointer<app_measure_signal_info_t> batch);
    void packets_signal(QVector<config_data_struct::config_packet_struct_info> list);
    void devices_signal(QList<QStringList> list);
};

// Connected in the string form, as the wiring between threads is: only the
// registered names let such a queued call through.
TEST_F(system_initializations_test, registered_metatypes_cross_threads)
{
    cross_thread_probe probe;
    cross_thread_source source;
    // The signatures are matched as text at run time, so the macros have to spell the argument
    // types as the declarations do. connect() returns a false connection if a signature is not
    // found or a queued argument type is unknown, hence the assertion on each call.
    ASSERT_TRUE(QObject::connect(&source, SIGNAL(event_signal(app_config_signal_info_t)), &probe,
                                 SLOT(on_event(app_config_signal_info_t)), Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&source, SIGNAL(batch_signal(QSharedPointer<app_measure_signal_info_t>)), &probe,
                                 SLOT(on_batch(QSharedPointer<app_measure_signal_info_t>)), Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&source,
                                 SIGNAL(packets_signal(QVector<config_data_struct::config_packet_struct_info>)),
                                 &probe, SLOT(on_packets(QVector<config_data_struct::config_packet_struct_info>)),
                                 Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&source, SIGNAL(devices_signal(QList<QStringList>)), &probe,
                                 SLOT(on_devices(QList<QStringList>)), Qt::QueuedConnection));

    // One record made of two doubles, which is why the batch is built with a count of 1 and the
    // size of the whole array.
    const double record[2] = {1.5, -2.5};
    // The lambda uses source and record by reference, so the worker has to finish before this
    // scope ends.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        emit source.event_signal({6, {{app_event_command, QStringLiteral("PHAS1,45")}}});
        emit source.batch_signal(make_measure_batch(app_measure_signal_info_t::type_raw_sample, record, 1, sizeof record));
        // The length is given because the payload has a zero byte inside; without it the array
        // would stop after the first byte.
        emit source.packets_signal({{QStringLiteral("mult-config"), 3, QByteArray("\x01\x00\x02", 3)}});
        emit source.devices_signal({{QStringLiteral("usb"), QStringLiteral("ttyACM0"), QString()}});
    }));
    worker->start();
    // The wait blocks the GUI thread, so the probe's slots run only in the event loop turned
    // below.
    ASSERT_TRUE(worker->wait(watchdog_ms));
    // The device list is emitted last, and events posted by one thread to one receiver arrive in
    // order, so its arrival means the other three have been delivered too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.device_lists.size() == 1; }, watchdog_ms));

    ASSERT_EQ(probe.events.size(), 1);
    EXPECT_EQ(probe.events[0].type, 6);
    ASSERT_EQ(probe.events[0].events.size(), 1);
    EXPECT_EQ(probe.events[0].events[0].second, QStringLiteral("PHAS1,45"));
    ASSERT_EQ(probe.batches.size(), 1);
    ASSERT_FALSE(probe.batches[0].isNull());
    const uint32_t count = probe.batches[0]->count;
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(probe.packets.size(), 1);
    EXPECT_EQ(probe.packets[0][0].payload, QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(probe.device_lists[0][0][1], QStringLiteral("ttyACM0"));
}

// The device window's preset messages reload the tool windows once per
// record that holds a load event.
TEST_F(system_initializations_test, preset_load_reloads_the_windows_once)
{
    auto *device = qobject_cast<device_information_app *>(init->window_table()[dm::device_slot].data());
    ASSERT_NE(device, nullptr);
    QSignalSpy reload(init, &system_initializations::reload_interface_windows);
    // A record counts when its type is 5 and it holds at least one load event: two loads give one
    // reload, a save before the load does not prevent it, and the same load in a record of type 6
    // gives none.
    const struct {
        const char *name;
        app_config_signal_info_t record;
        int reloads;
    } cases[] = {
        {"two_load_events", {5, {{app_event_config_load, "a"}, {app_event_config_load, "b"}}}, 1},
        {"save_then_load", {5, {{app_event_config_save, "a"}, {app_event_config_load, "a"}}}, 1},
        {"only_save_events", {5, {{app_event_config_save, "a"}, {app_event_config_save, "b"}}}, 0},
        {"load_from_another_sender", {6, {{app_event_config_load, "a"}}}, 0},
        {"no_events", {5, {}}, 0},
    };
    for (const auto &c : cases) {
        // Cleared so that the count belongs to this case alone.
        reload.clear();
        // The count is read straight after the emit without turning the event loop, so the reload
        // has to be signalled within this call; a queued connection on the way would leave it at
        // 0.
        emit device->app_event_signal_send(c.record);
        EXPECT_EQ(reload.count(), c.reloads) << c.name;
    }
}

} // namespace

#include "system_initializations_test.moc"
