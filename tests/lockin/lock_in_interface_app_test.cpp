// The lock-in display app between its window and the real link controller,
// which drives scripted link operations: what reaches the wire, what the
// window is handed and what the recorder would get.

#include "lockin/lock_in_interface_app.h"

#include "link/communication_app.h"
#include "link/data_save_load_file_app.h"
#include "tests/common/record_vector.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/fake_link_test.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// The whole record is zeroed before the two fields are set, so everything else in it has known
// bytes. The tests compare records byte for byte, and a leftover value would make equal records
// differ.
rxy_measure_info_t record_with(double r1, uint64_t timestamp)
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    record.r[0] = r1;
    record.timestamp = timestamp;
    return record;
}

// Copies the vector's storage as raw bytes, so a comparison covers whole records and not just
// chosen fields. It relies on a record taking exactly 445 bytes, with no gap between neighbours:
// two records give 890 bytes.
QByteArray bytes_of(const QVector<rxy_measure_info_t> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.constData()), records.size() * 445);
}

// Unpacks the first argument of emission i. The emission must exist, so callers first wait for it
// or assert the spy's size.
app_event_list events_of(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<app_event_list>();
}

class lock_in_interface_app_test : public fake_link_test
{
protected:
    void SetUp() override
    {
        // QSignalSpy keeps signal arguments as QVariant, so the custom types are registered before
        // a test creates a spy.
        register_app_message_metatypes();
        qRegisterMetaType<app_save_signal_info_t>("app_save_signal_info_t");
        fake.json = restore_description.text;
        ASSERT_FALSE(fake.json.isEmpty());
        app = std::make_unique<lock_in_interface_app>(nullptr, QStringLiteral("/lock_in_display.ini"));
        // As the start-up wiring connects it.
        QObject::connect(app.get(), &lock_in_interface_app::hton_open_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_start_slot);
        QObject::connect(app.get(), &lock_in_interface_app::hton_close_signal_sned, &link,
                         &communication_app::communication_app_xy_tranfser_stop_slot);
        QObject::connect(app.get(), &lock_in_interface_app::app_event_signal_send, &link,
                         &communication_app::communication_app_tranfser_write_slot);
        // A fatal assertion inside a helper only returns from that helper; this wrapper makes
        // SetUp() stop as well. The app's signals are already connected by now, so the link comes
        // up with its wiring complete.
        ASSERT_NO_FATAL_FAILURE(connect_link());
    }

    // Declared before app, so it is built first and destroyed after it.
    edited_instrument restore_description{"da2011_capability.json"};
    std::unique_ptr<lock_in_interface_app> app;
};

TEST_F(lock_in_interface_app_test, one_show_starts_the_stream_once_and_its_close_stops_it)
{
    // Shown again without a close: its tab selected again.
    expect_show_starts_and_close_stops_the_stream(*app);
}

// The controller would send "HTON0;" for a close that followed no show.
TEST_F(lock_in_interface_app_test, a_close_without_a_show_sends_nothing)
{
    expect_a_close_without_a_show_keeps_the_stream(*app);
    // Its own show and close come and go without ending the other's stream.
    app->show();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON1;\r"));
    app->close();
    app->close();
    // The first close answers the show and the second has nothing to answer. Neither may write,
    // because the other user still has the stream open.
    EXPECT_EQ(wire_after_a_pass(), QByteArray());
    // Calling the slot directly plays the part of the other user letting go. That was the last
    // claim on the stream, so this is where the stop command goes out.
    link.communication_app_xy_tranfser_stop_slot();
    EXPECT_EQ(wire_after_a_pass(), QByteArray("HTON0;\r"));
}

TEST_F(lock_in_interface_app_test, window_commands_reach_the_wire_stamped_with_sender_6)
{
    QSignalSpy records(app.get(), &lock_in_interface_app::app_event_signal_send);
    // An empty command is dropped before it becomes a record: two emits here, but one record in
    // the spy below.
    emit app->to_app_config_command_signal(QString());
    emit app->to_app_config_command_signal(QStringLiteral("PHAS3,45"));
    EXPECT_EQ(wire_after_a_pass(), QByteArray("PHAS3,45;\r"));
    ASSERT_EQ(records.size(), 1);
    const auto record = records.at(0).at(0).value<app_config_signal_info_t>();
    EXPECT_EQ(record.type, 6);
    EXPECT_EQ(record.events, app_event_list({{app_event_command, "PHAS3,45"}}));
}

