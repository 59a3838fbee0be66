#pragma once

#include "panels/signal_in_panel.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The widgets of a signal input's page, built in code, in three layers: the
// demodulator-source picture with its name, the signal-path picture, and the
// frame with the input's controls.
class signal_in_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *demod_signal_widget = nullptr;
    QLabel *demod_signal_name_label = nullptr;
    QWidget *signal_in_layout_widget = nullptr;
    QFrame *signal_in_signal_in_page_frame = nullptr;
    QPushButton *diff_switch_button = nullptr;
    signal_in_panel::input_widgets widgets;
};
