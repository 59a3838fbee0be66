/*
 * Gives the dialog direct access to its widgets through public pointers, which are null until
 * setup_ui has run.
 */
#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The widgets of the firmware-update dialog, built in code.
class update_upgrade_window_form
{
public:
    // The widgets belong to the dialog passed in; deleting this object leaves them alone.
    void setup_ui(QDialog *dialog);

    QLabel *version_label = nullptr;
    QLabel *version_value_label = nullptr;
    QLabel *instrument_serial_number_label = nullptr;
    QLabel *instrument_serial_number_value_label = nullptr;
    QLabel *bin_file_label = nullptr;
    QLineEdit *bin_file_edit = nullptr;
    QPushButton *bin_browse_button = nullptr;
    QProgressBar *update_upgrade_progress_bar = nullptr;
    QLabel *update_upgrade_status_label = nullptr;
    QLabel *update_upgrade_tips_label = nullptr;
    QPushButton *update_upgrade_start_button = nullptr;
};
