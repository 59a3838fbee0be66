#include "model/newest_config_block.h"

#include "model/device_state_store.h"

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

} // namespace

void newest_config_block::count(std::optional<stream_place> place)
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    device_state_store store;
    store.count_config_block();
    p.newest = {store.config_block_count(), place};
}

// A block counted into the store by other hands (a test) has no place.
newest_config_block::entry newest_config_block::read()
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    const quint64 blocks = device_state_store().config_block_count();
    return p.newest.block == blocks ? p.newest : entry{blocks, std::nullopt};
}

void newest_config_block::reset_for_tests()
{
    placed_block &p = placed();
    std::lock_guard<std::mutex> hold(p.lock);
    p.newest = {};
}
