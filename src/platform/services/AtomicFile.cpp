#include "platform/services/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {
namespace {

std::string Describe(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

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

}  // namespace

std::filesystem::path AtomicFile::TemporaryPath(const std::filesystem::path& target) {
    auto temp = target;
    temp += ".tmp";
    return temp;
}

IoResult AtomicFile::Write(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    const auto temp = TemporaryPath(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return IoResult::Failure(Describe("cannot create", temp, errno));

    IoResult result;
    if (!WriteAll(fd, bytes)) {
        result = IoResult::Failure(Describe("cannot write", temp, errno));
    } else if (::fsync(fd) != 0) {
        result = IoResult::Failure(Describe("cannot sync", temp, errno));
    }
    // close() can report a delayed write error, so its result counts too.
    if (::close(fd) != 0 && result.ok) result = IoResult::Failure(Describe("cannot close", temp, errno));
    if (result.ok && ::rename(temp.c_str(), target.c_str()) != 0)
        result = IoResult::Failure(Describe("cannot replace", target, errno));
    if (!result.ok) {
        ::unlink(temp.c_str());
        return result;
    }
    return SyncFolder(FolderOf(target));
}

std::optional<std::vector<uint8_t>> AtomicFile::ReadAll(const std::filesystem::path& file,
                                                        std::string* error) {
    auto fail = [&](std::string text) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(Describe("cannot open", file, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(file.string() + " is not a regular file");
    }
    // One byte more than the size, so that the end is seen without growing the buffer.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(done * 2);  // the file grew since fstat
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
    bytes.resize(done);
    return bytes;
}

IoResult AtomicFile::Move(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return IoResult::Failure(Describe("cannot move", from, errno));
    auto result = SyncFolder(FolderOf(to));
    if (result.ok && FolderOf(from) != FolderOf(to)) result = SyncFolder(FolderOf(from));
    return result;
}

IoResult AtomicFile::SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return IoResult::Failure(Describe("cannot open folder", folder, errno));
    IoResult result;
    if (::fsync(fd) != 0) result = IoResult::Failure(Describe("cannot sync folder", folder, errno));
    ::close(fd);
    return result;
}

}  // namespace engine
