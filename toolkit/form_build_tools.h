#pragma once

#include <QRect>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The steps forms built in code repeat: a named child widget at a fixed
// place, a grid layout that adds no room of its own, and the captions,
// buttons and scrolling pages of the tool windows' side menus.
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

    // A label showing the text; bold for a section title.
    static QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry);
    static QLabel *bold_label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry);
    // A push button with the text and the pointing-hand cursor.
    static QPushButton *text_button(QWidget *parent, const QString &name, const QString &text,
                                    const QRect &geometry);
    // A frameless scroll area filling the page, scrolling only vertically:
    // the page's rows scroll when the pane is lower than they are.
    static QScrollArea *page_scroll_area(QWidget *page, const QString &name);
};
