/*
 * Builds the connect dialog by fixed pixel geometry and hands its widgets over as plain pointers.
 * The USB and Ethernet pages fill the same rectangle, so only one can usefully show at a time.
 * Object names tie the parts together: the style sheet selects by them and the slots are bound by
 * them. The order in setup_ui therefore matters: widgets are created and named first, then given
 * their texts, then widened to those texts, and the slots are bound last.
 */
#include "shell/device_connect_dialog_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The family goes on every widget: a child with a rule of its own (a font size)
// would otherwise keep the application font instead of the dialog's family.
const char dialog_style[] =
    "QWidget{font-family: \"Microsoft New Tai Lue\";}"
    "QDialog#device_connect_dialog{background-color: rgb(255, 255, 255);}"
    "QPushButton{font-size: 13px; border-radius: 5px; color: rgb(70, 80, 98); border: 1px solid rgb(225, 225, 225);"
    " background-color: rgb(255, 255, 255);}"
    "QPushButton:hover{background-color: rgb(185, 185, 185);}"
    "QPushButton:pressed{background-color: rgb(165, 165, 165);}"
    "QPushButton:disabled{color: rgb(168, 167, 176);}"
    "QLabel#USB_Connect_State, QLabel#Ethernet_Connect_State{font-size: 12px;"
    " font-family: \"Microsoft New Tai Lue\"; color: rgb(70, 80, 98);}"
    "QLabel#USB_label, QLabel#Ethernet_label, QRadioButton{color: rgb(70, 80, 98); font-size: 13px;}"
    "QComboBox, QLineEdit{font-size: 13px; background-color: rgb(255, 255, 255);"
    " border: 1px solid rgb(225, 225, 225); border-radius: 5px;}"
    "QComboBox:hover, QLineEdit:hover{border: 1px solid rgb(194, 194, 194);}"
    "QComboBox:disabled, QLineEdit:disabled{color: rgb(168, 167, 176);}"
    "QComboBox::drop-down{border: none;}"
    "QComboBox::down-arrow{image: url(:/tab/icon/tab/Down.png);}";

// The form's 89 px leave too little room for "USB/RS232" beside the indicator of
// some platform styles; the button grows into the free space on its right.
void widen_to_text(QRadioButton *button)
{
    // The style sheet's font applies only once the widget is polished; a size hint taken earlier
    // could be measured in another font. The width never shrinks: a hint of 97 widens the button
    // to 97, a hint of 80 leaves it at 89.
    button->ensurePolished();
    button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
}

// The parent owns the new widget, so the form never deletes one. A page's children take
// coordinates relative to that page, not to the dialog.
template <typename T>
T *make(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

void device_connect_dialog_form::setup_ui(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("device_connect_dialog"));
    dialog->setMinimumSize(230, 270);
    // Equal minimum and maximum sizes keep the user from resizing the dialog, which has no layout
    // to move its widgets.
    dialog->setMaximumSize(230, 270);
    dialog->resize(230, 270);
    dialog->setStyleSheet(QString::fromLatin1(dialog_style));

    // Both radio buttons share the dialog as parent, so Qt makes them exclusive: checking one
    // unchecks the other.
    USB_RS232_radioButton = make<QRadioButton>(dialog, "USB_RS232_radioButton", 10, 10, 89, 16);
    USB_RS232_radioButton->setChecked(true);
    Ethernet_radioButton = make<QRadioButton>(dialog, "Ethernet_radioButton", 120, 10, 89, 16);

    USB_Connect_Widget = make<QWidget>(dialog, "USB_Connect_Widget", 10, 40, 201, 231);
    USB_label = make<QLabel>(USB_Connect_Widget, "USB_label", 0, 0, 181, 16);
    USB_Device = make<QComboBox>(USB_Connect_Widget, "USB_Device", 0, 20, 200, 25);
    USB_Connect_State = make<QLabel>(USB_Connect_Widget, "USB_Connect_State", 5, 50, 190, 25);
    Connect_Process_Bar_Widget = make<QWidget>(USB_Connect_Widget, "Connect_Process_Bar_Widget", 40, 70, 120, 120);
    USB_Connect_Button = make<QPushButton>(USB_Connect_Widget, "USB_Connect_Button", 63, 195, 75, 25);

    Ethernet_Connect_Widget = make<QWidget>(dialog, "Ethernet_Connect_Widget", 10, 40, 201, 231);
    Ethernet_label = make<QLabel>(Ethernet_Connect_Widget, "Ethernet_label", 0, 0, 181, 16);
    Ethernet_Address_lineEdit = make<QLineEdit>(Ethernet_Connect_Widget, "Ethernet_Address_lineEdit", 0, 20, 200, 25);
    Ethernet_Connect_State = make<QLabel>(Ethernet_Connect_Widget, "Ethernet_Connect_State", 5, 50, 190, 25);
    Ethernet_Connect_Process_Bar_Widget =
        make<QWidget>(Ethernet_Connect_Widget, "Ethernet_Connect_Process_Bar_Widget", 40, 70, 120, 120);
    Ethernet_Connect_Button = make<QPushButton>(Ethernet_Connect_Widget, "Ethernet_Connect_Button", 63, 195, 75, 25);

    retranslate_ui(dialog);
    widen_to_text(USB_RS232_radioButton);
    widen_to_text(Ethernet_radioButton);
    // Binds slots named on_<object name>_<signal>, such as on_USB_Connect_Button_clicked, to the
    // children that exist now; a widget created or renamed after this call would stay unbound.
    QMetaObject::connectSlotsByName(dialog);
}

void device_connect_dialog_form::retranslate_ui(QDialog *dialog)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("device_connect_dialog", text); };
    dialog->setWindowTitle(tr("Connect to device"));
    USB_RS232_radioButton->setText(tr("USB/RS232"));
    Ethernet_radioButton->setText(tr("TCP/IP"));
    USB_label->setText(tr("Enter device Communication:"));
    USB_Connect_Button->setText(tr("Connect"));
    Ethernet_label->setText(tr("Input IP Address:"));
    // The address is set here like the other texts, so a later call replaces whatever has been
    // typed with this default.
    Ethernet_Address_lineEdit->setText(tr("192.168.1.1"));
    Ethernet_Connect_Button->setText(tr("Connect"));
}
