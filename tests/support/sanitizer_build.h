#pragma once

// Set when AddressSanitizer replaces the allocator, so that tests of glibc's
// heap can skip themselves.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_OWN_ALLOCATOR 1
#endif
#endif
