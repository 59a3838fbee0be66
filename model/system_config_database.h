#pragma once

// A second parameter store laid out like device_state_store that announces
// every change by a signal. Nothing in the application calls it. Accessors follow
// device_state_store (same codes, indexes, channel records and value
// passing), except that the modulation group uses sys_modem_config_type.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "model/measurement_records.h"
#include "model/parameter_layouts.h"
#include "model/sys_config_types.h"

class system_config_database : public QObject {
    Q_OBJECT
public:
    static constexpr int modem_code_count = int(std::size(parameter_layouts::sys_modem));

    explicit system_config_database(QObject *parent = nullptr);

    // The process-wide instance, created by the first call (no parent).
    static system_config_database &instance();

    // Setters store the value and emit the group's signal only when it
    // differs from the stored one (doubles differ also when either is NaN).
    // The signal is emitted after the group's lock is released, so a slot may
    // read the store.
    void set_device_string(const QString &text, int index);
    QString get_device_string(int index) const;

    bool set_lock_in_parameter(const int32_t *value, int code, int index, int channel);
    bool set_lock_in_parameter(const double *value, int code, int index, int channel);
    // Code 63 is copied in whole, without comparison and without a signal.
    bool set_lock_in_parameter(const rxy_measure_info_t *value, int code, int index, int channel);
    bool get_lock_in_parameter(int32_t *value, int code, int index, int channel) const;
    bool get_lock_in_parameter(double *value, int code, int index, int channel) const;
    bool get_lock_in_parameter(rxy_measure_info_t *value, int code, int index, int channel) const;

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

    bool set_sweeper_parameter(const int32_t *value, int code, int swept_parameter);
    bool set_sweeper_parameter(const double *value, int code, int swept_parameter);
    bool get_sweeper_parameter(int32_t *value, int code, int swept_parameter) const;
    bool get_sweeper_parameter(double *value, int code, int swept_parameter) const;

    bool set_modem_parameter(const int32_t *value, int code, int modem_channel);
    bool set_modem_parameter(const double *value, int code, int modem_channel);
    bool get_modem_parameter(int32_t *value, int code, int modem_channel) const;
    bool get_modem_parameter(double *value, int code, int modem_channel) const;

signals:
    void device_config_changed_signal(sys_device_config_type code, QVariant value);
    void lock_in_config_changed_signal(sys_lock_in_config_type code, QVariant value);
    void oscilloscope_config_changed_signal(sys_oscilloscope_config_type code, QVariant value);
    void fft_config_changed_signal(sys_fft_config_type code, QVariant value);
    void pid_config_changed_signal(sys_pid_config_type code, QVariant value);
    void sweeper_config_changed_signal(sys_sweeper_config_type code, QVariant value);
    void modem_config_changed_signal(sys_modem_config_type code, QVariant value);

private:
    template <typename T>
    bool set_value(parameter_table &table, std::mutex &lock, const T *value, int code, int index,
                   QVariant *changed);
    // Stores under the lock, then announces a change after releasing it.
    template <typename T, typename Announce>
    bool set_and_announce(parameter_table &table, std::mutex &lock, const T *value, int code, int index,
                          Announce announce);
    template <typename T>
    bool get_value(const parameter_table &table, std::mutex &lock, T *value, int code, int index) const;

    mutable std::mutex device_lock_;
    mutable std::mutex lock_in_lock_;
    mutable std::mutex oscilloscope_lock_;
    mutable std::mutex fft_lock_;
    mutable std::mutex pid_lock_;
    mutable std::mutex sweeper_modem_lock_;

    QString device_strings_[5];
    parameter_table lock_in_[2];
    rxy_measure_info_t measure_record_{};
    parameter_table oscilloscope_;
    parameter_table fft_;
    parameter_table pid_;
    parameter_table sweeper_;
    parameter_table modem_[2];
};

Q_DECLARE_METATYPE(sys_device_config_type)
Q_DECLARE_METATYPE(sys_lock_in_config_type)
Q_DECLARE_METATYPE(sys_oscilloscope_config_type)
Q_DECLARE_METATYPE(sys_fft_config_type)
Q_DECLARE_METATYPE(sys_pid_config_type)
Q_DECLARE_METATYPE(sys_sweeper_config_type)
Q_DECLARE_METATYPE(sys_modem_config_type)
