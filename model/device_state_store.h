#pragma once

// Handle on the process-wide store of the instrument's current state: five
// identity strings and typed parameter groups addressed by code, index and
// channel record (codes in model/sys_config_types.h). Every handle reads and
// writes the same data; each access takes the one lock of its group.
//
// Values pass by address: u8, i32 and u32 fields as a 32-bit integer (a u8
// setter keeps the low 8 bits, a u8 getter zero-extends), f64 fields as a
// double, lock-in code 63 as an rxy_measure_info_t. Lock-in codes 35 and 37
// are set from an integer and read back as a double. A code, index, channel
// record or value type that the group's table does not allow is ignored: the
// setter changes nothing, the getter leaves the out value untouched, and both
// return false.

#include <QString>
#include <cstdint>

#include "model/measurement_records.h"
#include "model/sys_config_types.h"

class device_state_store {
public:
    static constexpr int device_string_count = 5;
    static constexpr int lock_in_code_count = 64;
    static constexpr int lock_in_channel_count = 2;
    static constexpr int oscilloscope_code_count = 7;
    static constexpr int fft_code_count = 6;
    static constexpr int pid_code_count = 16;
    static constexpr int pid_count = 4;
    static constexpr int sweeper_code_count = 9;
    static constexpr int modem_code_count = 12;
    static constexpr int modem_channel_count = 2;

    // Test seam: every value back to its start-up one and no configuration
    // block counted, for tests that run one after another in a process.
    static void reset_for_tests();

    void set_device_string(const QString &text, int index);
    QString get_device_string(int index) const;

    bool set_lock_in_parameter(const int32_t *value, int code, int index, int channel);
    bool set_lock_in_parameter(const double *value, int code, int index, int channel);
    bool set_lock_in_parameter(const rxy_measure_info_t *value, int code, int index, int channel);
    bool get_lock_in_parameter(int32_t *value, int code, int index, int channel) const;
    bool get_lock_in_parameter(double *value, int code, int index, int channel) const;
    bool get_lock_in_parameter(rxy_measure_info_t *value, int code, int index, int channel) const;

    // The index is used by code 0 (source slot 0-1) only.
    bool set_oscilloscope_parameter(const int32_t *value, int code, int index);
    bool set_oscilloscope_parameter(const double *value, int code, int index);
    bool get_oscilloscope_parameter(int32_t *value, int code, int index) const;
    bool get_oscilloscope_parameter(double *value, int code, int index) const;

    bool set_fft_parameter(const int32_t *value, int code);
    bool get_fft_parameter(int32_t *value, int code) const;

    bool set_pid_parameter(const int32_t *value, int code, int pid_index);
    bool set_pid_parameter(const double *value, int code, int pid_index);
    bool get_pid_parameter(int32_t *value, int code, int pid_index) const;
    bool get_pid_parameter(double *value, int code, int pid_index) const;

    // The swept parameter (0-3) is used by codes 3 to 8 only.
    bool set_sweeper_parameter(const int32_t *value, int code, int swept_parameter);
    bool set_sweeper_parameter(const double *value, int code, int swept_parameter);
    bool get_sweeper_parameter(int32_t *value, int code, int swept_parameter) const;
    bool get_sweeper_parameter(double *value, int code, int swept_parameter) const;

    // Counts the configuration blocks written into the store. A window that
    // saves its settings from the store compares the count with the one it
    // took at its rebuild: an unchanged count means the store still holds
    // values the current instrument has not reported.
    void count_config_block();
    quint64 config_block_count() const;

    bool set_modem_parameter(const int32_t *value, int code, int modem_channel);
    bool set_modem_parameter(const double *value, int code, int modem_channel);
    bool get_modem_parameter(int32_t *value, int code, int modem_channel) const;
    bool get_modem_parameter(double *value, int code, int modem_channel) const;
};

// A window whose settings pages are saved from the store takes this mark at
// its rebuild: until a configuration block has come in since, the store may
// still hold an earlier instrument's values, or none reported at all.
class rebuild_mark {
public:
    void note_rebuild(const device_state_store &store) { blocks_at_rebuild = store.config_block_count(); }
    bool reported_since(const device_state_store &store) const
    {
        return store.config_block_count() != blocks_at_rebuild;
    }

private:
    quint64 blocks_at_rebuild = 0;
};

// The process-wide handle; owners normally hold their own handle.
device_state_store &device_state_store_instance();
