#pragma once

// Builders of configuration blocks and readers of the parameter store for the
// intake tests.

#include "model/device_state_store.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

namespace config_block_bytes {

enum class wire { u8, u16, i32, f32, f64 };
enum class target { lock_in, pid, scope, fft, modem };

// Section sizes of the sectioned layout, by kind 1..14.
constexpr int section_size[15] = {0, 12, 31, 21, 38, 14, 72, 26, 26, 101, 10, 19, 16, 60, 8};

inline void put(QByteArray &block, int offset, wire type, double value)
{
    char *p = block.data() + offset;
    switch (type) {
    case wire::u8: *p = char(uint8_t(value)); break;
    case wire::u16: qToLittleEndian<quint16>(quint16(value), p); break;
    case wire::i32: qToLittleEndian<qint32>(qint32(value), p); break;
    case wire::f32: {
        const float f = float(value);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        qToLittleEndian<quint32>(bits, p);
        break;
    }
    case wire::f64: {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        qToLittleEndian<quint64>(bits, p);
        break;
    }
    }
}

// Header with N = `count_words` and the given section counts, followed by
// zeroed sections (kind -> count).
inline QByteArray sectioned_block(const std::map<int, int> &counts, int count_words = 14)
{
    QByteArray block(2 + 2 * count_words, '\0');
    qToLittleEndian<quint16>(quint16(count_words), block.data());
    int sections_bytes = 0;
    for (const auto &[kind, count] : counts) {
        if (kind <= count_words)
            qToLittleEndian<quint16>(quint16(count), block.data() + 2 * kind);
        sections_bytes += count * section_size[kind];
    }
    block.append(QByteArray(sections_bytes, '\0'));
    return block;
}

// Offset of section k of a kind inside a block built by sectioned_block.
inline int section_offset(const std::map<int, int> &counts, int kind, int k, int count_words = 14)
{
    int offset = 2 + 2 * count_words;
    for (const auto &[other, count] : counts) {
        if (other < kind)
            offset += count * section_size[other];
    }
    return offset + k * section_size[kind];
}

inline bool read_as_real(wire type, target group, int code)
{
    // Lock-in 35 and 37 are set from an integer and read as a double.
    return type == wire::f64 || (group == target::lock_in && (code == 35 || code == 37));
}

// The stored value, or -12345 when the store refuses the read.
inline double stored(target group, int code, int index, int channel, bool real)
{
    device_state_store store;
    int32_t i = -12345;
    double d = -12345;
    switch (group) {
    case target::lock_in:
        real ? store.get_lock_in_parameter(&d, code, index, channel)
             : store.get_lock_in_parameter(&i, code, index, channel);
        break;
    case target::pid:
        real ? store.get_pid_parameter(&d, code, index) : store.get_pid_parameter(&i, code, index);
        break;
    case target::scope:
        real ? store.get_oscilloscope_parameter(&d, code, index)
             : store.get_oscilloscope_parameter(&i, code, index);
        break;
    case target::fft: store.get_fft_parameter(&i, code); break;
    case target::modem:
        real ? store.get_modem_parameter(&d, code, channel) : store.get_modem_parameter(&i, code, channel);
        break;
    }
    return real ? d : double(i);
}

inline rxy_measure_info_t stored_record()
{
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    device_state_store().get_lock_in_parameter(&record, 63, 0, 0);
    return record;
}

inline void store_record(const rxy_measure_info_t &record)
{
    device_state_store().set_lock_in_parameter(&record, 63, 0, 0);
}

} // namespace config_block_bytes
