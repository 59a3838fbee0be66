#pragma once

#include "panels/signal_in_panel.h"

class QWidget;

// The widgets of one signal input's panel, built in code: six strips in a
// column (title, source, range with auto range, level bar and overload lamp,
// shield, impedance, coupling).
class signal_in_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *signal_inputs_status_all_list_page_widget = nullptr;
    signal_in_panel::input_widgets widgets;
};
