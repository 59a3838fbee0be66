#pragma once

#include "lockin/measure_batch_intake.h"
#include "model/newest_config_block.h"

#include <QVector>
#include <QtGlobal>

// Which of the instrument's configuration blocks (its reports) came after
// which record, by the stream's order alone. A record knows the blocks of
// its connection that stood before it (its batch's blocks_before); the store
// knows where its newest block stood (newest_config_block). Blocks reach the
// store on their own thread, ahead of or behind the records a window holds,
// so no time of arrival orders them: only these numbers do.
class report_order
{
public:
    // Where a record stood: the connection the store's newest block was of
    // when the window took the record (records and blocks of a connection
    // come in one stream, and the store moves to a new one with its first
    // block), and the blocks of it before the record. Where the store holds
    // no placed block (connection 0: blocks counted by other hands than the
    // link's), the store's count of blocks as the record came orders alone.
    struct place {
        quint64 connection = 0;
        quint64 blocks_before = 0;
        quint64 store_blocks = 0;
    };

    // The tag a window gives a batch as it comes (measure_batch_intake::add).
    static quint64 arrival_tag();
    // The places of the records of one take, whose batches begin at `starts`.
    class taken
    {
    public:
        taken() = default;
        explicit taken(const QVector<measure_batch_intake_base::batch_start> &starts);
        place at(qsizetype index) const;
        // The first index of [first, end) whose record stands at or after
        // `from`; `end` for none.
        qsizetype first_at_or_after(const place &from, qsizetype first, qsizetype end) const;

    private:
        QVector<measure_batch_intake_base::batch_start> starts;
        quint64 connection = 0;
    };

    // The first place after the store's newest report: what stands there or
    // later the instrument sent after it.
    static place after_newest();
    // The first place after the report `counted` read of the store.
    static place after(const newest_config_block::entry &counted);
    // The first place after the report that came next after `record`.
    static place after_next_report(const place &record);
    // The store holds a report the instrument sent after a record at `record`.
    static bool reported_after(const place &record);
    static bool at_or_after(const place &record, const place &from);
};
