#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/plugins/ChildProcess.h"
#include "platform/plugins/SceneShare.h"

namespace engine {

// The sharing plugin of the desktop window. Pictures come from the desktop's file chooser
// (zenity, run beside the frame loop) or from a file dropped on the window; without a
// chooser a dialog asks for the drop. The share sheet is a dialog showing the text and
// the file, and the text goes to the clipboard. A folder is opened with xdg-open.
class DesktopShare : public SceneShare {
  public:
    explicit DesktopShare(Engine& engine, std::filesystem::path galleryDir = {});
    ~DesktopShare() override;

    // A file dropped on the window: answers a waiting picker (closing the chooser).
    // False when no picture was asked for.
    bool DeliverPickedFile(const std::string& path);

    // The chooser run for a picture, whose standard output is the chosen path; empty when
    // there is none (no zenity, or no display to show it on).
    std::vector<std::string> chooserCommand;
    static std::vector<std::string> DefaultChooserCommand(const ShareTexts& texts = {});
    // The program that shows a folder, given the folder as its one argument.
    std::vector<std::string> folderOpener = {"xdg-open"};

    // New texts also retitle the default chooser.
    void SetTexts(ShareTexts texts) override;

    // Where the share sheet's text goes; the platform's clipboard unless replaced.
    std::function<bool(const std::string&)> copyToClipboard;

  protected:
    void OnPickStarted() override;
    void PollPick() override;
    void OnPickEnded() override;
    void ShowShareSheet(const std::string& text, const std::string& filePath,
                        std::function<void(bool)> onFinished) override;
    void OpenFolder(const std::filesystem::path& folder) override;
    void OnTick() override;

  private:
    void AskForDrop();

    ChildProcess chooser_;
    ChildProcess opener_;
    uint64_t dropDialog_ = 0;
};

}  // namespace engine
