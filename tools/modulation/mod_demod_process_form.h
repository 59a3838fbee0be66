#pragma once

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The side-band page's form: the block picture ":/modem/icon/modem/am_fm.png"
// with the controls of the upper side band, the carrier and the lower side
// band on the left and the three demodulators on the right.
class mod_demod_process_form
{
public:
    void setup_ui(QWidget *page);

    QWidget *mod_demod_page_widget = nullptr;
    QWidget *mod_demod_layout_widget = nullptr;
    QFrame *mod_demod_page_frame = nullptr;
    QLabel *mod_demod_title_label = nullptr;
    QComboBox *mod_upper_source_combobox = nullptr;
    QLineEdit *mod_upper_frequency_edit = nullptr;
    QLineEdit *mod_upper_order_edit = nullptr;
    QComboBox *carrier_source_combobox = nullptr;
    QLineEdit *carrier_frequency_edit = nullptr;
    QLineEdit *carrier_order_edit = nullptr;
    QComboBox *mod_lower_source_combobox = nullptr;
    QLineEdit *mod_lower_frequency_edit = nullptr;
    QLineEdit *mod_lower_order_edit = nullptr;
    std::array<QLineEdit *, 3> demod_frequency_edits{};
    std::array<QLineEdit *, 3> demod_channel_edits{};
};
