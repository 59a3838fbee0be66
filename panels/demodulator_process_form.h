#pragma once

#include "panels/demodulator_panel.h"

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

// The widgets of the demodulator page, built in code: the controls of one
// demodulator in a frame over the picture of its signal path.
class demodulator_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *demodulator_widget = nullptr;
    QWidget *osc_layout_widget = nullptr;
    QFrame *demodulator_page_frame = nullptr;
    QLabel *demodulator_label = nullptr;
    QComboBox *time_constant_type_combobox = nullptr;
    demodulator_panel::row_widgets row;
};
