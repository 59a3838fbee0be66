/*
 * Builds and drives four draggable cursors over a chart: indices 0 and 1 are vertical and mark
 * keys, 2 and 3 are horizontal and mark values. Each is a thin strip carrying a dashed line, plus
 * a round handle, created hidden on a host widget that filters their events. The chart_cursors
 * record holds axis coordinates in points and chart pixels in pixels; place_cursors goes from
 * points to pixels, update_cursor_values goes back, and a drag sets the pixels and, given a
 * current graph, the points. create_cursors has to fill the record before placing or dragging has
 * an effect, and set_cursor_mode needs the readout panel.
 */
#include "toolkit/lock_in_chart_tools.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include "toolkit/qcustomplot_header.h"

#include <cmath>

namespace {

const char *const line_style = "QFrame{border:2px dashed ;border-color: rgb(255, 132, 0);background-color: none;}";
const char *const handle_style =
    "QToolButton{border-radius:10px;border-style:solid;border-width:2px;border-color:rgb(255, 132, 0);"
    "background-color: none;color:rgb(255, 132, 0);text-align : center;}";
const char *const panel_style =
    "QWidget{background-color: rgba(255, 187, 114 , 100);border-style:solid;border-width:1px;"
    "border-color:rgb(255, 132, 0);color: rgb(70, 80, 98);border-radius:10px;}";
const char *const label_style = "QLabel{color: rgb(70, 80, 98);background-color: none;border: none;}";

// The 10px border radius in handle_style is half of this, which makes the handle a circle, so the
// two have to change together.
constexpr int handle_size = 20;
// Wider than the 2 pixel line it carries, which gives the pointer some slack when grabbing a
// cursor.
constexpr int strip_width = 5;
// A handle is grabbed this far from its edge.
constexpr int handle_grab_offset = 8;

QFont bold_font(int pixel_size)
{
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPixelSize(pixel_size);
    font.setWeight(QFont::Bold);
    return font;
}

// The host owns the strip and is also its event filter, so the host sees the strip's mouse events
// first and can hand them to cursor_drag_event.
QFrame *new_strip(Qt::CursorShape shape, QSize size, QWidget *host)
{
    auto *frame = new QFrame(host);
    frame->setCursor(shape);
    frame->resize(size);
    frame->setStyleSheet(QStringLiteral("QFrame{background-color: none;}"));
    frame->hide();
    frame->installEventFilter(host);
    return frame;
}

// The line is a child of the strip and moves, shows and hides with it. It needs no event filter of
// its own: a plain QFrame leaves mouse events unhandled, and Qt then passes them to the strip with
// the position translated.
QFrame *new_line(QFrame::Shape shape, QSize size, QPoint at, QFrame *strip)
{
    auto *line = new QFrame(strip);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->resize(size);
    line->move(at);
    line->setStyleSheet(QLatin1String(line_style));
    line->show();
    return line;
}

QToolButton *new_handle(const QString &text, QWidget *host)
{
    auto *handle = new QToolButton(host);
    handle->setText(text);
    handle->setFont(bold_font(12));
    handle->resize(handle_size, handle_size);
    handle->setStyleSheet(QLatin1String(handle_style));
    handle->raise();
    handle->hide();
    handle->installEventFilter(host);
    return handle;
}

// Chart pixels of a coordinate; far-off or undefined coordinates are held
// to a range an int and a widget position can take.
int to_pixel(double pixel)
{
    // NaN and infinity give 0, because converting them to int is undefined. Finite values are
    // clamped before the cast, so 3e9 becomes 1000000.
    if (!std::isfinite(pixel))
        return 0;
    return int(qBound(-1e6, pixel, 1e6));
}

void set_widgets_visible(bool visible, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets) {
        // Null entries are skipped, so set_cursor_mode also works on a record whose cursors have
        // not been created.
        if (widget)
            widget->setVisible(visible);
    }
}

