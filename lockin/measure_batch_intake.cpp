/*
 * Queues shared batch pointers on arrival and leaves their records in place until a read walks the
 * queue. The held count is kept equal to the sum of the batch counts less the records cut from the
 * front batch, so every change to the queue must update the queue, the cut and the count together.
 * Taking is a read followed by a discard.
 */
#include "lockin/measure_batch_intake.h"

#include "model/app_log.h"

#include <algorithm>

measure_batch_intake_base::measure_batch_intake_base(const QString &window_name, qsizetype bound_records,
                                                     int32_t kind, size_t record_bytes)
    : window_name(window_name)
    , bound_records(std::max<qsizetype>(1, bound_records))
    , kind(kind)
    , record_bytes(record_bytes)
{
}

qsizetype measure_batch_intake_base::records_in(const app_measure_batch_ptr &batch, int32_t kind,
                                                size_t record_bytes)
{
    if (!batch || batch->type != kind || uint64_t(batch->size) < uint64_t(batch->count) * record_bytes)
        return 0;
    return qsizetype(batch->count);
}

void measure_batch_intake_base::add_batch(const app_measure_batch_ptr &batch, quint64 arrival_tag)
{
    const qsizetype count = records_in(batch, kind, record_bytes);
    // Empty batches never enter the queue, so each queued batch has at least one record left.
    if (count == 0)
        return;
    batches.push_back({batch, arrival_tag});
    held_records += count;
    if (held_records > bound_records)
        drop_oldest(held_records - bound_records);
}

// The count must not exceed what is held. With batches of 10 and 30, 4 already cut and 8 to drop,
// the first batch gives its last 6 and is popped, then the second is cut by 2.
void measure_batch_intake_base::drop_oldest(qsizetype count)
{
    if (loss.note_drop(count))
        log_warn(QStringLiteral("%1 window fell behind the data stream: oldest records dropped").arg(window_name));
    held_records -= count;
    while (count > 0) {
        const qsizetype left = qsizetype(batches.front().batch->count) - front_skip;
        if (left > count) {
            front_skip += count;
            return;
        }
        batches.pop_front();
        front_skip = 0;
        count -= left;
    }
}

void measure_batch_intake_base::take_to(char *out)
{
    take_runs([this, &out](const char *records, qsizetype count) {
        std::memcpy(out, records, size_t(count) * record_bytes);
        out += size_t(count) * record_bytes;
    });
}

// The pointers given to the visitor are good only during its call, since discarding releases the
// batches. The visitor must not add to this intake, which would invalidate the loop's iterators.
void measure_batch_intake_base::take_runs(const std::function<void(const char *, qsizetype)> &visit)
{
    read_runs(visit);
    taken_records += held_records;
    discard();
}

void measure_batch_intake_base::read_runs(const std::function<void(const char *, qsizetype)> &visit) const
{
    qsizetype skip = front_skip;
    for (const held_batch &held : batches) {
        visit(held.batch->data() + size_t(skip) * record_bytes, qsizetype(held.batch->count) - skip);
        skip = 0;
    }
}

// Must run before the take empties the queue. Batches of 10 and 30 with 4 cut start at 0 and 6.
void measure_batch_intake_base::held_starts(QVector<batch_start> &starts) const
{
    starts.clear();
    qsizetype index = 0;
    qsizetype skip = front_skip;
    for (const held_batch &held : batches) {
        starts.append({index, held.batch->blocks_before, held.arrival_tag});
        index += qsizetype(held.batch->count) - skip;
        skip = 0;
    }
}

void measure_batch_intake_base::discard()
{
    batches.clear();
    front_skip = 0;
    held_records = 0;
    loss.note_read();
}
