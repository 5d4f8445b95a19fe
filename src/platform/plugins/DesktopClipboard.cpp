/*
 * Puts pictures on the desktop clipboard by feeding their bytes to a command-line tool in a child
 * process, one copy at a time. SetImage chooses and starts the tool, the poller registered with
 * the engine watches it, and Finish stops it and reports the outcome. done_ and startedAt_ belong
 * to the copy in progress.
 */
#include "platform/plugins/DesktopClipboard.h"

#include <chrono>
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// A clock of its own: the game clock of a window may be paused in the background.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DesktopClipboard::DesktopClipboard(Engine& engine, Clipboard& text) : engine_(engine), text_(text) {
    poller_ = engine_.AddPoller([this] { Poll(); });
}

DesktopClipboard::~DesktopClipboard() {
    engine_.RemovePoller(poller_);
}

std::vector<std::string> DesktopClipboard::ImageCommand(
    const std::string& type, bool wayland, bool x11,
    const std::function<bool(const std::string&)>& runnable) {
    // With both displays set, wl-copy wins if it can be run; xclip is the fallback, for instance
    // when only xclip is installed.
    if (wayland && runnable("wl-copy")) return {"wl-copy", "--type", type};
    if (x11 && runnable("xclip")) return {"xclip", "-selection", "clipboard", "-target", type, "-in"};
    return {};
}

void DesktopClipboard::SetImage(std::vector<uint8_t> bytes, const std::string& type, Done done) {
    // A copy still on its way is overtaken by this one.
    if (tool_.running()) Finish(false);
    const std::vector<std::string> command =
        ImageCommand(type, Set("WAYLAND_DISPLAY"), Set("DISPLAY"), ChildProcess::IsOnPath);
    if (command.empty()) {
        Debug::LogWarning(
            "No clipboard tool for pictures: install xclip (X11) or wl-clipboard (Wayland) to copy them");
        if (done) done(false);
        return;
    }
    if (!tool_.Start(command, std::move(bytes))) {
        Debug::LogWarning("The picture was not copied: " + tool_.error());
        if (done) done(false);
        return;
    }
    done_ = std::move(done);
    startedAt_ = Now();
}

void DesktopClipboard::Poll() {
    if (!tool_.running()) return;
    if (const std::optional<ChildProcess::Result> result = tool_.Poll()) {
        // Exit status 0 is not enough: the tool must also have taken its input.
        const bool copied = result->exitCode == 0 && result->inputTaken;
        if (!copied)
            Debug::LogWarning("The clipboard tool did not take the picture (exit status " +
                              std::to_string(result->exitCode) + ")");
        Finish(copied);
        return;
    }
    // Checked after the result, so a tool that has just ended is judged by its exit, not by the
    // clock.
    if (Now() - startedAt_ > kToolSeconds) {
        Debug::LogWarning("The clipboard tool did not take the picture in time");
        Finish(false);
    }
}

void DesktopClipboard::Finish(bool copied) {
    tool_.Stop();
    Done done = std::move(done_);
    // A moved-from std::function has unspecified content, so it is emptied by hand, and before the
    // call, because the callback may start a new copy that sets done_ again.
    done_ = nullptr;
    if (done) done(copied);
}

}  // namespace engine
