#pragma once

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QWidget;

// The oscilloscope settings panel's form: a tab widget whose bar the panel
// hides, with the acquisition, trigger and cursor rows (page 0), the
// measurement area (page 1) and the recording controls (page 2).
struct osci_menu_form {
    static constexpr int width = 228;
    static constexpr int height = 297;

    void setup_ui(QWidget *panel);

    QTabWidget *tool_bar_function_tab_widget = nullptr;
    QWidget *tool_bar_trigger_function_widget = nullptr;
    QScrollArea *tool_bar_oscilloscope_function_scroll_area = nullptr;
    QWidget *oscilloscope_scroll_area_widget = nullptr;
    QPushButton *chart_wave_run_stop_button = nullptr;
    QComboBox *sample_rate_value_tab_combobox = nullptr;
    QComboBox *sample_length_value_tab_combobox = nullptr;
    QComboBox *trigger_source_value_tab_combobox = nullptr;
    QComboBox *trigger_edge_value_tab_combobox = nullptr;
    QLineEdit *trigger_level_value_tab_edit = nullptr;
    QComboBox *cursor_type_value_tab_combobox = nullptr;
    QComboBox *cursor_line_value_tab_combobox = nullptr;

    QWidget *tool_bar_measure_function_widget = nullptr;
    QScrollArea *tool_bar_measure_function_scroll_area = nullptr;
    QWidget *measure_widget = nullptr;
    QPushButton *new_button = nullptr;

    QWidget *tool_bar_cursor_function_widget = nullptr;
    QTextEdit *save_path_text_tab = nullptr;
    QPushButton *save_file_button_tab = nullptr;
};
