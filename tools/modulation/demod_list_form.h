#pragma once

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The demodulator rows' form: a header with the column captions, the two
// "all" auto buttons and the time-constant display type, then three rows of
// one demodulator each. The row widgets carry the row number in their names
// (demod_harmonic_edit_1 ...); the panel finds them by name.
class demod_list_form
{
public:
    void setup_ui(QWidget *panel);

    QFrame *demodulator_widget = nullptr;
    QWidget *title_widget = nullptr;
    QLabel *demodulators_title_label = nullptr;
    QPushButton *demod_phase_button_all = nullptr;
    QPushButton *demod_filter_button_all = nullptr;
    QComboBox *time_constant_type_combobox = nullptr;
    std::array<QWidget *, 3> demod_widgets{};
    std::array<QLabel *, 3> demod_channe_labels{};
};
