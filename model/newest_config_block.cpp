/*
 * Keeps one process-wide entry for the newest configuration block. count() and read() both reach
 * the store under the same lock, so a reader never sees the count from one count() call paired
 * with the place from another.
 */
#include "model/newest_config_block.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"

#include <mutex>

namespace {

struct placed_block {
    std::mutex lock;
    newest_config_block::entry newest;
};

placed_block &placed()
{
    static placed_block shared;
    return shared;
}

std::array<int32_t, newest_config_block::kept_inputs> stored_input_sources(const device_state_store &store)
{
    std::array<int32_t, newest_config_block::kept_inputs> sources{};
    for (int input = 0; input < newest_config_block::kept_inputs; ++input)
        store.get_lock_in_parameter(&sources[std::size_t(input)], cfg_lock_in_input_source, 0, input);
    return sources;
}

} // namespace

void newest_config_block::count(std::optional<stream_place> place)
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    device_state_store store;
    store.count_config_block();
    p.newest = {store.config_block_count(), place, stored_input_sources(store)};
}

// A block counted into the store by other hands (a test) has no place.
newest_config_block::entry newest_config_block::read()
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    const device_state_store store;
    const quint64 blocks = store.config_block_count();
    // A count other than the kept one means the store counted a block without count(), so the kept
    // place no longer applies. Zero is left out because a fresh entry also holds 0 and would hide
    // the sources now in the store.
    if (blocks > 0 && p.newest.block == blocks)
        return p.newest;
    return {blocks, std::nullopt, stored_input_sources(store)};
}

void newest_config_block::reset_for_tests()
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    p.newest = {};
}
