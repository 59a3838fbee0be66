/*
 * Decodes little-endian configuration blocks into parameter store writes, driven by constant
 * tables that give each field's offset, type, store group and code. The fixed layouts share one
 * table with an offset column per layout, while the sectioned layout is walked section by section
 * using counts from its header. Both paths read through block_reader, which refuses anything
 * outside the block, and write through write_store. The demodulator values are gathered separately
 * and stored as one record at the end by finish_block, which also counts the block. The stream
 * position travels from apply_config_block to finish_block in the unlocked member block_place, so
 * one manager must apply its blocks one at a time.
 */
#include "link/data_base_save_load_manager.h"

#include "model/newest_config_block.h"
#include "model/parameter_layouts.h"
#include "model/sys_config_types.h"

#include <QtEndian>

#include <cstddef>
#include <iterator>
#include <cstring>

namespace {

// How a field is laid out in the block. The store receives only int32 or double, so the type sets
// both the bytes consumed and the widening done by block_reader::read.
enum class field_type : uint8_t {
    u8,
    u16,
    u16_low_byte, // only the low byte is stored
    s16,
    i32,
    i32_slot8, // an i32 in the first 4 bytes of an 8-byte slot
    f64,
};

// Selects the setter write_store calls, since each group numbers its codes for its own setter.
enum class store_group : uint8_t { lock_in, pid, oscilloscope, fft, modem };

// The size is also the distance between entries in the fixed layouts, so it covers bytes that are
// not decoded. Entry 3 of an i32_slot8 field at 264 lies at 264 + 3 * 8 = 288, although only four
// of its eight bytes are used.
int element_bytes(field_type type)
{
    switch (type) {
    case field_type::u8: return 1;
    case field_type::u16:
    case field_type::u16_low_byte:
    case field_type::s16: return 2;
    case field_type::i32: return 4;
    case field_type::i32_slot8:
    case field_type::f64: return 8;
    }
    return 0;
}

// One decoded value: `real` says whether `number` or `integer` holds it. Only f64 fields set
// `real`.
struct field_value {
    bool real = false;
    int32_t integer = 0;
    double number = 0.0;
};

// Goes through an integer so the byte order is converted before the bits become a double; fields
// sit at odd offsets such as 5 or 13, so the value cannot be read through a double pointer.
double read_f64(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float read_f32(const char *p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Little-endian reads that never look outside the block.
class block_reader {
public:
    // Keeps a pointer into the block without copying it: the byte array must outlive the reader
    // and stay unmodified.
    explicit block_reader(const QByteArray &block)
        : data(block.constData())
        , size(block.size())
    {
    }

    // Compares against size - bytes rather than adding to the offset, so a large offset cannot
    // overflow. In a 2310-byte block an 8-byte field fits at 2302 but not at 2303; a field longer
    // than the block gives a negative limit and is refused.
    bool holds(int offset, int bytes) const { return offset >= 0 && bytes >= 0 && offset <= size - bytes; }

    // On false, `out` keeps what it held, which lets a caller preset a default.
    bool read(int offset, field_type type, field_value &out) const
    {
        if (!holds(offset, element_bytes(type)))
            return false;
        const char *p = data + offset;
        // Clears `real` and `number` as well, so a reused value carries nothing over from an
        // earlier field.
        out = field_value{};
        switch (type) {
        // The cast keeps bytes above 127 positive where plain char is signed: 0xFF gives 255, not
        // -1.
        case field_type::u8: out.integer = uint8_t(*p); break;
        case field_type::u16: out.integer = qFromLittleEndian<quint16>(p); break;
        // The low byte comes first in little-endian order: the bytes 02 01 give 2. The high byte
        // must still lie inside the block.
        case field_type::u16_low_byte: out.integer = uint8_t(*p); break;
        // Sign-extended on its way to int32: the bytes FF FF give -1, where a u16 field would give
        // 65535.
        case field_type::s16: out.integer = qFromLittleEndian<qint16>(p); break;
        case field_type::i32:
        case field_type::i32_slot8: out.integer = qFromLittleEndian<qint32>(p); break;
        case field_type::f64:
            out.real = true;
            out.number = read_f64(p);
            break;
        }
        return true;
    }

    // Zero when the bytes are not in the block.
    double f64(int offset) const { return holds(offset, 8) ? read_f64(data + offset) : 0.0; }
    double f32(int offset) const { return holds(offset, 4) ? double(read_f32(data + offset)) : 0.0; }
    uint32_t u32(int offset) const { return holds(offset, 4) ? qFromLittleEndian<quint32>(data + offset) : 0; }
    uint8_t u8(int offset) const { return holds(offset, 1) ? uint8_t(data[offset]) : 0; }

private:
    // Borrowed from the byte array, not owned.
    const char *data;
    int size;
};

// Entry `k` of a field: the index of its store code, or the channel record for
// the per-input and per-output lock-in codes. The store refuses entries beyond
// its tables.
void write_store(device_state_store &store, store_group group, int code, int k, const field_value &v)
{
    // For k = 3, a lock-in code with a channel is written as index 0, channel 3, and any other
    // lock-in code as index 3, channel 0. The other groups have no channel and use k directly.
    const bool per_channel = group == store_group::lock_in && parameter_layouts::lock_in_code_has_channel(code);
    const int index = per_channel ? 0 : k;
    const int channel = per_channel ? k : 0;
    switch (group) {
    case store_group::lock_in:
        // The setters take the value by address, so `real` has to pick the member that was filled;
        // the other one is still zero.
        if (v.real)
            store.set_lock_in_parameter(&v.number, code, index, channel);
        else
            store.set_lock_in_parameter(&v.integer, code, index, channel);
        break;
    case store_group::pid:
        if (v.real)
            store.set_pid_parameter(&v.number, code, k);
        else
            store.set_pid_parameter(&v.integer, code, k);
        break;
    case store_group::oscilloscope:
        // Passes the integer without looking at `real`, as the fft case does: the tables give
        // these two groups integer types only, and an f64 row would arrive as 0.
        store.set_oscilloscope_parameter(&v.integer, code, k);
        break;
    case store_group::fft:
        // This setter takes no entry number, so a later entry would overwrite the first; only
        // entry 0 is passed on.
        if (k == 0)
            store.set_fft_parameter(&v.integer, code);
        break;
    case store_group::modem:
        if (v.real)
            store.set_modem_parameter(&v.number, code, k);
        else
            store.set_modem_parameter(&v.integer, code, k);
        break;
    }
}

// The demodulator record of a block, in aligned storage until it is stored.
struct record_values {
    // All members start at zero, so a value the block does not carry is stored as 0 rather than
    // left over from the previous block.
    double r[8] = {};
    double x[8] = {};
    double y[8] = {};
    double theta[8] = {};
    double x_noise[8] = {};
    double y_noise[8] = {};
    double osc_freq[2] = {};
    uint16_t osc_flag[2] = {};
    double aux_in[4] = {};
    uint64_t timestamp = 0;
};

// Copies bytes to an offset instead of assigning through a member, which works whatever the
// member's alignment. `field` is deduced as the whole array, so passing v.r copies 8 * 8 = 64
// bytes; source and target members must therefore have the same element type and count.
template <typename field>
void copy_into(rxy_measure_info_t &record, size_t offset, const field &value)
{
    std::memcpy(reinterpret_cast<char *>(&record) + offset, &value, sizeof value);
}

rxy_measure_info_t packed_record(const record_values &v)
{
    rxy_measure_info_t record;
    // Clears the bytes no copy below reaches, so the stored record has no indeterminate content.
    std::memset(&record, 0, sizeof record);
    copy_into(record, offsetof(rxy_measure_info_t, r), v.r);
    copy_into(record, offsetof(rxy_measure_info_t, x), v.x);
    copy_into(record, offsetof(rxy_measure_info_t, y), v.y);
    copy_into(record, offsetof(rxy_measure_info_t, theta), v.theta);
    copy_into(record, offsetof(rxy_measure_info_t, x_noise), v.x_noise);
    copy_into(record, offsetof(rxy_measure_info_t, y_noise), v.y_noise);
    copy_into(record, offsetof(rxy_measure_info_t, osc_freq), v.osc_freq);
    copy_into(record, offsetof(rxy_measure_info_t, osc_flag), v.osc_flag);
    copy_into(record, offsetof(rxy_measure_info_t, aux_in), v.aux_in);
    copy_into(record, offsetof(rxy_measure_info_t, timestamp), v.timestamp);
    return record;
}

// --- fixed layouts A (2310/2360 bytes) and B (2881 bytes) ---

constexpr int absent = -1; // field not carried by layout B

// One field in both fixed layouts. The offsets locate entry 0, and entry k follows k *
// element_bytes(type) later. `count` is the number of entries read, which can be fewer than the
// layout has room for: cfg_lock_in_demod_harmonic in layout B starts at 96 and the next field at
// 128, yet only 8 * 2 = 16 bytes are read.
struct fixed_field {
    int offset_a;
    int offset_b;
    field_type type;
    int count;
    store_group group;
    int code;
};

using F = field_type;
using G = store_group;

// Settings written before the demodulator record, in block order.
constexpr fixed_field fixed_settings[] = {
    {8, 8, F::u8, 2, G::lock_in, cfg_lock_in_input_overload},
    {10, 10, F::u8, 2, G::lock_in, cfg_lock_in_gain_overload},
    {12, 12, F::u8, 2, G::lock_in, cfg_lock_in_pll_locked},
    {14, 14, F::u8, 2, G::lock_in, cfg_lock_in_input_source},
    {16, 16, F::u8, 2, G::lock_in, cfg_lock_in_input_impedance},
    {18, 18, F::u8, 2, G::lock_in, cfg_lock_in_input_zground},
    {20, 20, F::u8, 2, G::lock_in, cfg_lock_in_input_coupling},
    {22, 22, F::u8, 2, G::lock_in, cfg_lock_in_input_range},
    {24, 24, F::f64, 2, G::lock_in, cfg_lock_in_input_scale},
    {40, absent, F::f64, 2, G::lock_in, cfg_lock_in_input_bar_low},
    {56, absent, F::f64, 2, G::lock_in, cfg_lock_in_input_bar_high},
    {72, 40, F::u8, 2, G::lock_in, cfg_lock_in_ref_mode},
    {74, 42, F::u8, 2, G::lock_in, cfg_lock_in_ref_source},
    {76, 44, F::u8, 2, G::lock_in, cfg_lock_in_ref_slope},
    {78, 46, F::f64, 2, G::lock_in, cfg_lock_in_ref_int_freq},
    {94, 62, F::f64, 2, G::lock_in, cfg_lock_in_ref_ext_freq},
    {110, 78, F::u8, 2, G::lock_in, cfg_lock_in_ref_impedance},
    {112, 80, F::u8, 8, G::lock_in, cfg_lock_in_demod_signal_source},
    {120, 96, F::u16, 8, G::lock_in, cfg_lock_in_demod_harmonic},
    {136, 128, F::f64, 8, G::lock_in, cfg_lock_in_demod_manual_freq},
    {200, 192, F::f64, 8, G::lock_in, cfg_lock_in_demod_freq_in_use},
    {264, 256, F::i32_slot8, 8, G::lock_in, cfg_lock_in_freq_comb_f1_order},
    {328, 384, F::i32_slot8, 8, G::lock_in, cfg_lock_in_freq_comb_f2_order},
    {392, 512, F::u8, 8, G::lock_in, cfg_lock_in_freq_comb_f1_source},
    {400, 520, F::u8, 8, G::lock_in, cfg_lock_in_freq_comb_f2_source},
    {408, 528, F::f64, 8, G::lock_in, cfg_lock_in_freq_comb_f2_frequency},
    {472, 656, F::f64, 8, G::lock_in, cfg_lock_in_demod_phase},
    {536, 784, F::u8, 8, G::lock_in, cfg_lock_in_demod_ref_source},
    {544, 800, F::u8, 8, G::lock_in, cfg_lock_in_demod_slope},
    {552, 816, F::u8, 8, G::lock_in, cfg_lock_in_demod_sync},
    {560, 832, F::f64, 8, G::lock_in, cfg_lock_in_demod_tc},
    {624, 960, F::u8, 2, G::lock_in, cfg_lock_in_sine_add_mode},
    {626, 962, F::u8, 2, G::lock_in, cfg_lock_in_ttl_mode},
    {628, 964, F::u8, 2, G::lock_in, cfg_lock_in_sine_switch},
    {630, 966, F::u8, 2, G::lock_in, cfg_lock_in_sine_source},
    {632, 968, F::f64, 2, G::lock_in, cfg_lock_in_sine_voltage},
    {648, 984, F::f64, 2, G::lock_in, cfg_lock_in_sine_offset},
    {664, 1000, F::f64, 2, G::lock_in, cfg_lock_in_sine_phase},
    {680, 1016, F::f64, 2, G::lock_in, cfg_lock_in_ttl_phase},
    {696, 1032, F::u8, 4, G::lock_in, cfg_lock_in_ch_out_source},
    {700, 1036, F::f64, 4, G::lock_in, cfg_lock_in_ch_out_voltage},
    {732, 1068, F::f64, 4, G::lock_in, cfg_lock_in_ch_out_offset},
    {764, 1100, F::f64, 4, G::lock_in, cfg_lock_in_ch_out_expand},
    {796, 1132, F::u8, 4, G::lock_in, cfg_lock_in_ch_out_sensitivity},
    {800, 1136, F::u8, 4, G::lock_in, cfg_lock_in_aux_out_source},
    {804, 1140, F::f64, 4, G::lock_in, cfg_lock_in_aux_out_voltage},
    {836, 1172, F::f64, 4, G::lock_in, cfg_lock_in_aux_out_offset},
    {868, 1204, F::f64, 4, G::lock_in, cfg_lock_in_aux_out_expand},
    {900, 1236, F::u8, 4, G::lock_in, cfg_lock_in_aux_out_sensitivity},
    {904, 1240, F::u8, 4, G::pid, cfg_pid_enable},
    {908, 1244, F::u8, 4, G::pid, cfg_pid_input_source},
    {912, 1248, F::u16_low_byte, 4, G::pid, cfg_pid_output_source},
    {920, 1256, F::u8, 4, G::pid, cfg_pid_sample_interval},
    {924, 1260, F::f64, 4, G::pid, cfg_pid_p},
    {956, 1292, F::f64, 4, G::pid, cfg_pid_i},
    {988, 1324, F::f64, 4, G::pid, cfg_pid_d},
    {1020, 1356, F::f64, 4, G::pid, cfg_pid_filter_bw},
    {1052, 1388, F::f64, 4, G::pid, cfg_pid_up_limit},
    {1084, 1420, F::f64, 4, G::pid, cfg_pid_down_limit},
    {1116, 1452, F::f64, 4, G::pid, cfg_pid_set_point},
    {1148, 1484, F::f64, 4, G::pid, cfg_pid_offset},
    {1180, 1516, F::f64, 4, G::pid, cfg_pid_integral_up_limit},
    {1212, 1548, F::f64, 4, G::pid, cfg_pid_integral_down_limit},
    {1244, 1580, F::f64, 4, G::pid, cfg_pid_input_value},
    {1276, 1612, F::f64, 4, G::pid, cfg_pid_output_value},
    {1308, 1644, F::i32, 1, G::oscilloscope, cfg_scope_rate_divider},
    {1308, 1644, F::i32, 1, G::fft, cfg_fft_rate_divider},
    {1340, 1676, F::i32, 1, G::oscilloscope, cfg_scope_length},
    {1340, 1676, F::i32, 1, G::fft, cfg_fft_length},
    {1372, 1708, F::u8, 1, G::oscilloscope, cfg_scope_source},
    {1372, 1708, F::u8, 1, G::fft, cfg_fft_source},
    {1388, 1724, F::u8, 1, G::lock_in, cfg_lock_in_trigger_source},
    {1396, 1732, F::u8, 1, G::lock_in, cfg_lock_in_trigger_mode},
    {1412, 1748, F::i32, 1, G::lock_in, cfg_lock_in_trigger_rate_divider},
    {1444, 1780, F::i32, 1, G::lock_in, cfg_lock_in_trigger_count},
};

// Taken by position, the second row from the end, so that reported_rate_divider shares the offsets
// used for applying a block.
constexpr const fixed_field &fixed_rate_divider = fixed_settings[std::size(fixed_settings) - 2];
// Stops the build when rows are added or moved so that another field lands in that position.
static_assert(fixed_rate_divider.code == cfg_lock_in_trigger_rate_divider);

// Modulation fields, layout A only, written after the record.
constexpr fixed_field fixed_modulation[] = {
    {2032, absent, F::u8, 2, G::modem, cfg_modem_gen_enable},
    {2034, absent, F::f64, 2, G::modem, cfg_modem_mod_frequency},
    {2050, absent, F::u8, 2, G::modem, cfg_modem_am_source},
    {2052, absent, F::f64, 2, G::modem, cfg_modem_am_depth},
    {2068, absent, F::u8, 2, G::modem, cfg_modem_fm_source},
    {2070, absent, F::f64, 2, G::modem, cfg_modem_fm_dev},
    {2086, absent, F::u8, 2, G::modem, cfg_modem_pm_source},
    {2088, absent, F::f64, 2, G::modem, cfg_modem_pm_dev},
};

// Offsets of entry 0 of each array. The initialisers below are positional and follow this order,
// x, y, r, theta, which differs from the member order of record_values.
struct fixed_record_offsets {
    int pll_locked; // 2 x u8, also the record's osc_flag
    int timestamp;  // u32
    int x, y, r, theta, x_noise, y_noise; // 8 x f64 each
    int osc_freq; // 2 x f64
    int aux_in;   // 4 x f32
};

// The f64 arrays are packed 64 bytes apart: x[2] is at 1616 + 2 * 8 = 1632. The last one read,
// aux_in, ends at 2016 + 4 * 4 = 2032, where the modulation fields begin.
constexpr fixed_record_offsets record_a = {12, 1612, 1616, 1680, 1744, 1808, 1872, 1936, 2000, 2016};
// Here the eight-entry arrays start 128 bytes apart, twice what is read, so the second half of
// each is passed over.
constexpr fixed_record_offsets record_b = {12, 2076, 2080, 2208, 2336, 2464, 2592, 2720, 2848, 2864};

// The table length is deduced from the array, so rows can be added without maintaining a count.
template <size_t n>
void write_fixed_fields(device_state_store &store, const block_reader &reader,
                        const fixed_field (&fields)[n], bool layout_a)
{
    for (const fixed_field &field : fields) {
        const int offset = layout_a ? field.offset_a : field.offset_b;
        // Must be tested before any arithmetic: -1 plus an entry's distance would give a valid
        // offset for every entry but the first.
        if (offset == absent)
            continue;
        for (int k = 0; k < field.count; ++k) {
            field_value value;
            // An entry outside the block is skipped by itself and the store keeps its former
            // value. This matters when a layout function is called directly with a shorter block.
            if (reader.read(offset + k * element_bytes(field.type), field.type, value))
                write_store(store, field.group, field.code, k, value);
        }
    }
}

// Values outside the block read as zero, so unlike the settings a missing record value replaces
// the stored one with 0.
record_values read_fixed_record(const block_reader &reader, const fixed_record_offsets &at)
{
    record_values v;
    // The block carries 32 bits; the upper half of the record's 64-bit timestamp stays zero.
    v.timestamp = reader.u32(at.timestamp);
    for (int k = 0; k < 8; ++k) {
        v.x[k] = reader.f64(at.x + 8 * k);
        v.y[k] = reader.f64(at.y + 8 * k);
        v.r[k] = reader.f64(at.r + 8 * k);
        v.theta[k] = reader.f64(at.theta + 8 * k);
        v.x_noise[k] = reader.f64(at.x_noise + 8 * k);
        v.y_noise[k] = reader.f64(at.y_noise + 8 * k);
    }
    for (int k = 0; k < 2; ++k) {
        v.osc_freq[k] = reader.f64(at.osc_freq + 8 * k);
        v.osc_flag[k] = reader.u8(at.pll_locked + k);
    }
    for (int k = 0; k < 4; ++k)
        v.aux_in[k] = reader.f32(at.aux_in + 4 * k);
    return v;
}

// --- sectioned layout ---

struct section_field {
    // Counted from the start of the section, not of the block.
    int offset;
    field_type type;
    store_group group;
    int code;
};

// Describes one kind of section. `size` is the full distance to the next section and must include
// bytes no field reads, or everything behind it would be decoded from the wrong place: a trigger
// section takes 19 bytes, although its last field is the byte at 10.
struct section_kind {
    int size;
    bool first_only;   // later sections are skipped
    bool per_section;  // section k writes entry k; otherwise entry 0
    const section_field *fields;
    int field_count;
};

// Neither first_only nor per_section is set for this kind, so each section writes entry 0 and the
// last one in the block wins.
constexpr section_field loop_bandwidth_fields[] = {
    {10, F::u8, G::lock_in, cfg_lock_in_loop_bandwidth_mode},
};

// The last field is the byte at 30, which makes the 31 bytes given in `sections`.
constexpr section_field signal_input_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_input_source},
    {1, F::u8, G::lock_in, cfg_lock_in_input_impedance},
    {2, F::u8, G::lock_in, cfg_lock_in_input_zground},
    {3, F::u8, G::lock_in, cfg_lock_in_input_coupling},
    {4, F::u8, G::lock_in, cfg_lock_in_input_range},
    {5, F::f64, G::lock_in, cfg_lock_in_input_scale},
    {13, F::f64, G::lock_in, cfg_lock_in_input_bar_low},
    {21, F::f64, G::lock_in, cfg_lock_in_input_bar_high},
    {29, F::u8, G::lock_in, cfg_lock_in_input_overload},
    {30, F::u8, G::lock_in, cfg_lock_in_gain_overload},
};

// Applied before the record sections, which take their lock flags from the store after these
// fields have been written.
constexpr section_field oscillator_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_ref_mode},
    {1, F::u8, G::lock_in, cfg_lock_in_ref_source},
    {2, F::u8, G::lock_in, cfg_lock_in_ref_slope},
    {3, F::u8, G::lock_in, cfg_lock_in_ref_impedance},
    {4, F::f64, G::lock_in, cfg_lock_in_ref_int_freq},
    {12, F::f64, G::lock_in, cfg_lock_in_ref_ext_freq},
    {20, F::u8, G::lock_in, cfg_lock_in_pll_locked},
};

