/*
 * Creates a measurement file when a save is asked for and holds it until the chart's points can be
 * turned into recorder requests. A start method sets pending_file; take_requests() or hand_over()
 * clears it and remembers the address in last_handed. The path, the failure and the
 * nothing-captured flag describe the newest start that was not refused.
 */
#include "tools/analyser/analyser_snapshot.h"

#include "link/measurement_file_writer.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString channel_text = QStringLiteral("1");
const QString column_line = QStringLiteral("X,Y");
const QString nothing_captured_text =
    QStringLiteral("Nothing is captured yet, so no file was written: save again once the chart shows data.");

} // namespace

analyser_snapshot::analyser_snapshot(save_module_type module) : module(module) {}

analyser_snapshot::~analyser_snapshot()
{
    delete pending_file;
}

bool analyser_snapshot::start(const QString &device)
{
    return start(device, channel_text, column_line);
}

bool analyser_snapshot::start(const QString &device, const QString &channel, const QString &columns)
{
    // A refused start returns before any state changes, so the waiting file's path stays on show.
    if (pending_file)
        return false;
    // The path shown from now on is the new file's.
    last_handed = nullptr;
    nothing_captured = false;
    failure = {};
    QFile *file =
        measurement_file_writer::create_measurement_file(device, channel, columns, unsigned(module), &failure);
    // Covers both a null result and a file object that did not open; deleting null is harmless.
    if (!file || !file->isOpen()) {
        // The writer has logged why; nothing is recorded.
        delete file;
        path.clear();
        return false;
    }
    pending_file = file;
    path = QFileInfo(*file).absoluteFilePath();
    return true;
}

bool analyser_snapshot::start_from_chart(const QString &device, int chart_points)
{
    // While a file waits, even an empty chart goes to start(), which refuses and leaves the shown
    // path alone.
    if (pending_file || chart_points > 0)
        return start(device);
    last_handed = nullptr;
    nothing_captured = true;
    failure = {};
    path.clear();
    return false;
}

QString analyser_snapshot::path_text() const
{
    return nothing_captured ? nothing_captured_text : path;
}

QVector<analyser_snapshot::request> analyser_snapshot::take_requests(const QMap<double, double> &points)
{
    QVector<request> requests;
    if (!pending_file)
        return requests;
    if (!points.isEmpty()) {
        // Requests are built while pending_file is still set, because make_request() reads it and
        // hand_over() clears it.
        request rows = make_request(save_action_write);
        rows.samples.reserve(points.size());
        for (auto point = points.cbegin(); point != points.cend(); ++point)
            rows.samples.append({point.key(), point.value()});
        requests.append(rows);
    }
    requests.append(make_request(save_action_close));
    hand_over();
    return requests;
}

QIODevice *analyser_snapshot::hand_over()
{
    QFile *file = pending_file;
    // With nothing waiting, the file handed over earlier stays the recognised one.
    if (file)
        last_handed = file;
    pending_file = nullptr;
    return file;
}

analyser_snapshot::request analyser_snapshot::make_request(save_action_type action) const
{
    return request_to<scope_measure_info_t>(pending_file, action);
}
