#pragma once

#include "panels/sine_out_panel.h"

class QLabel;
class QPushButton;
class QWidget;

// The widgets of a sine output's page, built in code: the picture of the
// output's path and, raised above it, a frame with the controls placed
// beside the picture's blocks.
class sine_out_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *signal_out_layout_widget = nullptr;
    QPushButton *sine_switch_button = nullptr;
    QPushButton *ttl_mode_button = nullptr;
    QPushButton *sine_out_add_button = nullptr;
    QLabel *sine_out_add_label = nullptr;
    QLabel *ttl_out_phase_value_label = nullptr;
    QLabel *ttl_out_enable_signal_out_page_label = nullptr;
    QLabel *ttl_out_signal_out_page_frame_label = nullptr;
    sine_out_panel::output_widgets widgets;
};
