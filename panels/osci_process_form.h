#pragma once

#include "panels/osci_panel.h"

class QFrame;
class QWidget;

// The widgets of the oscillator page, built in code: the oscillator's
// settings in a frame over the picture of its reference path. The external
// and the internal block share one place.
class osci_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *oscillators_status_widget = nullptr;
    QWidget *osc_layout_widget = nullptr;
    QFrame *osc_frame = nullptr;
    QFrame *ref_in_line = nullptr;
    osci_panel::oscillator_widgets widgets;
};
