#pragma once

#include "tools/numeric/numeric_hs_manager.h"

#include "link/app_measure_signal_info_t.h"
#include "lockin/display_app_core.h"

#include <QSharedPointer>
#include <QString>

class QCloseEvent;
class QShowEvent;

// The numeric monitor's display app: the window as the start-up wiring and
// the tool-window area see it. Its show starts the demodulator-record stream
// and its close stops it (only when that show started it); it takes record
// batches into the window while shown and runs the window's 100 ms tick. It
// sends no commands and has no settings pages.
class numeric_display_app : public numeric_hs_manager
{
    Q_OBJECT

public:
    // The path of a settings file is taken for its callers and not kept.
    numeric_display_app(QWidget *parent, const QString &settings_path);

signals:
    void numeric_interface_display_signal_sned();
    void numeric_interface_hide_signal_sned();
    void to_manager_interface_rebuild_signal(QString json_string_data);

public slots:
    void numeric_display_app_receive_xy_data_packet_slot(QSharedPointer<app_measure_signal_info_t> set_value);
    void interface_build_slot(QString json_string_data);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    display_app_core core;
};
