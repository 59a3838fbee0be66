#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QEvent;
class QMouseEvent;
class QWidget;
class QWindow;

// Makes a frameless top-level widget behave like a framed one: a caption strip
// at the top drags the window, thin borders resize it, and three actions
// minimise, maximise/restore and close it. Moving and resizing are handed to
// the window manager (QWindow::startSystemMove / startSystemResize), so the
// desktop's snapping and screen edges keep working. Widgets added as exclude
// items inside the caption keep their own clicks.
class frameless_helper : public QObject
{
    Q_OBJECT

public:
    // Where a point of the window lies; the edge areas resize, the caption drags.
    enum hit_area { client, caption, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right };
    Q_ENUM(hit_area)

    // A QWidget parent becomes the managed window (its top-level window). Any
    // other parent, as when the type is made from QML, leaves the helper inert.
    explicit frameless_helper(QObject *parent = nullptr);

    // Width of the resize border on each side, in device-independent pixels.
    void setDraggableMargins(int left, int top, int right, int bottom);
    // Kept for the caller: a maximised window here has no border to hide and
    // no resize edges, so these margins change no hit test.
    void setMaximizedMargins(int left, int top, int right, int bottom);
    QMargins maximizedMargins() const { return maximized_margins; }
    // Height of the caption strip measured from the window's top edge.
    void setTitleBarHeight(int height);
    int titleBarHeight() const { return title_bar_height; }
    void addExcludeItem(QWidget *widget);

    // Hit test of a point in the window's coordinates.
    hit_area hitTest(const QPoint &pos) const;
    // The window edges a resize area moves; empty for client and caption.
    static Qt::Edges edges_of(hit_area area);

    bool eventFilter(QObject *object, QEvent *event) override;

public slots:
    void triggerMinimizeButtonAction();
    void triggerMaximizeButtonAction();
    void triggerCloseButtonAction();

signals:
    void maximizedChanged(bool maximized);

private:
    void attach_window_handle();
    bool handle_window_mouse(QEvent *event);
    bool on_press(QMouseEvent *event);
    void update_edge_cursor(const QPoint &pos);
    bool is_excluded(QWidget *widget) const;
    void follow_window_state();

    QPointer<QWidget> window;
    QPointer<QWindow> window_handle;
    QMargins draggable_margins;
    QMargins maximized_margins;
    int title_bar_height = 0;
    QList<QPointer<QWidget>> exclude_items;
    bool was_maximized = false;
    bool edge_cursor_shown = false;
};