constexpr section_field demodulator_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_demod_signal_source},
    {1, F::u8, G::lock_in, cfg_lock_in_demod_ref_source},
    {2, F::u16, G::lock_in, cfg_lock_in_demod_harmonic},
    {4, F::f64, G::lock_in, cfg_lock_in_demod_manual_freq},
    {12, F::f64, G::lock_in, cfg_lock_in_demod_freq_in_use},
    {20, F::f64, G::lock_in, cfg_lock_in_demod_phase},
    {28, F::f64, G::lock_in, cfg_lock_in_demod_tc},
    {36, F::u8, G::lock_in, cfg_lock_in_demod_slope},
    {37, F::u8, G::lock_in, cfg_lock_in_demod_sync},
};

// The two orders are 16-bit here but 32-bit in the fixed layouts. Both are widened to int32, so
// the store sees the same form.
constexpr section_field freq_combine_fields[] = {
    {0, F::s16, G::lock_in, cfg_lock_in_freq_comb_f1_order},
    {2, F::s16, G::lock_in, cfg_lock_in_freq_comb_f2_order},
    {4, F::u8, G::lock_in, cfg_lock_in_freq_comb_f1_source},
    {5, F::u8, G::lock_in, cfg_lock_in_freq_comb_f2_source},
    {6, F::f64, G::lock_in, cfg_lock_in_freq_comb_f2_frequency},
};

