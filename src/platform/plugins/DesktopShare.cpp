/*
 * Gets a picture from a chooser program or a dropped file, and shows shared text in a dialog.
 * OnPickStarted() tries the chooser first and falls back on a dialog asking for a drop. PollPick()
 * answers from the chooser's output and DeliverPickedFile() from a dropped file, while
 * OnPickEnded() clears away whichever prompt is open. The chooser and the folder opener are
 * separate child processes, so opening a folder leaves a running choice alone.
 */
#include "platform/plugins/DesktopShare.h"

#include <cstdlib>
#include <system_error>

#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/services/Clipboard.h"

namespace engine {

DesktopShare::DesktopShare(Engine& engine, std::filesystem::path galleryDir)
    : SceneShare(engine, std::move(galleryDir)),
      chooserCommand(DefaultChooserCommand()),
      copyToClipboard([](const std::string& text) {
          // Looked up at each call, not at construction, so a clipboard set or replaced later is
          // the one used.
          Clipboard* clipboard = Platform::Get().clipboard;
          if (!clipboard) Debug::Log("No clipboard to copy the text to");
          return clipboard && clipboard->SetText(text);
      }) {}

DesktopShare::~DesktopShare() {
    chooser_.Stop();
    opener_.Stop();
}

std::vector<std::string> DesktopShare::DefaultChooserCommand(const ShareTexts& texts) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    const bool display = (x11 && *x11) || (wayland && *wayland);
    if (!display || !ChildProcess::IsOnPath("zenity")) return {};
    // zenity splits a filter at " | " into its name and its patterns.
    auto name = [](std::string text) {
        // A bar inside a translated name would split the filter too early: "PNG|JPG" becomes
        // "PNG/JPG".
        for (char& c : text)
            if (c == '|') c = '/';
        return text;
    };
    return {"zenity", "--file-selection", "--title=" + texts.chooseTitle,
            "--file-filter=" + name(texts.pictureFiles) + " | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG",
            "--file-filter=" + name(texts.allFiles) + " | *"};
}

void DesktopShare::SetTexts(ShareTexts texts) {
    // Compared before the base class takes the new texts, since the old title is part of the old
    // default command. A command the owner has set differs from it and is kept.
    const bool defaultChooser = chooserCommand == DefaultChooserCommand(this->texts());
    SceneShare::SetTexts(std::move(texts));
    if (defaultChooser) chooserCommand = DefaultChooserCommand(this->texts());
}

void DesktopShare::OnPickStarted() {
    if (!chooserCommand.empty()) {
        // Once started, the answer comes later through PollPick(); a failed start falls through to
        // the drop dialog.
        if (chooser_.Start(chooserCommand)) return;
        Debug::LogWarning("The file chooser did not start: " + chooser_.error());
    }
    AskForDrop();
}

void DesktopShare::AskForDrop() {
    dropDialog_ =
        AddDialog(texts().chooseTitle, texts().dropPrompt, texts().cancel, [this] { AnswerPickCancelled(); });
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
    // Zero means no drop dialog is open, as when the chooser took the pick.
    if (dropDialog_) RemoveDialog(dropDialog_);
    dropDialog_ = 0;
}

bool DesktopShare::DeliverPickedFile(const std::string& path) {
    return AnswerPick(path);
}

void DesktopShare::ShowShareSheet(const std::string& text, const std::string& filePath,
                                  std::function<void(bool)> onFinished) {
    // An empty function or a failed copy only leaves the copied note out of the message; closing
    // the dialog still reports true.
    const bool copied = copyToClipboard && copyToClipboard(text);
    std::string message = text + "\n\n" + ShareTexts::Format(texts().sharedFile, filePath);
    if (copied) message += "\n\n" + texts().textCopied;
    AddDialog(texts().shareTitle, message, texts().close, [onFinished] { onFinished(true); });
}

void DesktopShare::OpenFolder(const std::filesystem::path& folder) {
    SceneShare::OpenFolder(folder);
    if (folderOpener.empty()) return;
    std::vector<std::string> command = folderOpener;
    // An absolute path can never be taken for one of the opener's options.
    std::error_code ec;
    // With the error code this overload reports failure instead of throwing, and the folder is
    // then passed as given.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    command.push_back((ec ? folder : absolute).string());
    if (!opener_.Start(command))
        Debug::LogWarning("The folder " + folder.string() + " did not open: " + opener_.error());
}

void DesktopShare::OnTick() {
    // Reaps the opener once it has handed the folder to the file manager.
    if (opener_.running()) opener_.Poll();
}

}  // namespace engine
