#pragma once

#include "toolkit/form_build_tools.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the forms of the modulation panels share: widgets made with their
// object names at fixed places, the look of their controls and texts, and
// the icons of their switches and auto buttons; `make` and `bare_grid` are
// the toolkit's.
class modulation_form_tools : public form_build_tools
{
public:
    // A panel's form, set up on the panel; for panels whose members need the
    // form's widgets while they are constructed.
    template <typename form_type> static form_type *built(QWidget *panel)
    {
        auto *form = new form_type;
        form->setup_ui(panel);
        return form;
    }

    // The panel's frame filling the panel, and the column of the panel's rows
    // in it: 5 px between rows and below the last.
    static QVBoxLayout *framed_column(QWidget *panel, QWidget *frame);

    static QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry = QRect());
    // A centred line edit with its first text.
    static QLineEdit *edit(QWidget *parent, const char *name, const QString &text, const QRect &geometry = QRect());
    // Bold 15 px title text.
    static void make_title(QLabel *label);
    // Checkable switch: unchecked ":/lock_in/icon/lock_in/11.png", checked
    // ":/lock_in/icon/lock_in/12.png".
    static void make_switch(QAbstractButton *button, const QSize &icon_size);
    // Checkable auto button: "auto_off" unchecked, "auto_on" checked, 21 x 21.
    static void make_auto_button(QAbstractButton *button);
    // The bold rich-text tool tip that a form carries until the help notes replace it.
    static QString form_tooltip(const QString &text);

    // Stops every child widget of a panel from signalling. A panel's
    // destructor calls it: the QWidget part of the panel still hides the
    // window and moves the focus, and an edit losing it would finish its
    // editing into a panel that is no longer there.
    static void silence_children(QWidget *panel);

    // The controls' look: 13 px "Microsoft New Tai Lue", white rounded line
    // edits and combo boxes with a light border, grey when disabled.
    static QString control_style();
    // A frame with a 2 px black rounded border on `background` (transparent for "").
    static QString frame_style(const char *frame_name, const char *background);
};
