#pragma once

#include "tools/pid/pid_control_table.h"

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;

// The widgets of the PID window, built in code: on the left the process
// picture (channel buttons and the control loop's picture with a field over
// each block and the two live read-outs), on the right the 250 px tool bar
// whose scrolled panel lists the same settings once more. Every setting
// exists twice, the tool-bar copy named with the suffix "_tab"; the form
// only creates them and binds the window's slots by object name.
class pid_hs_manager_form
{
public:
    static constexpr int channel_buttons = 4;

    // The two copies of one setting.
    struct control_copies {
        QWidget *process = nullptr;
        QWidget *tool_bar = nullptr;
    };

    void setup_ui(QWidget *window);

    std::array<control_copies, pid_control_count> controls{};
    std::array<QPushButton *, channel_buttons> channel_button{};
    QLabel *input_value = nullptr;
    QLabel *output_value = nullptr;
    QWidget *pid_process_widget = nullptr;
    QWidget *process_widget = nullptr;
    QWidget *pid_layout_widget = nullptr;
    QWidget *tool_bar_widget = nullptr;
    QWidget *tool_bar_separate_widget = nullptr;
    QTabWidget *tool_bar_function_tab_widget = nullptr;
    QScrollArea *tool_bar_pid_function_scroll_area = nullptr;
    QWidget *pid_scroll_area_widget = nullptr;

private:
    void build_process_picture(QWidget *window);
    void build_channel_buttons();
    void build_picture_controls();
    void build_tool_bar(QWidget *window);
    void build_settings_panel();
};
