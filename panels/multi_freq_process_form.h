#pragma once

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The widgets of the manual-frequency page, built in code: one demodulator's
// manual frequency in a frame over the picture of a source.
class multi_freq_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *multi_freq_widget = nullptr;
    QWidget *multi_frequency_layout_widget = nullptr;
    QFrame *multi_frequency_frame = nullptr;
    QLabel *multi_frequency_label = nullptr;
    QLineEdit *multi_frequency_value_edit = nullptr;
};
