#pragma once

// Memory a backlog took, given back once it has passed. The buffers that a
// backlog grows let go of their spare room; and since the C allocator keeps
// what is freed for the program's next allocations rather than returning it
// to the system, it is asked to return its free memory once a large amount
// has been freed, so that a console left running holds what its steady state
// needs and not what its worst minute did.

#include <cstddef>

namespace heap_give_back {

// Freed bytes after which the allocator is asked to return free memory: a
// few seconds of a backlog's blocks, so that a steady stream that frees a
// block now and then does not pay for it every cycle.
constexpr size_t trim_after_bytes = 64 * 1024 * 1024;

// Whether a buffer of `capacity_bytes` holds on to far more than the
// `used_bytes` its last use needed (four times as much, and at least a
// mebibyte).
bool keeps_too_much(size_t capacity_bytes, size_t used_bytes);

// Counts `bytes` freed; past trim_after_bytes since the last time, the
// allocator returns its free memory to the system. Safe from any thread.
void note_freed(size_t bytes);

// Drops the spare room of `buffer` when it keeps too much for `used` items;
// true when it did.
template <typename vector_type>
bool shrink_after_backlog(vector_type &buffer, size_t used)
{
    const size_t item_bytes = sizeof(typename vector_type::value_type);
    const size_t capacity = size_t(buffer.capacity());
    if (!keeps_too_much(capacity * item_bytes, used * item_bytes))
        return false;
    buffer.shrink_to_fit();
    note_freed((capacity - size_t(buffer.capacity())) * item_bytes);
    return true;
}

} // namespace heap_give_back
