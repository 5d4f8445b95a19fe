/*
 * Runs one file choice at a time and hands its result to a callback. Choose() stores the callback,
 * whose presence marks the choice as pending. The choice ends through Poll() when the chooser
 * program exits, or through Answer() or Cancel(), and all three go through Finish().
 */
#include "platform/plugins/FileChooser.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/engine/Log.h"

namespace engine {

FileChooser::FileChooser(bool desktop) : desktop_(desktop) {
    if (!desktop) return;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool display = (x11 && *x11) || (wayland && *wayland);
    // Left empty on a desktop without display or zenity, which makes available() false and
    // Choose() refuse.
    if (display && ChildProcess::IsOnPath("zenity")) program_ = "zenity";
}

FileChooser::~FileChooser() {
    process_.Stop();
}

std::vector<std::string> FileChooser::Command(const std::string& program, Mode mode, const std::string& title,
                                              const std::string& extension,
                                              const std::string& suggestedName) {
    // Every value is one argument of its own: a title or a name never reaches a shell.
    std::vector<std::string> argv = {program, "--file-selection", "--title=" + title};
    if (mode == Mode::Save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
        if (!suggestedName.empty()) argv.push_back("--filename=" + suggestedName);
    }
    if (!extension.empty()) {
        std::string upper = extension;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The first character, the dot, is dropped for the label: ".avatar" gives "avatar |
        // *.avatar *.AVATAR".
        argv.push_back("--file-filter=" + extension.substr(1) + " | *" + extension + " *" + upper);
    }
    argv.push_back("--file-filter=* | *");
    return argv;
}

bool FileChooser::Choose(Mode mode, const std::string& title, const std::string& extension,
                         const std::string& suggestedName, Callback done) {
    if (done_) {
        Debug::Log("A file is already being chosen");
        return false;
    }
    if (!available()) return false;
    if (desktop_ && !process_.Start(Command(program_, mode, title, extension, suggestedName))) {
        Debug::LogWarning("The file chooser did not start: " + process_.error());
        return false;
    }
    // Recorded only after a successful start, so a refused choice leaves nothing pending and its
    // callback is not called.
    mode_ = mode;
    // An empty callback would look like no pending choice, so a function that does nothing stands
    // in.
    done_ = done ? std::move(done) : [](std::optional<std::filesystem::path>) {};
    return true;
}

bool FileChooser::Answer(const std::filesystem::path& file) {
    if (!done_) return false;
    process_.Stop();
    Finish(file);
    return true;
}

bool FileChooser::Cancel() {
    if (!done_) return false;
    process_.Stop();
    Finish(std::nullopt);
    return true;
}

void FileChooser::Poll() {
    // Without a running program the choice stays pending until Answer() or Cancel().
    if (!done_ || !process_.running()) return;
    auto result = process_.Poll();
    if (!result) return;
    std::string path = result->output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // zenity ends with 1 when the user cancels or closes its window.
    if (result->exitCode == 0 && !path.empty())
        Finish(std::filesystem::path(path));
    else
        Finish(std::nullopt);
}

void FileChooser::Finish(std::optional<std::filesystem::path> file) {
    // The callback is moved out and the member cleared before the call, so the callback can itself
    // start the next choice; with done_ still set, Choose() would refuse it. The explicit null is
    // needed because a moved-from std::function may still hold a target.
    Callback done = std::move(done_);
    done_ = nullptr;
    done(std::move(file));
}

}  // namespace engine
