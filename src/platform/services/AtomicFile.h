#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/IoResult.h"

namespace engine {

// Whole-file reads, and replacing writes that never leave a half-written file
// behind, shared by every store that keeps files. A write goes to a temporary
// file beside the target, is flushed and synced, and is then renamed over the
// target; the folder is synced afterwards so that the rename itself survives a
// power cut. A crash at any moment leaves either the old file or the new one,
// and a full disk leaves the old one.
class AtomicFile {
  public:
    static IoResult Write(const std::filesystem::path& target, std::span<const uint8_t> bytes);
    // Renames within one file system, replacing `to`, and syncs the folders involved.
    static IoResult Move(const std::filesystem::path& from, const std::filesystem::path& to);
    // The whole content of a regular file; nothing (and `error` set) when it is
    // missing, not a regular file, or unreadable.
    static std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& file,
                                                       std::string* error = nullptr);
    // The temporary file a write to `target` uses; a crash may leave it behind.
    static std::filesystem::path TemporaryPath(const std::filesystem::path& target);

  private:
    static IoResult SyncFolder(const std::filesystem::path& folder);
};

}  // namespace engine
