#include "platform/services/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>  // renameat2

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "platform/engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Write builds names from these constants and IsTemporaryName takes them apart again. After a
// change here, temporaries left under the old pattern are no longer recognised.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kRandomLength = 8;
constexpr int kMaxDepth = 2;
constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// The extensions of the files earlier versions wrote through "<target>.tmp".
constexpr std::array<std::string_view, 7> kLegacyTargets = {".json", ".avatar", ".avatarPreview", ".bg",
                                                            ".new",  ".png",    ".banner"};

// A local static is built on first use, so the hook exists even when another static object needs
// it during start-up.
AtomicFile::StepHook& Hook() {
    static AtomicFile::StepHook hook;
    return hook;
}

// Zero means go ahead, also when no hook is set. The hook runs through a reference to the stored
// object, so it must not call SetStepHook from inside itself.
int Before(AtomicFile::Step step, const fs::path& path) {
    const AtomicFile::StepHook& hook = Hook();
    return hook ? hook(step, path) : 0;
}

// Takes the error as a number because errno must be read before a later call can change it.
std::string Describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// A bare file name has an empty parent path, which cannot be opened as a folder: "a.json" gives
// ".".
fs::path FolderOf(const fs::path& path) {
    auto parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// write() may take fewer bytes than asked, so the loop goes on from done until all are out. On
// false, errno holds the reason for the caller's message, which is why a result of zero sets it by
// hand. An empty span succeeds without a call.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Random letters for temporary names. Seeded again in a forked child, so that
// a parent and its child do not draw the same names (the exclusive create
// would catch it, but only after a wasted try).
std::string RandomSuffix() {
    // One generator for each thread needs no lock. getpid() never gives 0, so the first call on a
    // thread seeds it too.
    thread_local std::mt19937_64 generator;
    thread_local pid_t seededFor = 0;
    if (seededFor != ::getpid()) {
        seededFor = ::getpid();
        std::random_device device;
        generator.seed((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(seededFor));
    }
    std::uniform_int_distribution<size_t> pick(0, kRandomAlphabet.size() - 1);
    std::string suffix(kRandomLength, '0');
    for (char& c : suffix) c = kRandomAlphabet[pick(generator)];
    return suffix;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

void AtomicFile::SetStepHook(StepHook hook) {
    Hook() = std::move(hook);
}

bool AtomicFile::IsTemporaryName(std::string_view name) {
    // ".<target>.tmp-xxxxxxxx"
    if (TemporaryTarget(name)) return true;
    // "<target>.tmp", where the target is a file of this app.
    if (!EndsWith(name, ".tmp")) return false;
    const std::string_view target = name.substr(0, name.size() - 4);
    for (std::string_view extension : kLegacyTargets)
        if (target.size() > extension.size() && EndsWith(target, extension)) return true;
    return false;
}

std::optional<std::string> AtomicFile::TemporaryTarget(std::string_view name) {
    const size_t tail = kTemporaryMark.size() + kRandomLength;
    if (name.size() <= 1 + tail || name.front() != '.') return std::nullopt;
    const std::string_view random = name.substr(name.size() - kRandomLength);
    if (name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark ||
        random.find_first_not_of(kRandomAlphabet) != std::string_view::npos)
        return std::nullopt;
    return std::string(name.substr(1, name.size() - 1 - tail));
}

IoResult AtomicFile::Write(const fs::path& target, std::span<const uint8_t> bytes) {
    return WriteThrough(target, bytes, false, nullptr);
}

IoResult AtomicFile::WriteNew(const fs::path& target, std::span<const uint8_t> bytes, bool* taken) {
    if (taken) *taken = false;
    return WriteThrough(target, bytes, true, taken);
}

namespace {

// Gives the complete temporary file the target's name only when nothing has
// it: a rename that refuses to replace, or where the file system has none, a
// hard link (which refuses the same way) and the temporary's removal. 0, or
// the errno value of the failure (EEXIST: the name is taken).
int PutInPlaceIfFree(const fs::path& temp, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(temp.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace

IoResult AtomicFile::WriteThrough(const fs::path& target, std::span<const uint8_t> bytes, bool exclusive,
                                  bool* taken) {
    const fs::path folder = FolderOf(target);
    const std::string stem = "." + target.filename().string() + std::string(kTemporaryMark);
    fs::path temp;
    int fd = -1;
    // A name already taken (by another write, or by something planted there)
    // is never opened; another name is drawn instead.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / (stem + RandomSuffix());
        if (int refused = Before(Step::CreateTemporary, temp))
            return IoResult::Failure(Describe("cannot create", temp, refused));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return IoResult::Failure(Describe("cannot create", temp, errno));
    }
    if (fd < 0) return IoResult::Failure(Describe("cannot create", temp, EEXIST));

    IoResult result;
    if (int refused = Before(Step::WriteData, temp)) {
        result = IoResult::Failure(Describe("cannot write", temp, refused));
    } else if (!WriteAll(fd, bytes)) {
        result = IoResult::Failure(Describe("cannot write", temp, errno));
    } else if (::fsync(fd) != 0) {
        result = IoResult::Failure(Describe("cannot sync", temp, errno));
    }
    // close() can report a delayed write error, so its result counts too.
    if (::close(fd) != 0 && result.ok) result = IoResult::Failure(Describe("cannot close", temp, errno));
    if (result.ok) {
        if (int refused = Before(Step::Rename, target)) {
            result = IoResult::Failure(Describe("cannot replace", target, refused));
        } else if (exclusive) {
            if (const int error = PutInPlaceIfFree(temp, target); error != 0) {
                if (error == EEXIST && taken) *taken = true;
                result = IoResult::Failure(Describe("cannot create", target, error));
            }
        } else if (::rename(temp.c_str(), target.c_str()) != 0) {
            result = IoResult::Failure(Describe("cannot replace", target, errno));
        }
    }
    if (!result.ok) {
        ::unlink(temp.c_str());
        return result;
    }
    return SyncFolder(folder);
}

IoResult AtomicFile::CheckWritable(const fs::path& folder) {
    const fs::path probe = folder / (".write-check" + std::string(kTemporaryMark) + RandomSuffix());
    if (int refused = Before(Step::CreateTemporary, probe))
        return IoResult::Failure(Describe("cannot create", probe, refused));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return IoResult::Failure(Describe("cannot create", probe, errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return IoResult::Success();
}

std::optional<std::vector<uint8_t>> AtomicFile::ReadAll(const fs::path& file, std::string* error,
                                                        size_t maxBytes) {
    auto fail = [&](std::string text) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    // Opened without blocking: opening a FIFO waits for a writer that may never
    // come, and a device is no file to read whole. Both are refused below.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(Describe("cannot open", file, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(file.string() + " is not a regular file");
    }
    const auto tooLarge = [&](uint64_t size) {
        return fail(file.string() + " is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " it may have");
    };
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge(static_cast<uint64_t>(info.st_size));
    }
    // One byte more than the size, so that the end is seen without growing the buffer.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file grew since fstat.
            if (done > maxBytes) {
                ::close(fd);
                return tooLarge(done);
            }
            bytes.resize(done * 2);
        }
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int readError = errno;
            ::close(fd);
            return fail(Describe("cannot read", file, readError));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done > maxBytes) return tooLarge(done);
    bytes.resize(done);
    return bytes;
}

IoResult AtomicFile::Move(const fs::path& from, const fs::path& to) {
    if (int refused = Before(Step::Rename, to))
        return IoResult::Failure(Describe("cannot move", from, refused));
    if (::rename(from.c_str(), to.c_str()) != 0)
        return IoResult::Failure(Describe("cannot move", from, errno));
    // The folder that gains the name is synced before the one that loses it, so the new entry is
    // put on disk first. Paths are compared as written; two spellings of one folder only cost a
    // second sync.
    auto result = SyncFolder(FolderOf(to));
    if (result.ok && FolderOf(from) != FolderOf(to)) result = SyncFolder(FolderOf(from));
    return result;
}

IoResult AtomicFile::Remove(const fs::path& file) {
    if (int refused = Before(Step::Remove, file))
        return IoResult::Failure(Describe("cannot delete", file, refused));
    if (::unlink(file.c_str()) != 0) {
        // Nothing was changed, so there is no folder to sync.
        if (errno == ENOENT) return IoResult::Success();
        return IoResult::Failure(Describe("cannot delete", file, errno));
    }
    return SyncFolder(FolderOf(file));
}

namespace {

// Deletes a temporary file older than `olderThan`; true when it went. The
// entry's own type and time count: a link is judged (and deleted) itself,
// never its target.
bool RemoveIfOld(const fs::path& path, std::chrono::seconds olderThan) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) return false;
    if (std::time(nullptr) - info.st_mtime < olderThan.count()) return false;
    if (IoResult r = AtomicFile::Remove(path); !r) {
        Debug::LogWarning(r.error);
        return false;
    }
    Debug::Log("Removed the left-over temporary file " + path.string());
    return true;
}

}  // namespace

int AtomicFile::RemoveLeftoverTemporaries(const fs::path& folder, std::chrono::seconds olderThan,
                                          const std::function<bool(std::string_view target)>& ours) {
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::optional<std::string> target = TemporaryTarget(it->path().filename().string());
        if (target && ours(*target) && RemoveIfOld(it->path(), olderThan)) ++removed;
    }
    return removed;
}

int AtomicFile::RemoveLeftoverTemporaries(const fs::path& folder, std::chrono::seconds olderThan) {
    int removed = 0;
    std::error_code ec;
    // Links to folders are not followed: only the folder's own files are ours to clean.
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The app's files lie at most two folders deep; a data folder that
        // was pointed at a big tree is not searched through.
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        if (IsTemporaryName(it->path().filename().string()) && RemoveIfOld(it->path(), olderThan)) ++removed;
    }
    return removed;
}

IoResult AtomicFile::SyncFolder(const fs::path& folder) {
    // Folders cannot be opened for writing, and a read-only descriptor is enough for fsync().
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return IoResult::Failure(Describe("cannot open folder", folder, errno));
    IoResult result;
    if (::fsync(fd) != 0) result = IoResult::Failure(Describe("cannot sync folder", folder, errno));
    ::close(fd);
    return result;
}

}  // namespace engine
