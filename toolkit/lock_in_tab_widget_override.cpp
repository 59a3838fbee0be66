/*
 * Moves pages between tab panes by drag and drop, driven by an event filter that each pane
 * installs on its own tab bar. A left press stores the start point, and a move far enough from it
 * packs the page's address into a drag that runs until the drop. The drop reaches the filter of
 * the receiving pane, which finds the page in the source pane, removes it there and adds it to
 * itself.
 */
#include "toolkit/lock_in_tab_widget_override.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

const char *const lock_in_tab_widget_override::widget_pointer_mime = "application/widget-pointer";

lock_in_tab_widget_override::lock_in_tab_widget_override(QWidget *parent)
    : QTabWidget(parent), press_point(0, 0)
{
    setAcceptDrops(true);
    QTabBar *bar = tabBar();
    bar->installEventFilter(this);
    // Tracking also delivers moves with no button held; on_tab_bar_move drops those by its button
    // test.
    bar->setMouseTracking(true);
    bar->setAcceptDrops(true);
    bar->setMovable(true);
    bar->setExpanding(false);
    // A fixed width does not follow the pane, so resizeEvent has to set it again after each
    // resize.
    bar->setFixedWidth(width());
}

void lock_in_tab_widget_override::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    tabBar()->setFixedWidth(width());
}

bool lock_in_tab_widget_override::eventFilter(QObject *object, QEvent *event)
{
    if (object != tabBar())
        return QTabWidget::eventFilter(object, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted and then passed on, so the bar still selects the clicked tab.
        on_tab_bar_press(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseMove:
        // The bar never sees a move, so the mouse cannot reorder tabs inside it.
        on_tab_bar_move(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::DragEnter:
        // Qt delivers a drop only after the drag was accepted on entry; whether the payload fits
        // is decided at the drop.
        static_cast<QDragEnterEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (take_dropped_tab(drop->source(), drop->mimeData()))
            drop->acceptProposedAction();
        return true;
    }
    default:
        return QTabWidget::eventFilter(object, event);
    }
}

void lock_in_tab_widget_override::on_tab_bar_press(QMouseEvent *event)
{
    if (count() > 1 && event->button() == Qt::LeftButton)
        press_point = event->localPos().toPoint();
}

void lock_in_tab_widget_override::on_tab_bar_move(QMouseEvent *event)
{
    // The comparison is exact, so a second button held down also prevents a drag. A pane's only
    // tab cannot be dragged away.
    if (count() <= 1 || event->buttons() != Qt::LeftButton)
        return;
    const QPoint pos = event->localPos().toPoint();
    const int index = tabBar()->tabAt(pos);
    QWidget *page = index < 0 ? nullptr : widget(index);
    if (page == nullptr)
        return;
    if ((pos - press_point).manhattanLength() < QApplication::startDragDistance())
        return;
    start_tab_drag(page);
}

void lock_in_tab_widget_override::start_tab_drag(QWidget *page)
{
    drag = new QDrag(this);
    mime_data = new QMimeData;

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << static_cast<qint64>(reinterpret_cast<quintptr>(page));
    mime_data->setData(widget_pointer_mime, payload);
    drag->setMimeData(mime_data);

    QPixmap image = page->grab();
    QPainter painter(&image);
    painter.setPen(QPen(QBrush(QColor(81, 132, 99)), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    painter.end();
    drag->setPixmap(image);

    // Runs until the user drops or cancels; Qt deletes the drag object afterwards.
    drag->exec(Qt::MoveAction);
}

bool lock_in_tab_widget_override::take_dropped_tab(QObject *source_object, const QMimeData *data)
{
    if (data == nullptr || !data->hasFormat(widget_pointer_mime))
        return false;
    qint64 address = 0;
    QDataStream in(data->data(widget_pointer_mime));
    in >> address;
    // A payload shorter than eight bytes leaves the stream in an error state and is refused, as is
    // a null address.
    if (in.status() != QDataStream::Ok || address == 0)
        return false;

    // Only a drag that started on one of our panes is taken, and the carried
    // address is only compared, never followed, until that pane shows it holds it.
    auto *source = qobject_cast<lock_in_tab_widget_override *>(source_object);
    // The source is null when the drag began in another application, and the cast then gives null
    // too.
    if (source == nullptr)
        return false;
    int index = -1;
    for (int i = 0; i < source->count(); ++i) {
        if (static_cast<qint64>(reinterpret_cast<quintptr>(source->widget(i))) == address) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;

    QWidget *page = source->widget(index);
    // The text must be read before removeTab, after which the index no longer means this page.
    // removeTab does not delete the page, so it can be added again, even to the same pane:
    // dropping A of A, B, C on its own bar gives B, C, A.
    const QString text = source->tabText(index);
    source->removeTab(index);
    setCurrentIndex(addTab(page, text));
    return true;
}
