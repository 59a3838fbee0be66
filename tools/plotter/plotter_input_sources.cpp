/*
 * Tracks the source setting of up to two signal inputs in two ways. The update path offers each
 * stored reading to the read-back filter together with the applied one, and replaces the applied
 * one only when the filter agrees. The other path returns the stored readings at once and touches
 * neither the filter nor the applied sources.
 */
#include "tools/plotter/plotter_input_sources.h"

#include "model/device_state_store.h"

#include <algorithm>

namespace {

constexpr unsigned source_kind = 0;

int stored_source(const device_state_store &store, int input)
{
    int32_t source = 0;
    store.get_lock_in_parameter(&source, cfg_lock_in_input_source, 0, input);
    return source;
}

} // namespace

bool plotter_input_sources::update(const device_state_store &store, int input_count)
{
    const int inputs = std::min(input_count, stored_inputs);
    bool changed = false;
    for (int input = 0; input < inputs; ++input) {
        const int reported = stored_source(store, input);
        int &shown = applied_sources[std::size_t(input)];
        if (filter.offer(source_kind, unsigned(input), shown, reported)) {
            shown = reported;
            changed = true;
        }
    }
    // With one input the loop fills only slot 0, so slot 1 is copied for readers that ask for
    // input 2.
    if (changed && inputs == 1)
        applied_sources[1] = applied_sources[0];
    return changed;
}

std::array<int, plotter_input_sources::stored_inputs> plotter_input_sources::stored(const device_state_store &store,
                                                                                    int input_count)
{
    std::array<int, stored_inputs> sources{};
    const int inputs = std::min(input_count, stored_inputs);
    for (int input = 0; input < inputs; ++input)
        sources[std::size_t(input)] = stored_source(store, input);
    if (inputs == 1)
        sources[1] = sources[0];
    return sources;
}
