#include "shell/device_connect_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

#include "link/usb_driver.h"
#include "model/instrument_identity.h"
#include "model/instrument_model_table.h"
#include "shell/device_connect_dialog_form.h"
#include "toolkit/circle_procees_bar.h"

namespace {

// The link controller's final connect result; other codes are progress in percent.
constexpr uchar connect_result_final = 101;

const char ok_button_style[] =
    "QPushButton{width: 55px; height: 25px; border-radius: 5px; color: rgb(70, 80, 98);"
    " border: 1px solid rgb(225, 225, 225); background-color: rgb(255, 255, 255);}"
    "QPushButton:hover{border: 1px solid rgb(194, 194, 194);}"
    "QPushButton:pressed{border: 1px solid rgb(194, 194, 194); background-color: rgb(242, 242, 242);}";

// Four decimal parts 0..255 joined by dots. The address parser also takes
// shortened forms ("10.1" is 10.0.0.1) and reads a leading zero as octal
// ("010" is 8), which is not what a user typing an address means.
bool is_ipv4_literal(const QString &address)
{
    static const QRegularExpression dotted_quad(
        QStringLiteral("^(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})$"));
    const QRegularExpressionMatch match = dotted_quad.match(address.trimmed());
    if (!match.hasMatch())
        return false;
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

device_connect_dialog::device_connect_dialog(QWidget *parent) : QDialog(parent), ui(new device_connect_dialog_form)
{
    ui->setup_ui(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    fail_box = build_message_box(QStringLiteral("connect_fail_box"), QMessageBox::Critical, tr("Connection failed!"));
    fail_box->setText(no_device_text());
    address_box = build_message_box(QStringLiteral("address_box"), QMessageBox::Warning, tr("Invalid address"));
    // The text quotes what the user typed.
    address_box->setTextFormat(Qt::PlainText);
    link_lost_box = build_message_box(QStringLiteral("link_lost_box"), QMessageBox::Critical, tr("Connection lost!"));
    link_lost_box->setText(
        tr("The link to the instrument was lost. Check the cable or the network, then connect again."));
    busy_box = build_message_box(QStringLiteral("connect_busy_box"), QMessageBox::Warning, tr("Connection in progress"));
    // The text names ports and addresses as given.
    busy_box->setTextFormat(Qt::PlainText);
    build_held_port_box();
    usb_ring = build_ring(ui->Connect_Process_Bar_Widget);
    ethernet_ring = build_ring(ui->Ethernet_Connect_Process_Bar_Widget);
    on_USB_RS232_radioButton_clicked();
    connect(this, &device_connect_dialog::device_window_connect_fail_tips_display_send, this,
            [this]() { fail_box->show(); });
}

device_connect_dialog::~device_connect_dialog()
{
    // The question's thread reads nothing of the dialog, but is not left
    // running without an owner.
    if (held_question) {
        held_question->wait();
        delete held_question;
    }
    delete ui;
}

QMessageBox *device_connect_dialog::build_message_box(const QString &name, QMessageBox::Icon icon,
                                                      const QString &title)
{
    auto *box = new QMessageBox(this);
    box->setObjectName(name);
    box->setIcon(icon);
    box->setWindowTitle(title);
    add_box_button(box, tr("OK"), QMessageBox::NoRole);
    box->hide();
    return box;
}

QPushButton *device_connect_dialog::add_box_button(QMessageBox *box, const QString &text,
                                                   QMessageBox::ButtonRole role)
{
    QPushButton *button = box->addButton(text, role);
    button->setStyleSheet(QString::fromLatin1(ok_button_style));
    return button;
}

void device_connect_dialog::build_held_port_box()
{
    held_port_box = new QMessageBox(this);
    held_port_box->setObjectName(QStringLiteral("held_port_box"));
    held_port_box->setIcon(QMessageBox::Warning);
    held_port_box->setWindowTitle(tr("Port in use"));
    held_port_box->setWindowModality(Qt::ApplicationModal);
    // The text names a port as the system gave it.
    held_port_box->setTextFormat(Qt::PlainText);
    QPushButton *go_on = add_box_button(held_port_box, tr("Connect"), QMessageBox::AcceptRole);
    QPushButton *cancel = add_box_button(held_port_box, tr("Cancel"), QMessageBox::RejectRole);
    held_port_box->setDefaultButton(cancel);
    held_port_box->setEscapeButton(cancel);
    connect(go_on, &QPushButton::clicked, this, [this]() { usb_port_connect(std::exchange(held_port, QString())); });
    // Every other way out (Cancel, Escape, the window's close button) is a
    // no. Queued: the box finishes before the clicked button is handled.
    connect(
        held_port_box, &QDialog::finished, this,
        [this]() {
            if (!std::exchange(held_port, QString()).isEmpty())
                emit device_window_connect_declined_send();
        },
        Qt::QueuedConnection);
    held_port_box->hide();
}

QString device_connect_dialog::no_device_text()
{
    return tr("Couldn't find a device at the communication port or is occupied by another program.");
}

QString device_connect_dialog::description_failure_text()
{
    return tr("The instrument answered, but its description could not be read.");
}

void device_connect_dialog::show_connect_failure(const QString &text)
{
    fail_box->setText(text);
    emit device_window_connect_fail_tips_display_send();
}

circle_procees_bar *device_connect_dialog::build_ring(QWidget *holder)
{
    auto *ring = new circle_procees_bar(holder);
    ring->setGeometry(0, 0, holder->width(), holder->height());
    ring->set_start_angle(270, true);
    ring->set_range(0, 100);
    ring->set_arc_width(15);
    ring->set_circle_width(15);
    ring->set_circle_color(QColor(250, 250, 240));
    ring->set_arc_colors(QColor(0, 88, 38), QColor(3, 183, 83));
    ring->set_text_color(QColor(3, 183, 83));
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPixelSize(20);
    font.setWeight(75);
    ring->set_text_font(font);
    ring->add_draw_flags(-1);
    connect(this, SIGNAL(device_window_process_bar_send(uchar)), ring, SLOT(set_outside_circle_dynamicvalue(uchar)));
    return ring;
}

void device_connect_dialog::connect_state_set(int state)
{
    QPushButton *const buttons[] = {ui->USB_Connect_Button, ui->Ethernet_Connect_Button};
    QLabel *const labels[] = {ui->USB_Connect_State, ui->Ethernet_Connect_State};
    QWidget *const inputs[] = {ui->USB_Device, ui->Ethernet_Address_lineEdit, ui->USB_RS232_radioButton,
                               ui->Ethernet_radioButton};
    const auto set_inputs = [&](bool enabled) {
        for (QWidget *input : inputs)
            input->setEnabled(enabled);
    };
    const auto set_buttons = [&](bool enabled, const QString &text) {
        for (QPushButton *button : buttons) {
            button->setEnabled(enabled);
            if (!text.isNull())
                button->setText(text);
        }
    };
    const auto set_labels = [&](const QString &text) {
        for (QLabel *label : labels)
            label->setText(text);
        emit device_window_connect_state_text_send(text);
    };
    shown_state = state;
    switch (state) {
    case state_checking_port:
        set_labels(tr("Checking that the port is free..."));
        set_buttons(false, QString());
        set_inputs(false);
        break;
    case state_connecting:
        description_failed = false;
        set_labels(tr("Connecting..."));
        set_buttons(false, QString());
        set_inputs(false);
        break;
    case state_idle:
        set_labels(QStringLiteral(""));
        set_buttons(true, tr("Connect"));
        set_inputs(true);
        emit device_window_process_bar_send(0);
        break;
    case state_failed:
        set_labels(QStringLiteral(""));
        set_buttons(true, QString());
        set_inputs(true);
        emit device_window_process_bar_send(0);
        break;
    case state_connected:
        set_labels(QStringLiteral(""));
        set_buttons(true, tr("Disconnect"));
        break;
    default:
        break;
    }
}

bool device_connect_dialog::connect_under_way() const
{
    return shown_state == state_checking_port || shown_state == state_connecting || !held_port.isEmpty();
}

void device_connect_dialog::refuse_while_under_way(const QString &address)
{
    busy_box->setText(tr("The console is connecting to %1. Connect to %2 once that connect has ended.")
                          .arg(requested_address, address));
    busy_box->show();
}

void device_connect_dialog::take_request(const QString &address)
{
    requested_address = address;
    emit device_window_connect_taken_send(address);
}

// Matched exactly: "ttyACM1" must not pick "ttyACM10 -> DA2011".
int device_connect_dialog::port_row(const QString &port) const
{
    for (int i = 0; i < ui->USB_Device->count(); ++i) {
        if (extract_port_name(ui->USB_Device->itemText(i)) == port)
            return i;
    }
    return -1;
}

void device_connect_dialog::on_USB_Connect_Button_clicked()
{
    link_type = 0;
    if (ui->USB_Connect_Button->text() == tr("Connect"))
        usb_connect(ui->USB_Device->currentText());
    else
        disconnect_and_close();
}

void device_connect_dialog::on_USB_RS232_radioButton_clicked()
{
    ui->USB_Connect_Widget->show();
    ui->Ethernet_Connect_Widget->hide();
}

void device_connect_dialog::on_Ethernet_radioButton_clicked()
{
    ui->Ethernet_Connect_Widget->show();
    ui->USB_Connect_Widget->hide();
}

void device_connect_dialog::on_Ethernet_Connect_Button_clicked()
{
    link_type = 1;
    if (ui->Ethernet_Connect_Button->text() == tr("Connect"))
        ethernet_connect(ui->Ethernet_Address_lineEdit->text());
    else
        disconnect_and_close();
}

void device_connect_dialog::usb_connect(const QString &text)
{
    const QString port = extract_port_name(text);
    ui->USB_Device->setCurrentIndex(port.isEmpty() ? -1 : port_row(port));
    take_request(port);
    if (port.isEmpty()) {
        usb_port_connect(port);
        return;
    }
    ask_whether_held(port);
}

// Whether another program holds the port may take a walk through every
// process's descriptors, seconds on a busy server: it is asked in a thread
// of its own while the window goes on, its connect buttons off and its state
// line saying why meanwhile.
// One question runs at a time: that of a request taken while the question
// of an earlier one (given up by a disconnect) still runs waits for it.
void device_connect_dialog::ask_whether_held(const QString &port)
{
    ++port_request;
    connect_state_set(state_checking_port);
    if (held_question)
        port_waiting = port;
    else
        start_held_question(port);
}

void device_connect_dialog::start_held_question(const QString &port)
{
    const quint64 request = port_request;
    auto held = std::make_shared<std::atomic<bool>>(false);
    QThread *question = QThread::create([port, held]() { *held = usb_driver::port_held_by_another_program(port); });
    held_question = question;
    connect(question, &QThread::finished, this, [this, question, request, port, held]() {
        question->deleteLater();
        held_question = nullptr;
        // Only the latest request's answer counts; a disconnect gave every
        // earlier one up.
        if (request != port_request) {
            if (!port_waiting.isEmpty())
                start_held_question(std::exchange(port_waiting, QString()));
            return;
        }
        if (*held)
            ask_before_held_port(port);
        else
            usb_port_connect(port);
    });
    question->start();
}

// Opening it would change that program's line settings and share its data
// with it: nothing is opened unless the user says so.
void device_connect_dialog::ask_before_held_port(const QString &port)
{
    connect_state_set(state_idle);
    held_port = port;
    held_port_box->setText(tr("Another program holds the port %1. Connecting to it takes part of what the "
                              "instrument sends away from that program, and that program may take part of it "
                              "from this one. Connect anyway?")
                               .arg(port));
    held_port_box->show();
}

void device_connect_dialog::usb_port_connect(const QString &port)
{
    connect_state_set(state_connecting);
    emit device_window_connect_send(port, 0);
}

bool device_connect_dialog::ethernet_connect(const QString &address)
{
    // The link takes only a literal IPv4 address; anything else would end
    // in a connect time-out after several seconds.
    if (!is_ipv4_literal(address)) {
        address_box->setText(tr("\"%1\" is not an IPv4 address such as 192.168.1.1.").arg(address));
        address_box->show();
        return false;
    }
    take_request(address);
    connect_state_set(state_connecting);
    emit device_window_connect_send(address, 1);
    return true;
}

bool device_connect_dialog::connect_request(ushort type, const QString &address)
{
    // One connect at a time: what the dialog and the cards name stays the
    // instrument the link is asked for.
    if (connect_under_way()) {
        const QString target = type == 0 ? extract_port_name(address) : address;
        if (type == link_type && target == requested_address)
            return true;
        refuse_while_under_way(target);
        return false;
    }
    link_type = type;
    if (link_type == 0) {
        ui->USB_RS232_radioButton->click();
        usb_connect(address);
        return true;
    }
    ui->Ethernet_radioButton->click();
    return ethernet_connect(address);
}

void device_connect_dialog::disconnect_and_close()
{
    ++port_request;
    port_waiting.clear();
    connect_state_set(state_idle);
    emit device_window_disconnet_send();
    close();
}

void device_connect_dialog::device_disconnect()
{
    (link_type == 0 ? ui->USB_RS232_radioButton : ui->Ethernet_radioButton)->click();
    disconnect_and_close();
}

// Connecting again stays the user's choice.
void device_connect_dialog::link_lost()
{
    device_disconnect();
    link_lost_box->show();
}

void device_connect_dialog::description_unreadable()
{
    description_failed = true;
}

QStringList device_connect_dialog::connect_process(uchar code, const QString &information)
{
    if (code != connect_result_final) {
        emit device_window_process_bar_send(code);
        return {};
    }
    if (information.isEmpty()) {
        connect_state_set(state_failed);
        show_connect_failure(std::exchange(description_failed, false) ? description_failure_text() : no_device_text());
        return {};
    }
    const instrument_identity_t identity = instrument_identity_parse(information);
    if (identity.texts.isEmpty()) {
        // An instrument of a model we cannot drive: drop the link again.
        connect_state_set(state_idle);
        emit device_window_disconnet_send();
        emit device_window_process_bar_send(0);
        show_connect_failure(no_device_text());
        return {};
    }
    connect_state_set(state_connected);
    close();
    return identity.texts;
}

void device_connect_dialog::device_list_update(const QList<QStringList> &devices)
{
    ui->USB_Device->clear();
    ui->USB_Device->addItems(usb_device_labels(devices));
    // A new list must not put another instrument in the place of the one
    // the link goes or went to.
    if (link_type == 0 && (connect_under_way() || shown_state == state_connected))
        ui->USB_Device->setCurrentIndex(port_row(requested_address));
}

QStringList device_connect_dialog::usb_device_labels(const QList<QStringList> &devices)
{
    QStringList labels;
    for (const QStringList &device : devices) {
        if (device.size() < 2 || device.at(0) != QLatin1String("usb"))
            continue;
        QString label = device.at(1);
        const int code = device.size() > 2 ? model_family_code(device.at(2)) : 0;
        if (const instrument_model_t *model = instrument_model_by_code(code))
            label += QStringLiteral(" -> ") + QLatin1String(model->name);
        labels.append(label);
    }
    return labels;
}

void device_connect_dialog::showEvent(QShowEvent *)
{
}

void device_connect_dialog::closeEvent(QCloseEvent *)
{
}
