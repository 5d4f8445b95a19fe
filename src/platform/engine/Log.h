#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's diagnostic log. Lines go to standard error (those at or above
// the echo level), to the log file when one is open, and are also kept in
// memory so that tests can read exactly what the system wrote.
class Debug {
  public:
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);

    static const std::vector<LogLine>& Lines();
    static void ClearLines();
    // True when some kept line contains the given text.
    static bool Contains(const std::string& text);
    // Echo to standard error; tests turn it off to keep their output readable.
    static void SetEcho(bool echo);
    // The least level that is echoed (Info: every line).
    static void SetEchoLevel(LogLevel least);
    // Writes every line from now on to this file as well, with its time. The
    // file of the previous run is kept beside it as NAME.1, and a run stops
    // writing once the file has grown to kMaxLogFileBytes. False, with the
    // reason, when the file cannot be opened; the log then goes on without it.
    static bool SetLogFile(const std::filesystem::path& file, std::string* why = nullptr);
    static void CloseLogFile();
    static constexpr size_t kMaxLogFileBytes = 16u << 20;

  private:
    static void Write(LogLevel level, const std::string& text);
};

}  // namespace engine
