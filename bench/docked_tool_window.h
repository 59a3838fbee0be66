#pragma once

// What the tool-window benchmarks share: a window built, docked in a tab and
// shown, with its tick run as the display app runs it; the instrument's
// report after the records handed in; a noisy raw-sample sine; and the
// benchmark main with a GUI application around it.

#include "model/measurement_records.h"
#include "model/newest_config_block.h"

#include <QApplication>
#include <QTabWidget>
#include <QVector>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <random>

// The instrument's report after what was handed in, as the store counts it:
// a window draws a capture or block only once the report after it has come.
inline void report_arrives()
{
    newest_config_block::count(std::nullopt);
}

template <typename window_type>
struct docked_tool_window {
    QTabWidget tabs;
    window_type *window = new window_type(nullptr);

    // prepare runs before docking: the store's values and the rebuild.
    docked_tool_window(const QString &tab_title, const std::function<void(window_type &)> &prepare)
    {
        prepare(*window);
        tabs.addTab(window, tab_title);
        tabs.resize(1345, 335);
        tabs.show();
        QApplication::processEvents();
    }
    // The tick, its queued slots and, with paint, the chart widget's painting.
    void tick(bool paint)
    {
        window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
        if (paint)
            QCoreApplication::processEvents();
    }
};

// A 1 kHz sine of the amplitude with 1 mV of noise at 500 kHz.
inline QVector<scope_measure_info_t> noisy_sine(int n, double amplitude)
{
    constexpr double pi = 3.14159265358979323846;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.001);
    QVector<scope_measure_info_t> samples(n);
    for (int k = 0; k < n; ++k)
        samples[k] = {amplitude * std::sin(2 * pi * 1000.0 * k / 500000.0 + 0.3) + noise(random), 0.0};
    return samples;
}

// The benchmarks run offscreen unless a platform is set, after describe set
// the instrument.
inline int run_gui_benchmarks(int argc, char **argv, const std::function<void()> &describe)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    describe();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
