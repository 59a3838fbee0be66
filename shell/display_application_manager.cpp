#include "shell/display_application_manager.h"

#include "toolkit/lock_in_tab_widget_override.h"

#include <QVBoxLayout>

namespace {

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

} // namespace

display_application_manager::display_application_manager(QWidget *parent, const window_table *windows)
    : lock_in_functon_framework(parent)
    , windows(windows)
{
    status_bar_place((*windows)[status_bar_slot]);
}

void display_application_manager::open_function_window(uint index)
{
    if (index >= std::size(tool_windows))
        return;
    const tool_window_entry &entry = tool_windows[index];
    const QString title = QString::fromLatin1(entry.title);
    if (function_window_focus(title))
        return;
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
    for (QTabWidget *pane : {static_cast<QTabWidget *>(ui->top_multiple_work_space_tab_widget),
                             static_cast<QTabWidget *>(ui->bottom_multiple_work_space_tab_widget)}) {
        const int index = find_tab(title, pane);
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
    QTabWidget *target = (!is_empty(upper) && is_empty(lower)) ? lower : upper;
    add_tab(title, window, target);
    set_current_widget(window, target);
    window->show();
}

void display_application_manager::status_bar_place(QWidget *status_bar)
{
    if (status_bar == nullptr)
        return;
    status_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(ui->status_bar_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(status_bar);
    status_bar->show();
}
