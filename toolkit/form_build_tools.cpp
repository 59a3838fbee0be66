/*
 * Builds widgets and layouts under the parent they are given, which then owns them. The
 * specialised builders start from make or label and add their own settings.
 */
#include "toolkit/form_build_tools.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

QGridLayout *form_build_tools::bare_grid(QWidget *widget, const QString &name)
{
    auto *grid = new QGridLayout(widget);
    grid->setObjectName(name);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

QLabel *form_build_tools::label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *made = make<QLabel>(parent, name, geometry);
    made->setText(text);
    return made;
}

QLabel *form_build_tools::bold_label(QWidget *parent, const QString &name, const QString &text,
                                     const QRect &geometry)
{
    QLabel *made = label(parent, name, text, geometry);
    // Changing a copy of the label's font keeps its family and size and alters only the weight.
    QFont bold = made->font();
    bold.setBold(true);
    made->setFont(bold);
    return made;
}

QPushButton *form_build_tools::text_button(QWidget *parent, const QString &name, const QString &text,
                                           const QRect &geometry)
{
    auto *button = make<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QScrollArea *form_build_tools::page_scroll_area(QWidget *page, const QString &name)
{
    auto *scroll = make<QScrollArea>(page, name);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which matters because no horizontal bar is shown
    // to reach what is cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This installs the page's layout, so the page must not have one yet.
    bare_grid(page)->addWidget(scroll, 0, 0);
    return scroll;
}
