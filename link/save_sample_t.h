#pragma once

// What a recording tool window keeps about its recording and sends to the
// recorder: the file it created, what to do with it and the samples gathered
// since its last batch. The element type of the samples depends on the module.

#include <QIODevice>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>

// Numbering shared by the recording windows, the recorder and the file header.
enum save_module_type : int32_t {
    save_module_lock_in = 0,
    save_module_plotter = 1,
    save_module_oscilloscope = 2,
    save_module_fft = 3,
    save_module_spectrum = 4,
    save_module_pid = 5, // nothing records it; the recorder writes nothing
    save_module_sweep = 6,
};

enum save_action_type : int32_t {
    save_action_write = 0, // also announces a newly created file, with no samples
    save_action_close = 2,
};

// One plotter graph: (raw tick word, value) pairs.
using plotter_series_points = QVector<QPair<qint64, double>>;

// element_type: rxy_measure_info_t (lock-in), plotter_series_points (plotter),
// scope_measure_info_t (oscilloscope, FFT, spectrum), sweep_measure_info_t (sweep).
template <typename element_type>
struct save_sample_t {
    uint8_t save_enable = 0; // 1 while the window records
    int32_t tick_count = 0;  // display ticks since the last batch; stays in the window
    int32_t action = save_action_write;
    QIODevice *file = nullptr;
    int32_t reserved = 0;
    int32_t module = save_module_lock_in;
    QString text;
    QVector<element_type> samples;
};