// Feeds two groups: the bytes from 36 on are the modulation settings, which fixed layout A keeps
// in a table of their own. The last field ends at 64 + 8 = 72, the section's size.
constexpr section_field sine_output_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_sine_add_mode},
    {1, F::u8, G::lock_in, cfg_lock_in_ttl_mode},
    {2, F::u8, G::lock_in, cfg_lock_in_sine_switch},
    {3, F::u8, G::lock_in, cfg_lock_in_sine_source},
    {4, F::f64, G::lock_in, cfg_lock_in_sine_voltage},
    {12, F::f64, G::lock_in, cfg_lock_in_sine_offset},
    {20, F::f64, G::lock_in, cfg_lock_in_sine_phase},
    {28, F::f64, G::lock_in, cfg_lock_in_ttl_phase},
    {36, F::u8, G::modem, cfg_modem_gen_enable},
    {37, F::f64, G::modem, cfg_modem_mod_frequency},
    {45, F::u8, G::modem, cfg_modem_am_source},
    {46, F::f64, G::modem, cfg_modem_am_depth},
    {54, F::u8, G::modem, cfg_modem_fm_source},
    {55, F::f64, G::modem, cfg_modem_fm_dev},
    {63, F::u8, G::modem, cfg_modem_pm_source},
    {64, F::f64, G::modem, cfg_modem_pm_dev},
};

