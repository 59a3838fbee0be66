/*
 * Sets up an empty 400 by 300 dialog titled "Dialog".
 */
#include "shell/keyboard_dialog.h"

keyboard_dialog::keyboard_dialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Dialog"));
}
