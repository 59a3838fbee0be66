#pragma once

#include <QStringList>

class QComboBox;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QWidget;

// The form of the FFT and spectrum side panels: a tab widget whose bar the
// panel hides, with the settings rows (page 0: run/stop, the FFT's sample
// rate, length, source, cursor type and line, FFT window) and the recording
// controls (page 1: save path and "Save Data").
struct spectrum_panel_form {
    static constexpr int width = 228;
    static constexpr int height = 297;

    struct options {
        const char *panel_name;   // "fft_menu" or "spectrum_menu"
        bool with_rate_box;       // the FFT's "Sampling Rate" row
        QStringList cursor_types; // the cursor-type items, "Off" first
    };

    void setup_ui(QWidget *panel, const options &choice);

    QTabWidget *tool_bar_function_tab_widget = nullptr;
    QWidget *tool_bar_trigger_function_widget = nullptr;
    QScrollArea *tool_bar_oscilloscope_function_scroll_area = nullptr;
    QWidget *oscilloscope_scroll_area_widget = nullptr;
    QPushButton *chart_wave_run_stop_button = nullptr;
    QComboBox *sample_rate_value_tab_combobox = nullptr; // null without the rate row
    QComboBox *sample_length_value_tab_combobox = nullptr;
    QComboBox *trigger_source_value_tab_combobox = nullptr;
    QComboBox *cursor_type_value_tab_combobox = nullptr;
    QComboBox *cursor_line_value_tab_combobox = nullptr;
    QComboBox *fft_window_value_combobox = nullptr;

    QWidget *tool_bar_cursor_function_widget = nullptr;
    QTextEdit *save_path_text_tab = nullptr;
    QPushButton *save_file_button_tab = nullptr;
};