constexpr section_field ch_output_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_ch_out_source},
    {1, F::f64, G::lock_in, cfg_lock_in_ch_out_voltage},
    {9, F::f64, G::lock_in, cfg_lock_in_ch_out_offset},
    {17, F::f64, G::lock_in, cfg_lock_in_ch_out_expand},
    {25, F::u8, G::lock_in, cfg_lock_in_ch_out_sensitivity},
};

constexpr section_field aux_output_fields[] = {
    {0, F::u8, G::lock_in, cfg_lock_in_aux_out_source},
    {1, F::f64, G::lock_in, cfg_lock_in_aux_out_voltage},
    {9, F::f64, G::lock_in, cfg_lock_in_aux_out_offset},
    {17, F::f64, G::lock_in, cfg_lock_in_aux_out_expand},
    {25, F::u8, G::lock_in, cfg_lock_in_aux_out_sensitivity},
};

// The output source occupies bytes 2 and 3, of which only the first is stored, so the next field
// starts at 4. The last field ends at 93 + 8 = 101.
constexpr section_field pid_fields[] = {
    {0, F::u8, G::pid, cfg_pid_enable},
    {1, F::u8, G::pid, cfg_pid_input_source},
    {2, F::u16_low_byte, G::pid, cfg_pid_output_source},
    {4, F::u8, G::pid, cfg_pid_sample_interval},
    {5, F::f64, G::pid, cfg_pid_p},
    {13, F::f64, G::pid, cfg_pid_i},
    {21, F::f64, G::pid, cfg_pid_d},
    {29, F::f64, G::pid, cfg_pid_filter_bw},
    {37, F::f64, G::pid, cfg_pid_up_limit},
    {45, F::f64, G::pid, cfg_pid_down_limit},
    {53, F::f64, G::pid, cfg_pid_set_point},
    {61, F::f64, G::pid, cfg_pid_offset},
    {69, F::f64, G::pid, cfg_pid_integral_up_limit},
    {77, F::f64, G::pid, cfg_pid_integral_down_limit},
    {85, F::f64, G::pid, cfg_pid_input_value},
    {93, F::f64, G::pid, cfg_pid_output_value},
};

