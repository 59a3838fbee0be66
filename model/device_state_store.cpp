/*
 * Keeps one set of instrument values for the whole process behind device_state_store objects that
 * hold no data of their own. Most setters and getters pick a parameter table and its mutex from
 * data() and pass both to set_in or get_from, which do the access under the lock. Lock-in and
 * modem calls check their channel first, because it picks a table from an array. The device
 * strings and the measurement record bypass the tables and are copied under their group's lock.
 * The configuration block count is atomic and takes no lock.
 */
#include "model/device_state_store.h"

#include <atomic>
#include <iterator>
#include <mutex>

#include "model/newest_config_block.h"
#include "model/parameter_layouts.h"

namespace {

namespace layouts = parameter_layouts;

// The tables below get a layout array and a separately declared count; these checks stop the build
// when the two disagree, for instance when a code is added to a layout alone.
static_assert(std::size(layouts::lock_in) == device_state_store::lock_in_code_count);
static_assert(std::size(layouts::oscilloscope) == device_state_store::oscilloscope_code_count);
static_assert(std::size(layouts::fft) == device_state_store::fft_code_count);
static_assert(std::size(layouts::pid) == device_state_store::pid_code_count);
static_assert(std::size(layouts::sweeper) == device_state_store::sweeper_code_count);
static_assert(std::size(layouts::modem) == device_state_store::modem_code_count);

// The values every handle shares, as at start-up until something is stored.
struct store_values {
    QString device_strings[device_state_store::device_string_count];
    parameter_table lock_in[device_state_store::lock_in_channel_count] = {
        {layouts::lock_in, device_state_store::lock_in_code_count},
        {layouts::lock_in, device_state_store::lock_in_code_count},
    };
    // One record, not one per lock-in channel: its setter and getter check the channel but do not
    // use it to choose storage.
    rxy_measure_info_t measure_record{};
    parameter_table oscilloscope{layouts::oscilloscope, device_state_store::oscilloscope_code_count};
    parameter_table fft{layouts::fft, device_state_store::fft_code_count};
    parameter_table pid{layouts::pid, device_state_store::pid_code_count};
    parameter_table sweeper{layouts::sweeper, device_state_store::sweeper_code_count};
    parameter_table modem[device_state_store::modem_channel_count] = {
        {layouts::modem, device_state_store::modem_code_count},
        {layouts::modem, device_state_store::modem_code_count},
    };

    store_values()
    {
        device_strings[cfg_device_model] = QStringLiteral("No Instrument");
        oscilloscope.set(cfg_scope_rate_divider, 0, int32_t(1));
        oscilloscope.set(cfg_scope_length, 0, int32_t(8192));
        fft.set(cfg_fft_rate_divider, 0, int32_t(1000));
        fft.set(cfg_fft_length, 0, int32_t(8192));
        fft.set(cfg_fft_window, 0, int32_t(1));
    }
};

// The shared data behind every handle, filled with its initial values on first
// use and released at exit.
struct store_data : store_values {
    // The mutexes and the counter sit here rather than in store_values because they cannot be
    // copied; that keeps store_values assignable as a whole, which reset_for_tests needs.
    std::mutex device_lock;
    std::mutex lock_in_lock;
    std::mutex oscilloscope_lock;
    std::mutex fft_lock;
    std::mutex pid_lock;
    // Guards the sweeper table and both modem tables, so accesses to either group wait for one
    // another.
    std::mutex sweeper_modem_lock;

