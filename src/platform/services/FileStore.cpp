/*
 * Reads and writes files under one data directory and replaces sets of files as a unit. The calls
 * that take a name pass it through Resolve before the disk is touched, and the actual writing and
 * renaming is left to AtomicFile. Set operations go through a public step that takes the folder
 * lock and then a Locked step that does the work, so recovery can run inside a replacement under
 * the same lock. The staged copy of the last file in a set is the only record of whether the set
 * was decided, which is why the order of files matters throughout.
 */
#include "platform/services/FileStore.h"

#include <optional>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FolderLock.h"

namespace engine {
namespace fs = std::filesystem;

FileStore::FileStore(fs::path dataDir) : dataDir_(std::move(dataDir)) {
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    // A failure is only logged and the object stays usable; callers learn of the trouble from
    // later reads and writes.
    if (ec) Debug::LogError("Cannot create the data directory " + dataDir_.string() + ": " + ec.message());
}

std::optional<fs::path> FileStore::FullPath(std::string_view name, std::string* error) const {
    IoResult result;
    auto path = Resolve(name, result);
    if (!path && error) *error = result.error;
    return path;
}

// The check works on the text of the name alone. Any ".." part is refused, even in "a/../b", which
// would stay inside, and so are names like "." that mean the directory itself. `result` is touched
// only on refusal, so a caller may return it unchanged as its success value.
std::optional<fs::path> FileStore::Resolve(std::string_view name, IoResult& result) const {
    const fs::path relative(name);
    bool escapes = relative.empty() || relative.has_root_path();
    for (const auto& part : relative)
        if (part == "..") escapes = true;
    if (escapes || relative.lexically_normal() == ".") {
        result =
            IoResult::Failure("file name \"" + std::string(name) + "\" is not inside the data directory");
        return std::nullopt;
    }
    return dataDir_ / relative;
}

bool FileStore::Exists(std::string_view name) const {
    auto path = FullPath(name);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::optional<std::vector<uint8_t>> FileStore::ReadBytes(std::string_view name) const {
    IoResult refused;
    auto path = Resolve(name, refused);
    if (!path) {
        Debug::LogWarning(refused.error);
        return std::nullopt;
    }
    std::error_code ec;
    // A missing file is an ordinary answer and stays out of the log; a refused name or a failed
    // read is logged.
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    std::string error;
    auto bytes = AtomicFile::ReadAll(*path, &error);
    if (!bytes) Debug::LogWarning(error);
    return bytes;
}

std::optional<std::string> FileStore::ReadText(std::string_view name) const {
    auto bytes = ReadBytes(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::string>> FileStore::ReadLines(std::string_view name) const {
    auto text = ReadText(name);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    // A terminator at the very end adds no empty line, and an empty file gives an empty list.
    // Blank lines in between are kept.
    while (start < text->size()) {
        size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) end = text->size();
        lines.push_back(text->substr(start, end - start));
        // "\r\n" counts as one terminator: in "a\r\nb" `end` moves from 1 to 2, so the next line
        // starts at 3. Without this step an empty line would appear between the two.
        if (end < text->size() && (*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::optional<std::chrono::system_clock::time_point> FileStore::LastWriteTime(std::string_view name) const {
    auto path = FullPath(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    auto time = fs::last_write_time(*path, ec);
    if (ec) return std::nullopt;
    // File times run on their own clock, whose epoch may differ from the system clock's, so the
    // value is converted and not just cast.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(time));
}

IoResult FileStore::WriteBytes(std::string_view name, std::span<const uint8_t> bytes) {
    IoResult result;
    auto path = Resolve(name, result);
    if (!path) return result;
    std::error_code ec;
    fs::create_directories(path->parent_path(), ec);
    if (ec) return IoResult::Failure("cannot create the folder of " + path->string() + ": " + ec.message());
    return AtomicFile::Write(*path, bytes);
}

IoResult FileStore::WriteText(std::string_view name, std::string_view text) {
    return WriteBytes(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

IoResult FileStore::Delete(std::string_view name) {
    IoResult result;
    auto path = Resolve(name, result);
    if (!path) return result;
    std::error_code ec;
    // For a missing file `remove` returns false without setting `ec`, which is what makes such a
    // delete succeed.
    fs::remove(*path, ec);
    if (ec) return IoResult::Failure("cannot delete " + path->string() + ": " + ec.message());
    return result;
}

IoResult FileStore::Move(std::string_view from, std::string_view to) {
    IoResult result;
    auto source = Resolve(from, result);
    if (!source) return result;
    // Both names are checked before a folder is created or a file moved.
    auto target = Resolve(to, result);
    if (!target) return result;
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec) return IoResult::Failure("cannot create the folder of " + target->string() + ": " + ec.message());
    return AtomicFile::Move(*source, *target);
}

}  // namespace engine

namespace engine {

// Must give the same suffix as Staged below, which does the actual staging.
std::string FileStore::StagedName(std::string_view name) {
    return std::string(name) + ".new";
}

namespace {

fs::path Staged(const fs::path& path) {
    fs::path staged = path;
    // `+=` appends to the file name itself, so "a/b.png" becomes "a/b.png.new" in the same folder;
    // `/=` would make a path below the file.
    staged += ".new";
    return staged;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    // `symlink_status` does not follow links, so a link under a staged name does not count as a
    // staged file.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

}  // namespace

IoResult FileStore::ReplaceTogether(std::span<const Replacement> files) {
    if (files.empty()) return IoResult::Success();
    IoResult result;
    std::vector<FileReplacement> set;
    for (const Replacement& file : files) {
        // A refused name ends the call before any file is staged, though folders for earlier names
        // may already exist.
        auto path = Resolve(file.name, result);
        if (!path) return result;
        std::error_code ec;
        fs::create_directories(path->parent_path(), ec);
        if (ec)
            return IoResult::Failure("cannot create the folder of " + path->string() + ": " + ec.message());
        set.push_back({*path, file.bytes});
    }
    return ReplaceFilesTogether(set, dataDir_);
}

IoResult FileStore::RecoverReplacement(std::span<const std::string> names) {
    IoResult result;
    std::vector<fs::path> paths;
    for (const std::string& name : names) {
        auto path = Resolve(name, result);
        if (!path) return result;
        paths.push_back(*path);
    }
    return RecoverFiles(paths, dataDir_);
}

IoResult FileStore::ReplaceFilesTogether(std::span<const FileReplacement> files, const fs::path& lockFolder) {
    if (files.empty()) return IoResult::Success();
    // Declared outside the `if` so that the lock lasts until ReplaceLocked has returned.
    std::optional<FolderLock> lock;
    if (!lockFolder.empty()) {
        lock.emplace(lockFolder);
        if (!lock->held()) return IoResult::Failure(lock->error());
    }
    return ReplaceLocked(files);
}

IoResult FileStore::RecoverFiles(std::span<const fs::path> paths, const fs::path& lockFolder) {
    // A set of one is written without staging, so it has nothing to recover. This also keeps an
    // empty set away from `paths.back()` in RecoverLocked.
    if (paths.size() < 2) return IoResult::Success();
    std::optional<FolderLock> lock;
    if (!lockFolder.empty()) {
        lock.emplace(lockFolder);
        if (!lock->held()) return IoResult::Failure(lock->error());
    }
    return RecoverLocked(paths);
}

IoResult FileStore::ReplaceLocked(std::span<const FileReplacement> files) {
    if (files.size() == 1) return AtomicFile::Write(files[0].path, files[0].bytes);
    std::vector<fs::path> paths;
    for (const FileReplacement& file : files) paths.push_back(file.path);

    // Whatever an earlier attempt left is settled first, so that its staged
    // files are never taken for this one's.
    if (IoResult recovered = RecoverLocked(paths); !recovered) Debug::LogWarning(recovered.error);

    for (size_t i = 0; i < files.size(); ++i) {
        if (IoResult written = AtomicFile::Write(Staged(paths[i]), files[i].bytes); !written) {
            // The last file's staged copy is not there (its write replaces
            // atomically), so the new set was never decided: the others go.
            for (size_t j = 0; j < i; ++j) AtomicFile::Remove(Staged(paths[j]));
            return written;
        }
    }
    // Decided: the last staged file is complete. From here on the set only
    // moves forward, now or at the next recovery.
    for (const fs::path& path : paths) {
        // Stopping at the first failure leaves the last staged file where it is, because it is
        // renamed last. The next RecoverLocked therefore still sees a decided set and completes
        // it.
        if (IoResult moved = AtomicFile::Move(Staged(path), path); !moved)
            return IoResult::Failure(moved.error + " (the new files are put in place at the next start)");
    }
    return IoResult::Success();
}

IoResult FileStore::RecoverLocked(std::span<const fs::path> paths) {
    IoResult result;
    // Keeps the first failure and lets the remaining files be handled.
    auto note = [&result](IoResult step) {
        if (!step && result.ok) result = std::move(step);
    };
    if (IsFile(Staged(paths.back()))) {
        // The new set was decided before the interruption: it is completed.
        for (const fs::path& path : paths) {
            // Files renamed before the interruption have no staged copy any more. If a set of
            // three stopped after the first rename, the first is skipped here and the other two
            // are moved.
            if (!IsFile(Staged(path))) continue;
            Debug::Log("Completing an interrupted save: " + path.filename().string());
            note(AtomicFile::Move(Staged(path), path));
        }
    } else {
        // Interrupted before it was decided: the old set stands and the staged files go.
        for (size_t i = 0; i + 1 < paths.size(); ++i) {
            if (!IsFile(Staged(paths[i]))) continue;
            Debug::Log("Discarding an unfinished save: " + Staged(paths[i]).filename().string());
            note(AtomicFile::Remove(Staged(paths[i])));
        }
    }
    return result;
}

// Subfolders are not entered, links are left out, and the order is whatever the file system gives.
// If listing fails midway, the names found so far are returned.
std::vector<std::string> FileStore::Names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dataDir_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // A separate error code, so that one unreadable entry is skipped without ending the loop,
        // which stops on `ec`.
        std::error_code statError;
        if (fs::is_regular_file(it->symlink_status(statError)))
            names.push_back(it->path().filename().string());
    }
    return names;
}

IoResult FileStore::CheckWritable() const {
    return AtomicFile::CheckWritable(dataDir_);
}

int FileStore::RemoveLeftoverTemporaries() const {
    // The age limit of 300 seconds spares the fresh temporaries of another copy that is still
    // writing.
    return AtomicFile::RemoveLeftoverTemporaries(dataDir_, kLeftoverAge);
}

}  // namespace engine
