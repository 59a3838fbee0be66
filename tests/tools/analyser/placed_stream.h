#pragma once

// A hand-made stream of one connection as the link hands it to the chart
// windows: record batches that tell the configuration blocks of the stream
// before them, and the blocks themselves (the instrument's reports), counted
// into the store with their place, in stream order.

#include "link/app_measure_signal_info_t.h"
#include "model/newest_config_block.h"

#include <QVector>
#include <QtGlobal>

class placed_stream
{
public:
    // A batch of the records that follow the blocks so far.
    template <typename record_type>
    app_measure_batch_ptr batch(const QVector<record_type> &records) const
    {
        return batch_after(records, blocks);
    }
    // A batch of records that stood after `blocks_before` blocks: one still
    // on its way when later blocks reached the store.
    template <typename record_type>
    static app_measure_batch_ptr batch_after(const QVector<record_type> &records, quint64 blocks_before)
    {
        app_measure_batch_ptr made = make_measure_batch(measure_record_kind<record_type>::type, records.constData(),
                                                        size_t(records.size()), sizeof(record_type));
        made->blocks_before = uint32_t(blocks_before);
        return made;
    }
    // The next block reaches the store, with the values set in it before.
    void report() { newest_config_block::count(newest_config_block::stream_place{connection, ++blocks, 0}); }
    quint64 reports() const { return blocks; }

private:
    quint64 connection = 1;
    quint64 blocks = 0;
};
