#include "link/analysis_packet_app.h"
#include "link/analysis_packet_thread.h"
#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/communication_sample_thread.h"
#include "link/ethernet_driver.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "tests/sim/sim_stream_decoder.h"
#include "tests/common/hang_watchdog.h"
#include "tests/sim/sim_test_peer.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <memory>

namespace {

double thread_cpu_ms(pthread_t thread)
{
    clockid_t clock;
    timespec now{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return -1;
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The controller on its two link threads, driving the real transport against
// the simulated instrument over its pseudo-terminal (0) and TCP on loopback (1).
// This thread plays the GUI thread: it serves the Ethernet driver's events
// while it waits.
class communication_app_sim_test : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        type = GetParam();
        saved_description = instrument_description_copy(instrument_description_instance());
        ASSERT_TRUE(sim.start(QStringLiteral("DA2011")));
        saved_endpoints = ethernet_driver::current_endpoints();
        // Discovery goes to the discard port: the idle polls find nothing
        // and never hold a connect back.
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = 9;
        loopback.link_port = sim.tcp_port;
        ethernet_driver::set_endpoints_for_tests(loopback);

        app = std::make_unique<communication_app>();
        record_signals();
        sample = std::make_unique<communication_sample_thread>(
            nullptr, nullptr, communication_sample_thread::default_sleep_interval_ms, app.get());
        response = std::make_unique<communication_response_thread>(
            nullptr, communication_response_thread::default_sleep_interval_ms, app.get());
        sample->start(communication_sample_thread::start_priority);
        response->start(communication_response_thread::start_priority);
    }

    void TearDown() override
    {
        response.reset();
        sample.reset();
        app.reset();
        ethernet_driver::set_endpoints_for_tests(saved_endpoints);
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = saved_description;
    }

    void record_signals()
    {
        QObject::connect(app.get(), &communication_app::communication_app_connect_result_signal, &receiver,
                         [this](uchar result, const QString &identity) {
                             connect_events.append(QStringLiteral("%1:%2").arg(result).arg(identity.trimmed()));
                             if (result == communication_app::connect_finished)
                                 model_at_result =
                                     instrument_description_copy(instrument_description_instance()).model;
                         });
        QObject::connect(app.get(), &communication_app::communication_app_instrument_info_signal, &receiver,
                         [this](const QString &json) { connect_events.append(json.isEmpty() ? "no info" : "info"); });
        QObject::connect(app.get(), &communication_app::communication_app_sample_data_signal, &receiver,
                         [this](const QByteArray &data) {
                             stream += data;
                             decoder.decode(stream);
                         });
        // Runs in the sample thread: remembers which thread reads the stream.
        QObject::connect(app.get(), &communication_app::communication_app_sample_data_signal, app.get(),
                         [this](const QByteArray &) { sample_thread_id = pthread_self(); }, Qt::DirectConnection);
        QObject::connect(app.get(), &communication_app::communication_app_transfer_anomaly_send, &receiver,
                         [this] { ++anomalies; });
        QObject::connect(app.get(), &communication_app::communication_app_burn_signal, &receiver,
                         [this](int value) { burn_reports.push_back(value); });
    }

    // Joins the sample thread when it leaves scope. An analysis app takes the
    // stream in that thread, so one declared before this goes only after it.
    struct sample_thread_joiner {
        std::unique_ptr<communication_sample_thread> &thread;
        ~sample_thread_joiner() { thread.reset(); }
    };

    QString device() const { return type == 0 ? sim.pty_path : QStringLiteral("127.0.0.1"); }

    template <typename P>
    bool wait_for(P done, int timeout_ms)
    {
        return QTest::qWaitFor(done, timeout_ms);
    }

    bool wait_for_state(qint32 state, int timeout_ms)
    {
        return wait_for([&] { return app->current_link_state() == state; }, timeout_ms);
    }

    // Connects to `text` and returns the final identity text (empty on failure).
    QString connect_to(const QString &text)
    {
        connect_events.clear();
        app->communication_app_connect_device_set_slot(text, uchar(type));
        const bool finished = wait_for([this] { return connect_events.join(' ').contains("101:"); }, watchdog_ms);
        return finished ? connect_events.last().mid(4) : QStringLiteral("(no result)");
    }

    bool connect_instrument()
    {
        return !connect_to(device()).isEmpty() && wait_for_state(communication_app::link_connected_idle, watchdog_ms);
    }

    int frames() const { return decoder.frame_payloads.size(); }

    // Whole records in what this test's own reading of the stream holds
    // back: it takes every whole record as it comes, unless one it cannot
    // take (a damaged length) holds it, and the ones after that one wait too.
    int whole_records_held() const { return stream.count(QByteArrayLiteral("\r\n0\r\n\r\n")); }

    // True when no frame arrives for quiet_ms.
    bool stream_stops(int quiet_ms)
    {
        serve(300); // frames already under way
        const int before = frames();
        serve(quiet_ms);
        return frames() == before;
    }

    // True when no frame follows the instrument's answer to a stream stop,
    // `answers` being the number of status lines before the stop: the stream
    // is in order, so the frames sent before the answer are all here with it.
    bool stream_stops_at_answer(int answers)
    {
        if (!wait_for([&] { return decoder.status_lines.size() > answers; }, watchdog_ms))
            return false;
        serve(300); // room for frames of a stream that still runs
        return frames() == decoder.frames_before_status.at(answers);
    }

    void serve(int ms) { QTest::qWait(ms); }

    void command(std::initializer_list<QString> texts)
    {
        app_config_signal_info_t info;
        info.type = app_config_signal_info_t::sender_display;
        for (const QString &text : texts)
            info.events.append({app_event_command, text});
        app->communication_app_tranfser_write_slot(info);
    }

    int type = 0;
    sim_test_peer sim;
    ethernet_driver::endpoints saved_endpoints;
    instrument_description saved_description;
    QObject receiver;
    std::unique_ptr<communication_app> app;
    std::unique_ptr<communication_sample_thread> sample;
    std::unique_ptr<communication_response_thread> response;

    QStringList connect_events;
    QString model_at_result;
    QByteArray stream;
    sim_stream_decoder decoder;
    std::atomic<pthread_t> sample_thread_id{0};
    int anomalies = 0;
    std::vector<int> burn_reports;
};

TEST_P(communication_app_sim_test, connect_reports_progress_with_the_description_read_before_the_result)
{
    const QString identity = connect_to(device());
    ASSERT_TRUE(identity.contains("DA2011")) << identity.toStdString();
    EXPECT_EQ(connect_events, QStringList({"30:", "100:" + identity, "info", "101:" + identity}));
    EXPECT_EQ(model_at_result, QStringLiteral("DA2011"));
    EXPECT_TRUE(wait_for_state(communication_app::link_connected_idle, watchdog_ms));
}

TEST_P(communication_app_sim_test, connect_to_no_instrument_fails_and_returns_to_idle)
{
    const QString nowhere = type == 0 ? QStringLiteral("/dev/pts/no-such-terminal") : QStringLiteral("127.0.0.3");
    EXPECT_TRUE(connect_to(nowhere).isEmpty());
    EXPECT_EQ(connect_events, QStringList({"30:", "101:"}));
    EXPECT_TRUE(wait_for_state(communication_app::link_idle_poll, watchdog_ms));
    EXPECT_TRUE(connect_instrument());
}

TEST_P(communication_app_sim_test, commands_of_one_message_go_out_as_one_accepted_line)
{
    ASSERT_TRUE(connect_instrument());
    command({"PHAS1,10", "SENS1,3"});
    EXPECT_TRUE(wait_for([this] { return !decoder.status_lines.isEmpty(); }, watchdog_ms));
    serve(300);
    EXPECT_EQ(decoder.status_lines, QList<QByteArray>({"success\r"}));
}

TEST_P(communication_app_sim_test, stream_runs_while_any_window_still_uses_it)
{
    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    app->communication_app_xy_tranfser_start_slot();
    ASSERT_TRUE(wait_for([this] { return frames() > 0; }, watchdog_ms));
    app->communication_app_xy_tranfser_stop_slot();
    const int before = frames();
    EXPECT_TRUE(wait_for([&] { return frames() > before + 100; }, watchdog_ms)) << "one user left";
    const int answers = decoder.status_lines.size();
    app->communication_app_xy_tranfser_stop_slot();
    EXPECT_TRUE(stream_stops_at_answer(answers));
}

TEST_P(communication_app_sim_test, disconnect_stops_the_streams_and_a_new_connect_works)
{
    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    app->communication_app_adc_tranfser_start_slot();
    ASSERT_TRUE(wait_for([this] { return frames() > 0 && !decoder.adc_payloads.isEmpty(); }, watchdog_ms));
    app->communication_app_disconnect_device_set_slot();
    EXPECT_TRUE(wait_for_state(communication_app::link_idle_poll, watchdog_ms));
    EXPECT_TRUE(stream_stops(500));
    EXPECT_TRUE(connect_instrument());
    // The new link starts with both streams off.
    EXPECT_TRUE(stream_stops(500));
}

// Connect, disconnect and connect again in quick succession, as a user or a
// script may: the second connect comes while the disconnect still waits for
// the link, busy with the first connect. The link closes, then connects
// again; the caller is not left waiting for a result.
TEST_P(communication_app_sim_test, a_connect_asked_while_a_disconnect_is_pending_is_carried_out)
{
    connect_events.clear();
    app->communication_app_connect_device_set_slot(device(), uchar(type));
    // The first connect step has begun and goes on for a second at least.
    ASSERT_TRUE(wait_for([this] { return !connect_events.isEmpty(); }, watchdog_ms));
    app->communication_app_disconnect_device_set_slot();
    app->communication_app_connect_device_set_slot(device(), uchar(type));

    const auto finals = [this] { return connect_events.filter(QRegularExpression(QStringLiteral("^101:"))); };
    EXPECT_TRUE(wait_for([&] { return finals().size() == 2; }, watchdog_ms)) << connect_events.join(' ').toStdString();
    EXPECT_TRUE(finals().value(1).contains(QStringLiteral("DA2011"))) << connect_events.join(' ').toStdString();
    EXPECT_TRUE(wait_for_state(communication_app::link_connected_idle, watchdog_ms));
    command({"PHAS1,10"});
    EXPECT_TRUE(wait_for([this] { return decoder.status_lines.contains("success\r"); }, watchdog_ms));
}

TEST_P(communication_app_sim_test, stream_reaches_the_analysis_app_as_batches)
{
    qRegisterMetaType<QSharedPointer<app_measure_signal_info_t>>("QSharedPointer<app_measure_signal_info_t>");
    analysis_packet_app analysis;
    analysis_packet_thread analysis_thread(nullptr, nullptr, 50, &analysis);
    analysis.moveToThread(&analysis_thread);
    analysis.attach_link(app.get());
    const sample_thread_joiner joiner{sample};
    int batches = 0;
    qint64 records = 0;
    QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                     [&](QSharedPointer<app_measure_signal_info_t> batch) {
                         if (!batch)
                             return;
                         ++batches;
                         EXPECT_EQ(batch->type, app_measure_signal_info_t::type_demodulator);
                         records += batch->count;
                     });
    analysis_thread.start(QThread::HighPriority);
    // The record rate the simulated instrument starts with, as the
    // configuration intake would store it: the time-stamp filter needs it.
    int32_t divider = 1000;
    device_state_store().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);

    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    EXPECT_TRUE(wait_for([&] { return batches >= 3; }, watchdog_ms));
    EXPECT_GT(records, batches); // many records per batch, not one signal per record
    app->communication_app_disconnect_device_set_slot();
    EXPECT_TRUE(wait_for_state(communication_app::link_idle_poll, watchdog_ms));
    analysis_thread.exit();
    analysis_thread.wait();
    divider = 0;
    device_state_store().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
}

