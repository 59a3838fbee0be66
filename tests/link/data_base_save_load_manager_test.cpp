#include "link/data_base_save_load_manager.h"

#include "config_block_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

using namespace config_block_bytes;

namespace {

constexpr int A = 2310;
constexpr int A_long = 2360;
constexpr int B = 2881;
constexpr wire u8 = wire::u8;
constexpr wire u16 = wire::u16;
constexpr wire i32 = wire::i32;
constexpr wire f64 = wire::f64;
constexpr target lock_in = target::lock_in;
constexpr target pid = target::pid;
constexpr target scope = target::scope;
constexpr target fft = target::fft;
constexpr target modem = target::modem;

const char *group_name(target group)
{
    switch (group) {
    case target::lock_in: return "lock_in";
    case target::pid: return "pid";
    case target::scope: return "scope";
    case target::fft: return "fft";
    case target::modem: return "modem";
    }
    return "";
}

class intake_test : public ::testing::Test {
protected:
    QTemporaryDir dir;
    data_base_save_load_manager manager{dir.filePath("lock_in_display.ini")};
};

// One element of a fixed-layout field: where it lies and where it must land.
struct fixed_case {
    int length;
    int offset;
    wire type;
    double value;
    target group;
    int code;
    int index;   // lock-in index, PID number, oscilloscope source slot
    int channel; // lock-in channel record, modulation channel
    double expected;
};

class fixed_layout_test : public intake_test, public ::testing::WithParamInterface<fixed_case> {};

std::string fixed_case_name(const ::testing::TestParamInfo<fixed_case> &info)
{
    const fixed_case &c = info.param;
    return std::to_string(c.length) + "_at_" + std::to_string(c.offset) + "_" + group_name(c.group) + "_"
           + std::to_string(c.code);
}

TEST_P(fixed_layout_test, field_lands_in_its_store_code_and_entry)
{
    const fixed_case &c = GetParam();
    QByteArray block(c.length, '\0');
    put(block, c.offset, c.type, c.value);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(c.group, c.code, c.index, c.channel, read_as_real(c.type, c.group, c.code)), c.expected);

    // A block of zeros clears it again, so the case did not pass by chance.
    manager.apply_config_block(QByteArray(c.length, '\0'));
    EXPECT_EQ(stored(c.group, c.code, c.index, c.channel, read_as_real(c.type, c.group, c.code)), 0.0);
}

