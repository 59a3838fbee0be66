/*
 * Builds the preset panel: a caption, the list of names and a row of three buttons, stacked in one
 * column. The style sheet finds the panel and the caption by object name, and the closing call
 * links the buttons to the panel's slots by theirs. The list gets no model here; config_save_load
 * attaches one after setup_ui returns.
 */
#include "shell/config_save_load_form.h"

#include "toolkit/form_build_tools.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using form = form_build_tools;

// The first rule strips the border from every widget in the panel, so the button and list rules
// set their own again.
const char panel_style[] =
    "QWidget{font-size: 13px; font-family: \"Microsoft New Tai Lue\"; border: none;}"
    "QWidget#config_save_load{background-color: rgb(245, 245, 245);}"
    "QLabel#label{font-weight: bold;}"
    "QPushButton{background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225); border-radius: 5px;"
    " color: rgb(70, 80, 98);}"
    "QPushButton:hover{background-color: rgb(185, 185, 185); color: rgb(255, 255, 255);}"
    "QPushButton:pressed{background-color: rgb(165, 165, 165); color: rgb(255, 255, 255);}"
    "QListView{background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225); border-radius: 5px;"
    " outline: none;}"
    "QListView::item{padding: 6px; color: #303030;}"
    "QListView::item:hover{background-color: #e9e9e9;}"
    "QListView::item:selected{background-color: rgb(81, 132, 99); color: rgb(255, 255, 255);}";

QString tr_text(const char *text)
{
    // The lookup goes by this context and the source text together, so editing either one loses an
    // existing translation.
    return QCoreApplication::translate("config_save_load", text);
}

QPushButton *make_button(QWidget *panel, const char *name, const char *text)
{
    auto *button = new QPushButton(tr_text(text), panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(25);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void config_save_load_form::setup_ui(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("config_save_load"));
    panel->setWindowTitle(tr_text("Form"));
    panel->resize(250, 209);
    // Without this a QWidget subclass does not paint the background its style sheet gives it.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QString::fromLatin1(panel_style));

    label = new QLabel(tr_text("User\xef\xbc\x9a"), panel);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(25);
    save_load_list_view = form::make<QListView>(panel, QStringLiteral("save_load_list_view"));
    // Rows of a string list model are editable by default; a double click would otherwise rename
    // one with no signal sent.
    save_load_list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    save_button = make_button(panel, "save_button", "Save");
    load_button = make_button(panel, "load_button", "Load");
    delete_button = make_button(panel, "delete_button", "Delete");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save_button);
    buttons->addWidget(load_button);
    buttons->addWidget(delete_button);
    auto *column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(save_load_list_view);
    column->addLayout(buttons);
    form::bare_grid(panel)->addLayout(column, 0, 0);

    // Must follow the button creation because it searches existing children: a click on
    // save_button goes to on_save_button_clicked.
    QMetaObject::connectSlotsByName(panel);
}
