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

} // namespace
