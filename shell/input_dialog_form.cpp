/*
 * Creates, styles and arranges the widgets of a small fixed-size dialog. The object names carry
 * weight: the style sheet selects by them, and the last step of setup_ui connects the dialog's
 * slots through them. The widgets belong to the dialog through Qt's parent relation, so this class
 * only keeps pointers to them.
 */
#include "shell/input_dialog_form.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The first rule takes the border off each widget, and later rules of equal weight put it back for
// buttons and the field. Order matters likewise for hover and pressed: a pressed button is usually
// hovered too, and the last match wins.
const char dialog_style[] =
    "QWidget{font-size: 13px; font-family: \"Microsoft New Tai Lue\"; border: none;}"
    "QDialog#input_dialog{background-color: rgb(245, 245, 245);}"
    "QLabel#label{font-weight: bold;}"
    "QLabel#reason_label{color: rgb(230, 30, 30);}"
    "QPushButton{background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225); border-radius: 5px;"
    " color: rgb(70, 80, 98);}"
    "QPushButton:hover{background-color: rgb(185, 185, 185); color: rgb(255, 255, 255);}"
    "QPushButton:pressed{background-color: rgb(165, 165, 165); color: rgb(255, 255, 255);}"
    "QPushButton:disabled{color: rgb(180, 180, 180);}"
    "QLineEdit{background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225); border-radius: 5px;"
    " outline: none;}";

// The context equals the class name input_dialog, so these texts share one translation context
// with that class's tr() calls.
QString tr_text(const char *text)
{
    return QCoreApplication::translate("input_dialog", text);
}

QPushButton *make_button(QDialog *dialog, const char *name, const char *text)
{
    auto *button = new QPushButton(tr_text(text), dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(80);
    button->setMinimumHeight(25);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void input_dialog_form::setup_ui(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("input_dialog"));
    dialog->setWindowTitle(tr_text("Dialog"));
    // Inside the margins 190 pixels remain; two buttons of 80 and a gap of 10 need 170.
    dialog->setFixedSize(210, 115);
    dialog->setStyleSheet(QString::fromLatin1(dialog_style));

    label = new QLabel(tr_text("Input:"), dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(25);
    reason_label = new QLabel(dialog);
    reason_label->setObjectName(QStringLiteral("reason_label"));
    // The reason can quote what the user typed; as rich text, a typed tag would be interpreted
    // instead of shown.
    reason_label->setTextFormat(Qt::PlainText);
    reason_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reason_label->hide();
    content_text_edit = new QLineEdit(dialog);
    content_text_edit->setObjectName(QStringLiteral("content_text_edit"));
    content_text_edit->setMaximumHeight(25);
    confirm_button = make_button(dialog, "confirm_button", "Confirm");
    cancel_button = make_button(dialog, "cancel_button", "Cancel");
    // Enter confirms, also when Confirm was disabled as the dialog opened.
    confirm_button->setDefault(true);
    // Buttons in a QDialog are auto-default, so a focused Cancel would otherwise take the Enter
    // key.
    cancel_button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(confirm_button);
    buttons->addWidget(cancel_button);
    auto *heading = new QHBoxLayout;
    heading->addWidget(label);
    // The stretch gives the reason all the width the heading leaves over.
    heading->addWidget(reason_label, 1);
    auto *column = new QVBoxLayout;
    column->addLayout(heading);
    column->addWidget(content_text_edit);
    column->addLayout(buttons);
    auto *grid = new QGridLayout(dialog);
    // The nested layouts set no spacing of their own and take over this one.
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addLayout(column, 0, 0);

    // Has to come after the children exist and are named. It ties on_confirm_button_clicked and
    // on_cancel_button_clicked to the buttons by name, so renaming a button or a slot silently
    // loses the connection.
    QMetaObject::connectSlotsByName(dialog);
}
