// Lock-in rows per second of the recorder for an eight-demodulator
// instrument (35 fields a row: time, R, X, Y and theta of each demodulator,
// both oscillator frequencies; bytes_per_row states what a row takes):
// formatting alone, and the whole request path (unpack, format, Latin-1
// write and flush) into /dev/null and into a real file. Rates are over wall
// time, of a recorder that has been running: one untimed batch first, as a
// recording's first batch alone finds the row buffer still to be grown.

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "link/file_save_load_manager.h"
#include "link/measurement_file_writer.h"
#include "model/instrument_description.h"
#include "model/lock_in_math.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

// Values with full-length mantissas, as measured data have them.
QVector<rxy_measure_info_t> lock_in_records(int count)
{
    QVector<rxy_measure_info_t> records(count);
    for (int i = 0; i < count; ++i) {
        rxy_measure_info_t &record = records[i];
        std::memset(&record, 0, sizeof record);
        for (int j = 0; j < 8; ++j) {
            record.x[j] = 1e-3 * std::sin(0.001 * i + j);
            record.y[j] = 1e-3 * std::cos(0.001 * i + j);
            record.r[j] = std::hypot(double(record.x[j]), double(record.y[j]));
            record.theta[j] = std::atan2(double(record.y[j]), double(record.x[j])) * 57.29577951308232;
        }
        record.osc_freq[0] = 1234.56789 + 1e-6 * i;
        record.osc_freq[1] = 98765.4321;
        record.timestamp = uint64_t(i) * 10000;
    }
    return records;
}

constexpr int demodulators = 8;

// The rows' width follows the demodulators the description lists.
void use_eight_demodulators()
{
    instrument_description &description = instrument_description_instance();
    description.model = QStringLiteral("DA2011");
    description.dds_clock = 1e8;
    description.lock_in.demodulators.clear();
    for (int n = 0; n < demodulators; ++n)
        description.lock_in.demodulators.insert(instrument_channel_key(n), demodulator_description{});
}

void count_rows(benchmark::State &state, qint64 bytes)
{
    const double rows = double(state.iterations()) * double(state.range(0));
    state.counters["rows_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
    state.counters["bytes_per_row"] = rows > 0 ? double(bytes) / rows : 0.0;
}

void format_lock_in_rows(benchmark::State &state)
{
    use_eight_demodulators();
    const QVector<rxy_measure_info_t> records = lock_in_records(int(state.range(0)));
    file_save_load_manager manager;
    manager.refresh_description();
    manager.format_lock_in_rows(records);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray &rows = manager.format_lock_in_rows(records);
        benchmark::DoNotOptimize(rows.constData());
        bytes += rows.size();
    }
    count_rows(state, bytes);
}

// One request per iteration through the app, as the file-saving thread handles it.
void write_lock_in_request(benchmark::State &state, QIODevice *file)
{
    use_eight_demodulators();
    save_sample_t<rxy_measure_info_t> save;
    save.file = file;
    save.samples = lock_in_records(int(state.range(0)));
    const app_save_signal_info_t request = to_app_save_signal_info(save);
    data_save_load_file_app app;
    app.interface_build_slot(QString());
    app.save_load_file_app_receive_data_packet_slot(request);
    app.process_save_queue();
    for (auto _ : state) {
        app.save_load_file_app_receive_data_packet_slot(request);
        app.process_save_queue();
    }
    // The rows written are those the formatting makes.
    file_save_load_manager manager;
    manager.refresh_description();
    count_rows(state, qint64(state.iterations()) * manager.format_lock_in_rows(save.samples).size());
    app.shut_down();
}

void write_lock_in_rows_to_null(benchmark::State &state)
{
    QFile null_device("/dev/null");
    null_device.open(QIODevice::WriteOnly);
    write_lock_in_request(state, &null_device);
}

void write_lock_in_rows_to_file(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile *file = measurement_file_writer::create_measurement_file(
        "DA2011", "1~8", measurement_file_writer::lock_in_column_line(8), 0);
    write_lock_in_request(state, file);
    delete file;
    QDir::setCurrent(old_dir);
}

// 5,000 records: ten seconds of a 500 Sa/s stream, one 500 ms tick of 10 kSa/s; 50,000 for 10x.
BENCHMARK(format_lock_in_rows)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(write_lock_in_rows_to_null)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
// About 2.8 MB per 5,000 rows; the iteration count keeps the file small.
BENCHMARK(write_lock_in_rows_to_file)->Arg(5000)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
