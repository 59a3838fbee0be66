/*
 * Lets the user choose an image, holds it whole in memory and runs one burn at a time, with
 * signals going out and reports coming in. Browse fills the image fields by way of read_image;
 * Start emits the bytes, and the outcome returns through set_upgrade_progress and
 * set_upgrade_status. The shared state field decides which reports still count and whether the
 * dialog may close. It changes before a signal goes out, since a slot that runs at once may report
 * back while the emit is still running.
 */
#include "shell/update_upgrade_window.h"

#include "link/communication_app.h"
#include "shell/update_upgrade_window_form.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString done_text = QStringLiteral("Done");

} // namespace

update_upgrade_window::update_upgrade_window(QWidget *parent) : QDialog(parent), ui(new update_upgrade_window_form)
{
    // Creates the widgets and connects the two click slots by name, so it must run before anything
    // below touches ui.
    ui->setup_ui(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // The path comes from Browse only.
    ui->bin_file_edit->setFocusPolicy(Qt::NoFocus);

    reset_progress(100);
    ui->bin_file_edit->clear();
    ui->update_upgrade_status_label->hide();
    ui->update_upgrade_tips_label->hide();
    ui->update_upgrade_start_button->setText(tr("Start"));
    ui->bin_file_edit->setEnabled(true);
    ui->bin_browse_button->setEnabled(true);
}

update_upgrade_window::~update_upgrade_window()
{
    delete ui;
}

void update_upgrade_window::set_device_information(const QString &firmware_version, const QString &serial_number)
{
    ui->version_value_label->setText(firmware_version);
    ui->instrument_serial_number_value_label->setText(serial_number);
}

// The percentage comes from the value passed in and the bar's maximum, not from the bar's own
// value, which stays as it was when given one out of range. With an image of 2048 bytes, 512 shows
// "25.00%" and returns false; 2048 shows "100.00%" and returns true.
bool update_upgrade_window::set_upgrade_progress(int value)
{
    QProgressBar *bar = ui->update_upgrade_progress_bar;
    bar->setValue(value);
    const double percent = value * 100.0 / double(bar->maximum());
    bar->setFormat(QStringLiteral("%1%").arg(percent, 0, 'f', 2));
    return !std::isnan(percent) && percent >= 100.0;
}

void update_upgrade_window::set_upgrade_status(int status)
{
    QString tips;
    QString button;
    bool burning = false;
    switch (status) {
    // The state is not set here: the start handler sets it before it asks for this look, and does
    // the same for a cancel.
    case status_burning:
        tips = tr("Do Not Disconnect");
        button = tr("Cancel");
        burning = true;
        break;
    case status_finished:
        state = state_idle;
        tips = tr("Burn Finish,Please click Done to reset the Instrument");
        button = tr("Done");
        break;
    case status_cancelled:
        tips = tr("The Burn Has Been Cancelled");
        button = tr("Start");
        break;
    case status_failed:
        // A failed burn is over: the link is told once to end its transfer,
        // and the dialog may close or start again.
        if (state != state_burning)
            return;
        state = state_failed;
        tips = tr("The Burn Has Failed");
        button = tr("Start");
        emit update_data_stop_signal_send();
        break;
    case status_refused_no_link:
    case status_refused_busy:
        // No transfer started: nothing to stop, and Start may be pressed again.
        if (state != state_burning)
            return;
        state = state_idle;
        tips = status == status_refused_no_link
                   ? tr("The Burn Did Not Start: No Instrument Connected")
                   : tr("The Burn Did Not Start: The Instrument Is Busy");
        button = tr("Start");
        break;
    case status_disconnected:
        // The link ended the transfer with the connection.
        if (state != state_burning)
            return;
        state = state_failed;
        tips = tr("The Burn Stopped: The Instrument Was Disconnected");
        button = tr("Start");
        break;
    // An unknown status leaves the state and the whole form untouched.
    default:
        return;
    }
    ui->update_upgrade_tips_label->show();
    ui->update_upgrade_tips_label->setText(tips);
    ui->update_upgrade_start_button->setText(button);
    ui->update_upgrade_status_label->setVisible(burning);
    // Browse is locked during a burn, so the image and the size that scales the bar cannot be
    // swapped under it.
    ui->bin_browse_button->setEnabled(!burning);
}

void update_upgrade_window::on_update_upgrade_start_button_clicked()
{
    if (ui->update_upgrade_start_button->text() == done_text) {
        emit update_data_done_signal_send();
        close();
        return;
    }
    if (state == state_burning) {
        // Leaving the burning state first means a failure reported in answer to the stop is
        // dropped, so the cancelled text stays and no second stop is sent.
        state = state_cancelled;
        set_upgrade_status(status_cancelled);
        emit update_data_stop_signal_send();
        return;
    }
    reset_progress(100);
    // Zero can only mean that no image is chosen, because read_image refuses empty files.
    if (bin_file_size == 0) {
        show_warning(tr("BIN File State"), tr("Please Open The Bin File That Will Be Burned!    "));
        return;
    }
    // Must come before the emit: a refusal is heeded only in the burning state, and one that came
    // back at once would otherwise be lost.
    state = state_burning;
    set_upgrade_status(status_burning);
    // From here the bar counts bytes of this image, so the range must be in place before the first
    // report arrives.
    reset_progress(bin_file_size);
    emit update_data_start_signal_send(bin_file_data);
}

// The text goes back with the bar: a refused start must not show the
// percentage of the burn before over an empty bar.
void update_upgrade_window::reset_progress(int maximum)
{
    ui->update_upgrade_progress_bar->setRange(0, maximum);
    set_upgrade_progress(0);
}

void update_upgrade_window::on_bin_browse_button_clicked()
{
    auto *dialog = new QFileDialog(this, tr("Open BIN File"),
                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                   tr("BIN File (*.bin)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The selection is read while the file dialog still exists; with this window as context, the
    // connection ends if the window goes first.
    connect(dialog, &QFileDialog::accepted, this, [this, dialog]() {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty() && !files.first().isEmpty())
            read_image(files.first());
    });
    dialog->open();
}

// The whole image is held in memory and sent as one: an image the transfer
// cannot take is refused before it is read.
void update_upgrade_window::read_image(const QString &path)
{
    ui->bin_file_edit->setText(path);
    // A missing file has size 0 and passes this check; it is caught below, when the open fails and
    // the content stays empty.
    if (QFileInfo(path).size() > communication_app::burn_image_max_bytes) {
        clear_image();
        show_warning(tr("BIN File State"), tr("The Bin File Is Larger Than 64 MiB And Cannot Be Burned!"));
        return;
    }
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly)) {
        // One byte past the limit is asked for, so a file that grew after the size check is
        // noticed without reading all of it, while one of exactly the limit still passes.
        content = file.read(qint64(communication_app::burn_image_max_bytes) + 1);
        file.close();
    }
    if (content.isEmpty() || content.size() > communication_app::burn_image_max_bytes) {
        // Start must never burn another image than the path shown.
        clear_image();
        show_warning(tr("错误"), tr("文件内容为空或读取失败！"));
        return;
    }
    bin_file_data = content;
    bin_file_size = content.size();
}

// Leaving the burning state also lifts the close guard and makes later failure, refusal and
// disconnect reports count for nothing.
void update_upgrade_window::reset_upgrade_fields()
{
    state = state_idle;
    bin_file_data.clear();
    bin_file_size = 0;
}

void update_upgrade_window::clear_image()
{
    ui->bin_file_edit->clear();
    bin_file_data.clear();
    bin_file_size = 0;
}

// Returns at once, without waiting for the user's answer; the box deletes itself when closed.
void update_upgrade_window::show_warning(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Ignoring the event also keeps the delete-on-close attribute from taking effect. After a finished
// burn the state is already idle, so the close from the Done button gets through.
void update_upgrade_window::closeEvent(QCloseEvent *event)
{
    if (state == state_burning)
        event->ignore();
    else
        event->accept();
}

void update_upgrade_window::reject()
{
    if (state != state_burning)
        QDialog::reject();
}
