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
//
// Files that belong together (an avatar document and the picture it names)
// are replaced with ReplaceTogether: each new file is first written complete
// beside its final name (name + ".new"), the last one of the set last; once
// that one is on disk the new set is decided, and the files are then renamed
// into place in the same order. RecoverReplacement, run before such a set is
// read, finishes a replacement that a crash interrupted after that point and
// discards one interrupted before it, so a reader finds the old set or the
// new one, whole, whenever the program was killed. Both hold the data
// folder's lock (FolderLock), so that two copies of the program replacing the
// same set take turns.
class FileStore {
  public:
    struct Replacement {
        std::string name;
        std::span<const uint8_t> bytes;
    };
    // A file of a set anywhere on the computer, by its full path.
    struct FileReplacement {
        std::filesystem::path path;
        std::span<const uint8_t> bytes;
    };
    // Temporary files older than this at start are left-overs of a crash.
    static constexpr std::chrono::seconds kLeftoverAge{300};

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

    // Replaces the files of a set so that they change together (see above).
    // The last file decides; the set's names must come in the same order in
    // every call and in RecoverReplacement. A failure before the new set is
    // decided leaves every old file as it was; a failure after it (a rename
    // refused) is reported, and the new set is completed by the next
    // recovery. A set of one file is a plain atomic write.
    IoResult ReplaceTogether(std::span<const Replacement> files);
    // Finishes or undoes an interrupted ReplaceTogether of these names.
    IoResult RecoverReplacement(std::span<const std::string> names);
    // Where ReplaceTogether writes a file of a set before it goes into place.
    static std::string StagedName(std::string_view name);

    // The same two for files outside the data directory (an avatar file the
    // user saves anywhere), by full path, staged beside their final names.
    // The set is replaced under the lock of `lockFolder` (the data directory,
    // so that copies of the program take turns without leaving a lock file in
    // the user's folder); an empty `lockFolder` takes no lock.
    static IoResult ReplaceFilesTogether(std::span<const FileReplacement> files,
                                         const std::filesystem::path& lockFolder);
    static IoResult RecoverFiles(std::span<const std::filesystem::path> paths,
                                 const std::filesystem::path& lockFolder);

    // The names of the regular files directly in the data directory.
    std::vector<std::string> Names() const;
    // Deletes the temporary files of interrupted writes (see AtomicFile), run at start.
    int RemoveLeftoverTemporaries() const;
    // Whether files can be written in the data directory at all (a read-only
    // folder or file system cannot), checked at start so that the user learns
    // before any edit that nothing will be saved.
    IoResult CheckWritable() const;

  private:
    std::optional<std::filesystem::path> Resolve(std::string_view name, IoResult& result) const;
    static IoResult ReplaceLocked(std::span<const FileReplacement> files);
    static IoResult RecoverLocked(std::span<const std::filesystem::path> paths);

    std::filesystem::path dataDir_;
};

}  // namespace engine