// Layout A: the last entry of every field.
INSTANTIATE_TEST_SUITE_P(
    layout_a, fixed_layout_test,
    ::testing::Values(
        fixed_case{A, 8 + 1, u8, 201, lock_in, 13, 0, 1, 201},
        fixed_case{A, 10 + 1, u8, 202, lock_in, 14, 0, 1, 202},
        fixed_case{A, 12 + 1, u8, 1, lock_in, 23, 1, 0, 1},
        fixed_case{A, 14 + 1, u8, 3, lock_in, 5, 0, 1, 3},
        fixed_case{A, 16 + 1, u8, 4, lock_in, 7, 0, 1, 4},
        fixed_case{A, 18 + 1, u8, 5, lock_in, 6, 0, 1, 5},
        fixed_case{A, 20 + 1, u8, 6, lock_in, 8, 0, 1, 6},
        fixed_case{A, 22 + 1, u8, 7, lock_in, 9, 0, 1, 7},
        fixed_case{A, 24 + 8, f64, -0.125, lock_in, 10, 0, 1, -0.125},
        fixed_case{A, 40 + 8, f64, -1.5, lock_in, 11, 0, 1, -1.5},
        fixed_case{A, 56 + 8, f64, 2.5, lock_in, 12, 0, 1, 2.5},
        fixed_case{A, 72 + 1, u8, 2, lock_in, 17, 1, 0, 2},
        fixed_case{A, 74 + 1, u8, 3, lock_in, 18, 1, 0, 3},
        fixed_case{A, 76 + 1, u8, 1, lock_in, 20, 1, 0, 1},
        fixed_case{A, 78 + 8, f64, 1234.5, lock_in, 19, 1, 0, 1234.5},
        fixed_case{A, 94 + 8, f64, 99.75, lock_in, 22, 1, 0, 99.75},
        fixed_case{A, 110 + 1, u8, 1, lock_in, 21, 1, 0, 1},
        fixed_case{A, 112 + 7, u8, 9, lock_in, 25, 7, 0, 9},
        fixed_case{A, 120 + 14, u16, 65535, lock_in, 32, 7, 0, 65535},
        fixed_case{A, 136 + 56, f64, 1e5, lock_in, 33, 7, 0, 1e5},
        fixed_case{A, 200 + 56, f64, 2e5, lock_in, 34, 7, 0, 2e5},
        fixed_case{A, 264 + 56, i32, -3, lock_in, 35, 7, 0, -3},
        fixed_case{A, 328 + 56, i32, 5, lock_in, 37, 7, 0, 5},
        fixed_case{A, 392 + 7, u8, 2, lock_in, 36, 7, 0, 2},
        fixed_case{A, 400 + 7, u8, 3, lock_in, 38, 7, 0, 3},
        fixed_case{A, 408 + 56, f64, 3e3, lock_in, 39, 7, 0, 3e3},
        fixed_case{A, 472 + 56, f64, -45.5, lock_in, 30, 7, 0, -45.5},
        fixed_case{A, 536 + 7, u8, 1, lock_in, 26, 7, 0, 1},
        fixed_case{A, 544 + 7, u8, 4, lock_in, 27, 7, 0, 4},
        fixed_case{A, 552 + 7, u8, 1, lock_in, 29, 7, 0, 1},
        fixed_case{A, 560 + 56, f64, 0.01, lock_in, 28, 7, 0, 0.01},
        fixed_case{A, 624 + 1, u8, 1, lock_in, 40, 0, 1, 1},
        fixed_case{A, 626 + 1, u8, 2, lock_in, 41, 0, 1, 2},
        fixed_case{A, 628 + 1, u8, 1, lock_in, 42, 0, 1, 1},
        fixed_case{A, 630 + 1, u8, 3, lock_in, 43, 0, 1, 3},
        fixed_case{A, 632 + 8, f64, 0.5, lock_in, 44, 0, 1, 0.5},
        fixed_case{A, 648 + 8, f64, -0.25, lock_in, 45, 0, 1, -0.25},
        fixed_case{A, 664 + 8, f64, 90, lock_in, 46, 0, 1, 90},
        fixed_case{A, 680 + 8, f64, 180, lock_in, 47, 0, 1, 180},
        fixed_case{A, 696 + 3, u8, 5, lock_in, 50, 3, 0, 5},
        fixed_case{A, 700 + 24, f64, 1.25, lock_in, 52, 3, 0, 1.25},
        fixed_case{A, 732 + 24, f64, 12.5, lock_in, 54, 3, 0, 12.5},
        fixed_case{A, 764 + 24, f64, 10, lock_in, 53, 3, 0, 10},
        fixed_case{A, 796 + 3, u8, 2, lock_in, 51, 3, 0, 2},
        fixed_case{A, 800 + 3, u8, 6, lock_in, 57, 3, 0, 6},
        fixed_case{A, 804 + 24, f64, -2.5, lock_in, 59, 3, 0, -2.5},
        fixed_case{A, 836 + 24, f64, 33, lock_in, 61, 3, 0, 33},
        fixed_case{A, 868 + 24, f64, 100, lock_in, 60, 3, 0, 100},
        fixed_case{A, 900 + 3, u8, 3, lock_in, 58, 3, 0, 3},
        fixed_case{A, 904 + 3, u8, 1, pid, 13, 3, 0, 1},
        fixed_case{A, 908 + 3, u8, 7, pid, 0, 3, 0, 7},
        fixed_case{A, 912 + 6, u16, 0x1234, pid, 5, 3, 0, 0x34},
        fixed_case{A, 920 + 3, u8, 9, pid, 12, 3, 0, 9},
        fixed_case{A, 924 + 24, f64, 1.5, pid, 6, 3, 0, 1.5},
        fixed_case{A, 956 + 24, f64, 2.5, pid, 7, 3, 0, 2.5},
        fixed_case{A, 988 + 24, f64, 3.5, pid, 8, 3, 0, 3.5},
        fixed_case{A, 1020 + 24, f64, 4.5, pid, 11, 3, 0, 4.5},
        fixed_case{A, 1052 + 24, f64, 5.5, pid, 2, 3, 0, 5.5},
        fixed_case{A, 1084 + 24, f64, -5.5, pid, 3, 3, 0, -5.5},
        fixed_case{A, 1116 + 24, f64, 6.5, pid, 1, 3, 0, 6.5},
        fixed_case{A, 1148 + 24, f64, 7.5, pid, 4, 3, 0, 7.5},
        fixed_case{A, 1180 + 24, f64, 8.5, pid, 9, 3, 0, 8.5},
        fixed_case{A, 1212 + 24, f64, -8.5, pid, 10, 3, 0, -8.5},
        fixed_case{A, 1244 + 24, f64, 9.5, pid, 14, 3, 0, 9.5},
        fixed_case{A, 1276 + 24, f64, 10.5, pid, 15, 3, 0, 10.5},
        fixed_case{A, 1308, i32, 40000, scope, 1, 0, 0, 40000},
        fixed_case{A, 1308, i32, 40000, fft, 1, 0, 0, 40000},
        fixed_case{A, 1340, i32, 16384, scope, 2, 0, 0, 16384},
        fixed_case{A, 1340, i32, 16384, fft, 2, 0, 0, 16384},
        fixed_case{A, 1372, u8, 3, scope, 0, 0, 0, 3},
        fixed_case{A, 1372, u8, 3, fft, 0, 0, 0, 3},
        fixed_case{A, 1388, u8, 2, lock_in, 0, 0, 0, 2},
        fixed_case{A, 1396, u8, 1, lock_in, 1, 0, 0, 1},
        fixed_case{A, 1412, i32, -70000, lock_in, 2, 0, 0, -70000},
        fixed_case{A, 1444, i32, 12, lock_in, 3, 0, 0, 12},
        fixed_case{A, 2032 + 1, u8, 1, modem, 1, 0, 1, 1},
        fixed_case{A, 2034 + 8, f64, 125.5, modem, 4, 0, 1, 125.5},
        fixed_case{A, 2050 + 1, u8, 2, modem, 6, 0, 1, 2},
        fixed_case{A, 2052 + 8, f64, 0.75, modem, 7, 0, 1, 0.75},
        fixed_case{A, 2068 + 1, u8, 3, modem, 8, 0, 1, 3},
        fixed_case{A, 2070 + 8, f64, 500, modem, 9, 0, 1, 500},
        fixed_case{A, 2086 + 1, u8, 4, modem, 10, 0, 1, 4},
        fixed_case{A, 2088 + 8, f64, 45, modem, 11, 0, 1, 45},
        // The 2360-byte block is read exactly as the 2310-byte one.
        fixed_case{A_long, 12, u8, 1, lock_in, 23, 0, 0, 1},
        fixed_case{A_long, 1444, i32, 77, lock_in, 3, 0, 0, 77},
        fixed_case{A_long, 2088, f64, -30, modem, 11, 0, 0, -30}),
    fixed_case_name);

