#pragma once

// What the PID tests share: the PID group of the store set to known values,
// and a look at the application log.

#include "tools/pid/pid_control_table.h"

#include "model/app_log.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"

#include <QFile>
#include <QMap>
#include <QVariant>
#include <QString>

// The text of "log/ktx.log". Every PID test program runs in a scratch
// working directory of its own (scratch_working_directory), so the settings
// databases ("DA2011_configs.db") and the log start empty with the program.
inline QString log_text()
{
    QFile log(app_log_file_path());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Writes one value of a PID channel into the store, as a configuration block would.
inline void store_pid(pid_control control, double value, int channel)
{
    device_state_store store;
    const pid_control_figures &figures = pid_control_figures_of(control);
    if (figures.integer) {
        const int32_t whole = int32_t(value);
        store.set_pid_parameter(&whole, figures.store_code, channel);
    } else {
        store.set_pid_parameter(&value, figures.store_code, channel);
    }
}

inline void store_live_pid(double input, double output, int channel)
{
    device_state_store store;
    store.set_pid_parameter(&input, cfg_pid_input_value, channel);
    store.set_pid_parameter(&output, cfg_pid_output_value, channel);
}

// Every PID code of every channel back to 0.
inline void clear_pid_store()
{
    for (int channel = 0; channel < device_state_store::pid_count; ++channel) {
        for (int i = 0; i < pid_control_count; ++i)
            store_pid(pid_control(i), 0, channel);
        store_live_pid(0, 0, channel);
    }
}

inline double stored_pid(pid_control control, int channel)
{
    device_state_store store;
    const pid_control_figures &figures = pid_control_figures_of(control);
    if (figures.integer) {
        int32_t value = 0;
        store.get_pid_parameter(&value, figures.store_code, channel);
        return value;
    }
    double value = 0;
    store.get_pid_parameter(&value, figures.store_code, channel);
    return value;
}

// The factory's PID pages of the user for the DA2011's four PIDs, except P:
// `p` for PID 1 and `step` more for each next one, so the pages can be told apart.
inline bool write_pid_pages(const QString &user, double p, double step)
{
    bool written = true;
    for (int channel = 0; channel < 4; ++channel) {
        const QMap<QString, QVariant> page = {
            {"ainput_source", "AUXIN1"}, {"aoutput_source", "AUXOUT1"}, {"set_point", "1.0"},
            {"up_limit", "2.0"},         {"down_limit", "-2.0"},        {"offset", "0.0"},
            {"pid_p", QString::number(p + step * channel)}, {"pid_i", "0.01"}, {"pid_d", "0.0"},
            {"integral_up_limit", "2.0"}, {"integral_down_limit", "-2.0"}, {"filter_bw", "0.0"},
            {"sample_interval", "0"},    {"enable", "0"},
        };
        written = sqlite_instance()->config_page_save("DA2011", QString::number(channel), "pid", "pid", user, page)
                  && written;
    }
    return written;
}
