#include "toolkit/lock_in_framework_tools.h"

#include <QPoint>
#include <QSize>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// Height of the tool-window area assumed before its first real resize.
constexpr int first_resize_old_height = 780;

// Largest minimum height a widget keeps (it reads QWIDGETSIZE_MAX itself as "no minimum").
constexpr int largest_minimum_height = QWIDGETSIZE_MAX - 1;

// Scales a minimum height; the clamp keeps the conversion to int defined for any ratio.
int scaled_height(int height, double ratio)
{
    const double scaled = std::trunc(height * ratio);
    if (!std::isfinite(scaled) || scaled < 0)
        return 0;
    return static_cast<int>(std::min(scaled, double(largest_minimum_height)));
}

} // namespace

void lock_in_framework_tools::add_tab(const QString &title, QWidget *widget, QTabWidget *tab_widget)
{
    tab_widget->addTab(widget, title);
}

bool lock_in_framework_tools::remove_tab(quint16 index, QTabWidget *tab_widget)
{
    QWidget *widget = tab_widget->widget(index);
    if (widget == nullptr)
        return false;
    widget->close();
    tab_widget->removeTab(index);
    widget->setParent(nullptr);
    return true;
}

void lock_in_framework_tools::remove_all_tabs(QTabWidget *tab_widget)
{
    const quint16 count = static_cast<quint16>(tab_widget->count());
    for (int index = count - 1; index >= 0; --index)
        remove_tab(static_cast<quint16>(index), tab_widget);
}

bool lock_in_framework_tools::is_empty(QTabWidget *tab_widget)
{
    return tab_widget->count() == 0;
}

void lock_in_framework_tools::set_current_index(quint16 index, QTabWidget *tab_widget)
{
    tab_widget->setCurrentIndex(index);
}

void lock_in_framework_tools::set_current_widget(QWidget *widget, QTabWidget *tab_widget)
{
    tab_widget->setCurrentWidget(widget);
}

int lock_in_framework_tools::find_tab(const QString &title, QTabWidget *tab_widget)
{
    for (int index = tab_widget->count() - 1; index >= 0; --index) {
        if (tab_widget->tabText(index) == title)
            return index;
    }
    return -1;
}

void lock_in_framework_tools::drag_pane_divider(const QPoint &point, QWidget *upper, QWidget *lower, QWidget *bottom)
{
    // 10 px of the divider itself lie between the cursor and the upper pane.
    const int upper_height = point.y() - upper->y() - 10;
    const int lower_height = bottom->y() - point.y();
    if (upper_height < upper_pane_floor || lower_height < lower_pane_floor)
        return;
    upper->setMinimumHeight(upper_height);
    lower->setMinimumHeight(lower_height);
}

void lock_in_framework_tools::fit_pane_heights(const QPoint &point, QWidget *upper, QWidget *lower, QWidget *bottom)
{
    upper->setUpdatesEnabled(false);
    upper->setMinimumHeight(std::max(upper_pane_floor, lower->y() - point.y()));
    upper->setUpdatesEnabled(true);
    lower->setMinimumHeight(std::max(lower_pane_floor, bottom->y() - lower->y()));
}

void lock_in_framework_tools::scale_pane_heights(const QSize &new_size, const QSize &old_size, QWidget *upper, QWidget *lower)
{
    // The first resize reports an invalid old size; an empty old height has no usable ratio either.
    const int old_height = old_size.height() > 0 ? old_size.height() : first_resize_old_height;
    const double ratio = double(new_size.height()) / old_height;
    int upper_height = scaled_height(upper->minimumHeight(), ratio);
    int lower_height = scaled_height(lower->minimumHeight(), ratio);
    if (upper_height < upper_pane_floor || lower_height < lower_pane_floor) {
        upper_height = upper_pane_floor;
        lower_height = lower_pane_floor;
    }
    upper->setMinimumHeight(upper_height);
    lower->setMinimumHeight(lower_height);
}
