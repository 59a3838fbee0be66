#pragma once

// The recorder on the file-saving thread: queues the recording requests of
// the tool windows and, on each tick, writes every queued batch into its
// measurement file or closes the file, strictly in arrival order.

#include "link/app_save_signal_info_t.h"
#include "link/file_save_load_manager.h"
#include "model/lock_in_math.h"
#include "model/measurement_records.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class QIODevice;

class data_save_load_file_app : public QObject {
    Q_OBJECT
public:
    explicit data_save_load_file_app(QObject *parent = nullptr);
    ~data_save_load_file_app() override;

    // The timer step: handles every queued request. A file that refuses a
    // write is closed, which stops that recording, and the failure is logged.
    void process_save_queue();
    // No request queued: the step can sleep.
    bool idle() const;
    // End of the thread: handles what is still queued, then closes every
    // file still open. Closed files stay with their windows' handles.
    void shut_down();
    // Closes the file a request names at once, outside the step's turn. The
    // queued requests naming that file are handled first, in order, so none
    // of its rows is lost; requests for other files stay queued. Runs on the
    // recorder's thread, as the step does.
    void close_file_of_request(const app_save_signal_info_t &request);
    // The recorder takes requests from the moment it exists.
    bool is_ready() const;

signals:
    // A request was queued: a sleeping step is woken.
    void work_queued();
    // A write to this file failed: its recording has stopped and the file
    // holds the rows written before, unless it was deleted. The window that
    // records to it turns its record state off and tells the user the file's
    // name and the reason (a full disk: "No space left on device"; a file or
    // folder removed: "it was deleted").
    void save_load_file_app_write_fail_signal(QIODevice *file, QString file_name, QString reason);
    // Whether any recording is going now; sent when that changes.
    void save_load_file_app_record_state_signal(bool recording);

public slots:
    void save_load_file_app_receive_data_packet_slot(app_save_signal_info_t receive_value);
    // Takes a copy of the newly read instrument description; the text is not used.
    void interface_build_slot(QString json_string_data);

private:
    void handle_request(const app_save_signal_info_t &request);
    void write_request(const app_save_signal_info_t &request);
    void write_plotter_request(const app_save_signal_info_t &request);
    void write_rows(const QByteArray &rows, QIODevice *file);
    // Logs it, closes the file and tells the window.
    void report_write_failure(QIODevice *file, const QString &failure);
    void close_request(QIODevice *file);
    void report_record_state();

    file_save_load_manager manager;
    QVector<rxy_measure_info_t> xy_records;
    lock_in_math::series_list series_lists;
    QVector<scope_measure_info_t> sample_pairs;
    QVector<sweep_measure_info_t> sweep_records;
    mutable QMutex mutex;
    QVector<app_save_signal_info_t> queue;
    // Files named by requests and not yet closed by a close request.
    QSet<QIODevice *> handed_files;
    bool record_state_reported = false;
};
