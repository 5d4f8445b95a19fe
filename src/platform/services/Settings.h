#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/IoResult.h"

namespace engine {

// The persistent key-value store of integers. Values live in memory; Save()
// writes them all to one file with an atomic replace, so the file on disk is
// always some complete earlier state. The file carries a checksum: a damaged
// or unreadable file is reported as a warning and the store starts empty, as
// losing preferences is better than refusing to start. A damaged file is
// first moved aside (file + ".damaged"), so that the next save never writes
// over what it still holds, and `refused()` tells the app to say so.
//
// Two copies of the program may share one store. Save() therefore writes the
// file as it is on disk with this store's own changes since it was loaded (or
// last saved) applied on top, holding the folder's lock: a key one copy set
// is not undone by the other copy saving later, and where both set the same
// key the later save wins.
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
    // Changes one value from what the file holds at this moment, and saves at
    // once, under the folder's lock throughout: changes that two copies of the
    // program make at the same moment (a reward each) add up, instead of the
    // later save putting back its own older value. `change` receives the
    // current value (`defaultValue` when the key is absent); the new value is
    // returned, and kept in memory even when it cannot be saved.
    int Change(std::string_view key, int defaultValue, const std::function<int(int)>& change);

    const std::filesystem::path& path() const { return file_; }
    // Whether the file was there at load but damaged, and so not used.
    bool refused() const { return refused_; }

  private:
    using Values = std::map<std::string, int, std::less<>>;
    void Load();
    // The values of the file on disk; false (with why) when it is not a usable store file.
    bool ReadFile(Values& out, std::string& why, bool& unreadable) const;

    std::filesystem::path file_;
    Values values_;
    // Keys set (a value) or deleted (nothing) since the last load or save.
    std::map<std::string, std::optional<int>, std::less<>> changes_;
    bool clearedAll_ = false;
    bool refused_ = false;
};

}  // namespace engine
