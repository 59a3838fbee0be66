#pragma once

// Field tables of the parameter groups, indexed by code: type and, for array
// fields, the number of elements the index addresses.

#include "model/parameter_table.h"

namespace parameter_layouts {

constexpr parameter_type u8 = parameter_type::u8;
constexpr parameter_type i32 = parameter_type::i32;
constexpr parameter_type u32 = parameter_type::u32;
constexpr parameter_type f64 = parameter_type::f64;
constexpr parameter_type f64_from_i32 = parameter_type::f64_from_i32;
constexpr parameter_type none = parameter_type::none;

constexpr int oscillators = 2;
constexpr int ref_inputs = 2;
constexpr int demodulators = 8;
constexpr int ch_outputs = 4;
constexpr int aux_outputs = 4;
constexpr int scope_sources = 2;
constexpr int swept_parameters = 4;

// One lock-in channel record. Code 63 (the newest demodulator record) is held
// beside the table.
inline constexpr parameter_field lock_in[] = {
    {u8, 0}, {u8, 0}, {i32, 0}, {i32, 0}, {u8, 0},                  // 0-4 trigger, record switch
    {u8, 0}, {u8, 0}, {u8, 0}, {u8, 0}, {u8, 0},                    // 5-9 signal input
    {f64, 0}, {f64, 0}, {f64, 0}, {u8, 0}, {u8, 0},                 // 10-14 scale, bar, overloads
    {u8, 0}, {u8, 0},                                               // 15 loop bandwidth, 16 spare
    {u8, oscillators}, {u8, oscillators}, {f64, oscillators},       // 17-19
    {u8, ref_inputs}, {u8, ref_inputs},                             // 20-21
    {f64, oscillators}, {u8, oscillators}, {u8, 0},                 // 22-24
    {u8, demodulators}, {u8, demodulators}, {u8, demodulators},     // 25-27
    {f64, demodulators}, {u8, demodulators}, {f64, demodulators},   // 28-30
    {u8, demodulators}, {i32, demodulators}, {f64, demodulators},   // 31-33
    {f64, demodulators}, {f64_from_i32, demodulators},              // 34-35
    {u8, demodulators}, {f64_from_i32, demodulators},               // 36-37
    {u8, demodulators}, {f64, demodulators},                        // 38-39
    {u8, 0}, {u8, 0}, {u8, 0}, {u8, 0},                             // 40-43 sine output
    {f64, 0}, {f64, 0}, {f64, 0}, {f64, 0}, {u8, 0}, {u8, 0},       // 44-49
    {u8, ch_outputs}, {u8, ch_outputs}, {f64, ch_outputs},          // 50-52
    {f64, ch_outputs}, {f64, ch_outputs}, {u8, ch_outputs},         // 53-55
    {u8, 0},                                                        // 56 spare
    {u8, aux_outputs}, {u8, aux_outputs}, {f64, aux_outputs},       // 57-59
    {f64, aux_outputs}, {f64, aux_outputs}, {u8, aux_outputs},      // 60-62
    {none, 0},                                                      // 63
};

inline constexpr parameter_field oscilloscope[] = {
    {i32, scope_sources}, {i32, 0}, {i32, 0}, {i32, 0}, {f64, 0}, {i32, 0}, {i32, 0},
};

inline constexpr parameter_field fft[] = {
    {i32, 0}, {i32, 0}, {i32, 0}, {i32, 0}, {i32, 0}, {i32, 0},
};

// Every PID code is an array of four; the table is addressed by PID index.
inline constexpr parameter_field pid[] = {
    {u8, 4}, {f64, 4}, {f64, 4}, {f64, 4}, {f64, 4}, {u8, 4}, {f64, 4}, {f64, 4},
    {f64, 4}, {f64, 4}, {f64, 4}, {f64, 4}, {u8, 4}, {u8, 4}, {f64, 4}, {f64, 4},
};

inline constexpr parameter_field sweeper[] = {
    {u8, 0}, {u8, 0}, {u8, 0},
    {f64, swept_parameters}, {f64, swept_parameters}, {f64, swept_parameters},
    {f64, swept_parameters}, {u8, swept_parameters}, {f64, swept_parameters},
};

// One modulation channel record of the parameter store.
inline constexpr parameter_field modem[] = {
    {u32, 0}, {u32, 0}, {u32, 0}, {u32, 0}, {f64, 0}, {u32, 0},
    {u32, 0}, {f64, 0}, {u32, 0}, {f64, 0}, {u32, 0}, {f64, 0},
};

// One modulation channel record of the spare signalling store: the parameter
// store's record without its code 1.
inline constexpr parameter_field sys_modem[] = {
    {u32, 0}, {u32, 0}, {u32, 0}, {f64, 0}, {u32, 0},
    {u32, 0}, {f64, 0}, {u32, 0}, {f64, 0}, {u32, 0}, {f64, 0},
};

// Lock-in codes that exist per signal input (5-14) or per sine output
// (40-49) use channel records 0 and 1; all others record 0 only.
constexpr bool lock_in_code_has_channel(int code)
{
    return (code >= 5 && code <= 14) || (code >= 40 && code <= 49);
}

} // namespace parameter_layouts