    std::atomic<quint64> config_blocks{0};
};

// The local static is built once even when several threads arrive first together. Later calls
// return the same object, so naming data() twice in one argument list is harmless.
store_data &data()
{
    static store_data shared;
    return shared;
}

using guard = std::lock_guard<std::mutex>;

// A code whose layout carries a channel accepts records 0 and 1; any other code accepts record 0
// only, so channel 1 is refused for it. The callers that index lock_in[channel] rely on this check
// to stay inside the array.
bool lock_in_record_allowed(int code, int channel)
{
    const int channels = layouts::lock_in_code_has_channel(code) ? device_state_store::lock_in_channel_count : 1;
    return channel >= 0 && channel < channels;
}

// Half-open range: with a count of 5, indexes 0 to 4 pass while -1 and 5 fail.
bool valid_index(int index, int count)
{
    return index >= 0 && index < count;
}

// table and lock must belong to the same group, as nothing here ties them together. A null value
// is refused before the lock is taken, and every table outcome other than refused counts as
// success.
template <typename T>
bool set_in(parameter_table &table, std::mutex &lock, const T *value, int code, int index)
{
    if (value == nullptr)
        return false;
    guard hold(lock);
    return table.set(code, index, *value) != parameter_table::set_result::refused;
}

// The value is copied out while the lock is held, so a read cannot overlap a set on the same
// table.
template <typename T>
bool get_from(const parameter_table &table, std::mutex &lock, T *value, int code, int index)
{
    guard hold(lock);
    return table.get(code, index, value);
}

template <typename T>
bool set_lock_in(const T *value, int code, int index, int channel)
{
    if (!lock_in_record_allowed(code, channel))
        return false;
    store_data &d = data();
    return set_in(d.lock_in[channel], d.lock_in_lock, value, code, index);
}

template <typename T>
bool get_lock_in(T *value, int code, int index, int channel)
{
    if (!lock_in_record_allowed(code, channel))
        return false;
    store_data &d = data();
    return get_from(d.lock_in[channel], d.lock_in_lock, value, code, index);
}

} // namespace

device_state_store &device_state_store_instance()
{
    static device_state_store handle;
    return handle;
}

// Takes all six locks in one step, which std::scoped_lock does without deadlock, so no locked
// access meets a half-reset store. The assignment goes through a reference to the store_values
// part: strings, tables and measurement record are replaced while the mutexes stay untouched. The
// counter lies outside that part and is cleared separately.
void device_state_store::reset_for_tests()
{
    store_data &d = data();
    std::scoped_lock hold(d.device_lock, d.lock_in_lock, d.oscilloscope_lock, d.fft_lock, d.pid_lock,
                          d.sweeper_modem_lock);
    static_cast<store_values &>(d) = store_values();
    d.config_blocks = 0;
    newest_config_block::reset_for_tests();
}

// An index outside 0 to 4 is dropped without a report, unlike in the parameter setters, which
// return false.
void device_state_store::set_device_string(const QString &text, int index)
{
    if (!valid_index(index, device_string_count))
        return;
    store_data &d = data();
    guard hold(d.device_lock);
    d.device_strings[index] = text;
}

void device_state_store::count_config_block()
{
    ++data().config_blocks;
}

quint64 device_state_store::config_block_count() const
{
    return data().config_blocks;
}

// Returns a copy, so later stores do not change the caller's text. An index out of range gives a
// null QString.
QString device_state_store::get_device_string(int index) const
{
    if (!valid_index(index, device_string_count))
        return QString();
    store_data &d = data();
    guard hold(d.device_lock);
    return d.device_strings[index];
}

bool device_state_store::set_lock_in_parameter(const int32_t *value, int code, int index, int channel)
{
    return set_lock_in(value, code, index, channel);
}

bool device_state_store::set_lock_in_parameter(const double *value, int code, int index, int channel)
{
    return set_lock_in(value, code, index, channel);
}

// Accepts the measurement record's code alone and ignores the index. The whole struct is copied
// under the lock, so a getter cannot see fields from two different records.
bool device_state_store::set_lock_in_parameter(const rxy_measure_info_t *value, int code, int, int channel)
{
    if (value == nullptr || code != cfg_lock_in_measure_record || !lock_in_record_allowed(code, channel))
        return false;
    store_data &d = data();
    guard hold(d.lock_in_lock);
    d.measure_record = *value;
    return true;
}

bool device_state_store::get_lock_in_parameter(int32_t *value, int code, int index, int channel) const
{
    return get_lock_in(value, code, index, channel);
}

bool device_state_store::get_lock_in_parameter(double *value, int code, int index, int channel) const
{
    return get_lock_in(value, code, index, channel);
}

