#pragma once
// OFFERTIX_SANITIZZATO: defined when this build runs under AddressSanitizer or a sanitizer like
// it, which reserves terabytes of address space for its shadow memory: a limit on a process's
// memory would stop such a process at once, so the limits are left out there.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OFFERTIX_SANITIZZATO 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OFFERTIX_SANITIZZATO 1
#endif
#endif