// Layout B: the first entry of every field it carries.
INSTANTIATE_TEST_SUITE_P(
    layout_b, fixed_layout_test,
    ::testing::Values(
        fixed_case{B, 8, u8, 201, lock_in, 13, 0, 0, 201},
        fixed_case{B, 10, u8, 202, lock_in, 14, 0, 0, 202},
        fixed_case{B, 12, u8, 1, lock_in, 23, 0, 0, 1},
        fixed_case{B, 14, u8, 3, lock_in, 5, 0, 0, 3},
        fixed_case{B, 16, u8, 4, lock_in, 7, 0, 0, 4},
        fixed_case{B, 18, u8, 5, lock_in, 6, 0, 0, 5},
        fixed_case{B, 20, u8, 6, lock_in, 8, 0, 0, 6},
        fixed_case{B, 22, u8, 7, lock_in, 9, 0, 0, 7},
        fixed_case{B, 24, f64, -0.125, lock_in, 10, 0, 0, -0.125},
        fixed_case{B, 40, u8, 2, lock_in, 17, 0, 0, 2},
        fixed_case{B, 42, u8, 3, lock_in, 18, 0, 0, 3},
        fixed_case{B, 44, u8, 1, lock_in, 20, 0, 0, 1},
        fixed_case{B, 46, f64, 1234.5, lock_in, 19, 0, 0, 1234.5},
        fixed_case{B, 62, f64, 99.75, lock_in, 22, 0, 0, 99.75},
        fixed_case{B, 78, u8, 1, lock_in, 21, 0, 0, 1},
        fixed_case{B, 80, u8, 9, lock_in, 25, 0, 0, 9},
        fixed_case{B, 96, u16, 40000, lock_in, 32, 0, 0, 40000},
        fixed_case{B, 128, f64, 1e5, lock_in, 33, 0, 0, 1e5},
        fixed_case{B, 192, f64, 2e5, lock_in, 34, 0, 0, 2e5},
        fixed_case{B, 256, i32, -3, lock_in, 35, 0, 0, -3},
        fixed_case{B, 384, i32, 5, lock_in, 37, 0, 0, 5},
        fixed_case{B, 512, u8, 2, lock_in, 36, 0, 0, 2},
        fixed_case{B, 520, u8, 3, lock_in, 38, 0, 0, 3},
        fixed_case{B, 528, f64, 3e3, lock_in, 39, 0, 0, 3e3},
        fixed_case{B, 656, f64, -45.5, lock_in, 30, 0, 0, -45.5},
        fixed_case{B, 784, u8, 1, lock_in, 26, 0, 0, 1},
        fixed_case{B, 800, u8, 4, lock_in, 27, 0, 0, 4},
        fixed_case{B, 816, u8, 1, lock_in, 29, 0, 0, 1},
        fixed_case{B, 832, f64, 0.01, lock_in, 28, 0, 0, 0.01},
        fixed_case{B, 960, u8, 1, lock_in, 40, 0, 0, 1},
        fixed_case{B, 962, u8, 2, lock_in, 41, 0, 0, 2},
        fixed_case{B, 964, u8, 1, lock_in, 42, 0, 0, 1},
        fixed_case{B, 966, u8, 3, lock_in, 43, 0, 0, 3},
        fixed_case{B, 968, f64, 0.5, lock_in, 44, 0, 0, 0.5},
        fixed_case{B, 984, f64, -0.25, lock_in, 45, 0, 0, -0.25},
        fixed_case{B, 1000, f64, 90, lock_in, 46, 0, 0, 90},
        fixed_case{B, 1016, f64, 180, lock_in, 47, 0, 0, 180},
        fixed_case{B, 1032, u8, 5, lock_in, 50, 0, 0, 5},
        fixed_case{B, 1036, f64, 1.25, lock_in, 52, 0, 0, 1.25},
        fixed_case{B, 1068, f64, 12.5, lock_in, 54, 0, 0, 12.5},
        fixed_case{B, 1100, f64, 10, lock_in, 53, 0, 0, 10},
        fixed_case{B, 1132, u8, 2, lock_in, 51, 0, 0, 2},
        fixed_case{B, 1136, u8, 6, lock_in, 57, 0, 0, 6},
        fixed_case{B, 1140, f64, -2.5, lock_in, 59, 0, 0, -2.5},
        fixed_case{B, 1172, f64, 33, lock_in, 61, 0, 0, 33},
        fixed_case{B, 1204, f64, 100, lock_in, 60, 0, 0, 100},
        fixed_case{B, 1236, u8, 3, lock_in, 58, 0, 0, 3},
        fixed_case{B, 1240, u8, 1, pid, 13, 0, 0, 1},
        fixed_case{B, 1244, u8, 7, pid, 0, 0, 0, 7},
        fixed_case{B, 1248, u16, 0x0102, pid, 5, 0, 0, 2},
        fixed_case{B, 1256, u8, 9, pid, 12, 0, 0, 9},
        fixed_case{B, 1260, f64, 1.5, pid, 6, 0, 0, 1.5},
        fixed_case{B, 1292, f64, 2.5, pid, 7, 0, 0, 2.5},
        fixed_case{B, 1324, f64, 3.5, pid, 8, 0, 0, 3.5},
        fixed_case{B, 1356, f64, 4.5, pid, 11, 0, 0, 4.5},
        fixed_case{B, 1388, f64, 5.5, pid, 2, 0, 0, 5.5},
        fixed_case{B, 1420, f64, -5.5, pid, 3, 0, 0, -5.5},
        fixed_case{B, 1452, f64, 6.5, pid, 1, 0, 0, 6.5},
        fixed_case{B, 1484, f64, 7.5, pid, 4, 0, 0, 7.5},
        fixed_case{B, 1516, f64, 8.5, pid, 9, 0, 0, 8.5},
        fixed_case{B, 1548, f64, -8.5, pid, 10, 0, 0, -8.5},
        fixed_case{B, 1580, f64, 9.5, pid, 14, 0, 0, 9.5},
        fixed_case{B, 1612, f64, 10.5, pid, 15, 0, 0, 10.5},
        fixed_case{B, 1644, i32, 40000, scope, 1, 0, 0, 40000},
        fixed_case{B, 1644, i32, 40000, fft, 1, 0, 0, 40000},
        fixed_case{B, 1676, i32, 16384, scope, 2, 0, 0, 16384},
        fixed_case{B, 1676, i32, 16384, fft, 2, 0, 0, 16384},
        fixed_case{B, 1708, u8, 3, scope, 0, 0, 0, 3},
        fixed_case{B, 1708, u8, 3, fft, 0, 0, 0, 3},
        fixed_case{B, 1724, u8, 2, lock_in, 0, 0, 0, 2},
        fixed_case{B, 1732, u8, 1, lock_in, 1, 0, 0, 1},
        fixed_case{B, 1748, i32, -70000, lock_in, 2, 0, 0, -70000},
        fixed_case{B, 1780, i32, 12, lock_in, 3, 0, 0, 12}),
    fixed_case_name);

