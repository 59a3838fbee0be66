#include "model/system_config_database.h"

#include <iterator>

#include "model/parameter_layouts.h"

namespace {

namespace layouts = parameter_layouts;
using guard = std::lock_guard<std::mutex>;

template <std::size_t n>
constexpr int code_count(const parameter_field (&)[n])
{
    return int(n);
}

bool valid_index(int index, int count)
{
    return index >= 0 && index < count;
}

bool lock_in_record_allowed(int code, int channel)
{
    return valid_index(channel, layouts::lock_in_code_has_channel(code) ? 2 : 1);
}

// The new value in a QVariant of the field's own type.
QVariant variant_of(parameter_type type, int32_t value)
{
    switch (type) {
    case parameter_type::u8: return QVariant::fromValue(quint8(value));
    case parameter_type::u32: return QVariant::fromValue(quint32(value));
    case parameter_type::f64_from_i32: return QVariant(double(value));
    default: return QVariant(value);
    }
}

QVariant variant_of(parameter_type, double value)
{
    return QVariant(value);
}

void register_code_types()
{
    qRegisterMetaType<sys_device_config_type>("sys_device_config_type");
    qRegisterMetaType<sys_lock_in_config_type>("sys_lock_in_config_type");
    qRegisterMetaType<sys_oscilloscope_config_type>("sys_oscilloscope_config_type");
    qRegisterMetaType<sys_fft_config_type>("sys_fft_config_type");
    qRegisterMetaType<sys_pid_config_type>("sys_pid_config_type");
    qRegisterMetaType<sys_sweeper_config_type>("sys_sweeper_config_type");
    qRegisterMetaType<sys_modem_config_type>("sys_modem_config_type");
}

} // namespace

system_config_database::system_config_database(QObject *parent)
    : QObject(parent),
      lock_in_{{layouts::lock_in, code_count(layouts::lock_in)}, {layouts::lock_in, code_count(layouts::lock_in)}},
      oscilloscope_(layouts::oscilloscope, code_count(layouts::oscilloscope)),
      fft_(layouts::fft, code_count(layouts::fft)),
      pid_(layouts::pid, code_count(layouts::pid)),
      sweeper_(layouts::sweeper, code_count(layouts::sweeper)),
      modem_{{layouts::sys_modem, modem_code_count}, {layouts::sys_modem, modem_code_count}}
{
    register_code_types();
    device_strings_[cfg_device_model] = QStringLiteral("No Instrument");
    oscilloscope_.set(cfg_scope_rate_divider, 0, int32_t(1));
    oscilloscope_.set(cfg_scope_length, 0, int32_t(8192));
    fft_.set(cfg_fft_rate_divider, 0, int32_t(1000));
    fft_.set(cfg_fft_length, 0, int32_t(8192));
    fft_.set(cfg_fft_window, 0, int32_t(1));
}

system_config_database &system_config_database::instance()
{
    static system_config_database database;
    return database;
}

template <typename T>
bool system_config_database::set_value(parameter_table &table, std::mutex &lock, const T *value, int code,
                                       int index, QVariant *changed)
{
    if (value == nullptr)
        return false;
    guard hold(lock);
    const parameter_table::set_result result = table.set(code, index, *value);
    if (result == parameter_table::set_result::changed)
        *changed = variant_of(table.type_of(code), *value);
    return result != parameter_table::set_result::refused;
}

template <typename T, typename Announce>
bool system_config_database::set_and_announce(parameter_table &table, std::mutex &lock, const T *value, int code,
                                              int index, Announce announce)
{
    QVariant changed;
    if (!set_value(table, lock, value, code, index, &changed))
        return false;
    if (changed.isValid())
        announce(changed);
    return true;
}

template <typename T>
bool system_config_database::get_value(const parameter_table &table, std::mutex &lock, T *value, int code,
                                       int index) const
{
    guard hold(lock);
    return table.get(code, index, value);
}

void system_config_database::set_device_string(const QString &text, int index)
{
    if (!valid_index(index, int(std::size(device_strings_))))
        return;
    {
        guard hold(device_lock_);
        if (device_strings_[index] == text)
            return;
        device_strings_[index] = text;
    }
    emit device_config_changed_signal(sys_device_config_type(index), QVariant(text));
}

QString system_config_database::get_device_string(int index) const
{
    if (!valid_index(index, int(std::size(device_strings_))))
        return QString();
    guard hold(device_lock_);
    return device_strings_[index];
}

bool system_config_database::set_lock_in_parameter(const int32_t *value, int code, int index, int channel)
{
    return lock_in_record_allowed(code, channel)
        && set_and_announce(lock_in_[channel], lock_in_lock_, value, code, index,
        [&](const QVariant &v) { emit lock_in_config_changed_signal(sys_lock_in_config_type(code), v); });
}

bool system_config_database::set_lock_in_parameter(const double *value, int code, int index, int channel)
{
    return lock_in_record_allowed(code, channel)
        && set_and_announce(lock_in_[channel], lock_in_lock_, value, code, index,
        [&](const QVariant &v) { emit lock_in_config_changed_signal(sys_lock_in_config_type(code), v); });
}

bool system_config_database::set_lock_in_parameter(const rxy_measure_info_t *value, int code, int, int channel)
{
    if (value == nullptr || code != cfg_lock_in_measure_record || channel != 0)
        return false;
    guard hold(lock_in_lock_);
    measure_record_ = *value;
    return true;
}

