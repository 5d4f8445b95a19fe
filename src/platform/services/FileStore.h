#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/IoResult.h"

namespace engine {

// Files in the app's persistent data directory. Names are relative to that
// directory ("slot3.avatar", "cache/banner.png"); a name that is absolute or
// climbs out with ".." is refused, so outside input can never reach other
// files. Every write replaces the file atomically (see AtomicFile); reads give
// nothing when the file is missing or unreadable.
class FileStore {
  public:
    // Creates the directory when it does not exist yet.
    explicit FileStore(std::filesystem::path dataDir);

    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The full path of a name, or nothing (and `error` set) when the name is refused.
    std::optional<std::filesystem::path> FullPath(std::string_view name, std::string* error = nullptr) const;

    bool Exists(std::string_view name) const;
    std::optional<std::string> ReadText(std::string_view name) const;
    std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name) const;
    // Lines split at "\n", "\r\n" or "\r", without their terminators.
    std::optional<std::vector<std::string>> ReadLines(std::string_view name) const;
    std::optional<std::chrono::system_clock::time_point> LastWriteTime(std::string_view name) const;

    IoResult WriteText(std::string_view name, std::string_view text);
    IoResult WriteBytes(std::string_view name, std::span<const uint8_t> bytes);
    // Deleting a file that is not there succeeds: the outcome is the same.
    IoResult Delete(std::string_view name);
    // Renames, replacing an existing `to`.
    IoResult Move(std::string_view from, std::string_view to);

  private:
    std::optional<std::filesystem::path> Resolve(std::string_view name, IoResult& result) const;

    std::filesystem::path dataDir_;
};

}  // namespace engine