// Rate divider, length and source go to both tools, as in the fixed
// layouts: the instrument has one raw-sample stream, which both read back.
constexpr section_field raw_sample_fields[] = {
    {0, F::i32, G::oscilloscope, cfg_scope_rate_divider},
    {0, F::i32, G::fft, cfg_fft_rate_divider},
    {4, F::i32, G::oscilloscope, cfg_scope_length},
    {4, F::i32, G::fft, cfg_fft_length},
    {8, F::u16_low_byte, G::oscilloscope, cfg_scope_source},
    {8, F::u16_low_byte, G::fft, cfg_fft_source},
};

// The rate divider has to stay in row 0, because sectioned_rate_divider takes its offset and type
// from there.
constexpr section_field trigger_fields[] = {
    {0, F::i32, G::lock_in, cfg_lock_in_trigger_rate_divider},
    {4, F::i32, G::lock_in, cfg_lock_in_trigger_count},
    {9, F::u8, G::lock_in, cfg_lock_in_trigger_source},
    {10, F::u8, G::lock_in, cfg_lock_in_trigger_mode},
};
static_assert(trigger_fields[0].code == cfg_lock_in_trigger_rate_divider);

// Deduces the field count from the table so the two cannot disagree. Kinds without fields are
// written as plain braces with a null table, and a count of 0 keeps that pointer from being
// followed.
template <size_t n>
constexpr section_kind kind_of(int size, bool first_only, bool per_section, const section_field (&fields)[n])
{
    return {size, first_only, per_section, fields, int(n)};
}