// Record fields of both fixed layouts.
struct record_offsets {
    int length, timestamp, x, y, r, theta, x_noise, y_noise, osc_freq, aux_in;
};

class fixed_record_test : public intake_test, public ::testing::WithParamInterface<record_offsets> {};

TEST_P(fixed_record_test, block_record_replaces_lock_in_63)
{
    const record_offsets &o = GetParam();
    QByteArray block(o.length, '\0');
    put(block, 12, u8, 1); // PLL of oscillator 1 locked, 2 not
    put(block, o.timestamp, wire::i32, -2);
    for (int k = 0; k < 8; ++k) {
        put(block, o.x + 8 * k, f64, 10 + k);
        put(block, o.y + 8 * k, f64, 20 + k);
        put(block, o.r + 8 * k, f64, 30 + k);
        put(block, o.theta + 8 * k, f64, 40 + k);
        put(block, o.x_noise + 8 * k, f64, 50 + k);
        put(block, o.y_noise + 8 * k, f64, 60 + k);
    }
    put(block, o.osc_freq, f64, 1e3);
    put(block, o.osc_freq + 8, f64, 2e3);
    for (int k = 0; k < 4; ++k)
        put(block, o.aux_in + 4 * k, wire::f32, 0.5 + k);
    rxy_measure_info_t stale = stored_record();
    stale.status_bit = 1;
    store_record(stale);

    manager.apply_config_block(block);
    const rxy_measure_info_t record = stored_record();
    EXPECT_EQ(uint64_t(record.timestamp), 0xFFFFFFFEu); // u32, zero-extended
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(double(record.x[k]), 10 + k);
        EXPECT_EQ(double(record.y[k]), 20 + k);
        EXPECT_EQ(double(record.r[k]), 30 + k);
        EXPECT_EQ(double(record.theta[k]), 40 + k);
        EXPECT_EQ(double(record.x_noise[k]), 50 + k);
        EXPECT_EQ(double(record.y_noise[k]), 60 + k);
    }
    EXPECT_EQ(double(record.osc_freq[0]), 1e3);
    EXPECT_EQ(double(record.osc_freq[1]), 2e3);
    EXPECT_EQ(int(record.osc_flag[0]), 1);
    EXPECT_EQ(int(record.osc_flag[1]), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(double(record.aux_in[k]), 0.5 + k);
    EXPECT_EQ(int(record.status_bit), 0);
}

INSTANTIATE_TEST_SUITE_P(
    layouts, fixed_record_test,
    ::testing::Values(record_offsets{A, 1612, 1616, 1680, 1744, 1808, 1872, 1936, 2000, 2016},
                      record_offsets{B, 2076, 2080, 2208, 2336, 2464, 2592, 2720, 2848, 2864}),
    [](const ::testing::TestParamInfo<record_offsets> &info) {
        return info.param.length == A ? "layout_a" : "layout_b";
    });

TEST_F(intake_test, layout_b_leaves_level_bars_and_modulation_untouched)
{
    const double bar = 0.75;
    const double depth = 0.3;
    const int32_t enabled = 1;
    device_state_store store;
    for (int channel = 0; channel < 2; ++channel) {
        store.set_lock_in_parameter(&bar, 11, 0, channel);
        store.set_lock_in_parameter(&bar, 12, 0, channel);
        store.set_modem_parameter(&depth, 7, channel);
        store.set_modem_parameter(&enabled, 1, channel);
    }
    QByteArray block(B, '\x5a');
    manager.apply_config_block(block);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(stored(lock_in, 11, 0, channel, true), bar);
        EXPECT_EQ(stored(lock_in, 12, 0, channel, true), bar);
        EXPECT_EQ(stored(modem, 7, 0, channel, true), depth);
        EXPECT_EQ(stored(modem, 1, 0, channel, false), 1);
    }
    EXPECT_EQ(stored(lock_in, 13, 0, 0, false), 0x5a); // the block itself was applied
}

TEST_F(intake_test, layout_a_generation_switches_go_to_their_own_channels)
{
    QByteArray block(A, '\0');
    put(block, 2032, u8, 1);
    put(block, 2033, u8, 0);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(modem, 1, 0, 0, false), 1);
    EXPECT_EQ(stored(modem, 1, 0, 1, false), 0);
}

TEST_F(intake_test, short_blocks_change_nothing_and_an_empty_header_stores_a_zero_record)
{
    rxy_measure_info_t before = stored_record();
    before.r[0] = 42.0;
    store_record(before);
    const int32_t trigger_source = 3;
    device_state_store().set_lock_in_parameter(&trigger_source, 0, 0, 0);

    for (const int length : {0, 1, 29}) {
        manager.apply_config_block(QByteArray(length, '\x01'));
        EXPECT_EQ(double(stored_record().r[0]), 42.0) << length;
        EXPECT_EQ(stored(lock_in, 0, 0, 0, false), 3) << length;
    }

    manager.apply_config_block(sectioned_block({}));
    const rxy_measure_info_t zero = stored_record();
    const rxy_measure_info_t expected{};
    EXPECT_EQ(std::memcmp(&zero, &expected, sizeof zero), 0);
}

// One field of a sectioned block: section k of a kind, offset inside it.
struct section_case {
    int kind;
    int k;
    int offset;
    wire type;
    double value;
    target group;
    int code;
    int index;
    int channel;
    double expected;
};

class sectioned_layout_test : public intake_test, public ::testing::WithParamInterface<section_case> {};

