/*
 * Makes processes take turns through flock, and counts nested holders within one process. The
 * constructor looks the folder up in a registry, and only the first holder opens and locks the
 * file; the destructor counts down, and the last holder unlocks it. One mutex guards the registry
 * in both.
 */
#include "platform/services/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Held {
    int fd = -1;
    int depth = 0;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// The folders this process holds, by their absolute path.
std::map<std::string, Held>& Registry() {
    static std::map<std::string, Held> held;
    return held;
}

// One folder must give one key however it is spelt. Under a second key the process would open the
// lock file again and wait for its own flock until the deadline.
std::string KeyOf(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(folder, ec);
    if (ec) absolute = fs::absolute(folder, ec);
    return absolute.lexically_normal().string();
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) : key_(KeyOf(folder)) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& registry = Registry();
    if (auto it = registry.find(key_); it != registry.end()) {
        ++it->second.depth;
        held_ = true;
        return;
    }
    const fs::path file = fs::path(key_) / kFileName;
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and, with it,
    // the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // flock has no timeout of its own, so it is polled without blocking. The attempt precedes
        // the deadline check, so a `wait` of 0 still tries once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // Saved at once, because close() below may change errno.
        const int lockError = errno;
        if ((lockError != EWOULDBLOCK && lockError != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            error_ = lockError == EWOULDBLOCK
                         ? "another copy of the program kept the folder " + key_ + " busy"
                         : "cannot lock " + file.string() + ": " + std::strerror(lockError);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    registry[key_] = Held{fd, 1};
    held_ = true;
}

FolderLock::~FolderLock() {
    if (!held_) return;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& registry = Registry();
    auto it = registry.find(key_);
    // With two nested locks the depth goes from 2 to 1 to 0, and only the last step releases,
    // whichever lock ends first.
    if (it == registry.end() || --it->second.depth > 0) return;
    ::flock(it->second.fd, LOCK_UN);
    ::close(it->second.fd);
    registry.erase(it);
}

}  // namespace engine