// Kinds are numbered from 1, so this kind's description and count are both at index 10.
constexpr int trigger_kind = 11;
constexpr int record_kind = 13;
constexpr int aux_input_kind = 14;
constexpr int section_kinds = 14;

// Indexed by kind - 1. Kinds 12 to 14 write no store field; 13 and 14 fill the record.
constexpr section_kind sections[section_kinds] = {
    kind_of(12, false, false, loop_bandwidth_fields),
    kind_of(31, false, true, signal_input_fields),
    kind_of(21, false, true, oscillator_fields),
    kind_of(38, false, true, demodulator_fields),
    kind_of(14, false, true, freq_combine_fields),
    kind_of(72, false, true, sine_output_fields),
    kind_of(26, false, true, ch_output_fields),
    kind_of(26, false, true, aux_output_fields),
    kind_of(101, false, true, pid_fields),
    kind_of(10, true, false, raw_sample_fields),
    kind_of(19, true, false, trigger_fields),
    {16, false, false, nullptr, 0},
    {60, false, false, nullptr, 0},
    {8, false, false, nullptr, 0},
};

// u16 N, then N count words; the low four bits of count word j give the
// number of sections of kind j. Kinds without a count word have none.
// `position` becomes the offset of the first section.
bool read_section_counts(const block_reader &reader, int (&counts)[section_kinds], int &position)
{
    // The result can be ignored: if even these two bytes are missing, the value stays 0,
    // `position` becomes 2 and the check below fails.
    field_value value;
    reader.read(0, F::u16, value);
    const int count_words = value.integer;
    // With N = 14 the header takes 2 + 2 * 14 = 30 bytes. The largest N, 65535, gives 131072, well
    // within an int.
    position = 2 + 2 * count_words;
    // N comes from the block and may claim more count words than there are bytes.
    if (!reader.holds(0, position))
        return false;
    // Kinds beyond N keep the caller's values, so `counts` must arrive zeroed. Count words past
    // the fourteenth are ignored, though `position` already lies behind them. A low byte of 0x13
    // gives 3 sections, and no kind can have more than 15.
    for (int j = 0; j < section_kinds && j < count_words; ++j)
        counts[j] = reader.u8(2 + 2 * j) & 0x0F;
    return true;
}

