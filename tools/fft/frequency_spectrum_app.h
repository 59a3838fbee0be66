#pragma once

#include "tools/fft/frequency_spectrum_hs_manager.h"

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

// The FFT as the start-up wiring and the tool-window area see it: showing it
// loads its settings page and starts the raw-sample stream ("OSON1;"),
// closing it saves the page as "last" and, when its show started it, stops
// the stream ("OSON0;"). It hands the window every raw-sample batch, shown or
// not (the window drops what it does not draw), runs its 200 ms tick and
// forwards its commands (sender type 7) and snapshot requests.
class frequency_spectrum_app : public frequency_spectrum_hs_manager
{
    Q_OBJECT

public:
    // The settings path is not kept.
    frequency_spectrum_app(QWidget *parent, const QString &settings_path);

signals:
    void oson_open_signal_sned();
    void oson_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void app_sample_data_save_signal_send(app_save_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void frequency_spectrum_display_app_receive_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    // The raw samples from here on follow the console's write of the kind of
    // the signal inputs in `inputs` (bit n: input n + 1).
    void frequency_spectrum_display_app_raw_samples_anew_slot(int inputs);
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
