#pragma once

#include <QtGlobal>

#include <optional>

// Whether the store reports what the instrument runs since a command the
// console sent: from the second configuration block the instrument wrote
// after it (the first may have left before the command came), however late
// that comes. When a block was written the link tells (newest_config_block);
// where it cannot, every block that came after the command counts.
class blocks_after_command
{
public:
    // A command went out now: the reports wait for blocks written after it.
    void sent();
    // A look at the store's blocks: true while they are of before the last
    // command sent; false from the second block written after it on.
    bool waiting();

private:
    // The store's count of blocks at the last look.
    quint64 blocks_seen = 0;
    // The moment the command was sent, and the blocks written after it so
    // far; none once the reports count again.
    struct command_mark {
        qint64 sent_ns = 0;
        int blocks_after = 0;
    };
    std::optional<command_mark> command;
};
