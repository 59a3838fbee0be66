#pragma once

#include "panels/sample_rate_panel.h"

#include <QVector>

class QWidget;

// The widgets of the trigger rows, built in code: a title strip with the
// column captions, then eight rows of source, mode, rate and record button.
class sample_rate_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *sample_rate_widget = nullptr;
    QWidget *title_widget = nullptr;
    QVector<QWidget *> trigger_widgets_of_row; // "trigger_widget_%1"
    QVector<sample_rate_panel::trigger_widgets> rows;
};
