#pragma once

#include <QPoint>
#include <QPointer>
#include <QTabWidget>

class QDrag;
class QMimeData;

// One of the two tab panes of the tool-window area. A tab is dragged with the
// mouse onto the other pane's tab bar, which moves its tool window there.
class lock_in_tab_widget_override : public QTabWidget
{
    Q_OBJECT

public:
    // MIME type of the tab drag; the payload is the page widget's address as a
    // big-endian qint64 and has meaning only inside this process.
    static const char *const widget_pointer_mime;

    explicit lock_in_tab_widget_override(QWidget *parent = nullptr);

    bool eventFilter(QObject *object, QEvent *event) override;

    // Takes the page a tab drag carries as this pane's last, current tab. Only
    // a source that is one of our panes and still holds the page is accepted.
    bool take_dropped_tab(QObject *source, const QMimeData *data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void on_tab_bar_press(QMouseEvent *event);
    void on_tab_bar_move(QMouseEvent *event);
    void start_tab_drag(QWidget *page);

    QPoint press_point;
    // Qt deletes a drag object once its drag ends; QPointer keeps these from dangling.
    QPointer<QDrag> drag;
    QPointer<QMimeData> mime_data;
};
