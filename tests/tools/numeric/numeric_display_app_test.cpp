// The numeric monitor's display app between its window and the real link
// controller, which drives scripted link operations: the stream switches on
// the wire and which batches reach the window.

#include "tools/numeric/numeric_display_app.h"

#include "link/communication_app.h"
#include "link/measure_batch_pool.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/fake_link_test.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWeakPointer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int tick_wait_ms = 5000;
constexpr uint64_t ticks_100_ms = 200000000 / 10; // DA2011 "DDS Clk"

rxy_measure_info_t record_with(double r1)
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    record.r[0] = r1;
    return record;
}

app_measure_batch_ptr batch_of(const QVector<rxy_measure_info_t> &records,
                               int32_t type = app_measure_signal_info_t::type_demodulator)
{
    return make_measure_batch(type, records.constData(), std::size_t(records.size()), sizeof(rxy_measure_info_t));
}

class numeric_display_app_test : public fake_link_test
{
protected:
    void SetUp() override
    {
        fake.json = instrument.text;
        app = std::make_unique<numeric_display_app>(nullptr, QStringLiteral("/lock_in_display.ini"));
        // As the start-up wiring connects it.
        QObject::connect(app.get(), &numeric_display_app::numeric_interface_display_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_start_slot);
        QObject::connect(app.get(), &numeric_display_app::numeric_interface_hide_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_stop_slot);
        ASSERT_NO_FATAL_FAILURE(connect_link());
        app->interface_build_slot(instrument.text);
    }

    edited_instrument instrument{"da2011_capability.json"};
    std::unique_ptr<numeric_display_app> app;
};

TEST_F(numeric_display_app_test, a_show_starts_the_stream_and_its_close_stops_it)
{
    ASSERT_TRUE(app->is_built());
    expect_show_starts_and_close_stops_the_stream(*app);
}

TEST_F(numeric_display_app_test, a_close_without_a_show_sends_nothing)
{
    expect_a_close_without_a_show_keeps_the_stream(*app);
    link.communication_app_xy_tranfser_stop_slot();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON0;\r"));
}

// Records 0.2 s apart at the DA2011's clock: the pick takes each one, so the
// record waiting for the tick is the newest that reached the window.
TEST_F(numeric_display_app_test, only_whole_demodulator_batches_reach_a_shown_window)
{
    const auto numbered = [](std::initializer_list<int> numbers) {
        QVector<rxy_measure_info_t> records;
        for (int n : numbers) {
            records.append(record_with(n));
            records.last().timestamp = uint64_t(n) * 2 * ticks_100_ms;
        }
        return records;
    };
    const QVector<rxy_measure_info_t> records = numbered({1, 2});
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records));
    EXPECT_FALSE(app->record_for_tick()) << "not shown";

    app->show();
    app_measure_batch_ptr short_batch = batch_of(records);
    short_batch->size = 2 * 445 - 1;
    app->numeric_display_app_receive_xy_data_packet_slot(short_batch);
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records, app_measure_signal_info_t::type_raw_sample));
    app->numeric_display_app_receive_xy_data_packet_slot(app_measure_batch_ptr());
    EXPECT_FALSE(app->record_for_tick());

    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records));
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(numbered({3})));
    ASSERT_TRUE(app->record_for_tick());
    EXPECT_EQ(double(app->record_for_tick()->r[0]), 3.0);

    // The tick spends the pick, docked or not.
    QTRY_VERIFY_WITH_TIMEOUT(!app->record_for_tick(), tick_wait_ms);
    app->close();
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(numbered({4})));
    EXPECT_FALSE(app->record_for_tick()) << "closed";
}

// Many batches between two ticks, made by a batch pool as the link makes
// them: the window lets each go as it arrives, so one pool block carries the
// whole stream, and the tick shows the record a pick over all of them takes.
// Records 3 ms apart: every 34th is at least 0.1 s after the one before.
TEST_F(numeric_display_app_test, a_backlog_between_ticks_holds_no_batch_and_the_tick_shows_its_pick)
{
    constexpr int per_batch = 2000;
    constexpr int batches = 25;
    constexpr uint64_t ticks_3_ms = ticks_100_ms * 3 / 100;
    QTabWidget pane;
    pane.addTab(app.get(), QStringLiteral("Numeric"));
    // The fixture deletes the app, never the pane.
    const std::unique_ptr<QWidget, void (*)(QWidget *)> undock(app.get(), [](QWidget *w) { w->setParent(nullptr); });
    pane.show();
    QSignalSpy shown(app.get(), &numeric_hs_manager::monitor_numeric_display_data_sned);

    measure_batch_pool pool;
    QVector<QWeakPointer<app_measure_signal_info_t>> sent;
    QVector<rxy_measure_info_t> records(per_batch);
    for (int b = 0; b < batches; ++b) {
        for (int i = 0; i < per_batch; ++i) {
            const int n = b * per_batch + i;
            records[i] = record_with(n);
            records[i].timestamp = uint64_t(n) * ticks_3_ms;
        }
        app_measure_batch_ptr batch = pool.make(app_measure_signal_info_t::type_demodulator, records.constData(),
                                                size_t(per_batch), sizeof(rxy_measure_info_t));
        sent.append(batch);
        app->numeric_display_app_receive_xy_data_packet_slot(batch); // no tick runs meanwhile
        batch.reset();
        EXPECT_EQ(pool.kept_count(), 1) << "batch " << b;
    }
    EXPECT_TRUE(std::all_of(sent.cbegin(), sent.cend(), [](const auto &batch) { return batch.isNull(); }));

    constexpr int newest_taken = (batches * per_batch - 1) / 34 * 34;
    ASSERT_TRUE(app->record_for_tick());
    EXPECT_EQ(double(app->record_for_tick()->r[0]), double(newest_taken));
    app->display_step();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(double(shown.at(0).at(0).value<rxy_measure_info_t>().r[0]), double(newest_taken));
    app->close();
}

} // namespace
