// Throughput of the response-stream parser and of the packet analysis on
// instrument-like streams. Each size runs at 1x and 10x to show linear cost.

#include "link/chunk_response_parser.h"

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

} // namespace

BENCHMARK_MAIN();
