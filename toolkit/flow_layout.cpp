/*
 * Places items in rows, each at its size hint. One routine, do_layout, serves both the real
 * placement from setGeometry and the dry run behind heightForWidth, so the reported height and the
 * placed rows agree. The layout owns its items from addItem until takeAt hands them back.
 */
#include "toolkit/flow_layout.h"

#include <QWidget>

#include <algorithm>

flow_layout::flow_layout(QWidget *parent, int margin, int horizontal_spacing, int vertical_spacing)
    : QLayout(parent), h_spacing(horizontal_spacing), v_spacing(vertical_spacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

flow_layout::~flow_layout()
{
    qDeleteAll(items);
}

void flow_layout::addItem(QLayoutItem *item)
{
    items.append(item);
}

Qt::Orientations flow_layout::expandingDirections() const
{
    return {};
}

QSize flow_layout::minimumSize() const
{
    // Room for the widest and the tallest item is enough here; the height of further rows comes
    // from heightForWidth.
    QSize size;
    for (const QLayoutItem *item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void flow_layout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    do_layout(rect, false);
}

QLayoutItem *flow_layout::itemAt(int index) const
{
    // Qt walks a layout by index until it gets a null pointer, so an index past the end must
    // return one.
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QLayoutItem *flow_layout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int flow_layout::count() const
{
    return items.size();
}

bool flow_layout::hasHeightForWidth() const
{
    return true;
}

int flow_layout::heightForWidth(int width) const
{
    return do_layout(QRect(0, 0, width, 0), true);
}

QSize flow_layout::sizeHint() const
{
    return minimumSize();
}

int flow_layout::horizontal_spacing() const
{
    return h_spacing >= 0 ? h_spacing : smart_spacing(QStyle::PM_LayoutHorizontalSpacing);
}

int flow_layout::vertical_spacing() const
{
    return v_spacing >= 0 ? v_spacing : smart_spacing(QStyle::PM_LayoutVerticalSpacing);
}

bool flow_layout::remove_item_at(int index)
{
    QLayoutItem *item = takeAt(index);
    if (item == nullptr)
        return false;
    delete item;
    if (QWidget *parent = parentWidget())
        parent->updateGeometry();
    invalidate();
    return true;
}

int flow_layout::do_layout(const QRect &rect, bool test_only) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int spacing_x = horizontal_spacing() < 0 ? fallback_spacing : horizontal_spacing();
    const int spacing_y = vertical_spacing() < 0 ? fallback_spacing : vertical_spacing();

    int x = area.x();
    int y = area.y();
    int line_height = 0;
    for (QLayoutItem *item : items) {
        const QSize hint = item->sizeHint();
        int next_x = x + hint.width() + spacing_x;
        // The spacing after an item does not count against the row, and the line_height test keeps
        // an over-wide first item from leaving an empty row above it. With 200 pixels, no margins,
        // spacing 6 and three items of 90 by 20, the second ends at 186 and stays; the third would
        // end at 282 and moves to y 26, for a height of 46.
        if (next_x - spacing_x > area.right() && line_height > 0) {
            x = area.x();
            y = y + line_height + spacing_y;
            next_x = x + hint.width() + spacing_x;
            line_height = 0;
        }
        if (!test_only)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = next_x;
        line_height = std::max(line_height, hint.height());
    }
    // The top margin is already in y through area, so only the bottom one is added.
    return y + line_height - rect.y() + margins.bottom();
}

// Without a parent, -1 makes do_layout use fallback_spacing. A layout's parent is either a widget
// or another layout, which the last cast relies on.
int flow_layout::smart_spacing(QStyle::PixelMetric metric) const
{
    QObject *owner = parent();
    if (owner == nullptr)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout *>(owner)->spacing();
}