// The record-rate divider of a sectioned block: its first trigger section's.
std::optional<qint32> sectioned_rate_divider(const block_reader &reader)
{
    int counts[section_kinds] = {};
    int position = 0;
    if (!read_section_counts(reader, counts, position))
        return std::nullopt;
    // Steps over the sections of kinds 1 to 10 without reading them. With a 30-byte header, one
    // kind 2 section and two of kind 3, the trigger section starts at 30 + 31 + 2 * 21 = 103.
    for (int kind = 1; kind < trigger_kind; ++kind)
        position += counts[kind - 1] * sections[kind - 1].size;
    field_value value;
    // Requires the whole section, as applying the block does, not just the four bytes of the
    // divider. If it fits, the sections before it fit as well.
    if (counts[trigger_kind - 1] == 0 || !reader.holds(position, sections[trigger_kind - 1].size)
        || !reader.read(position + trigger_fields[0].offset, trigger_fields[0].type, value))
        return std::nullopt;
    return value.integer;
}

// Fills entry k of the record from the section starting at `at`; the caller has already checked
// that all its bytes are in the block.
void read_record_section(const block_reader &reader, int at, int k, const device_state_store &store,
                         record_values &v)
{
    // A count can reach 15, but the record has eight entries; the caller still steps over the
    // surplus sections.
    if (k >= 8)
        return;
    // The record has one timestamp, taken from the first section; the four bytes are skipped in
    // the others.
    if (k == 0)
        v.timestamp = reader.u32(at);
    v.x[k] = reader.f64(at + 4);
    v.y[k] = reader.f64(at + 12);
    v.r[k] = reader.f64(at + 20);
    v.theta[k] = reader.f64(at + 28);
    v.x_noise[k] = reader.f64(at + 36);
    v.y_noise[k] = reader.f64(at + 44);
    // The record has only two oscillator entries, so the last eight bytes of later sections go
    // unused.
    if (k < 2) {
        v.osc_freq[k] = reader.f64(at + 52);
        int32_t locked = 0;
        // The section carries no lock flag, so it comes from the store. Kind 3 sections precede
        // kind 13, so a flag sent in this block is already there; without such a section the flag
        // is whatever the store held before.
        store.get_lock_in_parameter(&locked, cfg_lock_in_pll_locked, k, 0);
        v.osc_flag[k] = uint16_t(locked);
    }
}

} // namespace

data_base_save_load_manager::data_base_save_load_manager(const QString &ini_path)
    : settings(ini_path)
{
}

