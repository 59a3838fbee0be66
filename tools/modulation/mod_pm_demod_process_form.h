#pragma once

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

// The PM demodulation page's form: the block picture
// ":/modem/icon/modem/pm.png" of two demodulators in series with the
// controls of each block over it. The block controls carry the block number
// in their names (demod_harmonic_edit_1 ...); the page finds them by name.
class mod_pm_demod_process_form
{
public:
    static constexpr int blocks = 2;

    void setup_ui(QWidget *page);

    QWidget *mod_pm_demod_page_widget = nullptr;
    QWidget *mod_pm_demod_layout_widget = nullptr;
    QFrame *mod_pm_demod_page_frame = nullptr;
    QLabel *mod_pm_demod_title_label = nullptr;
    // mod_pm_demod_title_label_2 and _3: the titles of blocks 1 and 2.
    std::array<QLabel *, blocks> block_titles{};
    std::array<QComboBox *, blocks> time_constant_type_comboboxes{};
};
