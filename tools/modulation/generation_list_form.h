#pragma once

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The generation list's form: the "Generator" title with the enable switch
// and the mode, then the rows of the carrier source and output port, the
// amplitude and offset, the phase and load, and the modulating source,
// depth and frequency.
class generation_list_form
{
public:
    void setup_ui(QWidget *panel);

    QFrame *mod_widget = nullptr;
    QLabel *generation_title_label = nullptr;
    QPushButton *generation_enable_button = nullptr;
    QLabel *mod_mode_label = nullptr;
    QComboBox *mod_mode_combobox = nullptr;
    QComboBox *carrier_freq_source_combobox = nullptr;
    QLineEdit *sine_out_channel_edit = nullptr;
    QLineEdit *sine_out_voltage_value_edit = nullptr;
    QLineEdit *sine_out_offset_value_edit = nullptr;
    QLineEdit *sine_out_phase_value_edit = nullptr;
    QPushButton *sine_out_low_impedance_button = nullptr;
    QPushButton *sine_out_high_impedance_button = nullptr;
    QLabel *modulator_source_label = nullptr;
    QComboBox *modulator_freq_source_combobox = nullptr;
    QLabel *modulator_depth_label = nullptr;
    QLineEdit *modulator_depth_edit = nullptr;
    QLineEdit *modulator_frequency_edit = nullptr;
};
