#pragma once

#include <QMap>
#include <QString>

class QQuickWidget;
class QWidget;

// The two Qt Quick items of the forms: the caption "qrc:/qml/qml/label.qml"
// (a text written top to bottom on a coloured ground, properties "text" and
// "backgroundColor") and the line "qrc:/qml/qml/line.qml" (property
// "lineWidth"). They render with the software scene graph that the program
// entry selects, so they need no OpenGL.
class quick_widget_tools
{
public:
    static const char caption_url[];
    static const char line_url[];

    // A transparent view of `url` whose root item follows the view's size.
    static QQuickWidget *create_view(const QString &name, const char *url, QWidget *parent);
    // Gives each caption its key as text on the background colour; a view
    // whose item did not load is skipped.
    static void set_captions(const QMap<QString, QQuickWidget *> &captions, const QString &background);
    // Gives each line item its view's width in pixels.
    static void set_line_widths(const QMap<QString, QQuickWidget *> &lines);
};