// Rows are 30 pixels apart starting at y 5, so label 2 goes to y 65. Labels from shown_count on
// are hidden where they are; a list shorter than shown_count simply shows what it has.
void show_column(const QList<QLabel *> &labels, int x, int shown_count)
{
    for (int i = 0; i < labels.size(); ++i) {
        QLabel *label = labels.at(i);
        if (i < shown_count)
            label->move(x, 5 + 30 * i);
        label->setVisible(i < shown_count);
    }
}

// Which cursor a watched widget belongs to: index 0..3 as in chart_cursors,
// or -1; `handle` tells whether it is the handle rather than the strip.
int cursor_of(const QObject *watched, const chart_cursors &cursors, bool *handle)
{
    for (int i = 0; i < 2; ++i) {
        // Row 0 holds the key widgets and row 1 the value widgets of cursor i, with the strip
        // first and the handle second.
        const QObject *widgets[4][2] = {{cursors.key_frames[i], cursors.key_handles[i]},
                                        {cursors.value_frames[i], cursors.value_handles[i]}};
        for (int pair = 0; pair < 2; ++pair) {
            for (int part = 0; part < 2; ++part) {
                if (widgets[pair][part] && widgets[pair][part] == watched) {
                    *handle = part == 1;
                    // value_handles[1] is found with i 1, pair 1 and part 1, so it returns 1 * 2 +
                    // 1 = 3 with handle set to true.
                    return pair * 2 + i;
                }
            }
        }
    }
    // The handle flag keeps its old value here, so callers have to test the index before using it.
    return -1;
}

// The cursor has to be in 0..3; 3, for example, selects value_frames[1].
QFrame *frame_of(int cursor, const chart_cursors &cursors)
{
    return cursor < 2 ? cursors.key_frames[cursor] : cursors.value_frames[cursor - 2];
}

// Moves one cursor to chart pixel `at` (x for a key cursor, y for a value
// cursor) and, with a current graph, takes the point from that pixel.
void move_cursor(int cursor, int at, const QCustomPlot *chart, chart_cursors &cursors)
{
    const bool key = cursor < 2;
    const QPoint pixel = key ? QPoint(at, 0) : QPoint(0, at);
    cursors.pixels[cursor] = pixel;
    // The pixel has 0 on the axis the cursor does not mark, so that half of the point is just the
    // coordinate at the chart's left or top edge. Placing reads only x of a key cursor and y of a
    // value cursor.
    if (const QCPGraph *graph = lock_in_chart_tools::current_graph(chart)) {
        if (graph->keyAxis() && graph->valueAxis())
            cursors.points[cursor] = QPointF(graph->keyAxis()->pixelToCoord(pixel.x()),
                                             graph->valueAxis()->pixelToCoord(pixel.y()));
    }
    // The widgets are used without null checks from here on; cursor_drag_event has tested
    // complete() before calling.
    if (key) {
        cursors.key_frames[cursor]->move(pixel);
        cursors.key_handles[cursor]->move(pixel);
    } else {
        cursors.value_frames[cursor - 2]->move(pixel);
        // Value handles sit at the right edge: on a chart 600 pixels wide they are at x 580. Key
        // handles share the position of their strip.
        cursors.value_handles[cursor - 2]->move(chart->width() - handle_size, at);
    }
}

// place_cursors and cursor_drag_event test this before they touch a widget, so a partly filled
// record makes them do nothing.
bool complete(const chart_cursors &cursors)
{
    for (int i = 0; i < 2; ++i) {
        if (!cursors.key_frames[i] || !cursors.value_frames[i] || !cursors.key_lines[i] ||
            !cursors.value_lines[i] || !cursors.key_handles[i] || !cursors.value_handles[i])
            return false;
    }
    return true;
}

} // namespace

