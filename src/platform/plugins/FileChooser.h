#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/ChildProcess.h"

namespace engine {

// Asks the user where to open a file from or save one to. On the desktop this
// is the desktop's file chooser (zenity), run beside the frame loop like the
// picture picker's; in a headless run, or for a test, the answer comes from
// the script (`pick FILE`, `pick cancel`) through Answer() and Cancel().
//
// One choice at a time. The answer is delivered on the main thread, from
// Poll() (called once per frame by whoever asked) or from Answer(), never from
// inside Choose().
class FileChooser {
  public:
    enum class Mode { Open, Save };
    // The chosen file, or nothing when the user cancelled.
    using Callback = std::function<void(std::optional<std::filesystem::path>)>;

    // `desktop`: use the desktop's chooser when there is one; otherwise every
    // choice waits for Answer() or Cancel().
    explicit FileChooser(bool desktop);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Whether a choice can be made at all: the desktop's chooser is there, or
    // the answers come from a script. False on a desktop without zenity or
    // without a display.
    bool available() const { return !desktop_ || !program_.empty(); }

    // Starts a choice of a file of the given extension (".avatar"); false when
    // one is already open or none can be made. `suggestedName` is the file
    // name a save offers.
    bool Choose(Mode mode, const std::string& title, const std::string& extension,
                const std::string& suggestedName, Callback done);
    bool pending() const { return static_cast<bool>(done_); }
    Mode mode() const { return mode_; }

    // Answers the open choice (a script, a test, a file dropped on the
    // window); the chooser program, if one runs, is closed. False when no
    // choice is open.
    bool Answer(const std::filesystem::path& file);
    bool Cancel();

    // Once per frame: takes the chooser program's answer when it has one.
    void Poll();

    // The chooser program's arguments for a choice.
    static std::vector<std::string> Command(const std::string& program, Mode mode, const std::string& title,
                                            const std::string& extension, const std::string& suggestedName);

  private:
    void Finish(std::optional<std::filesystem::path> file);

    bool desktop_;
    std::string program_;
    ChildProcess process_;
    Callback done_;
    Mode mode_ = Mode::Open;
};

}  // namespace engine
