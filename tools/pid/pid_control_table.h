#pragma once

// The fourteen settings of one PID controller, in the order the window lists
// them: what each is called in the form, in the parameter store, in the
// "*PID" command and in the settings page.

enum class pid_control {
    enable,
    input_source,
    output_source,
    sample_interval,
    p,
    i,
    d,
    filter_bw,
    up_limit,
    down_limit,
    set_point,
    offset,
    integral_up_limit,
    integral_down_limit,
};

constexpr int pid_control_count = 14;

struct pid_control_figures {
    pid_control control;
    // The process-picture copy; the tool-bar copy adds "_tab".
    const char *object_name;
    int store_code;
    // k of "*PID<channel>,<k>,<value>".
    int parameter;
    const char *page_key;
    // Held as a small integer (a switch state or an instrument option
    // index); the others are reals.
    bool integer;
};

const pid_control_figures &pid_control_figures_of(pid_control control);
