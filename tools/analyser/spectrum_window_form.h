#pragma once

#include "tools/analyser/analyser_window_form.h"

class QPushButton;
class QWidget;

// The form of the FFT and spectrum windows: the analyser chart and side menu
// with the pages "&Configure" and "&Save", and an idle run button in the
// chart strip (their run and stop live in the side panel).
struct spectrum_window_form {
    // The window's object name: "frequency_spectrum_hs_manager" or "spectrum_interface_manager".
    void setup_ui(QWidget *window, const char *window_name);

    analyser_window_form chart_side;
    QPushButton *chart_run_button = nullptr;
};
