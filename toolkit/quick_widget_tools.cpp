/*
 * Loads a QML source into a transparent widget and later writes captions and widths into its root
 * item by property name.
 */
#include "toolkit/quick_widget_tools.h"

#include "toolkit/toolkit_resources.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

const char quick_widget_tools::caption_url[] = "qrc:/qml/qml/label.qml";
const char quick_widget_tools::line_url[] = "qrc:/qml/qml/line.qml";

QQuickWidget *quick_widget_tools::create_view(const QString &name, const char *url, QWidget *parent)
{
    // The qrc source can be found only once the resources are registered, so this comes before
    // setSource.
    init_toolkit_resources();
    auto *view = new QQuickWidget(parent);
    view->setObjectName(name);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setClearColor(Qt::transparent);
    // Without this attribute the transparent clear colour would not let the widgets beneath show
    // through.
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setSource(QUrl(QString::fromLatin1(url)));
    return view;
}

void quick_widget_tools::set_captions(const QMap<QString, QQuickWidget *> &captions, const QString &background)
{
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        QQuickItem *item = it.value() ? it.value()->rootObject() : nullptr;
        if (!item)
            continue;
        item->setProperty("backgroundColor", background);
        item->setProperty("text", it.key());
    }
}

// Widths are read once, at the call; after a resize the lines need another call.
void quick_widget_tools::set_line_widths(const QMap<QString, QQuickWidget *> &lines)
{
    for (QQuickWidget *view : lines) {
        if (QQuickItem *item = view ? view->rootObject() : nullptr)
            item->setProperty("lineWidth", view->width());
    }
}