TEST_F(lock_in_interface_app_test, a_load_event_names_the_page_user_and_others_reach_the_window_on_the_tick)
{
    QSignalSpy to_window(app.get(), &lock_in_interface_app::to_manager_event_signal);
    app_config_signal_info_t preset;
    preset.type = app_config_signal_info_t::sender_device_window;
    preset.events = {{app_event_config_load, "preset"}, {app_event_config_save, "preset"}};
    app->app_event_signal_receive_slot(preset);
    // Nothing is passed on inside the call. The save event waits for the tick, and the load event
    // is taken out of the list and kept as the name for the next show.
    EXPECT_EQ(to_window.size(), 0);

    ASSERT_TRUE(to_window.wait(5000));
    EXPECT_EQ(events_of(to_window, 0), app_event_list({{app_event_config_save, "preset"}}));

    app->show();
    app->close();
    app->show();
    // One emission from the tick plus one for each show, close and show makes four. The first show
    // loads the kept name "preset"; the close saves under "last", which then replaces "preset" as
    // the name the second show loads.
    ASSERT_EQ(to_window.size(), 4);
    EXPECT_EQ(events_of(to_window, 1), app_event_list({{app_event_config_load, "preset"}}));
    EXPECT_EQ(events_of(to_window, 2), app_event_list({{app_event_config_save, "last"}}));
    EXPECT_EQ(events_of(to_window, 3), app_event_list({{app_event_config_load, "last"}}));
}

// Only a recording reads the records, so the window records here, its
// requests reaching a recorder as the start-up wiring joins them.
TEST_F(lock_in_interface_app_test, only_whole_demodulator_batches_reach_a_shown_recording_window)
{
    const QVector<rxy_measure_info_t> records = record_vector({record_with(0.5, 100), record_with(0.25, 200)});
    // size_change alters the declared size after the batch is built and leaves the payload alone,
    // so -1 yields a batch that claims less than its two records need.
    const auto batch = [&](int32_t type, int size_change) {
        app_measure_batch_ptr made = make_measure_batch(type, records.constData(), 2, 445);
        made->size = uint32_t(int(made->size) + size_change);
        return made;
    };
    data_save_load_file_app recorder;
    recorder.interface_build_slot(QString());
    QObject::connect(app.get(), &lock_in_interface_app::app_sample_data_save_signal_send, &recorder,
                     &data_save_load_file_app::save_load_file_app_receive_data_packet_slot);
    app->set_recording(true);
    // Fatal on purpose: without a recording the buffer stays empty anyway, and the checks for
    // refused batches below would pass for the wrong reason.
    ASSERT_TRUE(app->is_recording());

    app->app_receive_measure_data_slot(batch(app_measure_signal_info_t::type_demodulator, 0));
    EXPECT_TRUE(app->records_since_tick().isEmpty()) << "not shown";

    app->show();
    app->app_receive_measure_data_slot(batch(app_measure_signal_info_t::type_demodulator, -1));
    app->app_receive_measure_data_slot(batch(app_measure_signal_info_t::type_raw_sample, 0));
    app->app_receive_measure_data_slot(app_measure_batch_ptr());
    EXPECT_TRUE(app->records_since_tick().isEmpty()) << "short, other kind or null";

    app->app_receive_measure_data_slot(batch(app_measure_signal_info_t::type_demodulator, 0));
    // The buffer holds exactly these two records, so the refused batches before them left nothing
    // behind.
    EXPECT_EQ(bytes_of(app->records_since_tick()), bytes_of(records));

    // The window tick empties the buffer whether or not it used it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->records_since_tick().isEmpty(); }, 5000));
    // The stop request goes out while the recorder is still connected, and the direct call then
    // works through its queue before the recorder leaves scope.
    app->stop_recording();
    recorder.process_save_queue();
}

TEST_F(lock_in_interface_app_test, a_recording_request_carries_the_records_as_445_byte_rows)
{
    QSignalSpy requests(app.get(), &lock_in_interface_app::app_sample_data_save_signal_send);
    // The buffer is never opened. The request carries the pointer itself, so comparing addresses
    // is enough.
    QBuffer file;
    save_sample_t<rxy_measure_info_t> save;
    save.save_enable = 1;
    save.tick_count = 7;
    save.action = 0x102;   // only the low byte travels: 2, close
    save.file = &file;
    save.reserved = 0x1ff; // 0xff
    save.module = save_module_lock_in;
    save.text = QStringLiteral("DA2011");
    save.samples = record_vector({record_with(1.5, 10), record_with(2.5, 20)});
    emit app->to_app_save_sample_data_signal(save);

    ASSERT_EQ(requests.size(), 1);
    const auto request = requests.at(0).at(0).value<app_save_signal_info_t>();
    EXPECT_EQ(request.file, &file);
    EXPECT_EQ(request.action, 2);
    EXPECT_EQ(request.reserved, 0xff);
    EXPECT_EQ(request.module, save_module_lock_in);
    EXPECT_EQ(request.text, QStringLiteral("DA2011"));
    EXPECT_EQ(request.data, bytes_of(save.samples));
    // The literal 2 * 445 pins the row size separately from bytes_of(), which builds its expected
    // value with the same factor.
    EXPECT_EQ(request.data.size(), 890);
}

} // namespace
