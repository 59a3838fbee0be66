#pragma once

class QDialog;
class QLabel;
class QPushButton;

// The widgets of the about box, built in code.
class about_window_form
{
public:
    void setup_ui(QDialog *dialog);

    QLabel *Logo_label = nullptr;
    QLabel *Instrument_Name_Lable = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *Website_label = nullptr;
    QPushButton *Cancel_Button = nullptr;
};
