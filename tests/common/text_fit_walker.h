#pragma once

#include <QFont>
#include <QString>
#include <QVector>

class QWidget;

// One text that a widget draws, measured with QFontMetrics in the widget's
// font against the room the widget's style leaves for it.
struct shown_text
{
    QString where; // object path from the tree's root, e.g. "main_window/.../USB_label"
    QString text;  // as drawn: mnemonic '&' removed, rich text reduced to its layout
    QFont font;
    int width = 0; // pixels the text needs
    int room = 0;  // pixels the widget gives it
    // The ancestor (object path) whose edge cuts the text's place off, where
    // no scroll bar brings it into view; empty when all of it can be seen.
    QString cut_by;

    bool fits() const { return width <= room && cut_by.isEmpty(); }
    QString describe() const;
};

// Every text of the labels, buttons, tab-bar tabs, combo boxes (the current
// text and every item of the list, each as it would show when chosen) and
// line edits (the value, or the placeholder of an empty one) of `root` and
// its descendants that are visible with it. Word-wrapped and empty labels
// are left out: they have no single line to clip; so is a control that lies
// wholly under the alternative that takes its turn in the same place (the
// walker lists those pairs). A text wholly under any other widget is cut off by it.
QVector<shown_text> shown_texts(QWidget *root);

// The texts of shown_texts() that do not fit, one line each ("" when all fit).
QString clipped_texts(QWidget *root);

// The ancestor, or the widget stacked above, that hides part of `widget`
// where it now stands, scroll positions as they are; empty when it shows whole.
QString hidden_by(const QWidget *widget);
