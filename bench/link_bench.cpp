// The analysis thread's work on instrument-like streams, as the application
// runs it.
//
// parse_adc_stream: one parse pass over kind-1 records and the take of the
// words that the next emit pass makes (the word conversion is left out),
// warm: the parser and the taker each keep a vector grown by earlier passes.
//
// analysis_cycle_warm / analysis_cycle_cold: one whole cycle of
// analysis_packet_app with N eight-demodulator frames: the stream pieces
// arrive through the receive slot (as the sample thread hands them over),
// a parse step, then an emit step that decodes, filters the time stamps,
// applies the reference frequency (both oscillators in external reference
// mode), makes the batches (4 MiB of records at most each) and hands them to
// a receiver on another thread.
// Warm: the same app cycle after cycle, after warm-up cycles that are not
// timed. Cold: the first cycle of a freshly built app (its construction not
// timed) on memory never touched before: every app and every batch it made
// stays alive until the run ends, so no cycle writes into pages that an
// earlier one freed. Leaves out: the link thread's reads and the receivers'
// copies. frames_per_s is over wall time.
//
// batch_memcpy_baseline: a bare copy of the N records' bytes (445 each), the
// floor of making a batch, measured in the same run.

#include "link/analysis_packet_app.h"
#include "link/chunk_response_parser.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int warm_up_cycles = 3;
constexpr int pieces_per_cycle = 5; // the sample thread takes about every 20 ms
constexpr int frames_per_record = 64;
constexpr int frame_bytes = 160;
constexpr size_t record_bytes = 445; // rxy_measure_info_t
constexpr uint64_t stamp_step = 100; // DDS ticks per record period below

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
    std::vector<quint64> words; // kept from pass to pass, as the engine keeps it
    // The take swaps the two vectors: two untimed passes grow both, so that
    // no timed pass parses into a vector without room.
    for (int pass = 0; pass < 2; ++pass) {
        QByteArray buffer(stream.constData(), stream.size());
        parser.parse_and_sort(buffer, 2);
        parser.take_adc_words(words);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray buffer(stream.constData(), stream.size()); // unshared, as the receive buffer is
        state.ResumeTiming();
        benchmark::DoNotOptimize(parser.parse_and_sort(buffer, 2));
        parser.take_adc_words(words);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["words_per_pass"] = double(words.size());
}
BENCHMARK(parse_adc_stream)->Arg(2 << 20)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

// Kind-0 records of eight-demodulator frames; `stamp_offsets` gets the
// stream offset of every frame's status word.
QByteArray frame_stream(int frames, std::vector<int> &stamp_offsets)
{
    QByteArray stream;
    QByteArray payload;
    for (int i = 0; i < frames; ++i) {
        char frame[frame_bytes] = {};
        for (int j = 0; j < 16; ++j) {
            const double v = 0.001 * (i % 97) - 0.01 * j;
            std::memcpy(frame + 8 * j, &v, 8);
        }
        const uint64_t osc = (uint64_t(1) << 40) + uint64_t(i);
        std::memcpy(frame + 128, &osc, 8);
        std::memcpy(frame + 136, &osc, 8);
        payload.append(frame, sizeof frame);
        if ((i + 1) % frames_per_record == 0 || i + 1 == frames) {
            const QByteArray kind = chunk("0");
            const int first = stream.size() + kind.size() + 10; // after the payload's header
            for (int k = 0; k < payload.size() / frame_bytes; ++k)
                stamp_offsets.push_back(first + k * frame_bytes + 144);
            stream += kind + chunk(payload) + "0\r\n\r\n";
            payload.clear();
        }
    }
    return stream;
}

// The frames of one cycle, cut into the pieces the sample thread would hand
// over; each cycle's time stamps follow on from the previous cycle's.
class cycle_input {
public:
    explicit cycle_input(int frames)
        : stream(frame_stream(frames, stamp_offsets))
    {
    }

    QVector<QByteArray> next_pieces()
    {
        for (const int offset : stamp_offsets) {
            const uint64_t status = next_stamp;
            std::memcpy(stream.data() + offset, &status, 8);
            next_stamp += stamp_step;
        }
        QVector<QByteArray> pieces;
        const int size = stream.size();
        for (int p = 0; p < pieces_per_cycle; ++p) {
            // Piece borders fall anywhere, not on record borders.
            const int from = int(qint64(size) * p / pieces_per_cycle);
            const int to = int(qint64(size) * (p + 1) / pieces_per_cycle);
            pieces.append(QByteArray(stream.constData() + from, to - from));
        }
        return pieces;
    }

private:
    std::vector<int> stamp_offsets;
    QByteArray stream;
    uint64_t next_stamp = 1000;
};

