#pragma once

// Turns recorded samples into the text rows of the measurement files and
// keeps the time bases of the lock-in and plotter recordings. Lock-in and
// plotter times are seconds since the file's first sample, counted from the
// instrument's 40-bit tick words and its DDS clock; every column of a
// plotter file counts from the earliest sample of its first rows, so one
// instant reads alike in every column. Used on the file-saving thread only.

#include "link/measurement_file_writer.h"
#include "link/save_sample_t.h"
#include "model/instrument_description.h"
#include "model/lock_in_math.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>

class QIODevice;

class file_save_load_manager : public measurement_file_writer {
public:
    // Takes a fresh copy of the process-wide instrument description.
    void refresh_description();

    // Makes a lock-in or plotter file the module's current one; a file that
    // differs from the current one starts a new time base.
    void select_file(QIODevice *file, int module);
    // Closes an open file and forgets it as a current file.
    void close_file(QIODevice *file);
    // The next lock-in row of the current file reads 0 s again.
    void reset_lock_in_time_base();
    // Writes Latin-1 text to an open file. False only when an open file
    // refused the bytes, with the system's reason in `failure`; a null or
    // closed file is skipped.
    bool write_text(const QByteArray &text, QIODevice *file, QString *failure = nullptr);

    // Formats the plotter rows and writes them as they are made, in pieces
    // of about plotter_piece_bytes: an export at the buffers' cap would be
    // hundreds of megabytes of text in one piece. Each piece ends at a row
    // end; false as write_text, with the pieces before it in the file.
    bool write_plotter_rows(const lock_in_math::series_list &series, QIODevice *file, QString *failure = nullptr);
    static constexpr int plotter_piece_bytes = 1 << 20;

    // Each returns complete lines, "," between fields, LF at the end of each.
    // The rows live in one buffer that every call reuses, valid until the
    // next call: a batch of tens of megabytes in fresh memory each time would
    // spend more on page faults than on the numbers.
    const QByteArray &format_lock_in_rows(const QVector<rxy_measure_info_t> &records);
    const QByteArray &format_pair_rows(const QVector<scope_measure_info_t> &pairs);
    const QByteArray &format_sweep_rows(const QVector<sweep_measure_info_t> &records);

    // The DDS clock in ticks per second; a clock that is not positive is
    // looked up again and, when still not positive, logged and returned.
    double timestamp_clock();

    // 6 for the six-demodulator family, 8 otherwise; the sweep's column line
    // is built with the same count.
    static int demodulator_count(const QString &model);
    // Demodulator groups of a lock-in row and of its column line: the
    // description's demodulators, at most the eight a record holds.
    static int lock_in_demodulator_count(const instrument_description &description);
    // Demodulator groups of a sweep row and of the run file's column line:
    // the description's demodulators, at most the eight a point holds.
    static int sweep_demodulator_count(const instrument_description &description);

private:
    // Empties the row buffer, keeping its memory, and makes room for `bytes`.
    QByteArray &start_rows(int bytes);
    // Seconds of a plotter graph's sample since the file's origin.
    double plotter_time(int graph, qint64 tick, double clock_hz);

    instrument_description description;
    QByteArray rows;
    QIODevice *lock_in_file = nullptr;
    QIODevice *plotter_file = nullptr;
    bool lock_in_started = false;
    uint64_t lock_in_previous_tick = 0;
    double lock_in_seconds = 0.0;
    bool plotter_origin_known = false;
    uint64_t plotter_origin_tick = 0;
    QVector<bool> plotter_started;
    QVector<int64_t> plotter_previous_tick;
    QVector<double> plotter_seconds;
    bool invalid_clock_logged = false;
};