bool system_config_database::get_lock_in_parameter(int32_t *value, int code, int index, int channel) const
{
    return lock_in_record_allowed(code, channel) && get_value(lock_in_[channel], lock_in_lock_, value, code, index);
}

bool system_config_database::get_lock_in_parameter(double *value, int code, int index, int channel) const
{
    return lock_in_record_allowed(code, channel) && get_value(lock_in_[channel], lock_in_lock_, value, code, index);
}

bool system_config_database::get_lock_in_parameter(rxy_measure_info_t *value, int code, int, int channel) const
{
    if (value == nullptr || code != cfg_lock_in_measure_record || channel != 0)
        return false;
    guard hold(lock_in_lock_);
    *value = measure_record_;
    return true;
}

bool system_config_database::set_oscilloscope_parameter(const int32_t *value, int code, int index)
{
    return set_and_announce(oscilloscope_, oscilloscope_lock_, value, code, index,
        [&](const QVariant &v) { emit oscilloscope_config_changed_signal(sys_oscilloscope_config_type(code), v); });
}

bool system_config_database::set_oscilloscope_parameter(const double *value, int code, int index)
{
    return set_and_announce(oscilloscope_, oscilloscope_lock_, value, code, index,
        [&](const QVariant &v) { emit oscilloscope_config_changed_signal(sys_oscilloscope_config_type(code), v); });
}

bool system_config_database::get_oscilloscope_parameter(int32_t *value, int code, int index) const
{
    return get_value(oscilloscope_, oscilloscope_lock_, value, code, index);
}

bool system_config_database::get_oscilloscope_parameter(double *value, int code, int index) const
{
    return get_value(oscilloscope_, oscilloscope_lock_, value, code, index);
}

bool system_config_database::set_fft_parameter(const int32_t *value, int code)
{
    return set_and_announce(fft_, fft_lock_, value, code, 0,
        [&](const QVariant &v) { emit fft_config_changed_signal(sys_fft_config_type(code), v); });
}

bool system_config_database::get_fft_parameter(int32_t *value, int code) const
{
    return get_value(fft_, fft_lock_, value, code, 0);
}

bool system_config_database::set_pid_parameter(const int32_t *value, int code, int pid_index)
{
    return set_and_announce(pid_, pid_lock_, value, code, pid_index,
        [&](const QVariant &v) { emit pid_config_changed_signal(sys_pid_config_type(code), v); });
}

bool system_config_database::set_pid_parameter(const double *value, int code, int pid_index)
{
    return set_and_announce(pid_, pid_lock_, value, code, pid_index,
        [&](const QVariant &v) { emit pid_config_changed_signal(sys_pid_config_type(code), v); });
}

bool system_config_database::get_pid_parameter(int32_t *value, int code, int pid_index) const
{
    return get_value(pid_, pid_lock_, value, code, pid_index);
}

bool system_config_database::get_pid_parameter(double *value, int code, int pid_index) const
{
    return get_value(pid_, pid_lock_, value, code, pid_index);
}

bool system_config_database::set_sweeper_parameter(const int32_t *value, int code, int swept_parameter)
{
    return set_and_announce(sweeper_, sweeper_modem_lock_, value, code, swept_parameter,
        [&](const QVariant &v) { emit sweeper_config_changed_signal(sys_sweeper_config_type(code), v); });
}

bool system_config_database::set_sweeper_parameter(const double *value, int code, int swept_parameter)
{
    return set_and_announce(sweeper_, sweeper_modem_lock_, value, code, swept_parameter,
        [&](const QVariant &v) { emit sweeper_config_changed_signal(sys_sweeper_config_type(code), v); });
}

bool system_config_database::get_sweeper_parameter(int32_t *value, int code, int swept_parameter) const
{
    return get_value(sweeper_, sweeper_modem_lock_, value, code, swept_parameter);
}

bool system_config_database::get_sweeper_parameter(double *value, int code, int swept_parameter) const
{
    return get_value(sweeper_, sweeper_modem_lock_, value, code, swept_parameter);
}

bool system_config_database::set_modem_parameter(const int32_t *value, int code, int modem_channel)
{
    return valid_index(modem_channel, int(std::size(modem_)))
        && set_and_announce(modem_[modem_channel], sweeper_modem_lock_, value, code, 0,
        [&](const QVariant &v) { emit modem_config_changed_signal(sys_modem_config_type(code), v); });
}

bool system_config_database::set_modem_parameter(const double *value, int code, int modem_channel)
{
    return valid_index(modem_channel, int(std::size(modem_)))
        && set_and_announce(modem_[modem_channel], sweeper_modem_lock_, value, code, 0,
        [&](const QVariant &v) { emit modem_config_changed_signal(sys_modem_config_type(code), v); });
}

bool system_config_database::get_modem_parameter(int32_t *value, int code, int modem_channel) const
{
    return valid_index(modem_channel, int(std::size(modem_))) && get_value(modem_[modem_channel], sweeper_modem_lock_, value, code, 0);
}

bool system_config_database::get_modem_parameter(double *value, int code, int modem_channel) const
{
    return valid_index(modem_channel, int(std::size(modem_))) && get_value(modem_[modem_channel], sweeper_modem_lock_, value, code, 0);
}
