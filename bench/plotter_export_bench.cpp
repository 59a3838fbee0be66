// Peak memory of one plotter "Save Data" with 4 graphs at the export
// buffers' memory cap: the window docked with a 1 min span, fed 30 s of
// records at 100 kSa/s (more than the cap of 2,097,152 points a graph
// holds), then the click, the tick that hands the rows over, the display
// app's conversion to a queued request and the recorder writing the file
// into a temporary folder, all in this thread. peak_extra_MB is the
// process's peak resident memory during the save above what it held just
// before the click (the buffers themselves are in both), beside the two
// (rss_before_MB, peak_MB) of the save that rose most; file_MB is what
// the file takes on disk. The peak is reset through /proc/self/clear_refs
// before each save. What is left out: the queued hop between threads (the
// request is the same bytes either way) and the chart's paint.
// Run with QT_QPA_PLATFORM=offscreen.

#include "tools/plotter/plotter_hs_manager.h"

#include "bench/docked_tool_window.h"
#include "bench/plotter_bench_records.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

constexpr double rate_hz = 1e5;
constexpr int records_per_tick = 50000;
constexpr int ticks = 60; // 30 s at 100 kSa/s
const QStringList signal_names = {"R Demod1", "X Demod1", "Y Demod1", "Theta Demod1"};

qint64 status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool reset_peak()
{
    QFile clear_refs(QStringLiteral("/proc/self/clear_refs"));
    return clear_refs.open(QIODevice::WriteOnly) && clear_refs.write("5") == 1;
}

void fill(docked_tool_window<plotter_hs_manager> &plotter)
{
    const quint64 spacing = quint64(plotter_bench_dds_clock_hz / rate_hz);
    quint64 next = 1000;
    for (int t = 0; t < ticks; ++t) {
        plotter.window->sample_data_append(plotter_bench_records(next, records_per_tick, spacing));
        next += quint64(records_per_tick) * spacing;
        plotter.tick(false);
    }
}

void prepare(plotter_hs_manager &window)
{
    device_state_store store;
    int32_t divider = int32_t(plotter_bench_xy_clock_hz / rate_hz);
    store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    window.interface_rebuild_slot(QString());
    store.count_config_block();
    auto *offered = window.findChild<QComboBox *>(QStringLiteral("chart_wave_class_combobox"));
    for (int g = 1; g < signal_names.size(); ++g) {
        offered->setCurrentIndex(g);
        window.findChild<QPushButton *>(QStringLiteral("add_signal_button"))->click();
    }
    auto *spans = window.findChild<QComboBox *>(QStringLiteral("chart_wave_sample_length_combobox"));
    spans->setCurrentIndex(spans->findText(QStringLiteral("1 min")));
}

void save_at_the_cap(benchmark::State &state)
{
    docked_tool_window<plotter_hs_manager> plotter(QStringLiteral("Plotter"), prepare);
    fill(plotter);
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
    double before_peak_kib = 0;
    double peak_kib = 0;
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
        plotter.tick(false);
        recorder.process_save_queue();
        state.PauseTiming();
        if (double(status_kib("VmHWM:") - before_kib) > extra_kib) {
            extra_kib = double(status_kib("VmHWM:") - before_kib);
            before_peak_kib = double(before_kib);
            peak_kib = double(status_kib("VmHWM:"));
        }
        for (const QFileInfo &file : QDir::current().entryInfoList({"data_plotter_*.csv"}, QDir::Files)) {
            file_bytes = double(file.size());
            QFile::remove(file.absoluteFilePath());
        }
        state.ResumeTiming();
    }
    QDir::setCurrent(old_folder);
    state.counters["peak_extra_MB"] = extra_kib * 1024 / 1e6;
    state.counters["rss_before_MB"] = before_peak_kib * 1024 / 1e6;
    state.counters["peak_MB"] = peak_kib * 1024 / 1e6;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["buffered_points"] = double(buffered);
}

BENCHMARK(save_at_the_cap)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(argc, argv, [] { describe_plotter_instrument(1, signal_names); });
}
