/*
 * Builds a strip of two rows, each 50 pixels high: two buttons in the upper row and a tool bar
 * with eleven buttons in the lower. setup_ui lays them out at absolute positions, and make_button
 * gives each button the same size, font, cursor and style. The widgets belong to their Qt parents,
 * so the pointers kept in the form are valid only after setup_ui and while the bar lives.
 */
#include "shell/lock_in_menu_bar_manager_form.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QWidget>

namespace {

// Set on each button itself, so its hover and pressed backgrounds win over the white background
// that the bar's own sheet hands down to its children.
const char button_style[] =
    "QToolButton{color: rgb(80, 80, 80); font-size: 13px; font-family: \"Microsoft New Tai Lue\";"
    " text-align: left center; padding-top: 5px;}"
    "QToolButton:hover{background-color: rgb(81, 132, 99); color: rgb(255, 255, 255);}"
    "QToolButton:pressed{background-color: rgb(46, 127, 22);}";

// The text goes through the translation context of lock_in_menu_bar_manager, so a translation file
// has to list the button texts under that name. Buttons are 60 pixels wide and the callers place
// them 80 apart, which leaves gaps of 20.
QToolButton *make_button(QWidget *parent, const char *name, const char *text, int x, bool wide_icon = false)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QCoreApplication::translate("lock_in_menu_bar_manager", text));
    button->setGeometry(x, 0, 60, 50);
    button->setFixedSize(60, 50);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(wide_icon ? QSize(55, 20) : QSize(20, 20));
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setWeight(75);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(button_style));
    return button;
}

} // namespace

void lock_in_menu_bar_manager_form::setup_ui(QWidget *bar)
{
    bar->setObjectName(QStringLiteral("lock_in_menu_bar_manager"));
    bar->setWindowTitle(QStringLiteral("Form"));
    bar->resize(1007, 100);
    bar->setMinimumHeight(100);
    bar->setMaximumHeight(100);
    bar->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);\nborder:none;"));

    config_tool_Button = make_button(bar, "config_tool_Button", "&Config", 0);
    help_tool_button = make_button(bar, "help_tool_button", "&Help", 80);

    new_function_tool_bar = new QWidget(bar);
    new_function_tool_bar->setObjectName(QStringLiteral("new_function_tool_bar"));
    // The last button starts at 880 and ends at 940, inside the width of 981.
    new_function_tool_bar->setGeometry(0, 50, 981, 50);
    new_function_tool_bar->setFixedHeight(50);
    QWidget *tools = new_function_tool_bar;
    device_tool_button = make_button(tools, "device_tool_button", "&Device", 80);
    lock_in_tool_button = make_button(tools, "lock_in_tool_button", "&Lock_in", 160);
    plotter_tool_function = make_button(tools, "plotter_tool_function", "&Plotter", 240);
    numeric_tool_button = make_button(tools, "numeric_tool_button", "&Numeric", 320, true);
    sweeper_tool_button = make_button(tools, "sweeper_tool_button", "&Sweeper", 400);
    pid_tool_button = make_button(tools, "pid_tool_button", "&Pid", 480);
    scope_tool_button = make_button(tools, "scope_tool_button", "&Scope", 560);
    fft_tool_button = make_button(tools, "fft_tool_button", "&FFT", 640);
    aux_tool_button = make_button(tools, "aux_tool_button", "&Aux", 720);
    modem_tool_button = make_button(tools, "modem_tool_button", "&Mod", 800);
    spectrum_tool_button = make_button(tools, "spectrum_tool_button", "&Spectrum", 880);

    // The two bar buttons lie above the tool bar wherever they overlap.
    new_function_tool_bar->raise();
    help_tool_button->raise();
    config_tool_Button->raise();
}
