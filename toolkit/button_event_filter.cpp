/*
 * Shows the hover icon on the button when the pointer enters it and the normal icon when the
 * pointer leaves.
 */
#include "toolkit/button_event_filter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>

button_event_filter::button_event_filter(QAbstractButton *button, const QString &normal_icon_path,
                                         const QString &hover_icon_path)
    : QObject(button), button(button), normal_icon_path(normal_icon_path), hover_icon_path(hover_icon_path)
{
    button->setIcon(QIcon(normal_icon_path));
}

bool button_event_filter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button) {
        if (event->type() == QEvent::Enter)
            button->setIcon(QIcon(hover_icon_path));
        else if (event->type() == QEvent::Leave)
            button->setIcon(QIcon(normal_icon_path));
    }
    // The base class returns false, so enter and leave events still reach the button after the
    // icon has changed.
    return QObject::eventFilter(watched, event);
}
