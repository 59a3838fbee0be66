#pragma once

class QToolButton;
class QWidget;

// The widgets of the function menu bar, built in code: the "&Config" and
// "&Help" buttons on the bar and eleven tool buttons on the tool bar.
class lock_in_menu_bar_manager_form
{
public:
    void setup_ui(QWidget *bar);

    QToolButton *config_tool_Button = nullptr;
    QToolButton *help_tool_button = nullptr;
    QWidget *new_function_tool_bar = nullptr;
    QToolButton *device_tool_button = nullptr;
    QToolButton *lock_in_tool_button = nullptr;
    QToolButton *plotter_tool_function = nullptr;
    QToolButton *numeric_tool_button = nullptr;
    QToolButton *sweeper_tool_button = nullptr;
    QToolButton *pid_tool_button = nullptr;
    QToolButton *scope_tool_button = nullptr;
    QToolButton *fft_tool_button = nullptr;
    QToolButton *aux_tool_button = nullptr;
    QToolButton *modem_tool_button = nullptr;
    QToolButton *spectrum_tool_button = nullptr;
};
