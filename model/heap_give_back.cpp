/*
 * Decides when a buffer's spare room is worth releasing and counts freed bytes until a heap trim
 * is due.
 */
#include "model/heap_give_back.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap_give_back {

bool keeps_too_much(size_t capacity_bytes, size_t used_bytes)
{
    constexpr size_t worth_giving_back_bytes = 1024 * 1024;
    return capacity_bytes > worth_giving_back_bytes && capacity_bytes > 4 * used_bytes;
}

void note_freed(size_t bytes)
{
    static std::atomic<size_t> since_trim{0};
    // fetch_add returns the total before this call, so bytes is added again to include it.
    if (since_trim.fetch_add(bytes) + bytes < trim_after_bytes)
        return;
    since_trim = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heap_give_back
