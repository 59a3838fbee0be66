/*
 * Puts records and configuration blocks in one order by comparing places. A taken turns the batch
 * starts of one take into a place for a record, and the after functions turn a block into the
 * first place behind it. The connection decides first, then the blocks within it; where a
 * connection is unknown, the store's own count decides instead.
 */
#include "tools/analyser/report_order.h"

#include "model/newest_config_block.h"

#include <algorithm>

quint64 report_order::arrival_tag()
{
    return newest_config_block::read().block;
}

report_order::taken::taken(const QVector<measure_batch_intake_base::batch_start> &starts) : starts(starts)
{
    const newest_config_block::entry newest = newest_config_block::read();
    connection = newest.place ? newest.place->connection : 0;
}

report_order::place report_order::taken::at(qsizetype index) const
{
    // This needs starts sorted by index: with batches at 0, 5 and 9, index 7 finds the one at 9
    // and steps back to the one at 5.
    const auto after = std::upper_bound(
        starts.begin(), starts.end(), index,
        [](qsizetype wanted, const measure_batch_intake_base::batch_start &start) { return wanted < start.index; });
    if (after == starts.begin())
        return {connection, 0, 0};
    return {connection, std::prev(after)->blocks_before, std::prev(after)->arrival_tag};
}

// A batch's records share its place, and places only grow along a take.
qsizetype report_order::taken::first_at_or_after(const place &from, qsizetype first, qsizetype end) const
{
    // The range may begin inside a batch, so its first record is tested by itself; after it, a
    // place can change only where a batch starts.
    if (first >= end || at_or_after(at(first), from))
        return first;
    for (const measure_batch_intake_base::batch_start &start : starts) {
        if (start.index > first && start.index < end && at_or_after(at(start.index), from))
            return start.index;
    }
    return end;
}

report_order::place report_order::after_newest()
{
    return after(newest_config_block::read());
}

report_order::place report_order::after(const newest_config_block::entry &newest)
{
    if (!newest.place)
        return {0, 0, newest.block};
    // A block of sequence 7 gives blocks_before 7: a record with 7 blocks before it passes
    // at_or_after, and reported_after asks for sequence 8 before it calls that record reported.
    return {newest.place->connection, newest.place->sequence, newest.block};
}

report_order::place report_order::after_next_report(const place &record)
{
    // Both counts go up by one, so the result fits whichever of them at_or_after compares.
    return {record.connection, record.blocks_before + 1, record.store_blocks + 1};
}

bool report_order::reported_after(const place &record)
{
    const newest_config_block::entry newest = newest_config_block::read();
    if (!newest.place || record.connection == 0)
        return newest.block > record.store_blocks;
    if (newest.place->connection != record.connection)
        return newest.place->connection > record.connection;
    return newest.place->sequence > record.blocks_before;
}

bool report_order::at_or_after(const place &record, const place &from)
{
    if (record.connection == 0 || from.connection == 0)
        return record.store_blocks >= from.store_blocks;
    if (record.connection != from.connection)
        return record.connection > from.connection;
    return record.blocks_before >= from.blocks_before;
}
