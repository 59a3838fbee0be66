#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "model/device_state_store.h"

class QAction;
class QMenu;
class QToolButton;
class device_connect_dialog;
class QMessageBox;
class update_upgrade_window;
class lock_in_menu_bar_manager_form;

// The function menu bar at the top of the main window and the hub of the
// connection flow: owns the connect dialog, relays connect and disconnect
// requests to the link controller, writes the instrument's identity strings
// on every connect result (and the identity of no instrument on a
// disconnect), announces a successful connection, lays its tool buttons out
// from the instrument description and relays the firmware burn between the
// firmware-update dialog and the link controller.
class lock_in_menu_bar_manager : public QWidget
{
    Q_OBJECT

public:
    enum bar_state
    {
        state_no_instrument = 0,
        state_connected = 1,
    };

    explicit lock_in_menu_bar_manager(QWidget *parent = nullptr);
    ~lock_in_menu_bar_manager() override;

    void menu_bar_state_set(int state);
    // The 13 buttons, "&Config" and "&Help" first, for the title bar's click-through list.
    QList<QToolButton *> menu_bar_buttons() const;
    // Built when first needed (a device list, a connect, the "&Config"
    // button), not with the bar: the first window shows without it. Null once
    // the dialog has gone.
    device_connect_dialog *connect_dialog_window();
    // The firmware-update dialog opened last; null once it is closed.
    update_upgrade_window *update_upgrade_dialog() const;
    // Gives the widget the bar's dark or light style sheet.
    static void style_sheet_apply(bool dark, QWidget *widget);

signals:
    void device_config_menu_open_signal();
    void device_info_app_open_signal();
    void lock_in_app_open_signal();
    void scope_app_open_signal();
    void numeric_app_open_signal();
    void sweeper_app_open_signal();
    void pid_app_open_signal();
    void fft_app_open_signal();
    void spectrum_app_open_signal();
    void plotter_app_open_signal();
    void aux_app_open_signal();
    void modem_app_open_signal();
    void update_data_signal(QByteArray data);
    void update_stop_signal();
    void update_reset_signal();
    void comm_connect_signal(QString address, uchar link_type);
    void comm_connect_success_signal(QString model);
    void comm_disconnect_signal();
    // A connect request was taken: `address` (a port or an IP address) is
    // the instrument it goes to.
    void comm_connect_taken_signal(QString address);
    // The user declined a connect to a port another program holds: nothing
    // was sent, and the cards go back to their idle look.
    void comm_connect_declined_signal();
    // The connect's state line, as the connect dialog shows it.
    void comm_connect_state_text_signal(QString text);
    void comm_connect_process_signal(uchar value);
    // The user opened the connect dialog: the instruments are listed again,
    // a port that stayed silent probed once more.
    void device_list_request_signal();

public slots:
    void lock_in_menu_layout_slot(QString json_data);
    // A burn report of the link controller for the firmware-update dialog.
    void update_upgrade_status_update_slot(int set_value);
    // The link controller took no burn start: no link open, or busy.
    void update_upgrade_refused_slot(bool link_open);
    // The instrument did not stream again after a reset or a transfer.
    void streams_not_restored_slot();
    void device_connect_slot(ushort comm_mode, QString set_value);
    void device_disconnect_slot();
    // The link controller found the open link broken.
    void device_link_lost_slot();
    void device_description_unreadable_slot();
    void device_connect_process_slot(uchar set_value, QString information_value);
    void device_connect_fail_slot();
    void device_infomation_update_slot(QList<QStringList> set_value);

private:
    void install_hover_images();
    void build_help_menu();
    void connect_buttons();
    void open_about_window();
    void open_update_window();

    lock_in_menu_bar_manager_form *ui;
    QPointer<device_connect_dialog> connect_dialog;
    bool connect_dialog_built = false;
    QPointer<update_upgrade_window> update_window;
    QPointer<QMessageBox> streams_box;
    device_state_store store;
    QMenu *help_menu = nullptr;
    QAction *website_action = nullptr;
    QAction *update_firmware_action = nullptr;
    QAction *about_action = nullptr;
};
