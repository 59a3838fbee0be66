// Measured run of the whole receive path: the simulated instrument floods
// demodulator frames over TCP on loopback; the link controller's sample
// thread reads them, the analysis thread cuts and decodes them, and the
// batches arrive in this (GUI) thread. Reports the records per second that
// reach the analysis output, the records lost on the way (gaps in the time
// stamps) and the CPU time of each thread involved.

#include "link/analysis_packet_app.h"
#include "link/analysis_packet_thread.h"
#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/communication_sample_thread.h"
#include "link/ethernet_driver.h"
#include "model/device_state_store.h"
#include "model/measurement_records.h"
#include "tests/sim/sim_test_peer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstring>

namespace {

double thread_cpu_s(pthread_t thread)
{
    clockid_t clock;
    timespec now{};
    if (thread == pthread_t(0) || pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double own_cpu_s()
{
    return thread_cpu_s(pthread_self());
}

// Time stamps are DDS ticks; consecutive records lie `step` ticks apart.
struct record_counter {
    uint64_t step = 0;
    uint64_t last = 0;
    bool started = false;
    qint64 records = 0;
    qint64 lost = 0;

    void add(const app_measure_signal_info_t &batch)
    {
        for (uint32_t i = 0; i < batch.count; ++i) {
            uint64_t stamp;
            std::memcpy(&stamp, batch.data() + i * sizeof(rxy_measure_info_t)
                                    + offsetof(rxy_measure_info_t, timestamp), sizeof stamp);
            if (started && stamp > last + step)
                lost += qint64((stamp - last) / step) - 1;
            last = stamp;
            started = true;
            ++records;
        }
    }
};

void flood_over_tcp(benchmark::State &state)
{
    constexpr int divider = 1;       // record clock 1 MHz
    constexpr uint64_t step = 200;   // DDS ticks per record at 200 MHz
    const int measure_ms = int(state.range(0));

    sim_test_peer sim;
    if (!sim.start(QStringLiteral("DA2011"), {"--no-pty", "--flood", "--config-interval-ms", "100000"})) {
        state.SkipWithError("simulated instrument did not start");
        return;
    }
    ethernet_driver::endpoints loopback;
    loopback.discovery_address = QHostAddress::LocalHost;
    loopback.discovery_port = 9;
    loopback.link_port = sim.tcp_port;
    ethernet_driver::set_endpoints_for_tests(loopback);
    qRegisterMetaType<QSharedPointer<app_measure_signal_info_t>>("QSharedPointer<app_measure_signal_info_t>");
    int32_t stored_divider = divider;
    device_state_store().set_lock_in_parameter(&stored_divider, cfg_lock_in_trigger_rate_divider, 0, 0);

    communication_app app;
    analysis_packet_app analysis;
    analysis_packet_thread analysis_thread(nullptr, nullptr, 50, &analysis);
    analysis.moveToThread(&analysis_thread);
    std::atomic<pthread_t> sample_id{0}, response_id{0}, analysis_id{0};
    QObject receiver;
    record_counter counter;
    counter.step = step;
    QObject::connect(&app, &communication_app::communication_app_sample_data_signal, &analysis,
                     &analysis_packet_app::analysis_packet_app_receive_data_packet_slot);
    QObject::connect(&app, &communication_app::communication_app_instrument_info_signal, &analysis,
                     &analysis_packet_app::interface_build_slot);
    QObject::connect(&app, &communication_app::communication_app_sample_data_signal, &app,
                     [&](const QByteArray &) { sample_id = pthread_self(); }, Qt::DirectConnection);
    QObject::connect(&app, &communication_app::communication_app_connect_result_signal, &app,
                     [&](uchar, const QString &) { response_id = pthread_self(); }, Qt::DirectConnection);
    QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &analysis,
                     [&](const QSharedPointer<app_measure_signal_info_t> &) { analysis_id = pthread_self(); },
                     Qt::DirectConnection);
    QObject::connect(&analysis, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                     [&](QSharedPointer<app_measure_signal_info_t> batch) {
                         if (batch)
                             counter.add(*batch);
                     });

    communication_sample_thread sample(nullptr, nullptr, communication_sample_thread::default_sleep_interval_ms, &app);
    communication_response_thread response(nullptr, communication_response_thread::default_sleep_interval_ms, &app);
    sample.start(communication_sample_thread::start_priority);
    response.start(communication_response_thread::start_priority);
    analysis_thread.start(QThread::HighPriority);

    app.communication_app_connect_device_set_slot(QStringLiteral("127.0.0.1"), 1);
    if (!QTest::qWaitFor([&] { return app.current_link_state() == communication_app::link_connected_idle; }, 20000)) {
        state.SkipWithError("no connection");
        return;
    }
    app_config_signal_info_t divider_command;
    divider_command.type = app_config_signal_info_t::sender_display;
    divider_command.events.append({app_event_command, QStringLiteral("HTSI%1").arg(divider)});
    app.communication_app_tranfser_write_slot(divider_command);
    app.communication_app_xy_tranfser_start_slot();
    QTest::qWait(1000); // warm-up

    for (auto _ : state) {
        const qint64 records_before = counter.records;
        const qint64 lost_before = counter.lost;
        const double cpu_before[4] = {thread_cpu_s(sample_id), thread_cpu_s(response_id),
                                      thread_cpu_s(analysis_id), own_cpu_s()};
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(measure_ms);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["records_per_s"] = double(counter.records - records_before) / seconds;
        state.counters["records_lost"] = double(counter.lost - lost_before);
        state.counters["cpu_sample_thread_s"] = thread_cpu_s(sample_id) - cpu_before[0];
        state.counters["cpu_response_thread_s"] = thread_cpu_s(response_id) - cpu_before[1];
        state.counters["cpu_analysis_thread_s"] = thread_cpu_s(analysis_id) - cpu_before[2];
        state.counters["cpu_gui_thread_s"] = own_cpu_s() - cpu_before[3];
    }

    app.communication_app_disconnect_device_set_slot();
    QTest::qWaitFor([&] { return app.current_link_state() == communication_app::link_idle_poll; }, 3000);
    analysis_thread.exit();
    analysis_thread.wait();
}
BENCHMARK(flood_over_tcp)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
