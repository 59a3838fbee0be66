// What damaged chunk lengths and a stream that stops inside a header cost
// the analysis: delivery figures, not speed.
//
// corrupt_once_a_second: 90 s of a 100 records/s stream in which one record a
// second has its payload length raised by 1 MiB (the simulated instrument's
// "corrupt 1048576"). The parser runs on a simulated clock, one pass per
// 100 ms as the analysis step parses every other 50 ms tick; each record
// carries its number, so the counters say how many of the 9000 came out
// during the run and how late the latest one was.
//
// damaged_in_a_row: 20 damaged records back to back at 100 records/s, then
// good ones for two minutes: how late the first good record behind them
// comes out.
//
// partial_header_wakeups: the real analysis thread and app after a stream
// that stopped 7 bytes into the next header. The counters are the analysis
// thread's wake-ups (its voluntary context switches) per second in the first
// second after the bytes came and in the fifth to the tenth. Wall-clock
// seconds; the figure is a count, not a speed. The main thread serves its
// event loop meanwhile, as the GUI thread does: the app holds back its
// hand-offs while their receipts wait there, which a sleeping main thread
// would turn into a stalled GUI.

#include "link/analysis_packet_app.h"
#include "link/analysis_packet_thread.h"
#include "link/chunk_response_parser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 pass_ms = 100;
constexpr qint64 record_period_ms = 10;

QByteArray chunk(const QByteArray &payload)
{
    return QByteArray::number(payload.size(), 16).toUpper().rightJustified(8, '0') + "\r\n" + payload + "\r\n";
}

// A raw-sample record of 16 words whose first word is the record's number.
QByteArray numbered_record(quint64 number, bool damaged)
{
    QByteArray words(16 * 8, '\x5a');
    qToLittleEndian<quint64>(number, words.data());
    QByteArray record = chunk("1") + chunk(words) + "0\r\n\r\n";
    if (damaged) {
        const QByteArray length = QByteArray::number(words.size() + 1048576, 16).toUpper().rightJustified(8, '0');
        record.replace(13, 8, length);
    }
    return record;
}

struct delivery {
    qint64 delivered = 0;
    qint64 max_lag_ms = 0;
    qint64 first_good_lag_ms = -1;
};

// Feeds records (one each record_period_ms, damaged where `damaged` says)
// for run_ms and parses once per pass; records numbered from first_good on
// are timed for first_good_lag_ms.
template <typename Damaged>
delivery run_stream(qint64 run_ms, Damaged damaged, quint64 first_good)
{
    qint64 now_ms = 0;
    chunk_response_parser parser;
    parser.set_clock_for_tests([&now_ms] { return now_ms; });
    QByteArray buffer;
    std::vector<qint64> sent_at;
    delivery result;
    for (quint64 number = 0; now_ms < run_ms; now_ms += pass_ms) {
        for (; qint64(number) * record_period_ms < now_ms + pass_ms; ++number) {
            buffer += numbered_record(number, damaged(number));
            sent_at.push_back(qint64(number) * record_period_ms);
        }
        parser.parse_and_sort(buffer, 2);
        const std::vector<quint64> words = parser.take_adc_words();
        for (size_t i = 0; i < words.size(); i += 16) {
            const quint64 n = words[i];
            const qint64 lag = now_ms + pass_ms - sent_at[size_t(n)];
            ++result.delivered;
            result.max_lag_ms = std::max(result.max_lag_ms, lag);
            if (n >= first_good && result.first_good_lag_ms < 0)
                result.first_good_lag_ms = lag;
        }
    }
    return result;
}

// The parser logs every loss; the log goes to a scratch folder.
struct scratch_folder {
    QTemporaryDir dir;
    QString old = QDir::currentPath();
    scratch_folder() { QDir::setCurrent(dir.path()); }
    ~scratch_folder() { QDir::setCurrent(old); }
};

void corrupt_once_a_second(benchmark::State &state)
{
    scratch_folder folder;
    delivery result;
    for (auto _ : state)
        result = run_stream(90000, [](quint64 n) { return n % 100 == 50; }, 0);
    state.counters["offered"] = 9000;
    state.counters["delivered"] = double(result.delivered);
    state.counters["max_lag_ms"] = double(result.max_lag_ms);
}

void damaged_in_a_row(benchmark::State &state)
{
    scratch_folder folder;
    delivery result;
    for (auto _ : state)
        result = run_stream(120000, [](quint64 n) { return n >= 100 && n < 120; }, 120);
    state.counters["first_good_lag_ms"] = double(result.first_good_lag_ms);
    state.counters["max_lag_ms"] = double(result.max_lag_ms);
}

// Serves this thread's event loop for ms milliseconds.
void serve_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Voluntary context switches of the thread named `name` so far.
long switches_of(const QByteArray &name)
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(24).trimmed().toLong();
        }
    }
    return -1;
}

void partial_header_wakeups(benchmark::State &state)
{
    scratch_folder folder;
    double first_second = 0;
    double later = 0;
    for (auto _ : state) {
        auto *app = new analysis_packet_app;
        auto thread = std::make_unique<analysis_packet_thread>(nullptr, nullptr, 50, app);
        app->moveToThread(thread.get());
        thread->start();
        serve_events_for(200);
        const QByteArray name = QByteArray("analysis_packet_thread").left(15);
        QMetaObject::invokeMethod(app, "analysis_packet_app_receive_data_packet_slot", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, numbered_record(1, false) + "0000000"));
        const long at_start = switches_of(name);
        serve_events_for(1000);
        const long after_one = switches_of(name);
        serve_events_for(3000);
        const long at_four = switches_of(name);
        serve_events_for(6000);
        const long at_ten = switches_of(name);
        first_second = double(after_one - at_start);
        later = double(at_ten - at_four) / 6;
        thread.reset();
        delete app;
    }
    state.counters["wakeups_per_s_first_second"] = first_second;
    state.counters["wakeups_per_s_after_4s"] = later;
}

BENCHMARK(corrupt_once_a_second)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(damaged_in_a_row)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(partial_header_wakeups)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Each loss is a debug line too; the log file holds them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