// A display app on another thread: reads the batch and lets it go, or
// keeps it to the end when `keeping`, so that its memory is not freed.
class batch_receiver : public QObject {
public:
    std::atomic<qint64> records{0};
    bool keeping = false;

    void take(QSharedPointer<app_measure_signal_info_t> batch)
    {
        if (keeping)
            kept.append(batch);
        if (batch)
            records += batch->count;
    }

private:
    QVector<QSharedPointer<app_measure_signal_info_t>> kept;
};

class receiver_thread {
public:
    receiver_thread()
    {
        receiver.moveToThread(&thread);
        thread.start();
    }
    ~receiver_thread()
    {
        thread.quit();
        thread.wait();
    }
    void attach(analysis_packet_app &app)
    {
        QObject::connect(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                         &batch_receiver::take, Qt::QueuedConnection);
    }
    // Until the receiver has taken `records` records (and so released their batches).
    void wait_for(qint64 records)
    {
        while (receiver.records.load() < records)
            QThread::yieldCurrentThread();
    }

    batch_receiver receiver;
    QThread thread;
};

void configure_instrument()
{
    instrument_description &description = instrument_description_instance();
    description.model = "QZ2021";
    description.dds_clock = 1e8;
    description.dma_xy_clock.value = 1e6; // one record period: 100 DDS ticks
    device_state_store store;
    const int32_t divider = 1;
    store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    for (int n = 0; n < 2; ++n) {
        const int32_t external = 1;
        const double frequency = 1000.0 * (n + 1);
        store.set_lock_in_parameter(&external, cfg_lock_in_ref_mode, n, 0);
        store.set_lock_in_parameter(&frequency, cfg_lock_in_ref_int_freq, n, 0);
    }
}

// One cycle: the pieces arrive, then the parse tick and the emit tick.
void run_cycle(analysis_packet_app &app, const QVector<QByteArray> &pieces)
{
    for (const QByteArray &piece : pieces)
        app.analysis_packet_app_receive_data_packet_slot(piece);
    app.step();
    app.step();
}

void count_frames(benchmark::State &state, int frames, const batch_receiver &receiver, int cycles)
{
    if (receiver.records.load() != qint64(frames) * cycles)
        state.SkipWithError("frames lost on the way");
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()) * frames,
                                                        benchmark::Counter::kIsRate);
}

void analysis_cycle_warm(benchmark::State &state)
{
    configure_instrument();
    const int frames = int(state.range(0));
    cycle_input input(frames);
    receiver_thread receiving;
    analysis_packet_app app;
    app.interface_build_slot(QString());
    receiving.attach(app);
    int cycles = 0;
    for (; cycles < warm_up_cycles; ++cycles) {
        run_cycle(app, input.next_pieces());
        receiving.wait_for(qint64(frames) * (cycles + 1));
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<QByteArray> pieces = input.next_pieces();
        state.ResumeTiming();
        run_cycle(app, pieces);
        state.PauseTiming();
        receiving.wait_for(qint64(frames) * ++cycles);
        state.ResumeTiming();
    }
    count_frames(state, frames, receiving.receiver, cycles);
}

void analysis_cycle_cold(benchmark::State &state)
{
    configure_instrument();
    const int frames = int(state.range(0));
    cycle_input input(frames);
    receiver_thread receiving;
    receiving.receiver.keeping = true;
    // Freed only after the run, with the batches the receiver keeps.
    std::vector<std::unique_ptr<analysis_packet_app>> apps;
    std::vector<QVector<QByteArray>> inputs;
    int cycles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        inputs.push_back(input.next_pieces());
        apps.push_back(std::make_unique<analysis_packet_app>());
        analysis_packet_app &app = *apps.back();
        app.interface_build_slot(QString());
        receiving.attach(app);
        state.ResumeTiming();
        run_cycle(app, inputs.back());
        state.PauseTiming();
        receiving.wait_for(qint64(frames) * ++cycles);
        state.ResumeTiming();
    }
    count_frames(state, frames, receiving.receiver, cycles);
}

void batch_memcpy_baseline(benchmark::State &state)
{
    const size_t bytes = size_t(state.range(0)) * record_bytes;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                        benchmark::Counter::kIsRate);
}

BENCHMARK(analysis_cycle_warm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(analysis_cycle_cold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(batch_memcpy_baseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
