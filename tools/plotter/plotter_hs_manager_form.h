#pragma once

#include "tools/analyser/analyser_window_form.h"

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

// The plotter window's form: the analyser chart with its tool strip and side
// menu of two pages ("&Configure", "&Save"). The configure page holds run and
// stop, the time span, the signal to add and the list of added signals with
// its buttons; the save page the export.
struct plotter_hs_manager_form {
    static constexpr int window_height = 330;

    void setup_ui(QWidget *window);

    analyser_window_form chart_side;
    // The two pages, tab bar hidden; the side menu's page buttons pick them.
    QTabWidget *tool_bar_function_tab_widget = nullptr;
    QWidget *config_function_widget = nullptr;
    QWidget *save_function_widget = nullptr;

    QLabel *tab_segarator_label = nullptr;
    QLabel *chart_wave_run_stop_label = nullptr;
    QPushButton *chart_wave_run_stop_button = nullptr;
    QLabel *chart_wave_sample_length_label = nullptr;
    QComboBox *chart_wave_sample_length_combobox = nullptr;
    QComboBox *chart_wave_class_combobox = nullptr;
    QListView *class_add_list_view = nullptr;
    QPushButton *add_signal_button = nullptr;
    QPushButton *class_add_list_clear_button = nullptr;
    QPushButton *class_add_list_clear_all_button = nullptr;
    QPushButton *class_add_list_clear_screen_button = nullptr;

    QLabel *save_segarator_label = nullptr;
    QLabel *save_path_label_tab = nullptr;
    QTextEdit *save_path_text_tab = nullptr;
    QPushButton *save_file_button_tab = nullptr;
};
