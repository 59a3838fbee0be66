#pragma once

#include "tools/analyser/analyser_window_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

// The sweeper window's form: the analyser chart with the display-class box
// on its tool strip, and a side menu of four pages: Configure (the set-up
// and Single, Loop, Stop), Advanced (demodulator settings of the sweep),
// History (one row per run) and Save (export of the current run).
struct sweep_manager_form {
    void setup_ui(QWidget *window);

    analyser_window_form chart_side;
    QComboBox *sweeper_chart_display_class = nullptr;
    // Beside the display class: the points the run shown lost, if any.
    QLabel *sweeper_missing_points_label = nullptr;
    QTabWidget *sweeper_tool_tab_widget = nullptr;

    QComboBox *sweeper_parameters_combox = nullptr;
    QComboBox *sweeper_step_type_combox = nullptr;
    QLineEdit *sweeper_start_value_edit = nullptr;
    QLineEdit *sweeper_stop_value_edit = nullptr;
    QLineEdit *sweeper_step_value_edit = nullptr;
    QLineEdit *sweeper_step_time_value_edit = nullptr;
    QPushButton *sweeper_singal_button = nullptr;
    QPushButton *sweeper_loop_button = nullptr;
    QPushButton *sweeper_stop_button = nullptr;
    QComboBox *sweeper_quick_preset_combox = nullptr;
    QComboBox *sweeper_dependent_var_1_combox = nullptr;
    QComboBox *sweeper_dependent_var_2_combox = nullptr;
    QComboBox *sweeper_axis_scale_combox = nullptr;
    QComboBox *sweeper_phase_unwrap_combox = nullptr;

    QComboBox *bw_mode_combox = nullptr;
    QLineEdit *time_constant_value_edit = nullptr;
    QComboBox *filter_combox = nullptr;
    QComboBox *sync_filter_combobox = nullptr;

    QListView *history_list_view = nullptr;
    QPushButton *history_clear_button = nullptr;
    QPushButton *history_clear_all_button = nullptr;

    QTextEdit *save_save_path_edit = nullptr;
    QPushButton *save_save_file_button = nullptr;
};
