#pragma once

class QLabel;
class QListView;
class QPushButton;
class QWidget;

// The widgets of the user-preset panel, built in code.
class config_save_load_form
{
public:
    void setup_ui(QWidget *panel);

    QLabel *label = nullptr;
    QListView *save_load_list_view = nullptr;
    QPushButton *save_button = nullptr;
    QPushButton *load_button = nullptr;
    QPushButton *delete_button = nullptr;
};
