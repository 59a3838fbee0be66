#pragma once

// Bytes the program holds in live heap allocations right now, as the
// allocator counts them: the sanitizer's allocator under a sanitizer, the C
// library's otherwise. Memory a buffer keeps shows here however it is held.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LOCKIN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LOCKIN_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(LOCKIN_SANITIZER_ALLOCATOR)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
inline size_t allocated_bytes()
{
    return __sanitizer_get_current_allocated_bytes();
}
#else
#include <malloc.h>
inline size_t allocated_bytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif
