#include "link/data_save_load_file_app.h"

#include "model/app_log.h"

#include <QFileDevice>
#include <QMutexLocker>

#include <algorithm>

namespace {

QString device_name(const QIODevice *file)
{
    if (const auto *named = qobject_cast<const QFileDevice *>(file))
        return named->fileName();
    return QStringLiteral("(device)");
}

} // namespace

data_save_load_file_app::data_save_load_file_app(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<app_save_signal_info_t>("app_save_signal_info_t");
    qRegisterMetaType<QIODevice *>("QIODevice*");
}

data_save_load_file_app::~data_save_load_file_app() = default;

void data_save_load_file_app::save_load_file_app_receive_data_packet_slot(app_save_signal_info_t receive_value)
{
    {
        QMutexLocker locker(&mutex);
        queue.append(receive_value);
    }
    emit work_queued();
}

void data_save_load_file_app::interface_build_slot(QString json_string_data)
{
    Q_UNUSED(json_string_data)
    manager.refresh_description();
}

void data_save_load_file_app::process_save_queue()
{
    QVector<app_save_signal_info_t> pending;
    {
        QMutexLocker locker(&mutex);
        pending.swap(queue);
    }
    for (const app_save_signal_info_t &request : qAsConst(pending))
        handle_request(request);
    report_record_state();
}

// A file a window records to is open until its close request, or until a
// write to it failed.
void data_save_load_file_app::report_record_state()
{
    const bool recording = std::any_of(handed_files.cbegin(), handed_files.cend(),
                                       [](const QIODevice *file) { return file->isOpen(); });
    if (recording == record_state_reported)
        return;
    record_state_reported = recording;
    emit save_load_file_app_record_state_signal(recording);
}

bool data_save_load_file_app::idle() const
{
    QMutexLocker locker(&mutex);
    return queue.isEmpty();
}

void data_save_load_file_app::shut_down()
{
    process_save_queue();
    for (QIODevice *file : qAsConst(handed_files))
        manager.close_file(file);
    report_record_state();
}

void data_save_load_file_app::close_file_of_request(const app_save_signal_info_t &request)
{
    QIODevice *file = request.file;
    if (!file)
        return;
    QVector<app_save_signal_info_t> pending;
    {
        QMutexLocker locker(&mutex);
        const auto own = std::stable_partition(queue.begin(), queue.end(),
                                               [file](const app_save_signal_info_t &queued) { return queued.file != file; });
        pending = QVector<app_save_signal_info_t>(own, queue.end());
        queue.erase(own, queue.end());
    }
    for (const app_save_signal_info_t &queued : qAsConst(pending)) {
        handle_request(queued);
        // A queued close has closed and released the file already.
        if (queued.action == save_action_close)
            return;
    }
    manager.close_file(file);
    // Its window still holds the file and releases it with its close request.
    handed_files.remove(file);
}

bool data_save_load_file_app::is_ready() const
{
    return true;
}

void data_save_load_file_app::handle_request(const app_save_signal_info_t &request)
{
    if (request.file)
        handed_files.insert(request.file);
    if (request.action == save_action_write)
        write_request(request);
    else if (request.action == save_action_close)
        close_request(request.file);
}

void data_save_load_file_app::write_request(const app_save_signal_info_t &request)
{
    manager.select_file(request.file, request.module);
    if (request.data.isEmpty())
        return;
    switch (request.module) {
    case save_module_lock_in:
        lock_in_math::unpack_xy_records(request.data, xy_records);
        write_rows(manager.format_lock_in_rows(xy_records), request.file);
        break;
    case save_module_plotter:
        write_plotter_request(request);
        break;
    case save_module_oscilloscope:
    case save_module_fft:
    case save_module_spectrum:
        lock_in_math::unpack_adc_samples(request.data, sample_pairs);
        write_rows(manager.format_pair_rows(sample_pairs), request.file);
        break;
    case save_module_sweep:
        lock_in_math::unpack_sweep_records(request.data, sweep_records);
        write_rows(manager.format_sweep_rows(sweep_records), request.file);
        break;
    default:
        break;
    }
}

// An export is written once: its series go as soon as its rows are in the
// file, rather than holding the memory of the largest export until the next.
// Its note, when it has one, is the line before its rows.
void data_save_load_file_app::write_plotter_request(const app_save_signal_info_t &request)
{
    lock_in_math::deserialize_series_lists(request.data, series_lists);
    QString failure;
    const bool written = (request.text.isEmpty() || manager.write_text(request.text.toLatin1() + '\n', request.file,
                                                                        &failure)) &&
                         manager.write_plotter_rows(series_lists, request.file, &failure);
    series_lists = {};
    if (!written)
        report_write_failure(request.file, failure);
}

void data_save_load_file_app::write_rows(const QByteArray &rows, QIODevice *file)
{
    QString failure;
    if (!rows.isEmpty() && !manager.write_text(rows, file, &failure))
        report_write_failure(file, failure);
}

void data_save_load_file_app::report_write_failure(QIODevice *file, const QString &failure)
{
    // The log may lie on the full disk as well: the console gets the line too.
    app_log_report(3, QStringLiteral("measurement file %1: write failed (%2); recording stopped")
                          .arg(device_name(file), failure));
    manager.close_file(file);
    emit save_load_file_app_write_fail_signal(file, device_name(file), failure);
}

void data_save_load_file_app::close_request(QIODevice *file)
{
    if (!file)
        return;
    // With no rows since its last batch, nothing else notices the loss.
    if (manager.is_device_deleted(file))
        app_log_report(3, QStringLiteral("measurement file %1: deleted before it was closed; its rows are lost")
                              .arg(device_name(file)));
    manager.close_file(file);
    handed_files.remove(file);
    // No later request names a file after its close request.
    delete file;
}
