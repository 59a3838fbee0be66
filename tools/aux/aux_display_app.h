#pragma once

#include "tools/aux/aux_hs_manager.h"

#include "lockin/display_app_core.h"

#include "link/app_config_signal_info_t.h"

#include <QList>
#include <QPair>
#include <QString>

class QCloseEvent;
class QShowEvent;

// The AUX window's display app: the window as the start-up wiring and the
// tool-window area see it. Showing it loads its settings pages and starts the
// demodulator-record stream, closing it saves them as "last" and stops the
// stream; it forwards the window's commands (sender type 6) and runs the
// window tick every 100 ms.
class aux_display_app : public aux_hs_manager
{
    Q_OBJECT

public:
    // The path of a settings file is taken for its callers and not kept.
    aux_display_app(QWidget *parent, const QString &settings_path);

signals:
    void hton_open_signal_sned();
    void hton_close_signal_sned();
    void app_event_signal_send(app_config_signal_info_t set_value);
    void to_manager_event_signal(QList<QPair<app_event_type_t, QString>> set_value);
    void manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void interface_build_slot(QString json_string_data);
    void app_event_signal_receive_slot(app_config_signal_info_t set_value);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
