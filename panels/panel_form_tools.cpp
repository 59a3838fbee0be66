/*
 * Shared makers that give the panels' forms the same look and starting state. A form calls
 * setup_root first, which registers the resources and sets the style sheet on the root, and then
 * builds its children under that root so that they take the style over. The makers are static and
 * keep nothing between calls except the style sheet text, which is read once.
 */
#include "panels/panel_form_tools.h"

#include "panels/panels_resources.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QComboBox>
#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

void panel_form_tools::setup_root(QWidget *root, const QString &name, const QSize &size)
{
    // The resources have to be registered before the read below. That read happens once per
    // process, so a failed first attempt would leave every later form with the same result.
    init_toolkit_resources();
    init_panels_resources();
    root->setObjectName(name);
    root->setWindowTitle(QStringLiteral("Form"));
    root->resize(size);
    static const QString style_sheet =
        lock_in_component_tools::read_text_file(QStringLiteral(":/qss/qss/parameter_panels.qss"));
    root->setStyleSheet(style_sheet);
}

QLineEdit *panel_form_tools::centred_edit(QWidget *parent, const QString &name, const QString &text,
                                          const QRect &geometry)
{
    auto *edit = make<QLineEdit>(parent, name, geometry);
    edit->setAlignment(Qt::AlignCenter);
    edit->setText(text);
    return edit;
}

QComboBox *panel_form_tools::combobox(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *box = make<QComboBox>(parent, name, geometry);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

QPushButton *panel_form_tools::icon_button(QWidget *parent, const QString &name, const QPoint &at,
                                           const QString &off_icon, const QString &on_icon)
{
    auto *button = make<QPushButton>(parent, name, QRect(at, QSize(25, 25)));
    QIcon icon;
    // One icon holds both pictures; Qt picks the Off or On one from the button's checked state, so
    // no code has to swap icons on a toggle.
    icon.addFile(off_icon, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(on_icon, QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(21, 21));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *panel_form_tools::option_button(QWidget *parent, const QString &name, const QString &text,
                                            const QRect &geometry)
{
    auto *button = make<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // A dynamic property that style sheet selectors can match. Qt evaluates such selectors when it
    // polishes the widget, so changing the property on a shown button needs a new polish to take
    // effect.
    button->setProperty("panel_option", true);
    return button;
}

QWidget *panel_form_tools::strip(QWidget *parent, QBoxLayout *column, const QString &name, const QSize &size)
{
    QWidget *widget = make<QWidget>(parent, name);
    widget->setFixedSize(size);
    column->addWidget(widget);
    return widget;
}

QWidget *panel_form_tools::picture(QWidget *parent, const QString &name, const QRect &geometry, const QString &image)
{
    QWidget *widget = make<QWidget>(parent, name, geometry);
    widget->setStyleSheet(picture_style(image));
    return widget;
}

// The rule has no selector, so it reaches the children of the widget it is set on as well.
QString panel_form_tools::picture_style(const QString &image)
{
    return QStringLiteral("border-image: url(%1);").arg(image);
}

QFrame *panel_form_tools::page_frame(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *frame = make<QFrame>(parent, name, geometry);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // Keeps the controls above siblings created earlier, such as the page's picture; a sibling
    // created afterwards would still land on top.
    frame->raise();
    return frame;
}

void panel_form_tools::set_form_tooltip(QWidget *widget, const QString &text)
{
    widget->setToolTip(lock_in_component_tools::note_tooltip_html(text));
}
