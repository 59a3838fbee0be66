#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QThread;
class circle_procees_bar;
class device_connect_dialog_form;

// Where the user picks a USB port or types an IP address and connects, and
// the shell's one holder of the connection state (connecting, idle, failed,
// connected): every connect request and every connect result passes here.
class device_connect_dialog : public QDialog
{
    Q_OBJECT

public:
    enum connect_state
    {
        state_connecting = 0,
        state_idle = 1,
        state_failed = 2,
        state_connected = 3,
        // A USB connect asks first whether another program holds the port.
        state_checking_port = 4,
    };

    explicit device_connect_dialog(QWidget *parent = nullptr);
    ~device_connect_dialog() override;

    // False when the request is refused before anything is sent (an
    // Ethernet address that is no IPv4 literal, or another instrument while
    // a connect is under way; the user is told why). A request for the
    // instrument a connect is under way to is that connect: true, nothing new.
    bool connect_request(ushort link_type, const QString &address);
    void device_disconnect();
    // The open link broke: disconnects as the user would, and says so.
    void link_lost();
    // The instrument answered but its description could not be read: the
    // failed result that follows says that instead of "no device".
    void description_unreadable();
    // Feeds one connect result in; returns [firmware version, serial number,
    // model identifier] on a final result with a recognised instrument, else empty.
    QStringList connect_process(uchar code, const QString &information);
    void device_list_update(const QList<QStringList> &devices);
    // 0 USB, 1 Ethernet: the link of the latest request.
    int current_link_type() const { return link_type; }

    static QStringList usb_device_labels(const QList<QStringList> &devices);

signals:
    void device_window_connect_send(QString address, uchar link_type);
    // A connect request was taken, before the port question: the port or
    // address it goes to is the instrument the connect names from now on.
    void device_window_connect_taken_send(QString address);
    // The user declined to connect to a port another program holds: nothing
    // was sent.
    void device_window_connect_declined_send();
    // The state line's new text: the cards of a connect say it too, since
    // the dialog stays hidden for a connect started on a card.
    void device_window_connect_state_text_send(QString text);
    void device_window_disconnet_send();
    void device_window_connect_fail_tips_display_send();
    void device_window_process_bar_send(uchar value);

private slots:
    void on_USB_Connect_Button_clicked();
    void on_USB_RS232_radioButton_clicked();
    void on_Ethernet_radioButton_clicked();
    void on_Ethernet_Connect_Button_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A hidden message box over the dialog with the styled "OK" button.
    QMessageBox *build_message_box(const QString &name, QMessageBox::Icon icon, const QString &title);
    static QPushButton *add_box_button(QMessageBox *box, const QString &text, QMessageBox::ButtonRole role);
    void build_held_port_box();
    void show_connect_failure(const QString &text);
    static QString no_device_text();
    static QString description_failure_text();
    circle_procees_bar *build_ring(QWidget *holder);
    void connect_state_set(int state);
    // From a request taken until its final result, the held-port box included.
    bool connect_under_way() const;
    // Tells the user why a request for another instrument is not taken.
    void refuse_while_under_way(const QString &address);
    void take_request(const QString &address);
    // The row of `port` in the list, or -1.
    int port_row(const QString &port) const;
    void usb_connect(const QString &text);
    void ask_whether_held(const QString &port);
    void start_held_question(const QString &port);
    void ask_before_held_port(const QString &port);
    void usb_port_connect(const QString &port);
    bool ethernet_connect(const QString &address);
    void disconnect_and_close();

    device_connect_dialog_form *ui;
    int link_type = 0;
    QMessageBox *fail_box = nullptr;
    // Shown instead of a connect when the typed address is no IPv4 literal.
    QMessageBox *address_box = nullptr;
    QMessageBox *link_lost_box = nullptr;
    // Shown instead of a second connect while one is under way.
    QMessageBox *busy_box = nullptr;
    // Asks before a connect opens a port that another program holds.
    QMessageBox *held_port_box = nullptr;
    QString held_port;
    // Asks whether another program holds the port of a USB connect.
    QThread *held_question = nullptr;
    // Counts the USB requests and the disconnects: a question's answer is
    // acted on only while no later one came.
    quint64 port_request = 0;
    // The port of a request whose question waits for the running one to end.
    QString port_waiting;
    bool description_failed = false;
    int shown_state = state_idle;
    // The port or address of the latest request taken.
    QString requested_address;
    circle_procees_bar *usb_ring = nullptr;
    circle_procees_bar *ethernet_ring = nullptr;
};
