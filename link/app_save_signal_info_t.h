#pragma once

// A recording request as queued to the file-saving thread: the window's
// save_sample_t with its samples packed into bytes (raw record copies, or a
// little-endian QDataStream of series lists for the plotter).
//
// Ownership of `file`: once a request names a file, the recorder owns it. It
// deletes the file after handling the file's close request, so a window
// forgets its handle when it sends that request and never deletes it itself.

#include "link/save_sample_t.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QIODevice>
#include <QMetaType>
#include <QString>

#include <cstdint>

struct app_save_signal_info_t {
    QIODevice *file = nullptr;
    uint8_t action = save_action_write;
    uint8_t reserved = 0;
    uint8_t module = save_module_lock_in;
    QString text;
    QByteArray data; // empty when there are no samples; a plotter request holds its series count
};

Q_DECLARE_METATYPE(app_save_signal_info_t)

// The display apps' conversion: copies file, action, reserved value, module
// and text (integers cut to 8 bits) and packs the samples (a plotter request
// without series still holds the zero count); the enable flag and the tick
// count stay behind.
app_save_signal_info_t to_app_save_signal_info(const save_sample_t<rxy_measure_info_t> &save);
app_save_signal_info_t to_app_save_signal_info(const save_sample_t<plotter_series_points> &save);
app_save_signal_info_t to_app_save_signal_info(const save_sample_t<scope_measure_info_t> &save);
app_save_signal_info_t to_app_save_signal_info(const save_sample_t<sweep_measure_info_t> &save);
