#pragma once

#include "link/command_ledger.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Whether the store reports what the instrument runs since a command the
// console sent: from the first configuration block that came after the
// status line of the command's line (command_ledger), however slow the link,
// or from a report that shows what the command set: the instrument runs it
// now, and where a status line went missing the count may never reach the
// command's line. A block the link did not place counts once it came after
// the command.
class blocks_after_command
{
public:
    // The command `text` was handed to the link now.
    void sent(const QString &text);
    // A look at the store's blocks: true while they are of before the last
    // command sent and the report does not show what it set.
    bool waiting(bool report_shows_pick = false);

private:
    // The store's count of blocks at the last look.
    quint64 blocks_seen = 0;
    struct command_mark {
        QString text;
        qint64 sent_ns = 0;
        // Its line once written (or dropped).
        std::optional<command_ledger::found_line> line;
    };
    std::optional<command_mark> command;
};
