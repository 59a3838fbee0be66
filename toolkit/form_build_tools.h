#pragma once

#include <QRect>
#include <QString>

class QGridLayout;
class QWidget;

// The two steps every form built in code repeats: a named child widget at a
// fixed place, and a grid layout that adds no room of its own.
class form_build_tools
{
public:
    // A new widget_type under parent with the object name; the geometry is
    // applied when it is valid.
    template <typename widget_type>
    static widget_type *make(QWidget *parent, const QString &name, const QRect &geometry = QRect())
    {
        auto *widget = new widget_type(parent);
        widget->setObjectName(name);
        if (geometry.isValid())
            widget->setGeometry(geometry);
        return widget;
    }

    // A grid layout on the widget with no spacing and no margins, named
    // when the form names its layouts.
    static QGridLayout *bare_grid(QWidget *widget, const QString &name = QString());
};
