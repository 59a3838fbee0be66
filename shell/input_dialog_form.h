#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// The widgets of the name dialog, built in code.
class input_dialog_form
{
public:
    void setup_ui(QDialog *dialog);

    QLabel *label = nullptr;
    // Beside "Input:": why Confirm does not take the text typed.
    QLabel *reason_label = nullptr;
    QLineEdit *content_text_edit = nullptr;
    QPushButton *confirm_button = nullptr;
    QPushButton *cancel_button = nullptr;
};
