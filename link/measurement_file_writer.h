#pragma once

// Creation, naming and low-level writing of measurement files: Latin-1 text
// with LF line ends, five header lines, then rows appended by the recorder.
// A recording window creates its file here on the GUI thread; the recorder
// writes and closes it through the same operations.

#include <QDateTime>
#include <QString>
#include <QStringList>

class QFile;
class QIODevice;

class measurement_file_writer {
public:
    // Why a file could not be created: its path, folder included, and the
    // system's reason.
    struct creation_failure {
        QString path;
        QString reason;
    };

    // Creates "<prefix>yyyyMMdd_hhmmss.csv" in the working directory and
    // writes the five header lines at once. An existing file is never
    // touched: the name then gets "_1", "_2", ... before ".csv". The file is
    // returned without a parent, named with its folder, so that every later
    // report names the folder it was made in; it is open only when it could
    // be created and its header written (otherwise a warning is logged and
    // `failure`, when given, says why). The device line is written as one
    // header field (see header_field).
    static QFile *create_measurement_file(const QString &device, const QString &channel,
                                          const QString &columns, unsigned module,
                                          creation_failure *failure = nullptr);
    // Same, at the given local time instead of now.
    static QFile *create_measurement_file(const QString &device, const QString &channel,
                                          const QString &columns, unsigned module,
                                          const QDateTime &created, creation_failure *failure = nullptr);

    // Text from the instrument as one CSV header field that a spreadsheet
    // shows as text: control characters dropped (so no line break is added),
    // a leading "=", "+", "-" or "@" preceded by "'", and the field quoted
    // (RFC 4180) when it holds a comma or a double quote.
    static QString header_field(const QString &text);

    // type 0 appends ".csv" to the name, type 1 ".txt", any other nothing;
    // `name` receives the name actually created, with its folder.
    static QFile *open_measurement_file(const QStringList &lines, QString &name, int type,
                                        creation_failure *failure = nullptr);

    // Characters outside Latin-1 become "?". False when the device took fewer
    // bytes than given or could not pass them on to the disk; a file is then
    // cut back to its size before the write, so it never ends in a part of
    // the text, and `failure` (when given) receives the system's reason,
    // which the cut-back clears from the device. A file deleted while open
    // (its folder removed) fails as well, with deleted_reason().
    static bool write_latin1(const QString &text, QIODevice *device, QString *failure = nullptr);
    static bool write_bytes(const QByteArray &bytes, QIODevice *device, QString *failure = nullptr);
    // Every line in Latin-1 followed by LF, in one write; then waits up to
    // 5 s for a device that writes in the background. False as write_latin1,
    // and for a null or closed device.
    static bool write_lines(const QStringList &lines, QIODevice *device);
    static void close_device(QIODevice *device);
    static bool is_device_open(const QIODevice *device);
    // An open file whose name is gone (it, or its folder, was deleted): it
    // still takes every write, but nobody can ever read what it holds.
    static bool is_device_deleted(const QIODevice *device);
    // The reason a write to such a file gives: "it was deleted".
    static QString deleted_reason();

    // Column lines of the windows whose row width depends on the demodulator
    // count, so that a header always matches the rows the recorder writes.
    static QString lock_in_column_line(int demodulators);
    static QString sweep_column_line(int demodulators);

    // Tries this many suffixed names before giving up on a file name.
    static constexpr int max_name_attempts = 1000;
};
