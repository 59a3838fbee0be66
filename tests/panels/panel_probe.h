#pragma once

// What the panel tests do as the window and the user would: offer values by
// pointer as the window's refresh does, read what a widget shows, type into
// an edit and confirm it.

#include "model/app_log.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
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

// Offers a value six times, as six refreshes of the window do: the read-back
// filter takes a differing value on its sixth report.
template <typename panel_type>
void report_six_times(panel_type &panel, const offered_value &value, unsigned kind, quint16 row = 0)
{
    for (int report = 1; report <= 6; ++report)
        panel.readback_parameter_value(value.pointer(), kind, row);
}

template <typename panel_type> void report_six_times(panel_type &panel, int value, unsigned kind, quint16 row = 0)
{
    report_six_times(panel, int_value(value), kind, row);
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

// The named widget below the panel; a missing one fails the test.
template <typename widget_type>
widget_type *child(QWidget *panel, const QString &name)
{
    auto *widget = panel->findChild<widget_type *>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

// The texts a panel emitted, in order.
inline QStringList sent(const QSignalSpy &commands)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : commands)
        texts.append(arguments.at(0).toString());
    return texts;
}

// Chooses the item with `text` as a user does.
inline void choose(QComboBox *combobox, const QString &text)
{
    const int row = combobox->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combobox->setCurrentIndex(row);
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

// A fresh working directory for one test, so what the panels log lands in a
// log file of the test's own.
class scratch_working_dir
{
public:
    scratch_working_dir() : saved(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~scratch_working_dir() { QDir::setCurrent(saved); }
    scratch_working_dir(const scratch_working_dir &) = delete;
    scratch_working_dir &operator=(const scratch_working_dir &) = delete;

    bool valid() const { return dir.isValid(); }
    QString log_text() const
    {
        QFile file(app_log_file_path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir dir;
    QString saved;
};
