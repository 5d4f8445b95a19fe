#pragma once

// Whether this build checks for leaks when the process ends (the sanitizer
// builds). Commands that end their process without freeing what the system
// takes back anyway take the long way in such a build, so that the check
// still sees everything.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLeakChecked = true;
#else
inline constexpr bool kLeakChecked = false;
#endif
#else
inline constexpr bool kLeakChecked = false;
#endif
