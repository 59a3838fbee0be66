#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The channel list's form: a title area with the enable switch and the
// mode, and the rows of the upper side band, the carrier and the lower side
// band, each a caption, a source and a frequency.
class mod_list_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *mod_widget = nullptr;
    QWidget *title_widget_2 = nullptr;
    QLabel *mod_title_label = nullptr;
    QLabel *mod_enable_label = nullptr;
    QPushButton *mod_enable_button = nullptr;
    QLabel *mod_mode_label = nullptr;
    QComboBox *mod_mode_combobox = nullptr;
    QLabel *mod_oscillators_label = nullptr;
    QLabel *mod_source_label = nullptr;
    QLabel *mod_frequency_label = nullptr;

    QWidget *mod_widget_1 = nullptr;
    QLabel *mod_label_1 = nullptr;
    QComboBox *mod_upper_source_combobox = nullptr;
    QLineEdit *mod_upper_frequency_edit = nullptr;

    QWidget *mod_widget_2 = nullptr;
    QLabel *mod_label_2 = nullptr;
    QComboBox *carrier_source_combobox = nullptr;
    QLineEdit *carrier_frequency_edit = nullptr;

    QWidget *mod_widget_3 = nullptr;
    QLabel *mod_label_3 = nullptr;
    QComboBox *mod_lower_source_combobox = nullptr;
    QLineEdit *mod_lower_frequency_edit = nullptr;
};
