#pragma once
// MQ_ASAN is defined when the build runs under the address sanitizer (gcc or clang), whose shadow
// memory makes an address-space limit meaningless.
#if defined(__SANITIZE_ADDRESS__)
#define MQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MQ_ASAN 1
#endif
#endif
