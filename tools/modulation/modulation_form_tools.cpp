/*
 * Builds and styles the widgets that the modulation forms have in common. The functions keep no
 * state: each one works on the widget it is given or returns a new widget, layout or style text.
 * The style texts are only returned, so the caller has to apply them.
 */
#include "tools/modulation/modulation_form_tools.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QVBoxLayout *modulation_form_tools::framed_column(QWidget *panel, QWidget *frame)
{
    bare_grid(panel)->addWidget(frame, 0, 0);
    // Constructing the layout with the frame installs it there, so the frame owns it and the
    // caller only adds rows.
    auto *rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 0, 0, 5);
    rows->setSpacing(5);
    return rows;
}

QLabel *modulation_form_tools::label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    return form_build_tools::label(parent, QString::fromUtf8(name), text, geometry);
}

QLineEdit *modulation_form_tools::edit(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *edit = make<QLineEdit>(parent, name, geometry);
    edit->setText(text);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

void modulation_form_tools::make_title(QLabel *label)
{
    label->setStyleSheet(QStringLiteral("font: bold 15px \"Microsoft New Tai Lue\"; color: rgb(70, 80, 98);"));
}

void modulation_form_tools::make_switch(QAbstractButton *button, const QSize &icon_size)
{
    // The resources have to be registered before the icon paths below are used, otherwise the
    // pictures cannot be found.
    init_toolkit_resources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/11.png"), QSize(), QIcon::Normal, QIcon::Off);
    // The icon holds one picture per checked state, so Qt swaps them itself once the button is
    // checkable and no slot has to follow the toggling.
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/12.png"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(icon_size);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
}

void modulation_form_tools::make_auto_button(QAbstractButton *button)
{
    init_toolkit_resources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/auto_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/auto_on.png"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(21, 21));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
}

void modulation_form_tools::silence_children(QWidget *panel)
{
    // The search is recursive, so widgets nested in frames are silenced too. The panel itself is
    // not in the list and can still signal, and nothing here lifts the blocking again.
    const QList<QWidget *> children = panel->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->blockSignals(true);
}

QString modulation_form_tools::form_tooltip(const QString &text)
{
    return lock_in_component_tools::note_tooltip_html(text);
}

QString modulation_form_tools::control_style()
{
    // The first rule reaches every widget below the one that gets this sheet, and the later rules
    // override it for single types. The :disabled rule wins over the white background because its
    // selector is more specific.
    return QStringLiteral("QWidget{font: 13px \"Microsoft New Tai Lue\"; color: rgb(70, 80, 98);}"
                          "QLabel{background: transparent; border: none;}"
                          "QLineEdit, QComboBox{background-color: white; border: 1px solid rgb(225, 225, 225);"
                          " border-radius: 5px; color: rgb(70, 80, 98);}"
                          "QLineEdit:disabled, QComboBox:disabled{background-color: rgb(220, 220, 220);}"
                          "QComboBox{padding-left: 4px;}"
                          "QComboBox::drop-down{border: none; width: 16px;}"
                          "QComboBox::down-arrow{image: url(:/tab/icon/tab/Down.png);}"
                          "QPushButton{border: none; background: transparent;}");
}

QString modulation_form_tools::frame_style(const char *frame_name, const char *background)
{
    // Only the first character is tested, so the background may be "" but must not be a null
    // pointer.
    const QString ground = *background ? QString::fromLatin1(background) : QStringLiteral("transparent");
    // The rule matches by object name, so the frame must carry exactly frame_name as its object
    // name. Selecting by name also keeps the border off the widgets inside the frame.
    return QStringLiteral("#%1{background-color: %2; border: 2px solid black; border-radius: 8px;}")
        .arg(QString::fromLatin1(frame_name), ground);
}
