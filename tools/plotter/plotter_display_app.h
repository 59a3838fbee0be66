#pragma once

#include "tools/plotter/plotter_hs_manager.h"

#include "link/app_measure_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "lockin/display_app_core.h"

#include <QSharedPointer>
#include <QString>

class QCloseEvent;
class QIODevice;
class QShowEvent;

// The plotter as the start-up wiring and the tool-window area see it:
// showing it starts the demodulator-record stream ("HTON1;"), closing it
// writes a waiting export and, when its show started the stream, stops it
// ("HTON0;"). It hands the window demodulator records while shown, runs its
// 100 ms tick behind an exception guard and forwards the export requests to
// the recorder. No settings page and no command texts.
class plotter_display_app : public plotter_hs_manager
{
    Q_OBJECT

public:
    // The settings path is not kept.
    plotter_display_app(QWidget *parent, const QString &settings_path);

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void plotter_display_app_receive_xy_data_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    void interface_build_slot(QString json_string_data);
    // The recorder could not write this file: a recording of this window to
    // it stops, and the user is told why.
    void save_file_write_fail_slot(QIODevice *file, QString file_name, QString reason);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
