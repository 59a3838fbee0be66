#pragma once

#include "shell/lock_in_functon_framework.h"

#include <QPointer>

#include <array>

// The tool-window area: page 1 of the main window. Opens a tool window by its
// index, bringing a docked one to the front or docking it as a new tab, and
// holds the status bar in its bottom strip.
class display_application_manager : public lock_in_functon_framework
{
    Q_OBJECT

public:
    // Positions of the start-up object's window table.
    enum window_slot {
        device_slot = 0,
        lock_in_slot = 1,
        numeric_slot = 2,
        plotter_slot = 3,
        oscilloscope_slot = 4,
        fft_slot = 5,
        spectrum_slot = 6,
        pid_slot = 7,
        sweeper_slot = 8,
        aux_slot = 9,
        status_bar_slot = 10,
        modulation_slot = 11,
        window_slot_count = 12
    };
    using window_table = std::array<QPointer<QWidget>, window_slot_count>;

    // The table belongs to the start-up object and outlives this area.
    display_application_manager(QWidget *parent, const window_table *windows);

    // Index 0 to 10 (tab titles "Device", "Lock_in", "Numeric", "Plotter",
    // "Pid", "Sweeper", "Scope", "FFT", "Spectrum", "Aux", "Mod"); any other
    // index is ignored.
    // Asks for the tool windows first (windows_needed), as they may not be
    // built yet.
    void open_function_window(uint index);
    void close_all_function_windows();

    // Puts the table's status bar into the bottom strip again, as the area's
    // construction did; a bar already there stays the strip's only widget.
    void status_bar_place_again();

    // Pane heights by the toolkit's rules. Nothing installs or calls these:
    // the splitter alone sizes the panes.
    // After a resize, each pane's minimum height is a share of the splitter's.
    void work_space_resize_handler();
    // Dragging the divider (a mouse move with the left button on the
    // splitter's handle) makes its position the upper pane's minimum height
    // while enough room stays below. Never consumes the event: the splitter
    // still moves the divider.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Before a window is looked up in the table: whoever fills the table
    // fills it now if it has not yet.
    void windows_needed();

private:
    bool function_window_focus(const QString &title);
    void function_window_add(const QString &title, QWidget *window);
    void status_bar_place(QWidget *status_bar);

    const window_table *windows;
};
