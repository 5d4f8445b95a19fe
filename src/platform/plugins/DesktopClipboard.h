#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/ChildProcess.h"
#include "platform/services/Clipboard.h"

namespace engine {

class Engine;

// The desktop's clipboard: texts through the window's own clipboard, and
// pictures through the desktop's clipboard tools, wl-copy on Wayland and
// xclip on X11, started without a shell with the picture on their standard
// input. The tools keep offering the picture after they took it (and after
// this program ends), as the desktop expects of a copy; a newer copy, of a
// text or a picture, takes the clipboard over.
class DesktopClipboard : public Clipboard {
  public:
    // How long a tool may take to take the picture before the copy counts as failed.
    static constexpr double kToolSeconds = 5;

    // `text` does the texts; the engine's frames poll the tools.
    DesktopClipboard(Engine& engine, Clipboard& text);
    ~DesktopClipboard() override;
    DesktopClipboard(const DesktopClipboard&) = delete;
    DesktopClipboard& operator=(const DesktopClipboard&) = delete;

    bool SetText(const std::string& utf8) override { return text_.SetText(utf8); }
    std::optional<std::string> GetText() override { return text_.GetText(); }
    void SetImage(std::vector<uint8_t> bytes, const std::string& type, Done done) override;

    // The tool's command line for a picture of `type` in a session with a
    // Wayland and/or an X11 display, given which programs can be run; empty
    // when no tool can serve that session.
    static std::vector<std::string> ImageCommand(const std::string& type, bool wayland, bool x11,
                                                 const std::function<bool(const std::string&)>& runnable);

  private:
    void Poll();
    void Finish(bool copied);

    Engine& engine_;
    Clipboard& text_;
    int poller_ = 0;
    ChildProcess tool_;
    Done done_;
    double startedAt_ = 0;
};

}  // namespace engine
