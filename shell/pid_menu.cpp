/*
 * Builds an empty 400 by 300 widget titled "Form".
 */
#include "shell/pid_menu.h"

pid_menu::pid_menu(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
}