// One damaged hex digit makes a record announce a megabyte more than it
// holds; then the stream stops, so nothing ever fills that megabyte. The
// pipeline gives the record up, reports the loss, and the records that
// followed it still arrive.
TEST_P(communication_app_sim_test, record_with_a_damaged_length_is_given_up_and_the_records_after_it_arrive)
{
    qRegisterMetaType<QSharedPointer<app_measure_signal_info_t>>("QSharedPointer<app_measure_signal_info_t>");
    analysis_packet_app analysis;
    analysis_packet_thread analysis_thread(nullptr, nullptr, 50, &analysis);
    analysis.moveToThread(&analysis_thread);
    analysis.attach_link(app.get());
    const sample_thread_joiner joiner{sample};
    QStringList events; // "batch" and "loss 0/1" in arrival order
    QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                     [&](QSharedPointer<app_measure_signal_info_t> batch) {
                         if (batch && batch->count > 0)
                             events.append("batch");
                     });
    QObject::connect(&analysis, &analysis_packet_app::data_lose_signal, &receiver,
                     [&](const app_config_signal_info_t &info) { events.append("loss " + info.events.value(0).second); });
    analysis_thread.start(QThread::HighPriority);
    int32_t divider = 1000;
    device_state_store().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);

    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    ASSERT_TRUE(wait_for([&] { return events.count("batch") >= 2; }, watchdog_ms));
    ASSERT_TRUE(sim.control("corrupt 1048576"));
    // The stream stops only once a record has followed the damaged one: on a
    // loaded machine the instrument may send none in any given time.
    ASSERT_TRUE(wait_for([&] { return whole_records_held() >= 2; }, watchdog_ms))
        << "no record followed the damaged one; events: " << events.join(", ").toStdString();
    app->communication_app_xy_tranfser_stop_slot();

    // The loss is reported, and the records held behind the damaged one come after it.
    const auto batch_after_loss = [&] {
        const int loss = events.indexOf("loss 1");
        return loss >= 0 && events.indexOf("batch", loss) > loss;
    };
    EXPECT_TRUE(wait_for(batch_after_loss, watchdog_ms)) << events.join(", ").toStdString();

    app->communication_app_disconnect_device_set_slot();
    EXPECT_TRUE(wait_for_state(communication_app::link_idle_poll, watchdog_ms))
        << "after the disconnect the link is still in state " << app->current_link_state();
    analysis_thread.exit();
    analysis_thread.wait();
    divider = 0;
    device_state_store().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
}