void data_base_save_load_manager::apply_config_block(const QByteArray &payload,
                                                     std::optional<newest_config_block::stream_place> place)
{
    const int length = payload.size();
    // An empty payload changes nothing and is not counted.
    if (length == 0)
        return;
    // Kept in a member because the layout functions take only the block; finish_block picks it up
    // from here.
    block_place = place;
    // Exact lengths are tested first: these blocks are also longer than sectioned_min_length, and
    // the sectioned reader would take their first two bytes for a count.
    if (length == layout_a_length || length == layout_a_long_length)
        apply_2310_block(payload);
    else if (length == layout_b_length)
        apply_2881_block(payload);
    else
        apply_sectioned_block(payload);
    // Also reached when the block was cut short, so the place cannot be attributed to a later
    // block applied directly through a layout function.
    block_place.reset();
}

// Reads the payload alone and leaves the store untouched, so it can be called without a manager
// and before the block is applied.
std::optional<quint32> data_base_save_load_manager::reported_rate_divider(const QByteArray &payload)
{
    const block_reader reader(payload);
    const int length = payload.size();
    std::optional<qint32> divider;
    // Has to choose the layout by the same lengths as apply_config_block, or the divider would be
    // read from the wrong bytes. It is at 1412 in layout A and 1748 in layout B.
    if (length == layout_a_length || length == layout_a_long_length || length == layout_b_length) {
        const fixed_field &field = fixed_rate_divider;
        field_value value;
        if (reader.read(length == layout_b_length ? field.offset_b : field.offset_a, field.type, value))
            divider = value.integer;
    } else if (length >= sectioned_min_length) {
        divider = sectioned_rate_divider(reader);
    }
    // Only positive values pass, which also makes the conversion to unsigned exact.
    if (!divider || *divider <= 0)
        return std::nullopt;
    return quint32(*divider);
}

// Does not check the length: called directly, it reads any block as layout A, and the bounds
// checks drop settings that are not there.
void data_base_save_load_manager::apply_2310_block(const QByteArray &block)
{
    apply_fixed_block(block, fixed_layout::a);
}

void data_base_save_load_manager::apply_2881_block(const QByteArray &block)
{
    apply_fixed_block(block, fixed_layout::b);
}

// Writes the settings, then the modulation fields where the layout has them, and the record last.
// There is no early exit, so every block that gets here is counted.
void data_base_save_load_manager::apply_fixed_block(const QByteArray &block, fixed_layout layout)
{
    const block_reader reader(block);
    const bool layout_a = layout == fixed_layout::a;
    write_fixed_fields(store, reader, fixed_settings, layout_a);
    const rxy_measure_info_t record = packed_record(read_fixed_record(reader, layout_a ? record_a : record_b));
    if (layout_a)
        write_fixed_fields(store, reader, fixed_modulation, true);
    finish_block(record);
}

void data_base_save_load_manager::apply_sectioned_block(const QByteArray &block)
{
    // Thirty bytes is a header with fourteen count words. A block with a smaller header must still
    // reach this total length.
    if (block.size() < sectioned_min_length)
        return;
    const block_reader reader(block);
    int counts[section_kinds] = {};
    int position = 0;
    if (!read_section_counts(reader, counts, position))
        return;

    record_values record;
    // Sections lie back to back in ascending order of kind, so `position` runs on through both
    // loops and is never recomputed.
    for (int kind = 1; kind <= section_kinds; ++kind) {
        const section_kind &layout = sections[kind - 1];
        // The step sits in the loop header so that the `continue` below still moves past a skipped
        // section.
        for (int k = 0; k < counts[kind - 1]; ++k, position += layout.size) {
            // Leaves without finish_block: the settings already written remain, but the block is
            // not counted.
            if (!reader.holds(position, layout.size))
                return;
            // Kinds 13 and 14 only fill the local record; their field count is 0, so the field
            // loop below does nothing for them.
            if (kind == record_kind)
                read_record_section(reader, position, k, store, record);
            else if (kind == aux_input_kind && k < 4)
                record.aux_in[k] = reader.f64(position);
            if (layout.first_only && k > 0)
                continue;
            // The third PID section, k = 2, writes entry 2 of each PID code; kinds that are not
            // per section write entry 0.
            const int entry = layout.per_section ? k : 0;
            for (int f = 0; f < layout.field_count; ++f) {
                const section_field &field = layout.fields[f];
                field_value value;
                if (reader.read(position + field.offset, field.type, value))
                    write_store(store, field.group, field.code, entry, value);
            }
        }
    }
    finish_block(packed_record(record));
}

// Common end of all layouts. The record is stored before the block is counted, so a block that
// shows in the count has its record in the store.
void data_base_save_load_manager::finish_block(const rxy_measure_info_t &record)
{
    store.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
    newest_config_block::count(block_place);
}

QString data_base_save_load_manager::get_device_string(int index) const
{
    return store.get_device_string(index);
}

void data_base_save_load_manager::set_device_string(const QString &text, int index)
{
    store.set_device_string(text, index);
}
