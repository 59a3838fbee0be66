/*
 * Tells whether the newest config block was produced after the last command sent. sent() records
 * the text and time, and waiting() is then polled until a block, the report or an unwritten
 * command line ends the wait.
 */
#include "tools/analyser/blocks_after_command.h"

#include "model/newest_config_block.h"

#include <chrono>
#include <utility>

namespace {

qint64 steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void blocks_after_command::sent(const QString &text)
{
    blocks_seen = newest_config_block::read().block;
    command = command_mark{text, steady_ns(), std::nullopt};
}

bool blocks_after_command::waiting(bool report_shows_pick)
{
    const newest_config_block::entry newest = newest_config_block::read();
    // Updated before the early return, so blocks that arrive while no command is held are not
    // counted as new later.
    const bool came = newest.block != std::exchange(blocks_seen, newest.block);
    if (!command)
        return false;
    if (report_shows_pick) {
        command.reset();
        return false;
    }
    // Looked up again on each poll until the ledger knows the line.
    if (!command->line)
        command->line = command_ledger::of_link().line_with_text(command->text, command->sent_ns);
    bool after = false;
    if (command->line && !command->line->written) {
        after = true; // never written: nothing to wait for
    } else if (!newest.place || !command->line) {
        after = came && !newest.place;
    } else {
        const newest_config_block::stream_place &place = *newest.place;
        after = place.connection > command->line->connection
            || (place.connection == command->line->connection && place.lines_taken >= command->line->number);
    }
    if (!after)
        return true;
    command.reset();
    return false;
}
