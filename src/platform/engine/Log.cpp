#include "platform/engine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

namespace engine {
namespace {
// Bounded so that a long-running window session does not grow without limit.
constexpr size_t kMaxKeptLines = 20000;

std::vector<LogLine>& Store() {
    static std::vector<LogLine> lines;
    return lines;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
LogLevel& EchoLevel() {
    static LogLevel least = LogLevel::Info;
    return least;
}
struct LogFile {
    std::FILE* file = nullptr;
    size_t written = 0;
    bool full = false;
};
LogFile& File() {
    static LogFile file;
    return file;
}
const char* Prefix(LogLevel level) {
    return level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
}
// Pictures may be decoded on worker threads (the batch renderer does), and a
// decoder that fails logs the reason, so writers take turns.
std::mutex& WriteLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void Debug::Log(const std::string& text) {
    Write(LogLevel::Info, text);
}
void Debug::LogWarning(const std::string& text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(const std::string& text) {
    Write(LogLevel::Error, text);
}

void Debug::Write(LogLevel level, const std::string& text) {
    std::lock_guard<std::mutex> hold(WriteLock());
    auto& lines = Store();
    if (lines.size() >= kMaxKeptLines) lines.erase(lines.begin(), lines.begin() + kMaxKeptLines / 2);
    lines.push_back({level, text});
    if (Echo() && level >= EchoLevel()) std::fprintf(stderr, "%s%s\n", Prefix(level), text.c_str());
    LogFile& out = File();
    if (out.file && !out.full) {
        char stamp[32] = "";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        const int n = std::fprintf(out.file, "%s %s%s\n", stamp, Prefix(level), text.c_str());
        out.written += n > 0 ? static_cast<size_t>(n) : 0;
        // A run that logs without end must not fill the disk.
        if (out.written >= kMaxLogFileBytes) {
            std::fprintf(out.file, "%s the log file is full; later lines are not written\n", stamp);
            out.full = true;
        }
        std::fflush(out.file);
    }
}

bool Debug::SetLogFile(const std::filesystem::path& file, std::string* why) {
    CloseLogFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The previous run's log is kept for one more run; whatever else sits at
    // the name (a link) is moved aside the same way, never written through.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        std::filesystem::rename(file, file.string() + ".1", ec);
    // Private to the user, and never written through a link put in its place.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!f) {
        if (why) *why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> hold(WriteLock());
    File() = LogFile{f, 0, false};
    return true;
}

void Debug::CloseLogFile() {
    std::lock_guard<std::mutex> hold(WriteLock());
    if (File().file) std::fclose(File().file);
    File() = LogFile{};
}

void Debug::SetEchoLevel(LogLevel least) {
    EchoLevel() = least;
}

const std::vector<LogLine>& Debug::Lines() {
    return Store();
}
void Debug::ClearLines() {
    Store().clear();
}
void Debug::SetEcho(bool echo) {
    Echo() = echo;
}

bool Debug::Contains(const std::string& text) {
    for (const auto& l : Store())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
