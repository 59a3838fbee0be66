/*
 * Builds the firmware-update dialog's widgets, look and layout in one pass. The small helpers
 * create labels and buttons as children of the dialog and give them object names, which serve both
 * the style sheet's selectors and the connection of slots by name. The order matters: the style
 * comes before the labels are measured, and the slots are connected last, when the named children
 * exist.
 */
#include "shell/update_upgrade_window_form.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The family goes on every rule: a widget with a rule of its own would keep
// the application font's family otherwise.
const char dialog_style[] =
    "QWidget{font-family: \"Microsoft New Tai Lue\"; background-color: rgb(255, 255, 255);}"
    "QLabel{font-size: 13px; color: rgb(70, 80, 98);}"
    "QLabel#version_label, QLabel#version_value_label, QLabel#instrument_serial_number_label,"
    " QLabel#instrument_serial_number_value_label, QLabel#bin_file_label{font-weight: bold;}"
    "QLabel#update_upgrade_status_label, QLabel#update_upgrade_tips_label{font-size: 12px;}"
    "QPushButton{font-size: 13px; font-weight: bold; color: rgb(70, 80, 98); background-color: rgb(244, 244, 244);"
    " border: 1px solid rgb(225, 225, 225); border-radius: 5px;}"
    "QPushButton:hover{background-color: rgb(185, 185, 185);}"
    "QPushButton:pressed{background-color: rgb(165, 165, 165);}"
    "QPushButton:disabled{color: rgb(170, 170, 170);}"
    "QProgressBar{font-size: 19px; font-weight: bold; text-align: center; border: 2px solid rgb(128, 128, 128);"
    " border-radius: 5px;}"
    "QProgressBar::chunk{width: 8px; margin: 1px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #01FAFF, stop: 1 #26B4FF);}";

// The context equals the dialog's class name, so these texts are looked up in the same place as
// those the dialog passes to tr().
QString tr_text(const char *text)
{
    return QCoreApplication::translate("update_upgrade_window", text);
}

// The name must match the one in the style sheet, or the label loses its bold or smaller text
// without any error.
QLabel *make_label(QDialog *dialog, const char *name, const char *text)
{
    auto *label = new QLabel(tr_text(text), dialog);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton *make_button(QDialog *dialog, const char *name, const char *text, int width)
{
    auto *button = new QPushButton(tr_text(text), dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(width, 25);
    return button;
}

// The form's widths were made for its Windows font; a substitute that draws
// the text wider gets the room it needs.
void cap_width(QLabel *label, int width)
{
    // For a width of 165, a text that needs 150 keeps the limit of 165, and one that needs 180
    // raises it to 180. The text is measured once, so the label's name and the style sheet must be
    // set before the call.
    label->setMaximumWidth(qMax(width, label->sizeHint().width()));
}

// Equal stretches on both sides keep the widget in the middle. The row has no parent until it is
// added to another layout, which then owns it.
QHBoxLayout *centred_row(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

// Meant to run once for a dialog: it fills the public pointers with widgets that the dialog owns
// and deletes.
void update_upgrade_window_form::setup_ui(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("update_upgrade_window"));
    dialog->setWindowTitle(tr_text("Update Firmware"));
    dialog->setFixedSize(420, 305);
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPointSize(10);
    dialog->setFont(font);
    // Set before any label is made, because cap_width measures text with the font size and weight
    // given here.
    dialog->setStyleSheet(QString::fromLatin1(dialog_style));

    version_label = make_label(dialog, "version_label", "Current Firmware Version:");
    cap_width(version_label, 165);
    // This text and the serial number's are shown until set_device_information replaces them.
    version_value_label = make_label(dialog, "version_value_label", "V1.0100000");
    instrument_serial_number_label =
        make_label(dialog, "instrument_serial_number_label", "Serial Number\xef\xbc\x9a");
    cap_width(instrument_serial_number_label, 95);
    instrument_serial_number_value_label = make_label(dialog, "instrument_serial_number_value_label", "L0");
    // A label's default format guesses, and would render a value that looks like HTML as rich
    // text; plain text shows the characters as they came.
    for (QLabel *value : {version_value_label, instrument_serial_number_value_label})
        value->setTextFormat(Qt::PlainText);
    // Version and serial number one above the other: side by side, the
    // instrument's longer texts would not fit the dialog's fixed width.
    auto *identity = new QGridLayout;
    identity->addWidget(version_label, 0, 0);
    identity->addWidget(version_value_label, 0, 1);
    identity->addWidget(instrument_serial_number_label, 1, 0);
    identity->addWidget(instrument_serial_number_value_label, 1, 1);
    // The value column takes all the spare width, so the values start right beside their captions.
    identity->setColumnStretch(1, 1);

    bin_file_label = make_label(dialog, "bin_file_label", "Bin File:");
    bin_file_edit = new QLineEdit(dialog);
    bin_file_edit->setObjectName(QStringLiteral("bin_file_edit"));
    // An arrow in place of the text cursor, as the field shows the chosen path and is not typed
    // into.
    bin_file_edit->setCursor(Qt::ArrowCursor);
    bin_browse_button = make_button(dialog, "bin_browse_button", "Browse", 60);
    auto *file = new QHBoxLayout;
    file->addWidget(bin_file_label);
    file->addWidget(bin_file_edit);
    file->addWidget(bin_browse_button);

    update_upgrade_progress_bar = new QProgressBar(dialog);
    update_upgrade_progress_bar->setObjectName(QStringLiteral("update_upgrade_progress_bar"));
    update_upgrade_progress_bar->setFixedHeight(20);
    update_upgrade_progress_bar->setRange(0, 100);
    update_upgrade_progress_bar->setValue(0);
    // A whole-number percentage, in force until the dialog's first set_upgrade_progress writes a
    // text with two decimals.
    update_upgrade_progress_bar->setFormat(QStringLiteral("%p%"));
    update_upgrade_progress_bar->setAlignment(Qt::AlignCenter);
    update_upgrade_status_label = make_label(dialog, "update_upgrade_status_label", "Updating...");
    update_upgrade_status_label->setAlignment(Qt::AlignCenter);

    update_upgrade_tips_label = make_label(dialog, "update_upgrade_tips_label", "Do Not Disconnect");
    update_upgrade_tips_label->setAlignment(Qt::AlignCenter);
    update_upgrade_start_button = make_button(dialog, "update_upgrade_start_button", "Start", 80);

    // Constructed with the dialog, this becomes its top-level layout, and the nested layouts added
    // below pass into its ownership.
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 15, 20, 15);
    column->addLayout(identity);
    column->addSpacing(10);
    column->addLayout(file);
    // The dialog's height is fixed and hidden labels take no room, so this stretch and the one
    // below absorb the change when the status or tips label appears.
    column->addStretch();
    column->addWidget(update_upgrade_progress_bar);
    column->addWidget(update_upgrade_status_label);
    column->addStretch();
    column->addWidget(update_upgrade_tips_label);
    column->addLayout(centred_row(update_upgrade_start_button));

    // Looks for slots named on_<object name>_<signal> among the dialog's children, such as
    // on_bin_browse_button_clicked. It must follow the naming of the buttons; renaming a button or
    // its slot alone breaks the click with no compile error.
    QMetaObject::connectSlotsByName(dialog);
}
