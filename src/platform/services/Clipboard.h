#pragma once

#include <optional>
#include <string>

namespace engine {

// The system clipboard, for text. The window backend provides it; a run
// without a window has none (Platform::clipboard stays null).
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts a UTF-8 text on the clipboard. False (and a log line) when it could not.
    virtual bool SetText(const std::string& utf8) = 0;
    // The clipboard's text, or nothing when it holds none.
    virtual std::optional<std::string> GetText() = 0;
};

// A clipboard of the program's own, for headless runs: what is copied can be
// pasted again within the run (and a script can put a text on it).
class MemoryClipboard : public Clipboard {
  public:
    bool SetText(const std::string& utf8) override {
        text_ = utf8;
        return true;
    }
    std::optional<std::string> GetText() override { return text_; }

  private:
    std::optional<std::string> text_;
};

}  // namespace engine
