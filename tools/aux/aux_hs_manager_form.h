#pragma once

class QGridLayout;
class QScrollArea;
class QWidget;

// The AUX window's form: a scroll area holding, side by side, the AUX input
// column (a fixed 250 px container without a layout) and the output column
// (a grid that stacks the AUX output and CH output panels). Its style sheet
// is the look of every panel inside.
class aux_hs_manager_form
{
public:
    void setup_ui(QWidget *window);

    QScrollArea *scroll_area = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QWidget *aux_input_widget = nullptr;
    QWidget *aux_output_widget = nullptr;
    QGridLayout *gridLayout_2 = nullptr; // the output column
};
