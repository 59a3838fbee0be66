// The numeric monitor's display app between its window and the real link
// controller, which drives scripted link operations: the stream switches on
// the wire and which batches reach the window.

#include "tools/numeric/numeric_display_app.h"

#include "link/communication_app.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/fake_link_test.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <memory>

namespace {

constexpr int tick_wait_ms = 5000;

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

TEST_F(numeric_display_app_test, only_whole_demodulator_batches_reach_a_shown_window)
{
    const QVector<rxy_measure_info_t> records = {record_with(1), record_with(2)};
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records));
    EXPECT_TRUE(app->records_since_tick().isEmpty()) << "not shown";

    app->show();
    app_measure_batch_ptr short_batch = batch_of(records);
    short_batch->size = 2 * 445 - 1;
    app->numeric_display_app_receive_xy_data_packet_slot(short_batch);
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records, app_measure_signal_info_t::type_raw_sample));
    app->numeric_display_app_receive_xy_data_packet_slot(app_measure_batch_ptr());
    EXPECT_TRUE(app->records_since_tick().isEmpty());

    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records));
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of({record_with(3)}));
    ASSERT_EQ(app->records_since_tick().size(), 3);
    EXPECT_EQ(double(app->records_since_tick()[2].r[0]), 3.0);

    // The tick empties the buffer, docked or not.
    QTRY_VERIFY_WITH_TIMEOUT(app->records_since_tick().isEmpty(), tick_wait_ms);
    app->close();
    app->numeric_display_app_receive_xy_data_packet_slot(batch_of(records));
    EXPECT_TRUE(app->records_since_tick().isEmpty()) << "closed";
}

// A window that cannot tick drops past its bound exactly the records it
// received and no longer holds: the oldest, counted once each, however the
// backlog came in (the same shared batch arriving many times here).
TEST_F(numeric_display_app_test, the_dropped_count_is_the_records_the_window_really_dropped)
{
    constexpr int per_batch = 10000;
    constexpr int batches = 25;
    QVector<rxy_measure_info_t> records;
    for (int i = 0; i < per_batch; ++i)
        records.append(record_with(i));
    const app_measure_batch_ptr batch = batch_of(records);
    app->show();
    const qint64 dropped_before = app->intake().dropped();
    for (int b = 0; b < batches; ++b)
        app->numeric_display_app_receive_xy_data_packet_slot(batch); // no tick runs meanwhile

    const qint64 received = qint64(per_batch) * batches;
    const qint64 held = app->intake().held();
    ASSERT_GT(held, 0);
    ASSERT_LT(held, received);
    EXPECT_EQ(app->intake().dropped() - dropped_before, received - held);
    // What is kept is the newest: the first kept record is the first after the dropped ones.
    const QVector<rxy_measure_info_t> kept = app->records_since_tick();
    ASSERT_EQ(kept.size(), held);
    EXPECT_EQ(double(kept.first().r[0]), double((received - held) % per_batch));
    EXPECT_EQ(double(kept.last().r[0]), double(per_batch - 1));

    // A tick takes or discards what is held; neither counts as dropped.
    QTRY_VERIFY_WITH_TIMEOUT(app->intake().held() == 0, tick_wait_ms);
    EXPECT_EQ(app->intake().dropped() - dropped_before, received - held);
    app->close();
}

} // namespace
