/*
 * Sorts each point of a window into caption, border or client area and turns mouse events there
 * into system moves, resizes and cursor shapes. One event filter watches two objects: the
 * top-level widget, for its state and its native handle, and the native QWindow, for the mouse.
 * Presses, double-clicks and hovering all go through hitTest, which reads the margins, caption
 * height and exclude list afresh, so these may be set at any time. State changes are reported from
 * the widget's own event, whether a button or the desktop caused them.
 */
#include "shell/frameless_helper.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

frameless_helper::frameless_helper(QObject *parent)
    : QObject(parent)
{
    auto *widget = qobject_cast<QWidget *>(parent);
    if (widget == nullptr)
        return;
    // Any widget inside the window may be the parent; its top-level ancestor is the one managed.
    window = widget->window();
    // The starting state is what follow_window_state compares the first change with; a window that
    // is already maximised reports nothing until it is restored.
    was_maximized = window->isMaximized();
    window->installEventFilter(this);
    // The native handle may not exist yet; the Show and WinIdChange events then try again.
    attach_window_handle();
}

void frameless_helper::setDraggableMargins(int left, int top, int right, int bottom)
{
    draggable_margins = QMargins(left, top, right, bottom);
}

void frameless_helper::setMaximizedMargins(int left, int top, int right, int bottom)
{
    maximized_margins = QMargins(left, top, right, bottom);
}

void frameless_helper::setTitleBarHeight(int height)
{
    title_bar_height = height;
}

void frameless_helper::addExcludeItem(QWidget *widget)
{
    // The list holds QPointers, so an item destroyed later turns null and simply matches nothing.
    if (widget != nullptr)
        exclude_items.append(widget);
}

frameless_helper::hit_area frameless_helper::hitTest(const QPoint &pos) const
{
    // The window pointer is null for an inert helper and after the window is destroyed; both
    // answer client, which triggers nothing.
    if (window == nullptr || !window->rect().contains(pos))
        return client;
    // Without borders the topmost rows of a maximised window belong to the caption, so it can be
    // grabbed at the screen edge.
    const bool resizable = !(window->isMaximized() || window->isFullScreen());
    if (resizable) {
        const QRect rect = window->rect();
        const bool at_left = pos.x() < draggable_margins.left();
        // QRect::right() is the last pixel inside. With a width of 800 and a margin of 4 it is
        // 799, so 796 to 799 match: four pixels, like 0 to 3 on the left.
        const bool at_right = pos.x() > rect.right() - draggable_margins.right();
        const bool at_top = pos.y() < draggable_margins.top();
        const bool at_bottom = pos.y() > rect.bottom() - draggable_margins.bottom();
        // Corners are tested before single edges, because a corner point meets both edge
        // conditions and would otherwise resize in one direction only.
        if (at_top && at_left)
            return top_left;
        if (at_top && at_right)
            return top_right;
        if (at_bottom && at_left)
            return bottom_left;
        if (at_bottom && at_right)
            return bottom_right;
        if (at_left)
            return left;
        if (at_right)
            return right;
        if (at_top)
            return top;
        if (at_bottom)
            return bottom;
    }
    // The borders have already been taken out. With a height of 40 and a top margin of 4, rows 4
    // to 39 remain as caption; a height of 0 leaves no caption.
    if (pos.y() >= title_bar_height)
        return client;
    // childAt gives null over bare window background, which counts as not excluded and so as
    // caption.
    return is_excluded(window->childAt(pos)) ? client : caption;
}

Qt::Edges frameless_helper::edges_of(hit_area area)
{
    switch (area) {
    case left: return Qt::LeftEdge;
    case right: return Qt::RightEdge;
    case top: return Qt::TopEdge;
    case bottom: return Qt::BottomEdge;
    case top_left: return Qt::TopEdge | Qt::LeftEdge;
    case top_right: return Qt::TopEdge | Qt::RightEdge;
    case bottom_left: return Qt::BottomEdge | Qt::LeftEdge;
    case bottom_right: return Qt::BottomEdge | Qt::RightEdge;
    case client:
    case caption: break;
    }
    // Empty edges tell on_press that there is nothing to resize.
    return {};
}

