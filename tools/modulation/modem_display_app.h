#pragma once

#include "tools/modulation/modem_manager.h"

#include "link/app_config_signal_info_t.h"
#include "lockin/display_app_core.h"

#include <QList>
#include <QPair>
#include <QString>

class QCloseEvent;
class QShowEvent;

// The modulation window's display app: the window as the start-up wiring and
// the tool-window area see it. Its first show loads the settings pages of
// the page user and starts the demodulator-record stream, its close saves
// the pages as "last" and stops the stream; it forwards the window's
// commands (sender type 6) and runs the window's refresh every 100 ms. It
// takes no measurement batches: the tool shows what the parameter store holds.
class modem_display_app : public modem_manager
{
    Q_OBJECT

public:
    explicit modem_display_app(QWidget *parent);

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void interface_build_slot(QString json_string_data);
    void app_event_signal_receive_slot(app_config_signal_info_t set_value);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
