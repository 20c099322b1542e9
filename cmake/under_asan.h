#pragma once

// Whether this program is built with AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__,
// Clang only through __has_feature. ASan reserves terabytes of address space for its shadow
// memory, so a test that caps the address space with setrlimit has nothing to measure under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAsan = true;
#else
inline constexpr bool kUnderAsan = false;
#endif
#else
inline constexpr bool kUnderAsan = false;
#endif
