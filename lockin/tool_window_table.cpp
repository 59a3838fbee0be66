/*
 * Keeps the per-tool figures in one compile-time table and hands out rows by using the
 * enumerator's value as the index. That lookup does no search, so it is right only while row order
 * and enumerator order agree, which a compile-time check enforces. The table is constant, so
 * reading it needs no lock.
 */
#include "lockin/tool_window_table.h"

#include "link/app_config_signal_info_t.h"

#include <array>

namespace {

using info = app_config_signal_info_t;
using kind = tool_window_kind;
using files = saved_files;

// Columns: tool, window class, app class, tick (ms), sender type, saved
// files, settings pages, batches while hidden, events while hidden, ticks
// while hidden, tick guard.
constexpr std::array<tool_window_figures, 12> tool_windows = {{
    {kind::lock_in, "lock_in_display_hs_manager", "lock_in_interface_app", 100, info::sender_display,
     files::recording, true, false, true, true, nullptr},
    {kind::oscilloscope, "oscilloscope_hs_manager", "oscilloscope_display_app", 200, info::sender_display,
     files::one_shot_export, true, false, true, true, nullptr},
    {kind::fft, "frequency_spectrum_hs_manager", "frequency_spectrum_app", 200, info::sender_fft,
     files::one_shot_export, true, true, true, true, nullptr},
    {kind::spectrum, "spectrum_interface_manager", "spectrum_app", 100, info::sender_spectrum,
     files::one_shot_export, true, false, true, true, nullptr},
    {kind::sweeper, "sweep_manager", "sweeper_display_app", 50, info::sender_display,
     files::one_shot_export, true, true, true, true, "sweeper display app exception: "},
    {kind::plotter, "plotter_hs_manager", "plotter_display_app", 100, no_sender,
     files::one_shot_export, false, false, true, true, "plotter display app exception: "},
    {kind::numeric, "numeric_hs_manager", "numeric_display_app", 100, no_sender,
     files::none, false, false, true, true, "numeric display app exception: "},
    {kind::status_bar, "monitor_manager", "monitor_display_app", 500, no_sender,
     files::none, false, false, true, false, nullptr},
    {kind::pid, "pid_hs_manager", "pid_display_app", 50, info::sender_pid,
     files::none, true, false, true, true, "pid display app exception: "},
    {kind::aux, "aux_hs_manager", "aux_display_app", 100, info::sender_display,
     files::none, true, false, true, true, nullptr},
    {kind::modulation, "modem_manager", "modem_display_app", 100, info::sender_display,
     files::none, true, false, true, true, nullptr},
    {kind::device, "device_information_manager", "device_information_app", 200, info::sender_device_window,
     files::none, false, false, true, true, nullptr},
}};

// Compares each row's own kind with its position. Swapping the pid and aux rows, for instance,
// stops the build at index 8, where aux stands instead of pid. The loop runs over the rows, not
// the enumerators, so the array size has to grow together with the enum; a row then left out is
// zero-filled, reads as lock_in and fails the comparison.
constexpr bool rows_in_kind_order()
{
    for (std::size_t i = 0; i < tool_windows.size(); ++i) {
        if (tool_windows[i].kind != kind(i))
            return false;
    }
    return true;
}
static_assert(rows_in_kind_order(), "one row per tool, in the order of tool_window_kind");

} // namespace

// The reference points into static storage and stays valid for the whole run. The index is not
// range-checked, so the argument must be a declared enumerator, not a number cast to the type.
const tool_window_figures &tool_window_figures_of(tool_window_kind kind)
{
    return tool_windows[std::size_t(kind)];
}
