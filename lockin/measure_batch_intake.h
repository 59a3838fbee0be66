#pragma once

// What a tool window received since its last tick. The batches are held as
// they came (shared with the other windows, never copied on arrival), so an
// arrival costs the same however much waits. Past the bound the oldest
// records leave in one step: whole batches from the front and a cut into
// the next one. The tick either reads the records where they are, batch by
// batch, or takes them into one array that keeps its memory from tick to
// tick (so taking costs at most the bound's worth of copying and never a
// reallocation chain) and gives it back once a backlog has passed. A loss
// is logged once per episode.

#include "link/app_measure_signal_info_t.h"
#include "model/heap_give_back.h"
#include "model/loss_episode.h"

#include <QString>
#include <QVector>

#include <cstring>
#include <deque>
#include <functional>

class measure_batch_intake_base {
public:
    // Where a batch's records begin among those taken, the configuration
    // blocks of its connection that stood in the stream before them, and
    // what the receiver noted as it came (add()).
    struct batch_start {
        qsizetype index = 0;
        quint32 blocks_before = 0;
        quint64 arrival_tag = 0;
    };

    // Bytes of records a window holds between two ticks: several ticks of
    // demodulator records at 200,000 a second, while five windows' worth
    // (and the array each tick fills) stays well within the memory a
    // desktop application may take.
    static constexpr qsizetype default_bound_bytes = 32 * 1024 * 1024;

    qsizetype held() const { return held_records; }
    qint64 dropped() const { return loss.dropped_total(); }
    qint64 taken() const { return taken_records; }
    // Drops what is held (a tick that shows nothing of it); not a loss.
    void discard();
    // Records an intake of `kind` takes from a batch: 0 for a null batch,
    // one of another kind or one shorter than its count.
    static qsizetype records_in(const app_measure_batch_ptr &batch, int32_t kind, size_t record_bytes);

protected:
    measure_batch_intake_base(const QString &window_name, qsizetype bound_records, int32_t kind,
                              size_t record_bytes);

    void add_batch(const app_measure_batch_ptr &batch, quint64 arrival_tag);
    // Copies the held records, oldest first, to `out` (room for held()
    // records) and empties the intake.
    void take_to(char *out);
    // Hands the held records to `visit` as they lie in their batches, one
    // run of records at a time, oldest first, and empties the intake.
    void take_runs(const std::function<void(const char *records, qsizetype count)> &visit);
    // The same runs, the intake unchanged.
    void read_runs(const std::function<void(const char *records, qsizetype count)> &visit) const;
    // The batch starts of the held records, oldest first, as a take would
    // place them.
    void held_starts(QVector<batch_start> &starts) const;

private:
    void drop_oldest(qsizetype count);

    QString window_name;
    qsizetype bound_records;
    int32_t kind;
    size_t record_bytes;
    struct held_batch {
        app_measure_batch_ptr batch;
        quint64 arrival_tag = 0;
    };
    std::deque<held_batch> batches;
    qsizetype front_skip = 0; // records of batches.front() already dropped
    qsizetype held_records = 0;
    qint64 taken_records = 0;
    loss_episode loss;
};

template <typename record_type>
class measure_batch_intake : public measure_batch_intake_base {
public:
    explicit measure_batch_intake(const QString &window_name,
                                  qsizetype bound_records = default_bound_bytes / qsizetype(sizeof(record_type)))
        : measure_batch_intake_base(window_name, bound_records, measure_record_kind<record_type>::type,
                                    sizeof(record_type))
    {
    }

    // A batch of another kind, a short one or null adds nothing.
    // `arrival_tag` comes back with the batch's start (take_into).
    void add(const app_measure_batch_ptr &batch, quint64 arrival_tag = 0) { add_batch(batch, arrival_tag); }
    void add(const QVector<record_type> &records, quint64 arrival_tag = 0)
    {
        add_batch(make_measure_batch(measure_record_kind<record_type>::type, records.constData(),
                                     size_t(records.size()), sizeof(record_type)),
                  arrival_tag);
    }

    // The held records, oldest first, into `out` (its memory is reused);
    // the intake is empty afterwards.
    void take_into(QVector<record_type> &out)
    {
        out.clear();
        heap_give_back::shrink_after_backlog(out, size_t(held()));
        out.resize(int(held()));
        take_to(reinterpret_cast<char *>(out.data()));
    }
    // The same, with where each batch begins in `out`.
    void take_into(QVector<record_type> &out, QVector<batch_start> &starts)
    {
        held_starts(starts);
        take_into(out);
    }

    // The held records read in place, without a copy: `visit(records, count)`
    // for each run, oldest first; the intake is empty afterwards.
    template <typename visitor>
    void take_each(visitor &&visit)
    {
        take_runs([&visit](const char *records, qsizetype count) {
            visit(reinterpret_cast<const record_type *>(records), count);
        });
    }

    // The records of a batch add() would take, read in place and not held:
    // `visit(records, count)` once, or not at all for a batch add() refuses.
    template <typename visitor>
    static void read(const app_measure_batch_ptr &batch, visitor &&visit)
    {
        const qsizetype count = records_in(batch, measure_record_kind<record_type>::type, sizeof(record_type));
        if (count > 0)
            visit(reinterpret_cast<const record_type *>(batch->data()), count);
    }

    // A copy of what is held, the intake unchanged.
    QVector<record_type> held_copy() const
    {
        QVector<record_type> records;
        records.reserve(int(held()));
        read_runs([&records](const char *run, qsizetype count) {
            const auto *first = reinterpret_cast<const record_type *>(run);
            records.append(QVector<record_type>(first, first + count));
        });
        return records;
    }
};
