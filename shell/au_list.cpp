/*
 * Sets up a bare 377 by 293 widget without children.
 */
#include "shell/au_list.h"

au_list::au_list(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form"));
    resize(377, 293);
    setWindowTitle(QStringLiteral("Form"));
}
