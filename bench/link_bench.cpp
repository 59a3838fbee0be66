// Throughput of the response-stream parser and of the packet analysis on
// instrument-like streams. Each size runs at 1x and 10x to show linear cost.

#include "link/analysis_packet_manager.h"
#include "link/chunk_response_parser.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>

namespace {

QByteArray chunk(const QByteArray &payload)
{
    return QByteArray::number(payload.size(), 16).rightJustified(8, '0') + "\r\n" + payload + "\r\n";
}

// Kind-1 records of 4096 bytes of ADC words, with a status line now and then.
QByteArray adc_stream(qsizetype bytes)
{
    QByteArray words(4096, '\0');
    for (int i = 0; i < words.size(); ++i)
        words[i] = char(i * 31);
    const QByteArray record = chunk("1") + chunk(words) + "0\r\n\r\n";
    QByteArray stream;
    stream.reserve(int(bytes + record.size()));
    for (int n = 0; stream.size() < bytes; ++n)
        stream += (n % 64 == 63) ? QByteArray("success\r") + record : record;
    return stream;
}

void parse_adc_stream(benchmark::State &state)
{
    const QByteArray stream = adc_stream(state.range(0));
    chunk_response_parser parser;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray buffer(stream.constData(), stream.size()); // unshared, as the receive buffer is
        parser.take_adc_words();
        state.ResumeTiming();
        benchmark::DoNotOptimize(parser.parse_and_sort(buffer, 2));
        benchmark::DoNotOptimize(buffer.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(parse_adc_stream)->Arg(2 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// Kind-0 records of 64 eight-demodulator frames, time stamps one period apart.
QByteArray frame_stream(int frames)
{
    constexpr int per_record = 64;
    QByteArray stream;
    QByteArray payload;
    for (int i = 0; i < frames; ++i) {
        char frame[160] = {};
        for (int j = 0; j < 16; ++j) {
            const double v = 0.001 * (i % 97) - 0.01 * j;
            std::memcpy(frame + 8 * j, &v, 8);
        }
        const uint64_t osc = (uint64_t(1) << 40) + uint64_t(i);
        const uint64_t status = uint64_t(i) * 100;
        std::memcpy(frame + 128, &osc, 8);
        std::memcpy(frame + 136, &osc, 8);
        std::memcpy(frame + 144, &status, 8);
        payload.append(frame, sizeof frame);
        if ((i + 1) % per_record == 0 || i + 1 == frames) {
            stream += chunk("0") + chunk(payload) + "0\r\n\r\n";
            payload.clear();
        }
    }
    return stream;
}

// Parse, frame conversion and time-stamp filter, as one analysis pass runs them.
void analyse_frames(benchmark::State &state)
{
    instrument_description &description = instrument_description_instance();
    description.model = "QZ2021";
    description.dds_clock = 1e8;         // 100 ticks per period below
    description.dma_xy_clock.value = 1e6;
    const int32_t divider = 1;
    device_state_store().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);

    const int frames = int(state.range(0));
    const QByteArray stream = frame_stream(frames);
    analysis_packet_manager manager;
    manager.configure();
    std::vector<rxy_measure_info_t> records;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray buffer(stream.constData(), stream.size());
        records.clear();
        manager.reset_time_stamps();
        state.ResumeTiming();
        manager.parse_packets(buffer);
        manager.decode_xy_packets(records);
        if (manager.filter_time_stamps(records) != frames)
            state.SkipWithError("frames lost in the filter");
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(analyse_frames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