bool frameless_helper::eventFilter(QObject *object, QEvent *event)
{
    if (window != nullptr && object == window) {
        switch (event->type()) {
        case QEvent::WinIdChange:
        // Qt may create the native handle late or replace it, so it is looked up again here; a
        // handle already watched is left alone.
        case QEvent::Show:
            attach_window_handle();
            break;
        case QEvent::WindowStateChange:
            follow_window_state();
            break;
        default:
            break;
        }
        return QObject::eventFilter(object, event);
    }
    // Returning true keeps the event from the native window, so no widget below sees a click that
    // was used for the frame.
    if (window_handle != nullptr && object == window_handle && handle_window_mouse(event))
        return true;
    return QObject::eventFilter(object, event);
}

void frameless_helper::triggerMinimizeButtonAction()
{
    if (window != nullptr)
        window->showMinimized();
}

void frameless_helper::triggerMaximizeButtonAction()
{
    if (window == nullptr)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void frameless_helper::triggerCloseButtonAction()
{
    // The window still receives its close event and may refuse it.
    if (window != nullptr)
        window->close();
}

// Mouse events reach the native window before any child widget, so the
// borders and the caption are seen whatever widget lies under them.
void frameless_helper::attach_window_handle()
{
    QWindow *handle = window->windowHandle();
    if (handle == nullptr || handle == window_handle)
        return;
    // With a replaced handle the filter moves over, so only the current one is watched.
    if (window_handle != nullptr)
        window_handle->removeEventFilter(this);
    window_handle = handle;
    window_handle->installEventFilter(this);
}

bool frameless_helper::handle_window_mouse(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return on_press(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Double-clicks outside the caption, including those on excluded items, go on to the
        // widgets.
        if (mouse->button() != Qt::LeftButton || hitTest(mouse->localPos().toPoint()) != caption)
            return false;
        triggerMaximizeButtonAction();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held, a drag or selection is under way and the cursor must not change.
        if (mouse->buttons() == Qt::NoButton)
            update_edge_cursor(mouse->localPos().toPoint());
        return false;
    }
    default:
        return false;
    }
}

// Consumed only when the window manager took over the move or resize, so a
// platform without system moves still delivers the click to the widgets.
bool frameless_helper::on_press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const hit_area area = hitTest(event->localPos().toPoint());
    if (area == caption)
        return window_handle->startSystemMove();
    const Qt::Edges edges = edges_of(area);
    if (edges != Qt::Edges())
        return window_handle->startSystemResize(edges);
    return false;
}

void frameless_helper::update_edge_cursor(const QPoint &pos)
{
    const hit_area area = hitTest(pos);
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (area) {
    case left:
    case right: shape = Qt::SizeHorCursor; break;
    case top:
    case bottom: shape = Qt::SizeVerCursor; break;
    case top_left:
    case bottom_right: shape = Qt::SizeFDiagCursor; break;
    case top_right:
    case bottom_left: shape = Qt::SizeBDiagCursor; break;
    case client:
    case caption:
        // Runs only on the first move after leaving a border. Doing it on each move would keep
        // overriding cursors that widgets set themselves.
        if (edge_cursor_shown) {
            // Give back the cursor of the widget under the pointer.
            QWidget *under = window->childAt(pos);
            window_handle->setCursor((under != nullptr ? under : window.data())->cursor());
            edge_cursor_shown = false;
        }
        return;
    }
    window_handle->setCursor(shape);
    edge_cursor_shown = true;
}

// Climbs from the widget under the pointer to the window, so a child of an excluded item, such as
// a label inside it, is excluded as well.
bool frameless_helper::is_excluded(QWidget *widget) const
{
    for (; widget != nullptr && widget != window; widget = widget->parentWidget()) {
        for (const QPointer<QWidget> &item : exclude_items) {
            if (item == widget)
                return true;
        }
    }
    return false;
}

void frameless_helper::follow_window_state()
{
    const bool maximized = window->isMaximized();
    // The state event also comes for minimising and full screen. Minimising a normal window leaves
    // both values false, so no signal is sent.
    if (maximized == was_maximized)
        return;
    was_maximized = maximized;
    emit maximizedChanged(maximized);
}
