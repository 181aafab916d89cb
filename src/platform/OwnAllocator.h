// DENIM_OWN_ALLOCATOR: a sanitizer's allocator has its own heap, which glibc's malloc settings
// do not reach.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DENIM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define DENIM_OWN_ALLOCATOR 1
#endif
#endif
