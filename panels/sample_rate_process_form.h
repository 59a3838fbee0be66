#pragma once

#include "panels/sample_rate_panel.h"

class QLabel;
class QWidget;

// The widgets of the trigger page, built in code: the picture of the sample
// path and, raised above it, a frame with the trigger's controls.
class sample_rate_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *sample_rate_layout_widget = nullptr;
    QLabel *trigger_label = nullptr;
    sample_rate_panel::trigger_widgets controls;
};
