/*
 * Builds a batch as one heap block: the size is checked, the memory taken, the header and records
 * written, and the block handed to a shared pointer.
 */
#include "link/app_measure_signal_info_t.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

size_t measure_batch_block_bytes(size_t count, size_t record_bytes)
{
    // Dividing keeps the test itself from overflowing: for 100-byte records the largest count is
    // 42949672. The header is not part of this limit.
    if (count == 0 || record_bytes == 0 || count > std::numeric_limits<uint32_t>::max() / record_bytes)
        return 0;
    return app_measure_signal_info_t::header_bytes + count * record_bytes;
}

app_measure_signal_info_t *write_measure_batch(void *block, int32_t type, const void *records, size_t count,
                                               size_t record_bytes)
{
    auto *batch = new (block) app_measure_signal_info_t;
    batch->type = type;
    batch->blocks_before = 0;
    batch->magic = app_measure_signal_info_t::magic_value;
    // The narrowing casts rely on the caller having sized the block with
    // measure_batch_block_bytes().
    batch->size = uint32_t(count * record_bytes);
    batch->count = uint32_t(count);
    if (records)
        std::memcpy(batch->data(), records, batch->size);
    return batch;
}

app_measure_batch_ptr make_measure_batch(int32_t type, const void *records, size_t count,
                                         size_t record_bytes)
{
    const size_t bytes = measure_batch_block_bytes(count, record_bytes);
    void *block = bytes ? std::malloc(bytes) : nullptr;
    if (!block)
        return {};
    // The block comes from malloc, so the deleter must be free and not the default delete.
    return app_measure_batch_ptr(write_measure_batch(block, type, records, count, record_bytes),
                                 [](app_measure_signal_info_t *p) { std::free(p); });
}
