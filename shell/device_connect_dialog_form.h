#pragma once

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The widgets of the connect dialog, built in code. Object names are those
// the dialog's slots are bound by.
class device_connect_dialog_form
{
public:
    void setup_ui(QDialog *dialog);
    void retranslate_ui(QDialog *dialog);

    QRadioButton *USB_RS232_radioButton = nullptr;
    QRadioButton *Ethernet_radioButton = nullptr;
    QWidget *USB_Connect_Widget = nullptr;
    QLabel *USB_label = nullptr;
    QComboBox *USB_Device = nullptr;
    QLabel *USB_Connect_State = nullptr;
    QWidget *Connect_Process_Bar_Widget = nullptr;
    QPushButton *USB_Connect_Button = nullptr;
    QWidget *Ethernet_Connect_Widget = nullptr;
    QLabel *Ethernet_label = nullptr;
    QLineEdit *Ethernet_Address_lineEdit = nullptr;
    QLabel *Ethernet_Connect_State = nullptr;
    QWidget *Ethernet_Connect_Process_Bar_Widget = nullptr;
    QPushButton *Ethernet_Connect_Button = nullptr;
};
