#pragma once

// Defines LIGREX_ADDRESS_SANITIZER and LIGREX_THREAD_SANITIZER when the build
// has these sanitizers, for code that must step aside for them: they bring
// their own allocator and check every allocation themselves.
#if defined(__SANITIZE_ADDRESS__)
#define LIGREX_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define LIGREX_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(LIGREX_ADDRESS_SANITIZER)
#define LIGREX_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(LIGREX_THREAD_SANITIZER)
#define LIGREX_THREAD_SANITIZER 1
#endif
#endif
