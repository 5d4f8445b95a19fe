#include "platform/plugins/DesktopShare.h"

#include <cstdlib>

#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/services/Clipboard.h"

namespace engine {

DesktopShare::DesktopShare(Engine& engine, std::filesystem::path galleryDir)
    : SceneShare(engine, std::move(galleryDir)),
      chooserCommand(DefaultChooserCommand()),
      copyToClipboard([](const std::string& text) {
          Clipboard* clipboard = Platform::Get().clipboard;
          if (!clipboard) Debug::Log("No clipboard to copy the text to");
          return clipboard && clipboard->SetText(text);
      }) {}

DesktopShare::~DesktopShare() {
    chooser_.Stop();
}

std::vector<std::string> DesktopShare::DefaultChooserCommand() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool display = (x11 && *x11) || (wayland && *wayland);
    if (!display || !ChildProcess::IsOnPath("zenity")) return {};
    return {"zenity", "--file-selection", "--title=Choose a picture",
            "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG", "--file-filter=All files | *"};
}

void DesktopShare::OnPickStarted() {
    if (!chooserCommand.empty()) {
        if (chooser_.Start(chooserCommand)) return;
        Debug::LogWarning("The file chooser did not start: " + chooser_.error());
    }
    AskForDrop();
}

void DesktopShare::AskForDrop() {
    dropDialog_ = AddDialog("Choose a picture", "Drop a PNG or JPEG picture on this window.", "Cancel",
                            [this] { AnswerPickCancelled(); });
}

void DesktopShare::PollPick() {
    if (!chooser_.running()) return;
    auto result = chooser_.Poll();
    if (!result) return;
    std::string path = result->output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // zenity ends with 1 when the user cancels or closes its window.
    if (result->exitCode == 0 && !path.empty())
        AnswerPick(path);
    else
        AnswerPickCancelled();
}

void DesktopShare::OnPickEnded() {
    chooser_.Stop();
    if (dropDialog_) RemoveDialog(dropDialog_);
    dropDialog_ = 0;
}

bool DesktopShare::DeliverPickedFile(const std::string& path) {
    return AnswerPick(path);
}

void DesktopShare::ShowShareSheet(const std::string& text, const std::string& filePath,
                                  std::function<void(bool)> onFinished) {
    const bool copied = copyToClipboard && copyToClipboard(text);
    std::string message = text + "\n\n" + filePath;
    if (copied) message += "\n\nThe text is on the clipboard.";
    AddDialog("Share", message, "Close", [onFinished] { onFinished(true); });
}

}  // namespace engine
