#pragma once

#include "panels/sine_out_panel.h"

class QPushButton;
class QWidget;

// The widgets of one sine output's panel, built in code: the title, the
// add-in, TTL and switch strips, and the value block (source, voltage,
// offset, phases, load).
class sine_out_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *add_mode_widget = nullptr;
    QWidget *ttl_mode_widget = nullptr;
    QWidget *sine_switch_widget = nullptr;
    QWidget *output_value_widget = nullptr;
    QWidget *source_widget = nullptr;
    QWidget *voltage_widget = nullptr;
    QWidget *offset_widget = nullptr;
    QWidget *phase_widget = nullptr;
    QWidget *ttl_phase_widget = nullptr;
    QWidget *impedance_widget = nullptr;
    QPushButton *sine_mode_off_button = nullptr;
    QPushButton *sine_mode_on_button = nullptr;
    QPushButton *ttl_mode_on_button = nullptr;
    QPushButton *ttl_mode_off_button = nullptr;
    QPushButton *sine_switch_on_button = nullptr;
    QPushButton *sine_switch_off_button = nullptr;
    sine_out_panel::output_widgets widgets;
};
