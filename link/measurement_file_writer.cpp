#include "link/measurement_file_writer.h"

#include "model/app_log.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <iterator>

#include <sys/stat.h>

namespace {

struct module_header {
    const char *module_line;
    const char *channel_prefix;
    const char *name_prefix;
};

// Indexed by save_module_type.
constexpr module_header module_headers[] = {
    {"Module: Lock In", "Demod ", "data_lock_in_"},
    {"Module: Plotter", "Graph,", "data_plotter_"},
    {"Module: Oscilloscope", "Osci ", "data_oscilloscope_"},
    {"Module: FFT", "FFT ", "data_fft_"},
    {"Module: spectrum", "Spectrum ", "data_spectrum_"},
    {"Module: PID", "PID ", "data_pid_"},
    {"Module: Sweep", "Sweep ", "data_sweep_"},
};

QString without_control_characters(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.category() != QChar::Other_Control)
            plain.append(ch);
    }
    return plain;
}

QString extension_of_type(int type)
{
    switch (type) {
    case 0: return QStringLiteral(".csv");
    case 1: return QStringLiteral(".txt");
    default: return QString();
    }
}

// A relative name within the folder; an absolute name, or no folder,
// leaves it as it is.
QString in_folder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return folder + QLatin1Char('/') + name;
}

// The working folder as the system names it for the process; a folder
// deleted while the program works in it keeps its path, and `deleted` says
// it is gone.
QString working_folder_meant(bool &deleted)
{
    static const QString deleted_mark = QStringLiteral(" (deleted)");
    QString folder = QDir::currentPath();
    deleted = folder.isEmpty();
    if (deleted) {
        folder = QFile::symLinkTarget(QStringLiteral("/proc/self/cwd"));
        if (folder.endsWith(deleted_mark))
            folder.chop(deleted_mark.size());
    }
    return folder;
}

// The folder goes into the name, so that every later report of the file
// names it. A working folder deleted and made again at its path is the
// user's folder again: the program moves into it. One that is gone leaves
// the name relative, and nothing is created elsewhere.
QString with_working_folder(const QString &name)
{
    bool deleted = false;
    const QString folder = working_folder_meant(deleted);
    if (!deleted)
        return in_folder(folder, name);
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir::setCurrent(folder))
        return in_folder(folder, name);
    return name;
}

// A name as reports give it: with the folder it was meant for.
QString reported_path(const QString &name)
{
    bool deleted = false;
    return in_folder(working_folder_meant(deleted), name);
}

// Opens the first free name of base, base_1, base_2, ... in the working
// directory without ever replacing an existing file; the reason is logged
// and returned when none can be created. Unbuffered, so that each batch of
// rows goes to the disk in one write and nothing is left to spill out when
// the file is closed after a failed one.
QFile *create_new_file(const QString &name, const QString &extension, QString &failure)
{
    const QString base = with_working_folder(name);
    for (int attempt = 0; attempt < measurement_file_writer::max_name_attempts; ++attempt) {
        const QString candidate = attempt == 0
                                      ? base + extension
                                      : base + QLatin1Char('_') + QString::number(attempt) + extension;
        auto *file = new QFile(candidate);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return file;
        const bool taken = file->exists();
        if (!taken) {
            failure = file->errorString();
            log_warn(QStringLiteral("measurement file %1 could not be created: %2")
                         .arg(reported_path(candidate), failure));
            return file;
        }
        delete file;
    }
    failure = QStringLiteral("every suffixed name is taken");
    log_warn(QStringLiteral("measurement file %1 could not be created: %2")
                 .arg(reported_path(base + extension), failure));
    return new QFile(base + extension);
}

} // namespace

QFile *measurement_file_writer::create_measurement_file(const QString &device, const QString &channel,
                                                        const QString &columns, unsigned module,
                                                        creation_failure *failure)
{
    return create_measurement_file(device, channel, columns, module, QDateTime::currentDateTime(), failure);
}

