#pragma once

#include "panels/demodulator_panel.h"

#include <QVector>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The widgets of the demodulator rows, built in code: a header with the
// column captions, the auto buttons for every demodulator and the
// time-constant display type, then eight rows "demod_widget_1" to
// "demod_widget_8".
class demodulator_list_form
{
public:
    static constexpr int row_count = 8;

    void setup_ui(QWidget *panel);

    QWidget *demodulator_widget = nullptr;
    QWidget *title_widget = nullptr;
    QPushButton *demod_phase_button_all = nullptr;
    QPushButton *demod_filter_button_all = nullptr;
    QComboBox *time_constant_type_combobox = nullptr;
    std::array<QWidget *, row_count> demod_widgets{};
    QVector<demodulator_panel::row_widgets> rows;

private:
    void build_header();
    void build_row(int number);
};