TEST_P(sectioned_layout_test, field_of_section_k_lands_in_entry_k)
{
    const section_case &c = GetParam();
    const std::map<int, int> counts = {{c.kind, c.k + 1}};
    QByteArray block = sectioned_block(counts);
    put(block, section_offset(counts, c.kind, c.k) + c.offset, c.type, c.value);
    manager.apply_config_block(block);
    const bool real = read_as_real(c.type, c.group, c.code);
    EXPECT_EQ(stored(c.group, c.code, c.index, c.channel, real), c.expected);

    manager.apply_config_block(sectioned_block(counts));
    EXPECT_EQ(stored(c.group, c.code, c.index, c.channel, real), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    every_kind, sectioned_layout_test,
    ::testing::Values(
        section_case{1, 2, 10, u8, 2, lock_in, 15, 0, 0, 2},
        section_case{2, 1, 0, u8, 3, lock_in, 5, 0, 1, 3},
        section_case{2, 1, 1, u8, 4, lock_in, 7, 0, 1, 4},
        section_case{2, 1, 2, u8, 5, lock_in, 6, 0, 1, 5},
        section_case{2, 1, 3, u8, 6, lock_in, 8, 0, 1, 6},
        section_case{2, 1, 4, u8, 7, lock_in, 9, 0, 1, 7},
        section_case{2, 1, 5, f64, 0.5, lock_in, 10, 0, 1, 0.5},
        section_case{2, 1, 13, f64, -1.5, lock_in, 11, 0, 1, -1.5},
        section_case{2, 1, 21, f64, 2.5, lock_in, 12, 0, 1, 2.5},
        section_case{2, 1, 29, u8, 1, lock_in, 13, 0, 1, 1},
        section_case{2, 1, 30, u8, 1, lock_in, 14, 0, 1, 1},
        section_case{3, 1, 0, u8, 2, lock_in, 17, 1, 0, 2},
        section_case{3, 1, 1, u8, 3, lock_in, 18, 1, 0, 3},
        section_case{3, 1, 2, u8, 1, lock_in, 20, 1, 0, 1},
        section_case{3, 1, 3, u8, 1, lock_in, 21, 1, 0, 1},
        section_case{3, 1, 4, f64, 1234.5, lock_in, 19, 1, 0, 1234.5},
        section_case{3, 1, 12, f64, 99.75, lock_in, 22, 1, 0, 99.75},
        section_case{3, 1, 20, u8, 1, lock_in, 23, 1, 0, 1},
        section_case{4, 7, 0, u8, 9, lock_in, 25, 7, 0, 9},
        section_case{4, 7, 1, u8, 1, lock_in, 26, 7, 0, 1},
        section_case{4, 7, 2, u16, 65535, lock_in, 32, 7, 0, 65535},
        section_case{4, 7, 4, f64, 1e5, lock_in, 33, 7, 0, 1e5},
        section_case{4, 7, 12, f64, 2e5, lock_in, 34, 7, 0, 2e5},
        section_case{4, 7, 20, f64, -45.5, lock_in, 30, 7, 0, -45.5},
        section_case{4, 7, 28, f64, 0.01, lock_in, 28, 7, 0, 0.01},
        section_case{4, 7, 36, u8, 4, lock_in, 27, 7, 0, 4},
        section_case{4, 7, 37, u8, 1, lock_in, 29, 7, 0, 1},
        section_case{5, 7, 0, u16, 0xFFFD, lock_in, 35, 7, 0, -3}, // s16
        section_case{5, 7, 2, u16, 6, lock_in, 37, 7, 0, 6},
        section_case{5, 7, 4, u8, 2, lock_in, 36, 7, 0, 2},
        section_case{5, 7, 5, u8, 3, lock_in, 38, 7, 0, 3},
        section_case{5, 7, 6, f64, 3e3, lock_in, 39, 7, 0, 3e3},
        section_case{6, 1, 0, u8, 1, lock_in, 40, 0, 1, 1},
        section_case{6, 1, 1, u8, 2, lock_in, 41, 0, 1, 2},
        section_case{6, 1, 2, u8, 1, lock_in, 42, 0, 1, 1},
        section_case{6, 1, 3, u8, 3, lock_in, 43, 0, 1, 3},
        section_case{6, 1, 4, f64, 0.5, lock_in, 44, 0, 1, 0.5},
        section_case{6, 1, 12, f64, -0.25, lock_in, 45, 0, 1, -0.25},
        section_case{6, 1, 20, f64, 90, lock_in, 46, 0, 1, 90},
        section_case{6, 1, 28, f64, 180, lock_in, 47, 0, 1, 180},
        section_case{6, 1, 36, u8, 1, modem, 1, 0, 1, 1},
        section_case{6, 1, 37, f64, 125.5, modem, 4, 0, 1, 125.5},
        section_case{6, 1, 45, u8, 2, modem, 6, 0, 1, 2},
        section_case{6, 1, 46, f64, 0.75, modem, 7, 0, 1, 0.75},
        section_case{6, 1, 54, u8, 3, modem, 8, 0, 1, 3},
        section_case{6, 1, 55, f64, 500, modem, 9, 0, 1, 500},
        section_case{6, 1, 63, u8, 4, modem, 10, 0, 1, 4},
        section_case{6, 1, 64, f64, 45, modem, 11, 0, 1, 45},
        section_case{7, 3, 0, u8, 5, lock_in, 50, 3, 0, 5},
        section_case{7, 3, 1, f64, 1.25, lock_in, 52, 3, 0, 1.25},
        section_case{7, 3, 9, f64, 12.5, lock_in, 54, 3, 0, 12.5},
        section_case{7, 3, 17, f64, 10, lock_in, 53, 3, 0, 10},
        section_case{7, 3, 25, u8, 2, lock_in, 51, 3, 0, 2},
        section_case{8, 3, 0, u8, 6, lock_in, 57, 3, 0, 6},
        section_case{8, 3, 1, f64, -2.5, lock_in, 59, 3, 0, -2.5},
        section_case{8, 3, 9, f64, 33, lock_in, 61, 3, 0, 33},
        section_case{8, 3, 17, f64, 100, lock_in, 60, 3, 0, 100},
        section_case{8, 3, 25, u8, 3, lock_in, 58, 3, 0, 3},
        section_case{9, 3, 0, u8, 1, pid, 13, 3, 0, 1},
        section_case{9, 3, 1, u8, 7, pid, 0, 3, 0, 7},
        section_case{9, 3, 2, u16, 0x1234, pid, 5, 3, 0, 0x34},
        section_case{9, 3, 4, u8, 9, pid, 12, 3, 0, 9},
        section_case{9, 3, 5, f64, 1.5, pid, 6, 3, 0, 1.5},
        section_case{9, 3, 13, f64, 2.5, pid, 7, 3, 0, 2.5},
        section_case{9, 3, 21, f64, 3.5, pid, 8, 3, 0, 3.5},
        section_case{9, 3, 29, f64, 4.5, pid, 11, 3, 0, 4.5},
        section_case{9, 3, 37, f64, 5.5, pid, 2, 3, 0, 5.5},
        section_case{9, 3, 45, f64, -5.5, pid, 3, 3, 0, -5.5},
        section_case{9, 3, 53, f64, 6.5, pid, 1, 3, 0, 6.5},
        section_case{9, 3, 61, f64, 7.5, pid, 4, 3, 0, 7.5},
        section_case{9, 3, 69, f64, 8.5, pid, 9, 3, 0, 8.5},
        section_case{9, 3, 77, f64, -8.5, pid, 10, 3, 0, -8.5},
        section_case{9, 3, 85, f64, 9.5, pid, 14, 3, 0, 9.5},
        section_case{9, 3, 93, f64, 10.5, pid, 15, 3, 0, 10.5},
        section_case{10, 0, 0, i32, 40000, scope, 1, 0, 0, 40000},
        section_case{10, 0, 0, i32, 40000, fft, 1, 0, 0, 40000},
        section_case{10, 0, 4, i32, 16384, scope, 2, 0, 0, 16384},
        section_case{10, 0, 4, i32, 16384, fft, 2, 0, 0, 16384},
        section_case{10, 0, 8, u16, 0x0203, scope, 0, 0, 0, 3},
        section_case{10, 0, 8, u16, 0x0203, fft, 0, 0, 0, 3},
        section_case{11, 0, 0, i32, -70000, lock_in, 2, 0, 0, -70000},
        section_case{11, 0, 4, i32, 12, lock_in, 3, 0, 0, 12},
        section_case{11, 0, 9, u8, 2, lock_in, 0, 0, 0, 2},
        section_case{11, 0, 10, u8, 1, lock_in, 1, 0, 0, 1}),
    [](const ::testing::TestParamInfo<section_case> &info) {
        const section_case &c = info.param;
        return "kind_" + std::to_string(c.kind) + "_at_" + std::to_string(c.offset) + "_" + group_name(c.group)
               + "_" + std::to_string(c.code);
    });

// The instrument has one raw-sample source: every layout reports it where
// both the oscilloscope and the FFT read it back.
TEST_F(intake_test, raw_sample_source_sets_the_source_of_both_tools_in_every_layout)
{
    device_state_store store;
    const int32_t fft_source = 7;
    store.set_fft_parameter(&fft_source, 0);
    const std::map<int, int> counts = {{10, 1}};
    QByteArray block = sectioned_block(counts);
    put(block, section_offset(counts, 10, 0) + 8, u16, 3);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(scope, 0, 0, 0, false), 3);
    EXPECT_EQ(stored(fft, 0, 0, 0, false), 3);

    for (const auto &[length, offset] : {std::pair{A, 1372}, std::pair{B, 1708}}) {
        store.set_fft_parameter(&fft_source, 0);
        QByteArray fixed(length, '\0');
        put(fixed, offset, u8, 2);
        manager.apply_config_block(fixed);
        EXPECT_EQ(stored(scope, 0, 0, 0, false), 2) << length;
        EXPECT_EQ(stored(fft, 0, 0, 0, false), 2) << length;
    }
}

