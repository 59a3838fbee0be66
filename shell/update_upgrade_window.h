#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QCloseEvent;
class update_upgrade_window_form;

// The firmware-update dialog: the user picks a ".bin" image, starts the burn,
// follows it on the progress bar, may cancel it, and after a finished burn
// asks the instrument to reset. The dialog never talks to the link: the menu
// bar relays its three signals to the link controller and feeds the burn
// reports back. Application-modal; deleted when closed; a running burn keeps
// it open.
class update_upgrade_window : public QDialog
{
    Q_OBJECT

public:
    enum upgrade_state_t { state_burning = 0, state_idle = 1, state_cancelled = 2, state_failed = 3 };
    // Looks of set_upgrade_status. The refusals and the disconnect end a
    // burn the dialog started: the link took no start, or lost the instrument.
    enum upgrade_status_t {
        status_burning = 0,
        status_finished = 1,
        status_cancelled = 2,
        status_failed = 3,
        status_refused_no_link = 4,
        status_refused_busy = 5,
        status_disconnected = 6,
    };

    explicit update_upgrade_window(QWidget *parent);
    ~update_upgrade_window() override;

    void set_device_information(const QString &firmware_version, const QString &serial_number);
    // Shows a burn report (bytes sent, or the image size when the flash was
    // written) against the image size; true once that reaches 100 %.
    bool set_upgrade_progress(int value);
    void set_upgrade_status(int status);
    int upgrade_state() const { return state; }
    // Back to Idle with no image chosen; the form is left as it is.
    void reset_upgrade_fields();

signals:
    void update_data_start_signal_send(QByteArray image);
    void update_data_stop_signal_send();
    void update_data_done_signal_send();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape would close the dialog without a close event.
    void reject() override;

private slots:
    void on_update_upgrade_start_button_clicked();
    void on_bin_browse_button_clicked();

private:
    // Range 0 to maximum, value 0 and its text.
    void reset_progress(int maximum);
    void read_image(const QString &path);
    void clear_image();
    void show_warning(const QString &title, const QString &text);

    update_upgrade_window_form *ui;
    int state = state_idle;
    QByteArray bin_file_data;
    int bin_file_size = 0;
};
