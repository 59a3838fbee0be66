/*
 * Sets up an empty 400 by 300 widget titled "Form".
 */
#include "shell/pid_process.h"

pid_process::pid_process(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
}
