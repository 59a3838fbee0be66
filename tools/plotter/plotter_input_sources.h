#pragma once

#include "toolkit/read_back_filter.h"

#include <array>

class device_state_store;

// The input sources that decide whether a plotter graph shows volts or
// amperes: the source setting (lock-in code 5) of signal inputs 1 and 2 as
// the store reports it, taken over on the sixth running tick in a row that
// reports a differing code. With one signal input, input 2 follows input 1.
class plotter_input_sources
{
public:
    static constexpr int stored_inputs = 2;

    // Reads the store for the first input_count inputs (at most two); true
    // when a changed source was taken over in this call.
    bool update(const device_state_store &store, int input_count);
    int applied(int input) const { return applied_sources.at(std::size_t(input)); }
    // The counts start again; the applied sources stay.
    void reset() { filter.reset(); }

    // The sources as the store holds them now, input 2 copying input 1 when
    // the instrument has one input.
    static std::array<int, stored_inputs> stored(const device_state_store &store, int input_count);

private:
    read_back_filter filter;
    std::array<int, stored_inputs> applied_sources{};
};