// The record rate a block reports is read where the store takes it from,
// in every layout, and only from what the block holds: the analysis judges
// the stream's spacing by it where the block stands.
TEST(reported_rate_divider, is_read_where_each_layout_holds_it_and_nowhere_else)
{
    const std::map<int, int> trigger_after_others = {{2, 2}, {4, 1}, {11, 2}};
    QByteArray sectioned = sectioned_block(trigger_after_others);
    put(sectioned, section_offset(trigger_after_others, 11, 0), i32, 2000);
    put(sectioned, section_offset(trigger_after_others, 11, 1), i32, 5); // later sections are skipped
    const std::map<int, int> no_trigger = {{2, 2}};
    const QByteArray without = sectioned_block(no_trigger);
    const std::map<int, int> trigger = {{11, 1}};
    QByteArray cut = sectioned_block(trigger);
    put(cut, section_offset(trigger, 11, 0), i32, 1000);
    cut.chop(1);
    QByteArray zero = sectioned_block(trigger);
    QByteArray negative = sectioned_block(trigger);
    put(negative, section_offset(trigger, 11, 0), i32, -3);
    QByteArray layout_a(A, '\0');
    put(layout_a, 1412, i32, 10000);
    QByteArray layout_a_long(A_long, '\0');
    put(layout_a_long, 1412, i32, 340);
    QByteArray layout_b(B, '\0');
    put(layout_b, 1748, i32, 10);
    const struct {
        const char *name;
        QByteArray block;
        std::optional<quint32> divider;
    } cases[] = {
        {"sectioned, after sections of other kinds", sectioned, 2000u},
        {"sectioned, no trigger section", without, std::nullopt},
        {"sectioned, the trigger section cut short", cut, std::nullopt},
        {"a divider of 0", zero, std::nullopt},
        {"a negative divider", negative, std::nullopt},
        {"layout A", layout_a, 10000u},
        {"layout A, long", layout_a_long, 340u},
        {"layout B", layout_b, 10u},
        {"shorter than any layout", QByteArray(29, '\x10'), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(data_base_save_load_manager::reported_rate_divider(c.block), c.divider) << c.name;
}

TEST_F(intake_test, sections_of_all_kinds_follow_each_other_in_kind_order)
{
    // Two signal inputs, two oscillators, one PID and one record section: a
    // field at the end of each must be found after everything before it.
    const std::map<int, int> counts = {{2, 2}, {3, 2}, {9, 1}, {13, 1}};
    QByteArray block = sectioned_block(counts);
    put(block, section_offset(counts, 2, 1) + 30, u8, 1);
    put(block, section_offset(counts, 3, 1) + 20, u8, 1);
    put(block, section_offset(counts, 9, 0) + 93, f64, -7.25);
    put(block, section_offset(counts, 13, 0) + 52, f64, 4321.0);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(lock_in, 14, 0, 1, false), 1);
    EXPECT_EQ(stored(lock_in, 23, 1, 0, false), 1);
    EXPECT_EQ(stored(pid, 15, 0, 0, true), -7.25);
    EXPECT_EQ(double(stored_record().osc_freq[0]), 4321.0);
}

TEST_F(intake_test, repeated_and_surplus_sections_apply_as_the_layout_says)
{
    // Kind 1 sections overwrite each other; only the first kind-10 section
    // counts; a third signal input is beyond the store and is skipped, yet
    // the oscillator section after it is still found.
    const std::map<int, int> counts = {{1, 3}, {2, 3}, {3, 1}, {10, 2}};
    QByteArray block = sectioned_block(counts);
    for (int k = 0; k < 3; ++k) {
        put(block, section_offset(counts, 1, k) + 10, u8, 1 + k);
        put(block, section_offset(counts, 2, k) + 0, u8, 10 + k);
    }
    put(block, section_offset(counts, 3, 0) + 4, f64, 777.0);
    put(block, section_offset(counts, 10, 0) + 4, i32, 4096);
    put(block, section_offset(counts, 10, 1) + 4, i32, 65536);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(lock_in, 15, 0, 0, false), 3);
    EXPECT_EQ(stored(lock_in, 5, 0, 0, false), 10);
    EXPECT_EQ(stored(lock_in, 5, 0, 1, false), 11);
    EXPECT_EQ(stored(lock_in, 19, 0, 0, true), 777.0);
    EXPECT_EQ(stored(scope, 2, 0, 0, false), 4096);
    EXPECT_EQ(stored(fft, 2, 0, 0, false), 4096);
}

