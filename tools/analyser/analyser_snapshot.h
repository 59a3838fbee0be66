#pragma once

#include "link/measurement_file_writer.h"
#include "link/save_sample_t.h"
#include "model/measurement_records.h"

#include <QMap>
#include <QString>
#include <QVector>

class QFile;
class QIODevice;

// One "Save Data" of an analyser window: the measurement file is created at
// the click (header "X,Y" unless the window names its own columns), and the
// chart's points at the next tick that serves it become the recorder's
// requests, the rows and then the close.
// A second click while one waits does nothing, a file that could not be
// created leaves nothing waiting, and a file never handed to the recorder
// is closed here. A click on a chart without points (its first capture
// still gathering) makes no file: there is nothing to save, and a file of
// the header alone would pass for saved data. Once handed over, the
// recorder owns the file; the snapshot keeps its address only to recognise
// the recorder's report of a failed write.
class analyser_snapshot
{
public:
    using request = save_sample_t<scope_measure_info_t>;

    explicit analyser_snapshot(save_module_type module);
    ~analyser_snapshot();
    analyser_snapshot(const analyser_snapshot &) = delete;
    analyser_snapshot &operator=(const analyser_snapshot &) = delete;

    // Creates the file for the device text (control characters are dropped
    // from the header); false when one waits or the file could not be created.
    bool start(const QString &device);
    // The same with the header's channel text and column line of a window
    // whose rows are not (X, Y) pairs.
    bool start(const QString &device, const QString &channel, const QString &columns);
    // The click of a window whose chart holds `chart_points` points: as
    // start(device), or no file when it holds none.
    bool start_from_chart(const QString &device, int chart_points);
    bool is_pending() const { return pending_file != nullptr; }
    // Absolute path of the newest file created; empty when the newest
    // attempt failed or none was made.
    QString file_path() const { return path; }
    // What the window's path box shows after the newest click: the path, or
    // that nothing was captured to save.
    QString path_text() const;
    // Which file the newest start could not create, and why; empty when it
    // created its file.
    const measurement_file_writer::creation_failure &last_failure() const { return failure; }

    // The requests that serve a waiting snapshot with the chart's points in
    // ascending key order: a write of (key, value) rows, when there are
    // points, then the close. None when nothing waits.
    QVector<request> take_requests(const QMap<double, double> &points);
    // The waiting file, for a window that makes its own requests (the rows,
    // then the close); null when nothing waits. From now on it is handed over.
    QIODevice *hand_over();
    // The requests of a window that makes its own rows: the write of the
    // rows, then the close; none when nothing waits. The file is handed over.
    template <class T>
    QVector<save_sample_t<T>> hand_over_rows(const QVector<T> &rows);

    // Whether the recorder's failing file is the one whose path this snapshot
    // shows: handed over by the last take_requests(), no start since.
    bool handed_over(const QIODevice *file) const { return file && file == last_handed; }

private:
    request make_request(save_action_type action) const;
    template <class T>
    save_sample_t<T> request_to(QIODevice *file, save_action_type action) const;

    const save_module_type module;
    QFile *pending_file = nullptr;
    const QIODevice *last_handed = nullptr;
    QString path;
    bool nothing_captured = false;
    measurement_file_writer::creation_failure failure;
};

template <class T>
QVector<save_sample_t<T>> analyser_snapshot::hand_over_rows(const QVector<T> &rows)
{
    QIODevice *file = hand_over();
    if (!file)
        return {};
    save_sample_t<T> write = request_to<T>(file, save_action_write);
    write.samples = rows;
    return {write, request_to<T>(file, save_action_close)};
}

template <class T>
save_sample_t<T> analyser_snapshot::request_to(QIODevice *file, save_action_type action) const
{
    save_sample_t<T> made;
    made.save_enable = 0;
    made.action = action;
    made.file = file;
    made.reserved = 0;
    made.module = module;
    return made;
}
