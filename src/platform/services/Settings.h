#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/services/IoResult.h"

namespace engine {

// The persistent key-value store of integers. Values live in memory; Save()
// writes them all to one file with an atomic replace, so the file on disk is
// always some complete earlier state. The file carries a checksum: a damaged
// or unreadable file is reported as a warning and the store starts empty, as
// losing preferences is better than refusing to start.
class Settings {
  public:
    // `file` is the store's file, e.g. PathIn(dataDir); it is read at once.
    explicit Settings(std::filesystem::path file);
    // The usual location of the store inside the persistent data directory.
    static std::filesystem::path PathIn(const std::filesystem::path& dataDir);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the whole store; a failure is logged and returned, and the
    // previous file stays as it was.
    IoResult Save();

    const std::filesystem::path& path() const { return file_; }

  private:
    void Load();

    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace engine