bool device_state_store::get_lock_in_parameter(rxy_measure_info_t *value, int code, int, int channel) const
{
    if (value == nullptr || code != cfg_lock_in_measure_record || !lock_in_record_allowed(code, channel))
        return false;
    store_data &d = data();
    guard hold(d.lock_in_lock);
    *value = d.measure_record;
    return true;
}

bool device_state_store::set_oscilloscope_parameter(const int32_t *value, int code, int index)
{
    return set_in(data().oscilloscope, data().oscilloscope_lock, value, code, index);
}

bool device_state_store::set_oscilloscope_parameter(const double *value, int code, int index)
{
    return set_in(data().oscilloscope, data().oscilloscope_lock, value, code, index);
}

bool device_state_store::get_oscilloscope_parameter(int32_t *value, int code, int index) const
{
    return get_from(data().oscilloscope, data().oscilloscope_lock, value, code, index);
}

bool device_state_store::get_oscilloscope_parameter(double *value, int code, int index) const
{
    return get_from(data().oscilloscope, data().oscilloscope_lock, value, code, index);
}

// FFT values have no index of their own, so the table is addressed at index 0.
bool device_state_store::set_fft_parameter(const int32_t *value, int code)
{
    return set_in(data().fft, data().fft_lock, value, code, 0);
}

bool device_state_store::get_fft_parameter(int32_t *value, int code) const
{
    return get_from(data().fft, data().fft_lock, value, code, 0);
}

// All PIDs share one table and pid_index is passed on as the table index, so its range is left to
// the table to check.
bool device_state_store::set_pid_parameter(const int32_t *value, int code, int pid_index)
{
    return set_in(data().pid, data().pid_lock, value, code, pid_index);
}

bool device_state_store::set_pid_parameter(const double *value, int code, int pid_index)
{
    return set_in(data().pid, data().pid_lock, value, code, pid_index);
}

bool device_state_store::get_pid_parameter(int32_t *value, int code, int pid_index) const
{
    return get_from(data().pid, data().pid_lock, value, code, pid_index);
}

bool device_state_store::get_pid_parameter(double *value, int code, int pid_index) const
{
    return get_from(data().pid, data().pid_lock, value, code, pid_index);
}

bool device_state_store::set_sweeper_parameter(const int32_t *value, int code, int swept_parameter)
{
    return set_in(data().sweeper, data().sweeper_modem_lock, value, code, swept_parameter);
}

bool device_state_store::set_sweeper_parameter(const double *value, int code, int swept_parameter)
{
    return set_in(data().sweeper, data().sweeper_modem_lock, value, code, swept_parameter);
}

bool device_state_store::get_sweeper_parameter(int32_t *value, int code, int swept_parameter) const
{
    return get_from(data().sweeper, data().sweeper_modem_lock, value, code, swept_parameter);
}

bool device_state_store::get_sweeper_parameter(double *value, int code, int swept_parameter) const
{
    return get_from(data().sweeper, data().sweeper_modem_lock, value, code, swept_parameter);
}

// Each modem channel has its own table, so the channel must be checked before it indexes the
// array; inside the table the index is fixed at 0.
bool device_state_store::set_modem_parameter(const int32_t *value, int code, int modem_channel)
{
    if (!valid_index(modem_channel, modem_channel_count))
        return false;
    return set_in(data().modem[modem_channel], data().sweeper_modem_lock, value, code, 0);
}

bool device_state_store::set_modem_parameter(const double *value, int code, int modem_channel)
{
    if (!valid_index(modem_channel, modem_channel_count))
        return false;
    return set_in(data().modem[modem_channel], data().sweeper_modem_lock, value, code, 0);
}

bool device_state_store::get_modem_parameter(int32_t *value, int code, int modem_channel) const
{
    if (!valid_index(modem_channel, modem_channel_count))
        return false;
    return get_from(data().modem[modem_channel], data().sweeper_modem_lock, value, code, 0);
}

bool device_state_store::get_modem_parameter(double *value, int code, int modem_channel) const
{
    if (!valid_index(modem_channel, modem_channel_count))
        return false;
    return get_from(data().modem[modem_channel], data().sweeper_modem_lock, value, code, 0);
}
