#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace engine {

// An exclusive lock on a folder, held while a change that spans several files
// is made there (a set of files replaced together, the settings merged and
// written), so that two copies of the program working on one data folder
// take turns instead of interleaving their steps: the change of one copy is
// done whole before the other's begins, and the last one wins whole.
//
// The lock is an advisory lock (flock) on the file ".lock" in the folder; the
// system releases it when the process ends, however it ends. Within one
// process the lock is re-entrant: a lock taken while the process already
// holds one on the same folder only counts up. It is meant for the main
// thread; threads of one process do not exclude each other through it.
class FolderLock {
  public:
    static constexpr const char* kFileName = ".lock";

    // Waits up to `wait` for another process to let go of the folder.
    explicit FolderLock(const std::filesystem::path& folder,
                        std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    // Why the lock is not held.
    const std::string& error() const { return error_; }

  private:
    std::string key_;
    bool held_ = false;
    std::string error_;
};

}  // namespace engine
