#pragma once

// What the panel tests do as the window and the user would: offer values by
// pointer as the window's refresh does, read what a widget shows, type into
// an edit and confirm it.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// A value as the setters take it: a pointer to an int or to a double.
struct offered_value {
    bool integer = false;
    int whole = 0;
    double real = 0;

    const void *pointer() const { return integer ? static_cast<const void *>(&whole) : &real; }
};

inline offered_value int_value(int value)
{
    return {true, value, 0};
}

inline offered_value real_value(double value)
{
    return {false, 0, value};
}

// The text an edit or a combobox shows; "checked" or "unchecked" for a button.
inline QString text_of(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return QString();
}

// Shows the widget's window as the active one, so its edits take the focus.
inline bool activate(QWidget *widget)
{
    QWidget *window = widget->window();
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Types `text` over the edit's text as a user does, then presses Return:
// the edit has the focus, so Return takes it away and the editing ends.
inline void type_and_return(QLineEdit *edit, const QString &text)
{
    activate(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
