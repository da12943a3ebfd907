#pragma once
// Marks heap bytes that a block holds but does not use, so that AddressSanitizer reports a
// read past the used part instead of letting it see stale bytes. Nothing in other builds.
// Any thread, on memory it owns.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define LUMVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVEX_ASAN 1
#endif
#endif

#ifdef LUMVEX_ASAN
#include <sanitizer/asan_interface.h>
#endif

inline void PoisonUnusedBytes(const void* start, std::size_t size)
{
#ifdef LUMVEX_ASAN
    if (start && size)
        ASAN_POISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}

inline void UnpoisonUnusedBytes(const void* start, std::size_t size)
{
#ifdef LUMVEX_ASAN
    if (start && size)
        ASAN_UNPOISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}