TEST_P(communication_app_sim_test, pulled_link_is_reported_once_without_a_busy_loop)
{
    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    ASSERT_TRUE(wait_for([this] { return frames() > 0 && sample_thread_id != pthread_t(0); }, watchdog_ms));

    ASSERT_TRUE(sim.control("close"));
    ASSERT_TRUE(wait_for([this] { return anomalies > 0; }, watchdog_ms));
    const double cpu_before = thread_cpu_ms(sample_thread_id);
    serve(1000);
    const double cpu_ms = thread_cpu_ms(sample_thread_id) - cpu_before;
    EXPECT_LT(cpu_ms, 100.0) << "sample thread CPU time in 1 s after the link was lost";
    EXPECT_EQ(anomalies, 1);
    EXPECT_EQ(app->current_link_state(), communication_app::link_connected_idle);

    app->communication_app_disconnect_device_set_slot();
    EXPECT_TRUE(wait_for_state(communication_app::link_idle_poll, watchdog_ms));
    // The peer announced its new pseudo-terminal when it closed the old one;
    // any control request reads that line.
    ASSERT_TRUE(sim.control("garbage off"));
    EXPECT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    const int before = frames();
    EXPECT_TRUE(wait_for([&] { return frames() > before; }, watchdog_ms));
    EXPECT_EQ(anomalies, 1);
}

