#include "tools/analyser/blocks_after_command.h"

#include "model/newest_config_block.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

qint64 steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void blocks_after_command::sent()
{
    blocks_seen = newest_config_block::read().block;
    command = command_mark{steady_ns(), 0};
}

bool blocks_after_command::waiting()
{
    const newest_config_block::entry newest = newest_config_block::read();
    const quint64 came = newest.block - std::exchange(blocks_seen, newest.block);
    if (!command)
        return false;
    if (came > 0) {
        const std::optional<qint64> &left_ns = newest.departure_ns;
        if (!left_ns)
            command->blocks_after += int(std::min<quint64>(came, 2));
        else if (*left_ns > command->sent_ns)
            ++command->blocks_after;
    }
    if (command->blocks_after < 2)
        return true;
    command.reset();
    return false;
}
