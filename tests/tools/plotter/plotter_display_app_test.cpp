// The plotter's display app: its stream switches "HTON", demodulator-record
// batches only while shown, and the export requests as the recorder takes
// them. What every display app shares is tested with display_app_core.

#include "tools/plotter/plotter_display_app.h"
#include "tests/common/serve_save_requests.h"
#include "tests/common/edited_instrument.h"
#include "tests/tools/plotter/plotter_test_support.h"

#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/lock_in_math.h"
#include "model/sys_config_types.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Runs the plotter window without an instrument or a recorder: tests call its slots directly, run
// its refresh by hand with tick(), and read the result from the first graph, the intake's counts
// and the signals it sent. Stream switches and save requests go into one log in the order they
// were emitted, and the requests themselves are kept in saved. A test that wants points drawn
// builds the interface and shows the window before it delivers a batch, then ticks, since a batch
// that arrives while the window is hidden is lost to the graph.
class plotter_display_app_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int32_t divider = 1000;
        store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
        app = new plotter_display_app(&owner, QString());
        // Hidden before the signals are connected, so the log starts empty and a stream switch in
        // it comes from what the test does.
        app->hide();
        // Connected without a receiver object, these lambdas run inside the emit itself, so the
        // log shows the true order of switches and saves.
        QObject::connect(app, &plotter_display_app::hton_open_signal_sned, [this] { log << "HTON open"; });
        QObject::connect(app, &plotter_display_app::hton_close_signal_sned, [this] { log << "HTON close"; });
        QObject::connect(app, &plotter_display_app::app_sample_data_save_signal_send,
                         [this](const app_save_signal_info_t &request) {
                             log << QStringLiteral("save %1").arg(request.action);
                             saved << request;
                         });
    }
    void TearDown() override
    {
        // The recorder owns the export files it was sent.
        serve_save_requests(saved);
    }
    // As the first tab the app becomes the current page, so showing the tab widget shows it too
    // and sets off its show handling. Adding the tab also makes the tab widget its parent.
    void dock_and_show()
    {
        tabs.addTab(app, QStringLiteral("Plotter"));
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    // Stands in for the refresh timer. Whatever the tick posts is delivered before this returns,
    // so a test can check the outcome on the next line.
    void tick()
    {
        app->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
    }
    static QSharedPointer<app_measure_signal_info_t> batch(int32_t type, const QVector<rxy_measure_info_t> &records)
    {
        return make_measure_batch(type, records.constData(), size_t(records.size()), sizeof(rxy_measure_info_t));
    }
    int drawn_points() const { return app->context()->graphs.at(0)->dataCount(); }

    // Declared first, so the edited instrument is in place before the store and the widgets are
    // constructed and goes away after them.
    edited_instrument two_inputs{"zi2012_capability.json"};
    device_state_store store;
    QWidget owner;
    QTabWidget tabs;
    // Not deleted by the tests: once docked it belongs to the tab widget and goes with it.
    plotter_display_app *app = nullptr;
    QStringList log;
    QVector<app_save_signal_info_t> saved;
};

TEST_F(plotter_display_app_test, its_show_starts_the_record_stream_once_and_its_close_stops_what_its_show_started)
{
    // Closing a window that was never shown must not send a stop for a stream it did not start.
    app->close();
    EXPECT_TRUE(log.isEmpty());
    dock_and_show();
    // A second show of a visible window must not open the stream again, just as the second close
    // below must not stop it twice.
    app->show();
    EXPECT_EQ(log, QStringList({"HTON open"}));
    app->close();
    app->close();
    EXPECT_EQ(log, QStringList({"HTON open", "HTON close"}));
}