TEST_P(communication_app_sim_test, firmware_image_burns_with_progress_and_final_size)
{
    ASSERT_TRUE(connect_instrument());
    // A window uses the demodulator stream.
    app->communication_app_xy_tranfser_start_slot();
    ASSERT_TRUE(wait_for([this] { return frames() > 0; }, watchdog_ms));
    app->communication_app_burn_flash_start_slot(QByteArray(100000, '\x3c'));
    ASSERT_TRUE(wait_for([this] { return !burn_reports.empty() && burn_reports.back() == 100000; }, watchdog_ms));
    std::vector<int> expected;
    for (int sent = 3072; sent < 100000; sent += 3072)
        expected.push_back(sent);
    expected.push_back(100000);
    EXPECT_EQ(burn_reports, expected);
    // The transfer ends by switching the window's stream back on, and adds
    // no user of its own: the window's close switches the stream off.
    const int before = frames();
    EXPECT_TRUE(wait_for([&] { return frames() > before; }, watchdog_ms));
    EXPECT_EQ(app->current_link_state(), communication_app::link_connected_idle);
    const int answers = decoder.status_lines.size();
    app->communication_app_xy_tranfser_stop_slot();
    EXPECT_TRUE(stream_stops_at_answer(answers));
}

TEST_P(communication_app_sim_test, abort_mid_image_ends_the_update_and_keeps_the_link)
{
    ASSERT_TRUE(connect_instrument());
    app->communication_app_xy_tranfser_start_slot();
    app->communication_app_burn_flash_start_slot(QByteArray(1000000, '\x3c'));
    ASSERT_TRUE(wait_for([this] { return burn_reports.size() >= 2; }, watchdog_ms));
    app->communication_app_burn_flash_close_slot();
    EXPECT_TRUE(wait_for_state(communication_app::link_connected_idle, watchdog_ms));
    EXPECT_LT(burn_reports.back(), 1000000);
    EXPECT_GT(burn_reports.back(), 0);
    EXPECT_TRUE(wait_for([this] { return frames() > 0; }, watchdog_ms));
}

TEST_P(communication_app_sim_test, silent_instrument_ends_the_burn_with_failure)
{
    ASSERT_TRUE(connect_instrument());
    app->set_burn_reply_timeout_for_tests(1000);
    app->communication_app_burn_flash_start_slot(QByteArray(20000, '\x3c'));
    ASSERT_TRUE(wait_for([this] { return !burn_reports.empty(); }, watchdog_ms));
    // Silent until the burn has failed, however slowly this machine runs.
    ASSERT_TRUE(sim.control("stall 600000"));
    EXPECT_TRUE(wait_for([this] { return burn_reports.back() == -1; }, watchdog_ms));
    ASSERT_TRUE(sim.control("stall 0"));
    EXPECT_EQ(std::count(burn_reports.begin(), burn_reports.end(), -1), 1);
    EXPECT_TRUE(wait_for_state(communication_app::link_connected_idle, watchdog_ms));
}

TEST_P(communication_app_sim_test, link_threads_stop_while_a_read_waits)
{
    ASSERT_TRUE(connect_instrument());
    serve(300); // no stream: the sample read waits for data
    hang_watchdog watchdog("stopping the link threads during a waiting read");
    response.reset();
    sample.reset();
}

INSTANTIATE_TEST_SUITE_P(links, communication_app_sim_test, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("pty") : std::string("tcp");
                         });

} // namespace
