#pragma once

#include "tools/spectrum/spectrum_interface_manager.h"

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

// The demodulator spectrum as the start-up wiring and the tool-window area
// see it: showing it loads its settings page and starts the demodulator-record
// stream ("HTON1;"), closing it saves the page as "last" and, when its show
// started it, stops the stream ("HTON0;"). It hands the window record batches
// while shown, runs its 100 ms tick and forwards its snapshot requests.
class spectrum_app : public spectrum_interface_manager
{
    Q_OBJECT

public:
    // The settings path is not kept.
    spectrum_app(QWidget *parent, const QString &settings_path);

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);
    void app_event_signal_send(app_config_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void spectrum_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    // The records from here on follow a command that changes what they measure.
    void spectrum_app_records_anew_slot();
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
