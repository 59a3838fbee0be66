// Peak memory of one plotter "Save Data" with 4 graphs at the export
// buffers' memory cap: the window docked with a 1 min span, fed 30 s of
// records at 100 kSa/s (more than the cap of 2,097,152 points a graph
// holds), then the click, the tick that hands the rows over, the display
// app's conversion to a queued request and the recorder writing the file
// into a temporary folder, all in this thread. peak_extra_MB is the
// process's peak resident memory during the save above what it held just
// before the click (the buffers themselves are in both); file_MB is what
// the file takes on disk. The peak is reset through /proc/self/clear_refs
// before each save. What is left out: the queued hop between threads (the
// request is the same bytes either way) and the chart's paint.
// Run with QT_QPA_PLATFORM=offscreen.

#include "tools/plotter/plotter_hs_manager.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double dds_clock_hz = 2e8;
constexpr double xy_clock_hz = 1e6;
constexpr double rate_hz = 1e5;
constexpr int records_per_feed = 100000;
constexpr int feeds = 30; // 30 s at 100 kSa/s
const char *const signal_names[] = {"R Demod1", "X Demod1", "Y Demod1", "Theta Demod1"};

void describe_instrument()
{
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description &d = instrument_description_instance();
    d.valid = true;
    d.model = QStringLiteral("DA2011");
    d.instrument_channels = 1;
    d.dds_clock = dds_clock_hz;
    d.dma_xy_clock.value = xy_clock_hz;
    d.plotter_wave_sources = QStringList();
    for (const char *name : signal_names)
        d.plotter_wave_sources << QString::fromLatin1(name);
}

QVector<rxy_measure_info_t> records(quint64 first, int count, quint64 spacing)
{
    QVector<rxy_measure_info_t> made(count);
    for (int i = 0; i < count; ++i) {
        rxy_measure_info_t &record = made[i];
        std::memset(&record, 0, sizeof(record));
        const quint64 tick = first + quint64(i) * spacing;
        const double t = double(tick) / dds_clock_hz;
        record.r[0] = 0.5 + 0.1 * std::sin(0.3 * t);
        record.x[0] = 0.4 * std::cos(0.2 * t);
        record.y[0] = 0.4 * std::sin(0.2 * t);
        record.theta[0] = 90 * std::sin(0.1 * t);
        record.timestamp = tick & ((quint64(1) << 40) - 1);
    }
    return made;
}

qint64 status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool reset_peak()
{
    QFile clear_refs(QStringLiteral("/proc/self/clear_refs"));
    return clear_refs.open(QIODevice::WriteOnly) && clear_refs.write("5") == 1;
}

struct filled_plotter {
    QTabWidget tabs;
    plotter_hs_manager *window = new plotter_hs_manager(nullptr);

    filled_plotter()
    {
        device_state_store store;
        int32_t divider = int32_t(xy_clock_hz / rate_hz);
        store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
        window->interface_rebuild_slot(QString());
        store.count_config_block();
        auto *offered = window->findChild<QComboBox *>(QStringLiteral("chart_wave_class_combobox"));
        for (int g = 1; g < int(std::size(signal_names)); ++g) {
            offered->setCurrentIndex(g);
            window->findChild<QPushButton *>(QStringLiteral("add_signal_button"))->click();
        }
        auto *spans = window->findChild<QComboBox *>(QStringLiteral("chart_wave_sample_length_combobox"));
        spans->setCurrentIndex(spans->findText(QStringLiteral("1 min")));
        tabs.addTab(window, QStringLiteral("Plotter"));
        tabs.show();
        QApplication::processEvents();
        const quint64 spacing = quint64(dds_clock_hz / rate_hz);
        quint64 next = 1000;
        for (int f = 0; f < feeds; ++f) {
            window->sample_data_append(records(next, records_per_feed, spacing));
            next += quint64(records_per_feed) * spacing;
            window->display_refresh_tick();
            QCoreApplication::sendPostedEvents();
        }
    }
};

void save_at_the_cap(benchmark::State &state)
{
    describe_instrument();
    filled_plotter plotter;
    QTemporaryDir folder;
    const QString old_folder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    data_save_load_file_app recorder;
    recorder.interface_build_slot(QString());
    QObject::connect(plotter.window, &plotter_hs_manager::to_app_save_sample_data_signal,
                     [&recorder](const save_sample_t<plotter_series_points> &save) {
                         recorder.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(save));
                     });
    double extra_kib = 0;
    double file_bytes = 0;
    qint64 buffered = 0;
    for (const auto &buffer : plotter.window->export_buffers())
        buffered += qint64(buffer->keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        if (!reset_peak())
            state.SkipWithError("/proc/self/clear_refs cannot be written");
        const qint64 before_kib = status_kib("VmRSS:");
        state.ResumeTiming();
        plotter.window->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
        plotter.window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
        recorder.process_save_queue();
        state.PauseTiming();
        extra_kib = std::max(extra_kib, double(status_kib("VmHWM:") - before_kib));
        for (const QFileInfo &file : QDir::current().entryInfoList({"data_plotter_*.csv"}, QDir::Files)) {
            file_bytes = double(file.size());
            QFile::remove(file.absoluteFilePath());
        }
        state.ResumeTiming();
    }
    QDir::setCurrent(old_folder);
    state.counters["peak_extra_MB"] = extra_kib * 1024 / 1e6;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["buffered_points"] = double(buffered);
}

BENCHMARK(save_at_the_cap)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