QFile *measurement_file_writer::create_measurement_file(const QString &device, const QString &channel,
                                                        const QString &columns, unsigned module,
                                                        const QDateTime &created, creation_failure *failure)
{
    QString module_line;
    QString channel_line;
    QString name;
    if (module < std::size(module_headers)) {
        const module_header &header = module_headers[module];
        module_line = QLatin1String(header.module_line);
        channel_line = QLatin1String(header.channel_prefix) + channel;
        name = QLatin1String(header.name_prefix) + created.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    }
    const QStringList lines = {
        module_line,
        channel_line,
        header_field(QStringLiteral("Device: ") + device),
        QStringLiteral("Time: ") + created.toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")),
        columns,
    };
    return open_measurement_file(lines, name, 0, failure);
}

QFile *measurement_file_writer::open_measurement_file(const QStringList &lines, QString &name, int type,
                                                      creation_failure *failure)
{
    QString reason;
    QFile *file = create_new_file(name, extension_of_type(type), reason);
    name = file->fileName();
    if (file->isOpen()) {
        QString text;
        for (const QString &line : lines)
            text += line + QLatin1Char('\n');
        if (!write_latin1(text, file, &reason)) {
            log_warn(QStringLiteral("measurement file %1: header could not be written: %2").arg(name, reason));
            file->close();
            file->remove();
        }
    }
    if (failure && !file->isOpen())
        *failure = {reported_path(name), reason};
    return file;
}

QString measurement_file_writer::header_field(const QString &text)
{
    QString field = without_control_characters(text);
    // A spreadsheet reads a field that starts so as a formula.
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')))
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

bool measurement_file_writer::write_latin1(const QString &text, QIODevice *device, QString *failure)
{
    return write_bytes(text.toLatin1(), device, failure);
}

bool measurement_file_writer::write_lines(const QStringList &lines, QIODevice *device)
{
    if (!device || !device->isOpen())
        return false;
    QByteArray text;
    int size = 0;
    for (const QString &line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (const QString &line : lines)
        text += line.toLatin1() + '\n';
    if (!write_bytes(text, device))
        return false;
    device->waitForBytesWritten(5000);
    return true;
}

bool measurement_file_writer::write_bytes(const QByteArray &bytes, QIODevice *device, QString *failure)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    const qint64 size_before = file ? file->size() : 0;
    // A short write says nothing of why; writing the rest gets the reason
    // (a full disk) from the system.
    qint64 written = 0;
    qint64 taken = 0;
    while (written < bytes.size() && (taken = device->write(bytes.constData() + written, bytes.size() - written)) > 0)
        written += taken;
    // A buffered file shows only at the flush whether the disk took the bytes.
    const bool taken_all = written == bytes.size() && (!file || file->flush());
    const bool deleted = taken_all && is_device_deleted(file);
    if (taken_all && !deleted)
        return true;
    if (failure)
        *failure = deleted ? deleted_reason() : device->errorString();
    // The part that reached the disk would end in a cut-off row.
    if (file)
        file->resize(size_before);
    return false;
}

void measurement_file_writer::close_device(QIODevice *device)
{
    device->close();
}

bool measurement_file_writer::is_device_open(const QIODevice *device)
{
    return device->isOpen();
}

bool measurement_file_writer::is_device_deleted(const QIODevice *device)
{
    const auto *file = qobject_cast<const QFileDevice *>(device);
    struct stat status {};
    return file && file->handle() >= 0 && ::fstat(file->handle(), &status) == 0 && status.st_nlink == 0;
}

QString measurement_file_writer::deleted_reason()
{
    return QStringLiteral("it was deleted");
}

QString measurement_file_writer::lock_in_column_line(int demodulators)
{
    QString line = QStringLiteral("Timestamp(s),");
    for (int d = 1; d <= demodulators; ++d)
        line += QStringLiteral("RD%1,XD%1,YD%1,ThetaD%1,").arg(d);
    return line + QStringLiteral("OSC1,OSC2");
}

QString measurement_file_writer::sweep_column_line(int demodulators)
{
    QString line = QStringLiteral("Timestamp,");
    for (int d = 1; d <= demodulators; ++d)
        line += QStringLiteral("Demo_%1 R,Demo_%1 X,Demo_%1 Y,Demo_%1 Theta,").arg(d);
    line += demodulators == 6 ? QStringLiteral("X Noise 1, Y Noise 1,")
                              : QStringLiteral("X Noise 1, Y Noise 1, X Noise 5, Y Noise 5,");
    return line + QStringLiteral("Osc Int Freq 1,Osc Int Freq 2");
}
