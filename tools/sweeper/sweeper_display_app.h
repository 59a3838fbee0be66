#pragma once

#include "tools/sweeper/sweep_manager.h"

#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "lockin/display_app_core.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class QCloseEvent;
class QIODevice;
class QShowEvent;

// The sweeper as the start-up wiring and the tool-window area see it:
// showing it loads its settings page and adds a user of the
// demodulator-record stream ("HTON1;"), closing it saves the page as "last"
// and, when its show added one, takes the user away ("HTON0;"). Sweep
// points reach the window shown or not; its 50 ms tick runs behind an
// exception guard; its commands go out with sender type 6, each with its
// id, and its run exports to the recorder. A preset load stops a run.
class sweeper_display_app : public sweep_manager
{
    Q_OBJECT

public:
    // The settings path is not kept.
    sweeper_display_app(QWidget *parent, double tick_period, const QString &settings_path);

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void sweeper_display_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    void interface_build_slot(QString json_string_data);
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
