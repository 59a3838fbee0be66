#include "link/measure_batch_pool.h"

#include "model/heap_give_back.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct kept_block {
    void *memory;
    size_t capacity;
};

// Room for batches a little larger than this one, so that record counts
// that wander from cycle to cycle keep fitting the same block.
size_t capacity_for(size_t bytes)
{
    constexpr size_t granule = 64 * 1024;
    const size_t wanted = bytes + bytes / 8;
    return (wanted + granule - 1) / granule * granule;
}

} // namespace

// Shared by the pool and every batch it made, so that a batch released
// after the pool is gone still finds where its block goes.
struct measure_batch_pool::shelf {
    // The block sizes asked for lately (about a second of emit cycles).
    static constexpr size_t remembered_requests = 16;
    // Blocks this many times larger than the largest of them, and at least
    // this large, are given back.
    static constexpr size_t oversize_factor = 4;
    static constexpr size_t oversize_floor_bytes = 1024 * 1024;

    mutable QMutex lock;
    std::vector<kept_block> blocks;
    int kept_blocks;
    bool open = true;
    std::array<size_t, remembered_requests> recent_bytes{};
    size_t next_request = 0;

    explicit shelf(int kept_blocks)
        : kept_blocks(kept_blocks)
    {
    }
    ~shelf()
    {
        for (const kept_block &block : blocks)
            std::free(block.memory);
    }

    // The smallest kept block of at least `bytes`, taken off the shelf.
    void *take(size_t bytes, size_t &capacity)
    {
        QMutexLocker locker(&lock);
        recent_bytes[next_request++ % remembered_requests] = bytes;
        free_oversized();
        auto best = blocks.end();
        for (auto it = blocks.begin(); it != blocks.end(); ++it)
            if (it->capacity >= bytes && (best == blocks.end() || it->capacity < best->capacity))
                best = it;
        if (best == blocks.end())
            return nullptr;
        void *memory = best->memory;
        capacity = best->capacity;
        blocks.erase(best);
        return memory;
    }

    void free_oversized()
    {
        const size_t largest = *std::max_element(recent_bytes.begin(), recent_bytes.end());
        const size_t limit = std::max(oversize_floor_bytes, oversize_factor * capacity_for(largest));
        const auto oversized = [limit](const kept_block &block) { return block.capacity > limit; };
        for (const kept_block &block : blocks)
            if (oversized(block))
                release(block);
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(), oversized), blocks.end());
    }

    // Keeps the block, or frees it (or a smaller kept one) when the shelf is full.
    void give_back(void *memory, size_t capacity)
    {
        QMutexLocker locker(&lock);
        if (open && int(blocks.size()) < kept_blocks) {
            blocks.push_back({memory, capacity});
            return;
        }
        const auto smallest = std::min_element(blocks.begin(), blocks.end(),
                                                [](const kept_block &a, const kept_block &b) {
                                                    return a.capacity < b.capacity;
                                                });
        if (open && smallest != blocks.end() && smallest->capacity < capacity) {
            release(*smallest);
            *smallest = {memory, capacity};
            return;
        }
        release({memory, capacity});
    }

    // Blocks freed here are a backlog's (a steady stream reuses its blocks),
    // so they count towards giving memory back to the system.
    static void release(const kept_block &block)
    {
        std::free(block.memory);
        heap_give_back::note_freed(block.capacity);
    }
};

measure_batch_pool::measure_batch_pool(int kept_blocks)
    : kept(std::make_shared<shelf>(std::max(0, kept_blocks)))
{
}

measure_batch_pool::~measure_batch_pool()
{
    QMutexLocker locker(&kept->lock);
    kept->open = false;
    for (const kept_block &block : kept->blocks)
        std::free(block.memory);
    kept->blocks.clear();
}

app_measure_batch_ptr measure_batch_pool::make(int32_t type, const void *records, size_t count,
                                               size_t record_bytes)
{
    app_measure_batch_ptr batch = acquire(type, count, record_bytes);
    if (batch)
        std::memcpy(batch->data(), records, batch->size);
    return batch;
}

app_measure_batch_ptr measure_batch_pool::acquire(int32_t type, size_t count, size_t record_bytes)
{
    const size_t bytes = measure_batch_block_bytes(count, record_bytes);
    if (bytes == 0)
        return {};
    size_t capacity = 0;
    void *block = kept->take(bytes, capacity);
    if (!block) {
        capacity = capacity_for(bytes);
        block = std::malloc(capacity);
        if (!block)
            return {};
    }
    std::shared_ptr<shelf> home = kept;
    return app_measure_batch_ptr(write_measure_batch(block, type, nullptr, count, record_bytes),
                                 [home, capacity](app_measure_signal_info_t *released) {
                                     home->give_back(released, capacity);
                                 });
}

void measure_batch_pool::set_record_count(app_measure_signal_info_t &batch, size_t count, size_t record_bytes)
{
    batch.count = uint32_t(count);
    batch.size = uint32_t(count * record_bytes);
}

int measure_batch_pool::kept_count() const
{
    QMutexLocker locker(&kept->lock);
    return int(kept->blocks.size());
}

size_t measure_batch_pool::kept_bytes() const
{
    QMutexLocker locker(&kept->lock);
    size_t bytes = 0;
    for (const kept_block &block : kept->blocks)
        bytes += block.capacity;
    return bytes;
}
