/*
 * Holds one constant row per PID setting and hands it out by enum value. The enum value itself is
 * the array index, and a compile-time check keeps the two in step.
 */
#include "tools/pid/pid_control_table.h"

#include "model/sys_config_types.h"

#include <array>
#include <cstddef>

namespace {

using c = pid_control;

// The command parameter cannot be computed from the row: the numbers run from 1 to 4 and go on at
// 6, so p is row 4 but parameter 6.
constexpr std::array<pid_control_figures, pid_control_count> controls = {{
    {c::enable, "pid_output_switch_button", cfg_pid_enable, 1, "enable", true},
    {c::input_source, "pid_input_source_combox", cfg_pid_input_source, 2, "ainput_source", true},
    {c::output_source, "output_source_combox", cfg_pid_output_source, 3, "aoutput_source", true},
    {c::sample_interval, "pid_sample_interval_value_combox", cfg_pid_sample_interval, 4, "sample_interval", true},
    {c::p, "p_value", cfg_pid_p, 6, "pid_p", false},
    {c::i, "i_value", cfg_pid_i, 7, "pid_i", false},
    {c::d, "d_value", cfg_pid_d, 8, "pid_d", false},
    {c::filter_bw, "pid_filter_value", cfg_pid_filter_bw, 9, "filter_bw", false},
    {c::up_limit, "up_limit_range_value", cfg_pid_up_limit, 10, "up_limit", false},
    {c::down_limit, "down_limit_range_value", cfg_pid_down_limit, 11, "down_limit", false},
    {c::set_point, "set_point_value", cfg_pid_set_point, 12, "set_point", false},
    {c::offset, "pid_center_value", cfg_pid_offset, 13, "offset", false},
    {c::integral_up_limit, "pid_up_limit_integral_value", cfg_pid_integral_up_limit, 14, "integral_up_limit", false},
    {c::integral_down_limit, "pid_down_limit_integral_value", cfg_pid_integral_down_limit, 15,
     "integral_down_limit", false},
}};

// Compares each row's own control with the enumerator of its index, so swapping two rows stops the
// build instead of mixing up two settings.
constexpr bool rows_in_control_order()
{
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].control != c(i))
            return false;
    }
    return true;
}
static_assert(rows_in_control_order(), "one row per control, in the order of pid_control");

} // namespace

// There is no bounds check, so the argument must be one of the enumerators. The reference points
// into constant data and stays valid for the whole run.
const pid_control_figures &pid_control_figures_of(pid_control control)
{
    return controls[std::size_t(control)];
}
