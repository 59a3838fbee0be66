#pragma once

#include "lockin/display_app_core.h"
#include "lockin/lock_in_display_hs_manager.h"

#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class QCloseEvent;
class QIODevice;
class QShowEvent;

// The lock-in window's display app: the window as the start-up wiring and the
// tool-window area see it. Showing it loads its settings pages and starts the
// demodulator-record stream; closing it ends a recording, saves the pages as
// "last" and stops the stream. It hands the window demodulator batches while
// shown and forwards the window's commands (sender type 6) and recording
// requests.
class lock_in_interface_app : public lock_in_display_hs_manager
{
    Q_OBJECT

public:
    lock_in_interface_app(QWidget *parent, const QString &settings_path);
    ~lock_in_interface_app() override;

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void app_receive_measure_data_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    void lock_in_configure_interface_build_slot(QString json_string_data);
    void app_event_signal_receive_slot(app_config_signal_info_t set_value);
    // The recorder could not write this file: a recording of this window to
    // it stops, and the user is told why.
    void save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
