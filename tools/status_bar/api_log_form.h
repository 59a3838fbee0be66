#pragma once

class QGridLayout;
class QLabel;
class QTableView;
class QWidget;

// The widgets of the API command log, built in code: a green title band with
// the logo and "API Commands Log" above the table of logged lines.
class api_log_form
{
public:
    void setup_ui(QWidget *dialog);

    QGridLayout *gridLayout = nullptr;
    QWidget *api_widget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *rounded_rectangle_widget = nullptr;
    QWidget *titile_logo_widget = nullptr;
    QLabel *Title_Logo = nullptr;
    QLabel *api_log_title = nullptr;
    QTableView *log_tableview = nullptr;
};
