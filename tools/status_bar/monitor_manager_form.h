#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The widgets of the status bar, built in code: the off button and the
// device name on the left; the API log button, the REC, PLL, overload and
// COM lights and the "C" button on the right.
class monitor_manager_form
{
public:
    static constexpr int strip_height = 25;

    void setup_ui(QWidget *strip);

    QGridLayout *gridLayout = nullptr;
    QWidget *left_widget = nullptr;
    QPushButton *off_button = nullptr;
    QLabel *device_label = nullptr;
    QLabel *device_name_label = nullptr;
    QWidget *right_widget_widget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *apl_log_button = nullptr;
    QWidget *widget = nullptr;
    QLabel *rec_label = nullptr;
    QWidget *rec_light_widget = nullptr;
    QWidget *pll_widget = nullptr;
    QLabel *pll_ovi_label = nullptr;
    QWidget *pll_status_widget_1 = nullptr;
    QWidget *pll_status_1 = nullptr;
    QWidget *pll_status_widget_2 = nullptr;
    QWidget *pll_status_2 = nullptr;
    QWidget *channel_ovld_widget_1 = nullptr;
    QLabel *ovi_label = nullptr;
    QWidget *input_ovld_widget_1 = nullptr;
    QWidget *gain_ovld_widget_1 = nullptr;
    QWidget *channel_ovld_widget_2 = nullptr;
    QLabel *ovi_label_3 = nullptr;
    QWidget *input_ovld_widget_2 = nullptr;
    QWidget *gain_ovld_widget_2 = nullptr;
    QWidget *widget_4 = nullptr;
    QLabel *com_label = nullptr;
    QWidget *com_status_widget = nullptr;
    QPushButton *com_flag_clear_button = nullptr;
};
