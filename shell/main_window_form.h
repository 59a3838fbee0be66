#pragma once

class QGridLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextEdit;
class QWidget;
class lock_in_menu_bar_manager;

// The widgets of the main window, built in code. Object names are those the
// style sheets and the page manager look for.
class main_window_form
{
public:
    void setup_ui(QMainWindow *window);

    QWidget *centralwidget = nullptr;
    QGridLayout *gridLayout_3 = nullptr;

    // Title bar, 50 px high.
    QWidget *titile_logo_widget = nullptr;
    QLabel *Title_Logo = nullptr;
    QWidget *function_menu_widget = nullptr;
    lock_in_menu_bar_manager *menu_bar_widget = nullptr;
    QWidget *title_windows_prpperty_widget = nullptr;
    QPushButton *window_min_button = nullptr;
    QPushButton *window_max_button = nullptr;
    QPushButton *window_close_button = nullptr;

    // Page stack: page 0 the instrument page, page 1 the tool-window area once inserted.
    QStackedWidget *function_work_space_windows_widget = nullptr;
    QWidget *function_page_widget = nullptr;
    QWidget *page_2 = nullptr;
    QStackedWidget *instruement_devcie_information_stacked_widget = nullptr;
    QWidget *page = nullptr;
    QWidget *page_3 = nullptr;
    QWidget *console_name_widget = nullptr;
    QTextEdit *console_name_label = nullptr;
    QWidget *left_space_widget = nullptr;
    QWidget *middle_space_widget = nullptr;
    QWidget *right_space_widget = nullptr;
    QLineEdit *instruement_device_line_edit = nullptr;
    QScrollArea *instrument_type_scrollArea = nullptr;
    QWidget *instrument_type_widget_contents = nullptr;

    // Bottom logo strip.
    QWidget *bottom_logo_widget = nullptr;
    QWidget *logo_animation_widget = nullptr;
    QLabel *Logo_label_4 = nullptr;
    QWidget *logo_point_1 = nullptr;
    QWidget *logo_point_2 = nullptr;
    QWidget *logo_point_3 = nullptr;
    QLabel *Version_label = nullptr;

private:
    void setup_title_bar();
    void setup_instrument_page();
    void setup_bottom_logo_strip();
};