TEST_F(plotter_display_app_test, a_shown_window_draws_only_whole_demodulator_record_batches)
{
    app->interface_build_slot(QString());
    ASSERT_TRUE(app->is_built());
    const QVector<rxy_measure_info_t> records = demod_records(0, 50, 1, [](int i) { return i; });
    app->plotter_display_app_receive_xy_data_packet_slot(batch(app_measure_signal_info_t::type_demodulator, records));
    dock_and_show();
    tick();
    EXPECT_EQ(drawn_points(), 0); // the batch came before the show

    QSharedPointer<app_measure_signal_info_t> short_batch = batch(app_measure_signal_info_t::type_demodulator, records);
    // The size counts bytes, so one less cuts into the last of the 50 records, and the whole batch
    // is refused rather than its 49 complete records drawn.
    short_batch->size -= 1;
    for (const auto &received : {batch(app_measure_signal_info_t::type_raw_sample, records), short_batch,
                                 QSharedPointer<app_measure_signal_info_t>()}) {
        app->plotter_display_app_receive_xy_data_packet_slot(received);
        tick();
        EXPECT_EQ(drawn_points(), 0);
    }
    app->plotter_display_app_receive_xy_data_packet_slot(batch(app_measure_signal_info_t::type_demodulator, records));
    tick();
    // The 50 records are 1 ms apart and the graph's step is 10 ms, so those at 0, 10, 20, 30 and
    // 40 ms are drawn. The refused batches have not got in the way of this one.
    EXPECT_EQ(drawn_points(), 5);
}

// Records that come faster than the ticks take them are held as their
// batches, up to the window's bound: past it the oldest go and are
// counted, so a stalled tick neither copies nor keeps the backlog.
TEST_F(plotter_display_app_test, a_backlog_between_ticks_stays_within_the_bound_keeping_the_newest)
{
    app->interface_build_slot(QString());
    dock_and_show();
    constexpr int per_batch = 10000;
    // 25 batches of 10000 make 250000 records, enough to go past the bound whatever its exact
    // value; the checks below rely on that and not on the bound itself.
    constexpr int batches = 25;
    const QSharedPointer<app_measure_signal_info_t> received = batch(
        app_measure_signal_info_t::type_demodulator, demod_records(0, per_batch, 1, [](int i) { return i; }));
    // The count of dropped records runs on, so the test compares the difference.
    const qint64 dropped_before = app->intake().dropped();
    for (int b = 0; b < batches; ++b)
        app->plotter_display_app_receive_xy_data_packet_slot(received); // no tick runs meanwhile

    const qint64 held = app->intake().held();
    ASSERT_GT(held, 0);
    EXPECT_LT(held, qint64(per_batch) * batches);
    // Held and dropped together must give the 250000 received: no record vanishes uncounted.
    EXPECT_EQ(app->intake().dropped() - dropped_before, qint64(per_batch) * batches - held);
    tick();
    // One tick takes the whole backlog, not a share of it.
    EXPECT_EQ(app->intake().held(), 0);
    EXPECT_GT(drawn_points(), 0);
}

TEST_F(plotter_display_app_test, the_export_leaves_as_series_lists_and_a_close_that_holds_only_a_zero_count)
{
    app->interface_build_slot(QString());
    dock_and_show();
    // Three records within 2 ms are less than one thinning step, so a graph would draw just the
    // first. That all three turn up in the export shows it is taken from the records before
    // thinning.
    app->plotter_display_app_receive_xy_data_packet_slot(
        batch(app_measure_signal_info_t::type_demodulator, demod_records(0, 3, 1, [](int i) { return i; })));
    tick();
    // Removes the "HTON open" of the show, leaving what the export itself sends.
    log.clear();
    app->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    tick();
    // Action 0 carries the series and action 2 closes the file, so their order matters to the
    // recorder.
    EXPECT_EQ(log, QStringList({"save 0", "save 2"}));
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].module, save_module_plotter);
    lock_in_math::series_list lists;
    lock_in_math::deserialize_series_lists(saved[0].data, lists);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].size(), 3); // the three records, not the buffer's seed point
    // A pair is the counter's ticks and the value: the third record, 2 ms after the first, with
    // value 2.
    EXPECT_EQ(lists[0][2], qMakePair(qint64(ticks_of_ms(2)), 2.0));
    // Four zero bytes: a count of 0 with no series after it.
    EXPECT_EQ(saved[1].data, QByteArray::fromHex("00000000"));
    // The close has to name the same file as the data, or the recorder could not tell which one is
    // finished.
    EXPECT_EQ(saved[1].file, saved[0].file);
}

TEST_F(plotter_display_app_test, closing_with_an_export_waiting_writes_it_before_the_stream_stops)
{
    app->interface_build_slot(QString());
    dock_and_show();
    log.clear();
    app->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    // No tick runs between the click and this close, so the close itself has to send the waiting
    // export. No records have arrived either, and the data request and the closing one are still
    // both sent.
    app->close();
    EXPECT_EQ(log, QStringList({"save 0", "save 2", "HTON close"}));
}

} // namespace
