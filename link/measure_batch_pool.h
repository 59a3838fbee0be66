#pragma once

// Batch blocks kept for reuse. A batch's block comes back to the pool when
// its last receiver lets the batch go, and the next batch that fits takes it,
// so a steady stream allocates nothing per batch. (A fresh block of tens of
// megabytes is mapped anew by the allocator and costs a page fault per 4 KiB
// when it is first written.) A block far larger than any batch asked for
// lately served a backlog that has passed: it is freed rather than kept for
// good. The blocks are the ones make_measure_batch makes: header and packed
// records in one heap block.

#include "link/app_measure_signal_info_t.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class measure_batch_pool {
public:
    // Two batches are in flight at a time (one with the receivers, one being
    // made); a third block covers a receiver that holds on for a tick.
    static constexpr int default_kept_blocks = 3;

    explicit measure_batch_pool(int kept_blocks = default_kept_blocks);
    // Frees the kept blocks; a batch still held elsewhere frees its own
    // block when it is let go.
    ~measure_batch_pool();

    measure_batch_pool(const measure_batch_pool &) = delete;
    measure_batch_pool &operator=(const measure_batch_pool &) = delete;

    // As make_measure_batch, in a kept block when one is large enough.
    app_measure_batch_ptr make(int32_t type, const void *records, size_t count, size_t record_bytes);
    // A batch with room for `count` records for the caller to write in
    // place (data()) and then shorten with set_record_count; null as make.
    app_measure_batch_ptr acquire(int32_t type, size_t count, size_t record_bytes);
    // Sets count and size of a batch from acquire to its first `count` records.
    static void set_record_count(app_measure_signal_info_t &batch, size_t count, size_t record_bytes);

    // Blocks waiting for reuse, and their bytes.
    int kept_count() const;
    size_t kept_bytes() const;

private:
    struct shelf;
    std::shared_ptr<shelf> kept;
};
