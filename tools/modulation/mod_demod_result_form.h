#pragma once

class QLabel;
class QLineEdit;
class QWidget;

// The result read-out's form: a title and two read-only value boxes.
class mod_demod_result_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *mod_demod_result_widget = nullptr;
    QLabel *mod_demod_result_title_label = nullptr;
    QLabel *carrier_amplitude_label = nullptr;
    QLineEdit *carrier_amplitude_value_edit = nullptr;
    QLabel *modulate_amplitude_label = nullptr;
    QLineEdit *modulate_amplitude_value_edit = nullptr;
};