TEST_F(intake_test, record_sections_fill_their_demodulator_and_aux_entries_only)
{
    device_state_store store;
    const int32_t locked = 1;
    const int32_t unlocked = 0;
    store.set_lock_in_parameter(&locked, 23, 0, 0);
    store.set_lock_in_parameter(&unlocked, 23, 1, 0);
    // One record section, nine would overrun the record; five AUX sections likewise.
    for (const int sections : {1, 9}) {
        const std::map<int, int> counts = {{13, sections}, {14, 5}};
        QByteArray block = sectioned_block(counts);
        for (int k = 0; k < sections; ++k) {
            const int at = section_offset(counts, 13, k);
            put(block, at, wire::i32, 1000 + k);
            for (int field = 0; field < 7; ++field)
                put(block, at + 4 + 8 * field, f64, 100 * (k + 1) + field);
        }
        for (int k = 0; k < 5; ++k)
            put(block, section_offset(counts, 14, k), f64, 0.25 * (k + 1));
        manager.apply_config_block(block);

        const rxy_measure_info_t record = stored_record();
        EXPECT_EQ(uint64_t(record.timestamp), 1000u);
        const auto expected = [sections](int k, int field) { return k < sections ? 100.0 * (k + 1) + field : 0.0; };
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(double(record.x[k]), expected(k, 0)) << sections << k;
            EXPECT_EQ(double(record.y[k]), expected(k, 1)) << sections << k;
            EXPECT_EQ(double(record.r[k]), expected(k, 2)) << sections << k;
            EXPECT_EQ(double(record.theta[k]), expected(k, 3)) << sections << k;
            EXPECT_EQ(double(record.x_noise[k]), expected(k, 4)) << sections << k;
            EXPECT_EQ(double(record.y_noise[k]), expected(k, 5)) << sections << k;
        }
        EXPECT_EQ(double(record.osc_freq[0]), 106.0);
        EXPECT_EQ(double(record.osc_freq[1]), sections > 1 ? 206.0 : 0.0);
        // Oscillator flags are the store's PLL flags, for sections 0 and 1 only.
        EXPECT_EQ(int(record.osc_flag[0]), 1);
        EXPECT_EQ(int(record.osc_flag[1]), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(double(record.aux_in[k]), 0.25 * (k + 1));
    }
}

// A block that is shorter than its header or its counts announce.
struct truncated_case {
    const char *name;
    int count_words;       // N of the header
    int announced_inputs;  // kind-2 sections in the counts
    int present_bytes;     // bytes kept from the front of the whole block (-1: all)
    int inputs_applied;    // whole kind-2 sections expected in the store
    bool record_stored;
};

class truncated_block_test : public intake_test, public ::testing::WithParamInterface<truncated_case> {};

TEST_P(truncated_block_test, applies_whole_sections_and_nothing_past_the_end)
{
    const truncated_case &c = GetParam();
    for (int channel = 0; channel < 2; ++channel) {
        const int32_t old_source = 99;
        device_state_store().set_lock_in_parameter(&old_source, 5, 0, channel);
    }
    rxy_measure_info_t old_record = stored_record();
    old_record.r[3] = 55.0;
    store_record(old_record);

    const std::map<int, int> counts = {{2, c.announced_inputs}};
    QByteArray block = sectioned_block(counts, c.count_words);
    for (int k = 0; k < c.announced_inputs; ++k)
        put(block, section_offset(counts, 2, k, c.count_words), u8, 1 + k);
    if (c.present_bytes >= 0)
        block.truncate(c.present_bytes);
    // A block in a larger buffer: the bytes after it must never be read.
    QByteArray storage = block + QByteArray(64, '');
    manager.apply_config_block(QByteArray::fromRawData(storage.constData(), block.size()));

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(stored(lock_in, 5, 0, channel, false), channel < c.inputs_applied ? 1 + channel : 99) << channel;
    EXPECT_EQ(double(stored_record().r[3]), c.record_stored ? 0.0 : 55.0);
}

INSTANTIATE_TEST_SUITE_P(
    lying_blocks, truncated_block_test,
    ::testing::Values(
        // 30-byte header, two 31-byte sections: 92 bytes when whole.
        truncated_case{"whole", 14, 2, -1, 2, true},
        truncated_case{"cut_inside_second_section", 14, 2, 30 + 31 + 20, 1, false},
        truncated_case{"cut_inside_first_section", 14, 2, 30 + 10, 0, false},
        truncated_case{"counts_announce_more_than_sent", 14, 2, 30 + 31, 1, false},
        truncated_case{"header_longer_than_block", 200, 2, 60, 0, false},
        // N = 2: only kinds 1 and 2 have count words; the sections follow at byte 6.
        truncated_case{"short_header", 2, 2, -1, 2, true}),
    [](const ::testing::TestParamInfo<truncated_case> &info) { return std::string(info.param.name); });

TEST_F(intake_test, only_the_low_four_bits_of_a_count_word_count)
{
    QByteArray block = sectioned_block({{2, 1}});
    qToLittleEndian<quint16>(0xFFF1, block.data() + 4); // count word of kind 2
    put(block, section_offset({{2, 1}}, 2, 0), u8, 6);
    manager.apply_config_block(block);
    EXPECT_EQ(stored(lock_in, 5, 0, 0, false), 6);
}

TEST_F(intake_test, identity_strings_pass_through_to_the_store)
{
    manager.set_device_string(QStringLiteral("DA2011"), 0);
    EXPECT_EQ(manager.get_device_string(0), QStringLiteral("DA2011"));
    EXPECT_EQ(device_state_store().get_device_string(0), QStringLiteral("DA2011"));
}

} // namespace
