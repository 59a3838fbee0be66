#pragma once

#include <QString>
#include <QWidget>

class QGraphicsDropShadowEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBox;
class circle_procees_bar;

// One card of the instrument page: the model's picture and name, its serial
// number, the USB port and Ethernet address, and a round connect button with
// a progress ring behind it.
class instrument_type_widget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int link_usb = 0;
    static constexpr int link_ethernet = 1;

    explicit instrument_type_widget(QWidget *parent = nullptr);
    ~instrument_type_widget() override;

    void set_model(int family_code);
    void set_usb_port(const QString &port);
    void set_ethernet_address(const QString &address);
    void set_serial_number(const QString &serial);
    void set_selected(bool selected);
    void set_connect_progress(uchar value);
    // The connect of this card's instrument is under way: its link can no
    // longer be switched.
    void show_connecting();
    // The connect's state line ("Checking that the port is free...",
    // "Connecting..."); empty for none.
    void set_connect_state_text(const QString &text);
    void reset_connect_state();

    QString usb_port() const { return usb_port_name; }
    bool is_selected() const { return selected; }
    QString ethernet_address() const { return ethernet_address_text; }
    int model_family() const { return family_code; }
    int card_link_type() const { return link_type; }
    void set_tool_box_enabled(bool enabled);
    // Shows the card's Ethernet page, then gives the serial number shown.
    QString ethernet_serial_number();
    // Handles events until wait_ms have passed.
    static void wait_processing_events(int wait_ms);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void instrument_connect_send(ushort link_type, QString address);

public slots:
    void instrument_toolbox_event_handle(int set_value);
    void instrument_ethernet_address_edit_event_handle();
    void instrument_connect_button_event_handle(bool set_value);

private:
    void build_card();
    void set_link_type(int type);
    void set_connect_flag(bool flag);

    bool selected = false;
    QWidget *card_background;
    QWidget *picture;
    QLabel *model_label;
    QLabel *serial_caption;
    QLabel *serial_label;
    QLabel *state_label;
    QToolBox *tool_box;
    QLineEdit *usb_edit;
    QLineEdit *ethernet_edit;
    QWidget *connect_area;
    QPushButton *connect_button;
    circle_procees_bar *progress_ring;
    QGraphicsDropShadowEffect *shadow;
    QString usb_port_name;
    QString ethernet_address_text;
    int family_code = 0;
    int link_type = link_usb;
};
