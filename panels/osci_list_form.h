#pragma once

#include "panels/osci_panel.h"

class QWidget;

// The widgets of one oscillator's panel, built in code: five strips stacked
// in a column (loop bandwidth, title, reference mode, external reference,
// internal frequency).
class osci_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *oscillators_status_widget = nullptr;
    QWidget *title_widget = nullptr;
    osci_panel::oscillator_widgets widgets;
};
