#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's diagnostic log. Lines go to standard error and are also kept in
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

  private:
    static void Write(LogLevel level, const std::string& text);
};

}  // namespace engine