// Call this once per record: the pointers are overwritten, while widgets from an earlier call
// would stay children of the host. A null chart or host leaves the record as it was.
void lock_in_chart_tools::create_cursors(chart_cursors &cursors, QCustomPlot *chart, QWidget *host)
{
    if (!chart || !host)
        return;
    // These are axis coordinates, not pixels. The key cursors start at -50 and 50, the value
    // cursors at 0.5 and -0.5; the other half of each point is not used for placing.
    cursors.points = {QPointF(-50, 1.0), QPointF(50, 1.0), QPointF(-100, 0.5), QPointF(-100, -0.5)};
    const QString names[2] = {QStringLiteral("a"), QStringLiteral("b")};
    for (int i = 0; i < 2; ++i) {
        QFrame *key_frame = new_strip(Qt::SizeHorCursor, QSize(strip_width, chart->height()), host);
        QFrame *value_frame = new_strip(Qt::SizeVerCursor, QSize(chart->width(), strip_width), host);
        cursors.key_frames[i] = key_frame;
        cursors.value_frames[i] = value_frame;
        cursors.key_lines[i] = new_line(QFrame::VLine, QSize(2, key_frame->height()), QPoint(1, 0), key_frame);
        cursors.value_lines[i] = new_line(QFrame::HLine, QSize(value_frame->width(), 2), QPoint(0, 1), value_frame);
        cursors.key_handles[i] = new_handle(names[i], host);
        cursors.value_handles[i] = new_handle(names[i], host);
    }
}

// The host owns the panel and the panel owns the labels, which are appended to the readout's
// lists. The labels get their positions later, when set_cursor_mode lays out the columns.
void lock_in_chart_tools::create_cursor_readout(cursor_readout &readout, quint16 first_count,
                                                quint16 second_count, QWidget *host)
{
    if (!host)
        return;
    auto *panel = new QWidget(host);
    panel->setStyleSheet(QLatin1String(panel_style));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(3, 3);
    shadow->setBlurRadius(5);
    shadow->setColor(QColor(210, 210, 210));
    panel->setGraphicsEffect(shadow);
    panel->move(80, 35);
    panel->raise();
    panel->hide();
    readout.panel = panel;
    const auto add_labels = [panel](quint16 count, QList<QLabel *> &labels) {
        for (int i = 0; i < count; ++i) {
            auto *label = new QLabel(panel);
            label->resize(130, 25);
            label->setFont(bold_font(12));
            label->setStyleSheet(QLatin1String(label_style));
            labels.append(label);
        }
    };
    add_labels(first_count, readout.first_labels);
    add_labels(second_count, readout.second_labels);
}

// Mode 0 hides everything, 1 shows the value cursors, 2 the key cursors and 3 both. Another mode,
// or a readout without a panel, changes nothing.
void lock_in_chart_tools::set_cursor_mode(int mode, chart_cursors &cursors, cursor_readout &readout)
{
    if (mode < 0 || mode > 3 || !readout.panel)
        return;
    const bool value_shown = mode == 1 || mode == 3;
    const bool key_shown = mode == 2 || mode == 3;
    for (int i = 0; i < 2; ++i) {
        set_widgets_visible(key_shown, {cursors.key_frames[i], cursors.key_handles[i]});
        set_widgets_visible(value_shown, {cursors.value_frames[i], cursors.value_handles[i]});
    }
    if (mode == 0) {
        readout.panel->hide();
        return;
    }
    // Mode 2 uses four rows of the first column, modes 1 and 3 use three. The second column
    // appears only in mode 3, for which the panel is widened. Four rows end at 5 + 30 * 3 + 25 =
    // 120, within the panel height of 125.
    show_column(readout.first_labels, 25, mode == 2 ? 4 : 3);
    show_column(readout.second_labels, 157, mode == 3 ? 4 : 0);
    readout.panel->resize(mode == 3 ? 280 : 150, 125);
    readout.panel->show();
}

