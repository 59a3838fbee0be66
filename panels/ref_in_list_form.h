#pragma once

#include "panels/ref_in_panel.h"

class QWidget;

// The widgets of one reference input's panel, built in code: the title, the
// slope strip and the impedance strip stacked in a column.
class ref_in_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *ref_in_page = nullptr;
    QWidget *slope_widget = nullptr;
    QWidget *impedance_widget = nullptr;
    ref_in_panel::ref_in_widgets widgets;
};
