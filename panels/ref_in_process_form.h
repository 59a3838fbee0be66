#pragma once

#include "panels/ref_in_panel.h"

class QFrame;
class QLabel;
class QWidget;

// The widgets of a reference input's page, built in code: the picture and,
// raised above it, a frame with the slope column and the impedance column.
class ref_in_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *ref_in_layout_widget = nullptr;
    QFrame *ref_in_ref_in_page_frame = nullptr;
    QLabel *external_slope_label = nullptr;
    QWidget *slope_widget = nullptr;
    QLabel *impedance_label = nullptr;
    QWidget *impedance_widget = nullptr;
    ref_in_panel::ref_in_widgets widgets;
};