// Call this after the axis ranges or the chart size have changed: the points stay fixed and the
// widgets follow them. Chart pixels are used unchanged as positions in the host, so the lines
// match the plot only while chart and host share the same origin.
void lock_in_chart_tools::place_cursors(chart_cursors &cursors, const QCustomPlot *chart)
{
    const QCPGraph *graph = current_graph(chart);
    if (!graph || !graph->keyAxis() || !graph->valueAxis() || !complete(cursors))
        return;
    const int width = chart->width();
    const int height = chart->height();
    for (int i = 0; i < 2; ++i) {
        const QPoint key_pixel(to_pixel(graph->keyAxis()->coordToPixel(cursors.points[i].x())), 0);
        // Value cursors are stored after the key cursors, hence the index i + 2.
        const QPoint value_pixel(0, to_pixel(graph->valueAxis()->coordToPixel(cursors.points[i + 2].y())));
        cursors.pixels[i] = key_pixel;
        cursors.pixels[i + 2] = value_pixel;
        cursors.key_frames[i]->move(key_pixel);
        cursors.key_frames[i]->resize(strip_width, height);
        cursors.value_frames[i]->move(value_pixel);
        cursors.value_frames[i]->resize(width, strip_width);
        cursors.key_lines[i]->resize(2, height);
        cursors.value_lines[i]->resize(width, 2);
        cursors.key_handles[i]->move(key_pixel);
        cursors.value_handles[i]->move(width - handle_size, value_pixel.y());
    }
}

// The reverse of place_cursors: the cursors stay where they are on screen and their coordinates
// are read again from the axes. It relies on pixels having been set by place_cursors or a drag.
void lock_in_chart_tools::update_cursor_values(chart_cursors &cursors, const QCustomPlot *chart)
{
    const QCPGraph *graph = current_graph(chart);
    if (!graph || !graph->keyAxis() || !graph->valueAxis())
        return;
    for (int i = 0; i < 4; ++i) {
        cursors.points[i] = QPointF(graph->keyAxis()->pixelToCoord(cursors.pixels[i].x()),
                                    graph->valueAxis()->pixelToCoord(cursors.pixels[i].y()));
    }
}

// Returns true only for a mouse move that belongs to a drag, including one refused at the chart's
// edge, so an event filter can swallow it. Presses and releases just switch the dragging flag and
// return false, which leaves them to the widget as well.
bool lock_in_chart_tools::cursor_drag_event(bool link, QObject *watched, QEvent *event, const QCustomPlot *chart,
                                            chart_cursors &cursors)
{
    if (!watched || !event || !chart || !complete(cursors))
        return false;
    bool from_handle = false;
    const int cursor = cursor_of(watched, cursors, &from_handle);
    if (cursor < 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        cursors.dragging[cursor] = true;
        return false;
    case QEvent::MouseButtonRelease:
        cursors.dragging[cursor] = false;
        return false;
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    // A move without an earlier press on the same cursor is not a drag and passes through.
    if (!cursors.dragging[cursor])
        return false;

    const bool key = cursor < 2;
    // The cast is valid because the switch has returned for event types other than MouseMove.
    const QPoint local = static_cast<QMouseEvent *>(event)->pos();
    const auto position = [key](const QFrame *frame) { return key ? frame->x() : frame->y(); };
    // The position is relative to the grabbed widget, so it is also the distance to move. With the
    // strip at x 100 and the pointer at local x 7, a strip drag goes to 107 and a handle drag to
    // 100 + 7 - 8 = 99.
    const int offset = (key ? local.x() : local.y()) - (from_handle ? handle_grab_offset : 0);
    const int limit = (key ? chart->width() : chart->height()) - 1;
    const auto in_range = [limit](int at) { return at >= 0 && at <= limit; };

    const int at = position(frame_of(cursor, cursors)) + offset;
    const int partner = cursor ^ 1; // the other cursor of the same pair
    // The partner gets the same offset rather than the same position, which keeps the distance
    // between the two cursors.
    const int partner_at = position(frame_of(partner, cursors)) + offset;
    // A linked move is refused as a whole if either cursor would leave the chart; moving just one
    // would change their distance.
    if (!in_range(at) || (link && !in_range(partner_at)))
        return true;
    move_cursor(cursor, at, chart, cursors);
    if (link)
        move_cursor(partner, partner_at, chart, cursors);
    return true;
}
