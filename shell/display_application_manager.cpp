/*
 * Docks tool windows as tabs in an upper and a lower pane and keeps a status bar in a strip of its
 * own. An index becomes a tab title and a table slot; a tab with that title is brought to the
 * front, and only when there is none is the window taken from the table and added. The table is
 * pointed to, not copied, and is read afresh at each call, so a slot that is empty now may be
 * filled later.
 */
#include "shell/display_application_manager.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_tab_widget_override.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Ties a tab title to a place in the window table. The title is the lookup key, so two entries
// must not share one.
struct tool_window_entry {
    const char *title; // also how a docked window is found again
    display_application_manager::window_slot slot;
};

// Indexed by the open_function_window index; the order differs from the table's.
constexpr tool_window_entry tool_windows[] = {
    {"Device", display_application_manager::device_slot},
    {"Lock_in", display_application_manager::lock_in_slot},
    {"Numeric", display_application_manager::numeric_slot},
    {"Plotter", display_application_manager::plotter_slot},
    {"Pid", display_application_manager::pid_slot},
    {"Sweeper", display_application_manager::sweeper_slot},
    {"Scope", display_application_manager::oscilloscope_slot},
    {"FFT", display_application_manager::fft_slot},
    {"Spectrum", display_application_manager::spectrum_slot},
    {"Aux", display_application_manager::aux_slot},
    {"Mod", display_application_manager::modulation_slot},
};

// Pane minimums as shares of the splitter's height. At the form's own size (a
// splitter of 749 pixels) they come close to the form's fixed minimums of 200
// and 120 pixels, and together leave 60 % of the height for the divider.
constexpr double upper_pane_min_fraction = 0.25;
// With 749 pixels the shares come to about 187 (0.25) and 112 (0.15).
constexpr double lower_pane_min_fraction = 0.15;

} // namespace

display_application_manager::display_application_manager(QWidget *parent, const window_table *windows)
    : lock_in_functon_framework(parent)
    , windows(windows)
{
    // Does nothing while the table has no status bar yet; status_bar_place_again then has to be
    // called once it is there.
    status_bar_place((*windows)[status_bar_slot]);
}

void display_application_manager::open_function_window(uint index)
{
    // The index is unsigned, so a negative number passed in arrives as a huge one and is dropped
    // here too.
    if (index >= std::size(tool_windows))
        return;
    // Must come before the table is read below: directly connected receivers have run by the time
    // emit returns.
    emit windows_needed();
    const tool_window_entry &entry = tool_windows[index];
    const QString title = QString::fromLatin1(entry.title);
    if (function_window_focus(title))
        return;
    // The slot is a QPointer, so it reads as null both before the window is made and after it is
    // destroyed; nothing is docked then.
    if (QWidget *window = (*windows)[entry.slot])
        function_window_add(title, window);
}

void display_application_manager::close_all_function_windows()
{
    remove_all_tabs(ui->top_multiple_work_space_tab_widget);
    remove_all_tabs(ui->bottom_multiple_work_space_tab_widget);
}

bool display_application_manager::function_window_focus(const QString &title)
{
    // The casts give both panes one type, without which the braced list has no common element
    // type.
    for (QTabWidget *pane : {static_cast<QTabWidget *>(ui->top_multiple_work_space_tab_widget),
                             static_cast<QTabWidget *>(ui->bottom_multiple_work_space_tab_widget)}) {
        const int index = find_tab(title, pane);
        // A negative index means no such tab; it must be ruled out before the cast to quint16,
        // which would turn it into a large valid-looking number.
        if (index >= 0) {
            set_current_index(static_cast<quint16>(index), pane);
            return true;
        }
    }
    return false;
}

// The lower pane gets a window only while the upper pane has tabs and the
// lower none: the first window goes up, the second down, the rest up.
void display_application_manager::function_window_add(const QString &title, QWidget *window)
{
    QTabWidget *upper = ui->top_multiple_work_space_tab_widget;
    QTabWidget *lower = ui->bottom_multiple_work_space_tab_widget;
    // From empty panes, opening Device, Lock_in and Numeric puts them up, down and up. If only the
    // lower pane has tabs, the next window goes up.
    QTabWidget *target = (!is_empty(upper) && is_empty(lower)) ? lower : upper;
    add_tab(title, window, target);
    set_current_widget(window, target);
    window->show();
}

void display_application_manager::status_bar_place_again()
{
    status_bar_place((*windows)[status_bar_slot]);
}

void display_application_manager::work_space_resize_handler()
{
    lock_in_component_tools::set_min_height_fraction(upper_pane_min_fraction, ui->splitter,
                                                     ui->top_work_space_scrollarea);
    lock_in_component_tools::set_min_height_fraction(lower_pane_min_fraction, ui->splitter,
                                                     ui->bottom_work_space_scrollarea);
}

bool display_application_manager::eventFilter(QObject *watched, QEvent *event)
{
    // Handle 1 is the divider between the first two panes; Qt keeps handle 0 hidden. Without a
    // second pane this is null and matches no watched object.
    QSplitterHandle *handle = ui->splitter->handle(1);
    if (watched == handle && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() & Qt::LeftButton) {
            // The event position is relative to the handle, which moves during the drag. Mapped to
            // the splitter it is the height above the pointer: a handle at 400 with the pointer 3
            // pixels into it gives 403.
            const int drag_y = handle->mapTo(ui->splitter, move->pos()).y();
            lock_in_component_tools::set_min_height_from_drag(drag_y, ui->splitter->height(),
                                                              ui->top_work_space_scrollarea);
        }
    }
    return lock_in_functon_framework::eventFilter(watched, event);
}

void display_application_manager::status_bar_place(QWidget *status_bar)
{
    if (status_bar == nullptr)
        return;
    status_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QLayout *layout = ui->status_bar_widget->layout();
    // The strip gets a layout the first time a bar is placed and keeps it for later calls.
    if (layout == nullptr) {
        layout = new QVBoxLayout(ui->status_bar_widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // indexOf gives -1 for a widget the layout does not hold, so a repeated call does not add the
    // bar twice.
    if (layout->indexOf(status_bar) < 0)
        layout->addWidget(status_bar);
    status_bar->show();
}
