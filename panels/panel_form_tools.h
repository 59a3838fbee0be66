#pragma once

#include "toolkit/form_build_tools.h"

#include <QRect>
#include <QString>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

// Widget makers for the panels' forms, built in code: each widget gets its
// object name, its place and the state the forms give it; `make`,
// `bare_grid` and `label` are the toolkit's.
class panel_form_tools : public form_build_tools
{
public:
    // The form's root: object name, window title "Form", size and the
    // panels' style sheet.
    static void setup_root(QWidget *root, const QString &name, const QSize &size);
    static QLineEdit *centred_edit(QWidget *parent, const QString &name, const QString &text, const QRect &geometry);
    static QComboBox *combobox(QWidget *parent, const QString &name, const QRect &geometry);
    // A checkable 25 x 25 icon button showing `off_icon` unchecked and
    // `on_icon` checked, drawn at 21 x 21 without text.
    static QPushButton *icon_button(QWidget *parent, const QString &name, const QPoint &at, const QString &off_icon,
                                    const QString &on_icon);
    // A checkable text button of an option group ("Ground" / "Float"): the
    // panel keeps one of the group checked, and the style sheet shows it green.
    static QPushButton *option_button(QWidget *parent, const QString &name, const QString &text,
                                      const QRect &geometry);
    // A strip of fixed size appended to a column of strips.
    static QWidget *strip(QWidget *parent, QBoxLayout *column, const QString &name, const QSize &size);
    // A page's picture: a widget drawing `image` over its whole area.
    static QWidget *picture(QWidget *parent, const QString &name, const QRect &geometry, const QString &image);
    static QString picture_style(const QString &image);
    // The raised frame of a block-picture page that holds its controls.
    static QFrame *page_frame(QWidget *parent, const QString &name, const QRect &geometry);
    // A form tool tip: bold rich text in the form's font.
    static void set_form_tooltip(QWidget *widget, const QString &text);

    static constexpr char auto_off_icon[] = ":/lock_in/icon/lock_in/auto_off.png";
    static constexpr char auto_on_icon[] = ":/lock_in/icon/lock_in/auto_on.png";
    static constexpr char sync_off_icon[] = ":/lock_in/icon/lock_in/11.png";
    static constexpr char sync_on_icon[] = ":/lock_in/icon/lock_in/12.png";
    static constexpr char switch_on_icon[] = ":/lock_in/icon/lock_in/switch_on.png";
};
