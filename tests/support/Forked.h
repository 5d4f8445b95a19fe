#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

namespace testsupport {

// Runs `body` in a child process that the system ends after `seconds`, for
// checks that would otherwise hang the suite when they fail (a read that
// blocks for good). The body's result is the child's exit status; a child
// ended by a signal (the alarm) gives -1.
inline int RunForked(const std::function<int()>& body, unsigned seconds = 20) {
    const pid_t child = ::fork();
    if (child < 0) return -2;
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Limits the process's data memory, so that a read or an allocation that
// should never happen fails at once instead of costing the machine gigabytes.
// Builds with AddressSanitizer keep their own large reservations, so there it
// limits nothing.
inline void LimitMemory(size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)bytes;
#else
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_DATA, &limit);
#endif
#else
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_DATA, &limit);
#endif
}

}  // namespace testsupport
