// The numeric monitor's intake and record pick for one batch of 10,000
// demodulator records, the most a 100 kHz stream brings in one 100 ms tick:
//   intake: the display app's batch slot, which weighs each record of the
//           batch for the pick and lets the batch go;
//   pick:   the window's choice of the record to show among them, with the
//           oscillator read-back from the parameter store;
//   tick:   the batch slot, then the display step that hands the picked
//           record on (the queued tile update itself is left out, it runs
//           once per tick whatever the batch size);
//   memcpy: the bare copy of the batch's bytes, for scale.
// Records are 10 us apart, so each batch spans 0.1 s of instrument time.

#include "tools/numeric/numeric_display_app.h"

#include "link/app_measure_signal_info_t.h"
#include "model/instrument_description.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double clock_hz = 1e8;
constexpr uint64_t ticks_per_record = 1000; // 10 us

QVector<rxy_measure_info_t> stream_records(int count, uint64_t first_tick)
{
    QVector<rxy_measure_info_t> records(count);
    for (int i = 0; i < count; ++i) {
        rxy_measure_info_t &record = records[i];
        std::memset(&record, 0, sizeof record);
        for (int j = 0; j < 8; ++j) {
            record.r[j] = 1e-3 * (j + 1);
            record.x[j] = 1e-3 * j;
        }
        record.osc_freq[0] = 1234.5;
        record.timestamp = first_tick + uint64_t(i) * ticks_per_record;
    }
    return records;
}

void describe_instrument()
{
    instrument_description &description = instrument_description_instance();
    description.model = QStringLiteral("DA2011");
    description.instrument_channels = 2;
    description.dds_clock = clock_hz;
    for (int channel = 0; channel < 8; ++channel)
        description.lock_in.demodulators.insert(instrument_channel_key(channel), demodulator_description());
}

// A built numeric monitor docked in a pane, shown as far as its app knows.
struct docked_monitor {
    QTabWidget pane;
    numeric_display_app *app = new numeric_display_app(nullptr, QString());

    docked_monitor()
    {
        describe_instrument();
        app->interface_build_slot(QString());
        pane.addTab(app, QStringLiteral("Numeric"));
        pane.show();
    }
};

app_measure_batch_ptr batch_of(const QVector<rxy_measure_info_t> &records)
{
    return make_measure_batch(app_measure_signal_info_t::type_demodulator, records.constData(),
                              std::size_t(records.size()), sizeof(rxy_measure_info_t));
}

void memcpy_batch(benchmark::State &state)
{
    const QVector<rxy_measure_info_t> records = stream_records(int(state.range(0)), 0);
    const std::size_t bytes = std::size_t(records.size()) * sizeof(rxy_measure_info_t);
    for (auto _ : state) {
        std::vector<char> copy(bytes);
        std::memcpy(copy.data(), records.constData(), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void intake_batch(benchmark::State &state)
{
    docked_monitor monitor;
    const app_measure_batch_ptr batch = batch_of(stream_records(int(state.range(0)), 0));
    for (auto _ : state) {
        monitor.app->numeric_display_app_receive_xy_data_packet_slot(batch);
        state.PauseTiming();
        monitor.app->display_step();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each iteration's batch follows the one before in instrument time, as a
// stream's batches do.
void pick_batch(benchmark::State &state)
{
    docked_monitor monitor;
    const int count = int(state.range(0));
    std::vector<QVector<rxy_measure_info_t>> batches;
    for (int i = 0; i < 16; ++i)
        batches.push_back(stream_records(count, uint64_t(i) * uint64_t(count) * ticks_per_record));
    rxy_measure_info_t shown;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(monitor.app->newest_record(batches[next], shown));
        next = (next + 1) % batches.size();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void tick_batch(benchmark::State &state)
{
    docked_monitor monitor;
    const int count = int(state.range(0));
    std::vector<app_measure_batch_ptr> batches;
    for (int i = 0; i < 16; ++i)
        batches.push_back(batch_of(stream_records(count, uint64_t(i) * uint64_t(count) * ticks_per_record)));
    std::size_t next = 0;
    for (auto _ : state) {
        monitor.app->numeric_display_app_receive_xy_data_packet_slot(batches[next]);
        monitor.app->display_step();
        next = (next + 1) % batches.size();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(memcpy_batch)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(intake_batch)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(pick_batch)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(tick_batch)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
