/*
 * Exercises the queue between the packet parser and the device state store. Config blocks handed
 * to the app's slot wait there until `step()` applies them, and results are read back from the
 * store rather than from the app. The tests cover order, clearing, counting and a run through the
 * stream parser. The last one leaves the stepping to a worker thread, with the app living in that
 * thread.
 */
#include "link/config_update_app.h"
#include "link/config_update_thread.h"
#include "link/analysis_packet_app.h"

#include "config_block_bytes.h"
#include "message_capture.h"
#include "stream_bytes.h"
#include "tests/common/hang_watchdog.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace config_block_bytes;

namespace {

using packet_list = QVector<config_data_struct::config_packet_struct_info>;

// A layout-A block that sets the trigger count and one demodulator phase.
config_data_struct::config_packet_struct_info packet(int32_t trigger_count, int demodulator, double phase)
{
    // Every other field is zero, so applying this block also clears whatever an earlier one set.
    QByteArray block(2310, '\0');
    put(block, 1444, wire::i32, trigger_count);
    // `demodulator` counts from 0: for 2 the phase lies at 472 + 16 = 488.
    put(block, 472 + 8 * demodulator, wire::f64, phase);
    return {QStringLiteral("mult-config"), 1, block};
}

// The last argument picks the integer (false) or the real (true) reading of the stored value.
double trigger_count() { return stored(target::lock_in, 3, 0, 0, false); }
double phase(int demodulator) { return stored(target::lock_in, 30, demodulator, 0, true); }

class config_update_test : public ::testing::Test {
protected:
    // Declared before `app`, so the directory exists when the app gets its path and outlives it.
    QTemporaryDir dir;
    config_update_app app{nullptr, dir.filePath("lock_in_display.ini")};
};

TEST_F(config_update_test, a_step_applies_the_queued_blocks_in_arrival_order)
{
    QSignalSpy queued(&app, &config_update_app::work_queued);
    EXPECT_TRUE(app.idle());
    app.config_update_app_receive_data_packet_slot({packet(1, 0, 10.0), packet(2, 1, 20.0)});
    app.config_update_app_receive_data_packet_slot({packet(3, 2, 30.0)});
    // One signal for each slot call, not for each packet: three packets came in two calls.
    EXPECT_EQ(queued.count(), 2);
    EXPECT_FALSE(app.idle());
    app.step();
    EXPECT_TRUE(app.idle());
    EXPECT_EQ(trigger_count(), 3);
    // Each block is whole, so only the last block's phase is left standing.
    EXPECT_EQ(phase(0), 0.0);
    // The second block had set this to 20.0; the zero in the third replaced it.
    EXPECT_EQ(phase(1), 0.0);
    EXPECT_EQ(phase(2), 30.0);

    // What arrives after a step waits for the next one.
    app.config_update_app_receive_data_packet_slot({packet(4, 0, 40.0)});
    EXPECT_EQ(trigger_count(), 3);
    app.step();
    EXPECT_EQ(trigger_count(), 4);
}

TEST_F(config_update_test, cleared_queue_applies_nothing)
{
    app.config_update_app_receive_data_packet_slot({packet(5, 0, 1.0)});
    app.step();
    app.config_update_app_receive_data_packet_slot({packet(6, 0, 1.0)});
    app.clear_queue();
    app.step();
    EXPECT_EQ(trigger_count(), 5);
}

// Windows that save their pages from the store tell by this count whether
// the instrument has reported anything since they looked.
TEST_F(config_update_test, each_applied_block_advances_the_block_count)
{
    const device_state_store store;
    // The count outlives a single test, so the checks are relative to this value.
    const quint64 before = store.config_block_count();
    app.config_update_app_receive_data_packet_slot({packet(1, 0, 1.0), packet(2, 0, 1.0)});
    EXPECT_EQ(store.config_block_count(), before) << "queued, not yet applied";
    app.step();
    EXPECT_EQ(store.config_block_count(), before + 2);

    app.config_update_app_receive_data_packet_slot({packet(3, 0, 1.0)});
    app.clear_queue();
    // Ten bytes are shorter than any layout, so this block is taken from the queue but not
    // counted.
    const config_data_struct::config_packet_struct_info too_short{QStringLiteral("mult-config"), 2,
                                                                  QByteArray(10, '\0')};
    app.config_update_app_receive_data_packet_slot({too_short});
    app.step();
    EXPECT_EQ(store.config_block_count(), before + 2);
}

TEST_F(config_update_test, blocks_cut_from_the_stream_reach_the_store)
{
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the parser's log stays in the scratch directory
    analysis_packet_app analysis;
    // Both objects live in this thread, so the connection is direct and the blocks are queued
    // before `analysis.step()` returns.
    QObject::connect(&analysis, &analysis_packet_app::config_packet_anaylysis_finish_send, &app,
                     &config_update_app::config_update_app_receive_data_packet_slot);

    // The loop bandwidth mode is carried by the sectioned layout only.
    const std::map<int, int> counts = {{1, 1}};
    QByteArray sectioned = sectioned_block(counts);
    put(sectioned, section_offset(counts, 1, 0) + 10, wire::u8, 2);
    QByteArray fixed_b(2881, '\0');
    put(fixed_b, 656 + 8, wire::f64, -12.5); // phase of demodulator 2
    analysis.analysis_packet_app_receive_data_packet_slot(stream_bytes::named_record("mult-config", "1", sectioned)
                                                          + stream_bytes::named_record("mult-config", "2", fixed_b));
    analysis.step(); // parse
    analysis.step(); // emit
    app.step();
    // The layout-B block applied second does not carry this field, so the value from the first one
    // stands.
    EXPECT_EQ(stored(target::lock_in, 15, 0, 0, false), 2);
    EXPECT_EQ(phase(1), -12.5);
    // Later tests must not be left in a directory that is about to be removed.
    QDir::setCurrent(old_dir);
}

TEST(config_update_thread_test, thread_steps_the_app_until_the_app_is_destroyed)
{
    message_capture messages;
    QTemporaryDir dir;
    // On the heap because `deleteLater()` will delete it, and without a parent because Qt refuses
    // to move an object that has one.
    auto *app = new config_update_app(nullptr, dir.filePath("lock_in_display.ini"));
    config_update_thread thread(nullptr, 10, app);
    app->moveToThread(&thread);
    thread.start();

    const packet_list packets = {packet(77, 0, 1.0)};
    // With `app` as context the lambda runs in the worker thread, so the queue is filled by the
    // thread that steps it; `packets` is captured by copy.
    QMetaObject::invokeMethod(app, [app, packets] { app->config_update_app_receive_data_packet_slot(packets); },
                              Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([] { return trigger_count() == 77; }, watchdog_ms));

    // The deletion happens in the worker's event loop, so `app` must not be used from here on.
    app->deleteLater();
    ASSERT_TRUE(QTest::qWaitFor([] { return message_capture::count("app destroyed") == 1; }, watchdog_ms));
    // Gives the thread time to go on without its app before checking that it still runs.
    QTest::qWait(30);
    EXPECT_TRUE(thread.isRunning());
}

} // namespace
