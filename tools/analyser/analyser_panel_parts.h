#pragma once

#include <QString>
#include <QWidget>

class QScrollArea;

// Pieces the oscilloscope, FFT and spectrum side-panel forms build alike.
class analyser_panel_parts
{
public:
    // A child widget with its object name.
    template <typename widget_type>
    static widget_type *make(QWidget *parent, const QString &name)
    {
        auto *widget = new widget_type(parent);
        widget->setObjectName(name);
        return widget;
    }

    // A section heading at y: a coloured 9 x 9 marker ("<name>_sign"), the
    // bold title ("<name>") and a rule under it ("<name>_line").
    static void heading(QWidget *page, const QString &name, const char *title, const char *colour, int y);
    // The same with the marker and the rule named apart.
    static void heading(QWidget *page, const QString &name, const QString &marker_name, const QString &rule_name,
                        const char *title, const char *colour, int y);

    // A frameless scroll area without a horizontal bar filling the page.
    static QScrollArea *filling_scroll_area(QWidget *page, const QString &name);
};
