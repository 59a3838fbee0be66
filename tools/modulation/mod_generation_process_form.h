#pragma once

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The generation page's form: the block picture of the modulating and the
// carrier wave meeting in the modulator, with the generation controls under
// their blocks.
class mod_generation_process_form
{
public:
    void setup_ui(QWidget *page);

    QWidget *mod_generation_page_widget = nullptr;
    QWidget *mod_generation_layout_widget = nullptr;
    QFrame *mod_generation_page_frame = nullptr;
    QLabel *generation_title_label = nullptr;
    QComboBox *modulator_freq_source_combobox = nullptr;
    QLabel *modulator_depth_label = nullptr;
    QLineEdit *modulator_frequency_edit = nullptr;
    QLineEdit *modulator_depth_edit = nullptr;
    QLineEdit *sine_out_channel_edit = nullptr;
    QComboBox *carrier_freq_source_combobox = nullptr;
    QLineEdit *sine_out_voltage_value_edit = nullptr;
    QLineEdit *sine_out_phase_value_edit = nullptr;
    QLineEdit *sine_out_offset_value_edit = nullptr;
};
