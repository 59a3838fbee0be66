/*
 * Makes a QTabBar accept drops and adds 100 pixels to Qt's own size hint.
 */
#include "toolkit/lock_in_tab_bar_override.h"

lock_in_tab_bar_override::lock_in_tab_bar_override(QWidget *parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
}

QSize lock_in_tab_bar_override::sizeHint() const
{
    QSize hint = QTabBar::sizeHint();
    hint.rwidth() += 100;
    return hint;
}
