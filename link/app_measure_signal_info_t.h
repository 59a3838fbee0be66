#pragma once

// One batch of measurement records of one kind, handed from the analysis
// thread to every display app in a single heap block:
//   offset 0 int32 type (1 demodulator records, 2 raw samples, 4 sweep points),
//   4 uint32 blocks before (in what was padding: the configuration blocks of
//   the connection that stood in the stream before its first record; a batch
//   never spans one), 8 int64 magic 123456789, 16 uint32 size (bytes of
//   records), 20 uint32 count, 24 the records packed back to back.
// An empty batch travels as a null pointer; receivers test for null.

#include "model/measurement_records.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstring>

struct app_measure_signal_info_t {
    static constexpr int32_t type_demodulator = 1;
    static constexpr int32_t type_raw_sample = 2;
    static constexpr int32_t type_sweep_point = 4;
    static constexpr int64_t magic_value = 123456789;
    static constexpr size_t header_bytes = 24;

    int32_t type;
    uint32_t blocks_before;
    int64_t magic;
    uint32_t size;
    uint32_t count;

    const char *data() const { return reinterpret_cast<const char *>(this) + header_bytes; }
    char *data() { return reinterpret_cast<char *>(this) + header_bytes; }
};

static_assert(sizeof(app_measure_signal_info_t) == app_measure_signal_info_t::header_bytes);
static_assert(offsetof(app_measure_signal_info_t, blocks_before) == 4);
static_assert(offsetof(app_measure_signal_info_t, magic) == 8);
static_assert(offsetof(app_measure_signal_info_t, size) == 16);
static_assert(offsetof(app_measure_signal_info_t, count) == 20);

using app_measure_batch_ptr = QSharedPointer<app_measure_signal_info_t>;

// Allocates header and records in one block freed by the pointer's deleter.
// Null for count 0, a size that does not fit 32 bits or a failed allocation.
app_measure_batch_ptr make_measure_batch(int32_t type, const void *records, size_t count,
                                         size_t record_bytes);

// Bytes of a batch block (header and records); 0 for count 0 or records
// whose size does not fit 32 bits.
size_t measure_batch_block_bytes(size_t count, size_t record_bytes);
// Writes header and records into a block of measure_batch_block_bytes; with
// null records the caller writes them.
app_measure_signal_info_t *write_measure_batch(void *block, int32_t type, const void *records, size_t count,
                                               size_t record_bytes);

// The batch kind that carries each record type.
template <typename record_type>
struct measure_record_kind;
template <>
struct measure_record_kind<rxy_measure_info_t> {
    static constexpr int32_t type = app_measure_signal_info_t::type_demodulator;
};
template <>
struct measure_record_kind<scope_measure_info_t> {
    static constexpr int32_t type = app_measure_signal_info_t::type_raw_sample;
};
template <>
struct measure_record_kind<sweep_measure_info_t> {
    static constexpr int32_t type = app_measure_signal_info_t::type_sweep_point;
};

// A copy of the records of a batch of record_type's kind, in order. Empty for
// a null batch, a batch of another kind, or one whose byte size is short of
// count x record size (computed in 64 bits, so no count can wrap it). The
// batch is shared with other receivers and is never written.
template <typename record_type>
QVector<record_type> batch_records(const app_measure_batch_ptr &batch)
{
    QVector<record_type> records;
    if (!batch || batch->type != measure_record_kind<record_type>::type
        || uint64_t(batch->size) < uint64_t(batch->count) * sizeof(record_type))
        return records;
    records.resize(int(batch->count));
    std::memcpy(records.data(), batch->data(), size_t(batch->count) * sizeof(record_type));
    return records;
}

Q_DECLARE_METATYPE(QSharedPointer<app_measure_signal_info_t>)
