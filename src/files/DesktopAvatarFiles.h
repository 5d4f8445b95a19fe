#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

class EditorAvatar;

// The avatar beyond the app's own slots: avatar files opened from and saved to
// anywhere through the file chooser (or dropped on the window), and the avatar
// code copied to and pasted from the clipboard. Every load goes through the
// same careful reading as a slot's; what cannot be loaded is refused with a
// toast and the avatar on screen stays. A load the user made is one undo step.
//
// The component sits on the editor screen and gives the file chooser its turn
// every frame.
class DesktopAvatarFiles : public engine::ComponentOf<DesktopAvatarFiles> {
  public:
    static constexpr const char* kExtension = ".avatar";
    static constexpr const char* kSuggestedName = "avatar.avatar";

    DesktopAvatarFiles() = default;
    // Its chooser answers point back at it: one per editor screen, never on a template.
    DesktopAvatarFiles(const DesktopAvatarFiles&) = delete;
    ~DesktopAvatarFiles() override { *alive_ = false; }

    EditorAvatar* editor = nullptr;
    // Where a save goes when the desktop has no file chooser (the gallery folder).
    std::filesystem::path fallbackFolder;

    // Menu items: the file chooser, then the file.
    void OpenWithChooser();
    void SaveWithChooser();
    // The file itself (a drop, a chosen file).
    bool OpenFile(const std::filesystem::path& path);
    bool SaveFile(std::filesystem::path path);

    // The avatar code of the avatar on screen, to the clipboard.
    void CopyCode();
    // The picture an export makes of the avatar on screen (with the export
    // sheet's size, background and crop), to the clipboard as a PNG.
    void CopyPicture();
    // Loads the avatar a code stands for (which says so); a text that is no code,
    // a damaged code or one made elsewhere is refused with a toast saying why.
    bool PasteCode(const std::string& code);
    // Pastes the clipboard's text (Ctrl+V and the menu's Paste code entry);
    // an empty clipboard is told as one without a code.
    void PasteFromClipboard();
    // Whether the clipboard holds a text that looks like an avatar code: the
    // menu offers to paste it then.
    bool ClipboardHoldsCode() const;

    // Whether a file name is an avatar file's (by its extension, in any case).
    static bool IsAvatarFile(const std::filesystem::path& path);

  protected:
    void Update() override;

  private:
    bool Busy() const;

    // Shared with the chooser's answer, which may come after this component is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
