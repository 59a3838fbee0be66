/*
 * Builds the about box's widgets in code, as children of the dialog it is given. setup_ui names
 * the dialog, applies the style sheet, makes the labels, nests them in layouts and wires the
 * button's slot by name. Object names tie these steps together: style rules select by them and the
 * slot lookup depends on them, so a renamed widget must be renamed there too.
 */
#include "shell/about_window_form.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The family goes on every widget: a child with a rule of its own (a font size)
// would otherwise keep the application font instead of the dialog's family.
const char dialog_style[] =
    "QWidget{font-family: \"Microsoft New Tai Lue\";}"
    "QDialog#about_window{background-color: rgb(255, 255, 255);}"
    "QLabel{color: rgb(70, 80, 98);}"
    "QLabel#Instrument_Name_Lable{font-size: 27px;}"
    "QLabel#label_2, QLabel#label_3, QLabel#label_4, QLabel#label_5, QLabel#Website_label{font-size: 12px;}"
    "QPushButton{font-size: 13px; font-weight: bold; color: rgb(70, 80, 98); border-radius: 5px;"
    " border: 1px solid rgb(225, 225, 225); background-color: rgb(255, 255, 255);}"
    "QPushButton:hover{background-color: rgb(185, 185, 185);}"
    "QPushButton:pressed{background-color: rgb(165, 165, 165);}";

// A height of 0 leaves the label's height to the layout or the caller; a positive one fixes it.
QLabel *make_label(QDialog *dialog, const char *name, const char *text, int height)
{
    auto *label = new QLabel(QCoreApplication::translate("about_window", text), dialog);
    label->setObjectName(QString::fromLatin1(name));
    if (height > 0)
        label->setFixedHeight(height);
    return label;
}

} // namespace

void about_window_form::setup_ui(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("about_window"));
    dialog->resize(490, 205);
    dialog->setWindowTitle(QCoreApplication::translate("about_window", "About"));
    dialog->setStyleSheet(QString::fromLatin1(dialog_style));

    Logo_label = make_label(dialog, "Logo_label", "", 0);
    // The same 160 by 80 as the image size in the link text that about_window sets.
    Logo_label->setFixedSize(160, 80);
    Instrument_Name_Lable = make_label(dialog, "Instrument_Name_Lable", "No instrument", 0);
    // Shows the name character for character; by default QLabel guesses the format and could
    // render markup in it.
    Instrument_Name_Lable->setTextFormat(Qt::PlainText);
    label_2 = make_label(dialog, "label_2", "KTX Instruments", 25);
    label_3 = make_label(dialog, "label_3", "Digital lock-in amplifiers and signal analysis", 25);
    label_4 = make_label(dialog, "label_4", "Manuals, software and support on our web site", 25);
    label_5 = make_label(dialog, "label_5", "Web:", 25);
    // Fixes the width too, which make_label left free, so the address gets the rest of the row.
    label_5->setFixedSize(31, 25);
    Website_label = make_label(dialog, "Website_label", "", 25);

    auto *web_row = new QHBoxLayout;
    web_row->addWidget(label_5);
    web_row->addWidget(Website_label);
    auto *text_column = new QVBoxLayout;
    text_column->addWidget(Instrument_Name_Lable);
    text_column->addWidget(label_2);
    text_column->addWidget(label_3);
    text_column->addWidget(label_4);
    text_column->addLayout(web_row);
    auto *upper = new QHBoxLayout;
    upper->setContentsMargins(20, 0, 0, 0);
    upper->addWidget(Logo_label);
    upper->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    upper->addLayout(text_column);

    Cancel_Button = new QPushButton(QCoreApplication::translate("about_window", "Cancel"), dialog);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setFixedSize(55, 25);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Cancel_Button);

    // Created on the dialog, this becomes its top layout; the nested ones pass to it through
    // addLayout.
    auto *outer = new QVBoxLayout(dialog);
    outer->addLayout(upper);
    outer->addLayout(bottom);

    // Runs last, since it searches existing children by name: a click on Cancel_Button then
    // reaches on_Cancel_Button_clicked.
    QMetaObject::connectSlotsByName(dialog);
}
