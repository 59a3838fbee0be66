#pragma once

#include "tools/analyser/analyser_window_form.h"

class QPushButton;
class QWidget;

// The oscilloscope window's form: the analyser chart and side menu with
// three pages ("&Configure", "&Measure", "&Save"), and its run and
// single-shot buttons in the chart strip, which the form shows and nothing
// drives.
struct oscilloscope_hs_manager_form {
    void setup_ui(QWidget *window);

    analyser_window_form chart_side;
    QPushButton *run_button = nullptr;
    QPushButton *single_button = nullptr;
};
