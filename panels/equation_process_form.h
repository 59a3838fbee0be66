#pragma once

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The widgets of the frequency-combination page, built in code: source,
// frequency and order of both terms in a frame over the picture of the sum.
class equation_process_form
{
public:
    void setup_ui(QWidget *panel);

    QWidget *equation_page_widget = nullptr;
    QWidget *equation_layout_widget = nullptr;
    QFrame *equation_page_frame = nullptr;
    QLabel *equation_title_label = nullptr;
    QLineEdit *f1_freq_edit = nullptr;
    QComboBox *f1_source_combobox = nullptr;
    QLineEdit *f1_order_edit = nullptr;
    QLineEdit *f2_freq_edit = nullptr;
    QComboBox *f2_source_combobox = nullptr;
    QLineEdit *f2_order_edit = nullptr;
};
