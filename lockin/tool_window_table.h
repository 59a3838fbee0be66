#pragma once

// The figures in which the twelve tool windows differ, one row per tool.
// display_app_core reads its tool's row; a new tool window is a new row here,
// never a switch in the shared code.

#include <QtGlobal>

enum class tool_window_kind {
    lock_in,
    oscilloscope,
    fft,
    spectrum,
    sweeper,
    plotter,
    numeric,
    status_bar,
    pid,
    aux,
    modulation,
    device,
};

// What the files a tool window makes are to its user: a recording that
// runs until it is stopped, or a one-shot export of what the window shows.
enum class saved_files {
    none,
    recording,
    one_shot_export,
};

struct tool_window_figures {
    tool_window_kind kind;
    const char *window_class;
    const char *app_class;
    int tick_period_ms;
    // Stamped on the event records the app sends; no_sender when it sends none.
    qint32 sender_type;
    // The files whose requests the app forwards to the recorder.
    saved_files files;
    // The first show loads the settings pages of the page user, every close
    // saves "last", and a received load event only names the page user.
    // Without pages every received event is queued for the window.
    bool has_settings_pages;
    // Measurement batches reach the window also while it is not shown.
    bool batches_while_hidden;
    // Event records from other apps are taken also while the window is not
    // shown; otherwise such a record is dropped whole.
    bool events_while_hidden;
    // The tick runs also while the app widget is not visible on screen;
    // otherwise it skips and the queued events wait.
    bool ticks_while_hidden;
    // Debug text before the description of a standard exception that
    // escapes the tick, which then ends as usual; null: no guard.
    const char *tick_guard;
};

constexpr qint32 no_sender = 0;

const tool_window_figures &tool_window_figures_of(tool_window_kind kind);
