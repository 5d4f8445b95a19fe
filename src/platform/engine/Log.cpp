#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>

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
    if (Echo()) {
        const char* prefix = level == LogLevel::Info      ? ""
                             : level == LogLevel::Warning ? "warning: "
                                                          : "error: ";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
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
