#pragma once

#include <QVector>

#include <array>

class QLineEdit;
class QWidget;

// The widgets of the manual demodulator frequency rows, built in code: a
// caption and eight rows "value_widget_1" to "value_widget_8", each with
// its number and its frequency edit.
class multi_freq_list_form
{
public:
    static constexpr int row_count = 8;

    void setup_ui(QWidget *panel);

    QWidget *multi_freq_widget = nullptr;
    std::array<QWidget *, row_count> value_widgets{};
    QVector<QLineEdit *> edits;
};
