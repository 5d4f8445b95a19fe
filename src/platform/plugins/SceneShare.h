#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/plugins/NativeShare.h"
#include "platform/plugins/ShareTexts.h"
#include "platform/services/ImageCodec.h"

namespace engine {

class ShareOverlay;

// The part of the sharing plugin that a desktop and a scripted run have in common: toasts
// and dialogs drawn in the scene, the gallery as a folder of PNG files, and the bookkeeping
// of the picture picker and the share sheet. Subclasses supply how a picture is chosen and
// how the share sheet looks.
//
// Toasts and dialogs live under a canvas root of their own ("NativeShareOverlay"), created
// when first needed and kept last among the roots so that it is drawn over the scene and
// takes the taps first. Every completion is run by that overlay in a frame after the call
// that asked for it, on the main thread, as the phone plugins deliver theirs.
//
// The dialogs' own texts come from texts() (the app gives its localised ones); each dialog
// is sized to its texts as the text renderer lays them out. The back key closes the dialog
// on screen, as its button would, before the scene sees the key. Since a desktop has no
// gallery app, the alert that answers a gallery save also names the folder the picture
// went to and offers to open it.
class SceneShare : public NativeShare {
  public:
    static constexpr double kLongToastSeconds = 3.5;
    static constexpr double kShortToastSeconds = 2.0;
    // An action toast stays long enough to reach its button.
    static constexpr double kActionToastSeconds = 4.0;
    static constexpr const char* kOverlayName = "NativeShareOverlay";
    // Gallery pictures are "avatar-YYYYMMDD-HHMMSS.png", then "-2.png", "-3.png"
    // within one second.
    static constexpr const char* kGalleryPrefix = "avatar-";
    static constexpr int kMaxGalleryTries = 1000;
    // Temporaries of gallery saves older than this at start were left by a crash.
    static constexpr std::chrono::seconds kGalleryLeftoverAge{300};

    // galleryDir: where saved pictures go; empty means DefaultGalleryDir().
    SceneShare(Engine& engine, std::filesystem::path galleryDir);
    ~SceneShare() override;
    SceneShare(const SceneShare&) = delete;
    SceneShare& operator=(const SceneShare&) = delete;

    void ShowToast(const std::string& text, ToastLength length = ToastLength::Long) override;
    // Drawn as the toast with a button ("ToastAction") at its end; pressing it
    // runs the action and ends the toast.
    void ShowActionToast(const std::string& text, const std::string& actionLabel,
                         std::function<void()> onAction) override;
    // Presses the shown toast's action, as a tap on it does; false when none is shown.
    bool PressToastAction();
    void ShowAlert(const std::string& title, const std::string& message, const std::string& buttonLabel,
                   std::function<void(const std::string&)> onButtonPressed) override;
    void PickImage(float scale, Vector2 popoverPosition, PickCallback onPicked) override;
    void SaveToGallery(const Texture2D& texture, std::function<void(bool saved)> onFinished) override;
    // The picture goes to the gallery with its words in its text chunks.
    void SaveToGallery(const Texture2D& texture, const png::PictureText& text,
                       std::function<void(bool saved)> onFinished) override;
    void ShareFile(const std::string& text, const std::string& filePath,
                   const std::vector<std::string>& excludedOptions, Vector2 popoverPosition,
                   std::function<void(bool completed)> onFinished) override;

    // The user's pictures folder (XDG_PICTURES_DIR, else ~/Pictures) with an app subfolder.
    static std::filesystem::path DefaultGalleryDir();
    const std::filesystem::path& galleryDir() const { return galleryDir_; }
    // Whether a file name is one this plugin gives the gallery's pictures.
    static bool IsGalleryName(std::string_view name);
    // Deletes old temporaries of gallery saves (see kGalleryLeftoverAge); done
    // when the plugin is made, and never touching other files of the folder.
    void RemoveLeftoverGalleryTemporaries() const;
    // The last picture the gallery save wrote; empty before the first success.
    const std::filesystem::path& lastSavedFile() const { return lastSavedFile_; }

    // The toast on screen (empty when none) and how many wait behind it.
    const std::string& currentToast() const { return toast_.text; }
    size_t queuedToasts() const { return toasts_.size(); }

    // The dialog on screen: title, message and button label; empty when none.
    bool dialogShown() const { return !dialogs_.empty(); }
    const std::string& dialogTitle() const;
    const std::string& dialogMessage() const;
    // Presses the shown dialog's button, as a tap on it does; false when none is shown.
    bool PressDialogButton();
    // The shown dialog's second button (empty when it has one button), and a press on it.
    const std::string& dialogSecondButton() const;
    bool PressDialogSecondButton();

    // The texts of the plugin's own dialogs; dialogs built afterwards use the new ones.
    virtual void SetTexts(ShareTexts texts) { texts_ = std::move(texts); }
    const ShareTexts& texts() const { return texts_; }

    // Folders the user asked to open (after a gallery save), in order.
    const std::vector<std::filesystem::path>& openedFolders() const { return openedFolders_; }

    // Whether a PickImage() call waits for its picture.
    bool pickPending() const { return static_cast<bool>(pick_); }

    const std::string& lastShareText() const { return lastShareText_; }
    const std::string& lastShareFile() const { return lastShareFile_; }
    int shareCount() const { return shareCount_; }

    // Reads and decodes a picture file the way the picker does: at most 32 MiB, PNG or JPEG.
    static DecodedImage LoadPicture(const std::filesystem::path& file);

    // Called by the overlay once per frame and when it goes away.
    void Tick();
    void OverlayGone();

    // Answers the waiting PickImage() with a picture file, decoded when the answer is
    // delivered, or with nothing. False when no picture was asked for. Public so that a
    // script can answer the picker in any backend.
    bool AnswerPick(const std::filesystem::path& file);
    bool AnswerPickCancelled(const std::string& reason = "cancelled");

  protected:
    // A picture was asked for: start choosing (a dialog, a helper program, a script).
    virtual void OnPickStarted() {}
    // Once per frame while a picture is asked for.
    virtual void PollPick() {}
    // Once per frame.
    virtual void OnTick() {}
    // The request has its answer (or the scene went away): stop choosing.
    virtual void OnPickEnded() {}
    // The share sheet for an existing file; the default completes in the next frame.
    virtual void ShowShareSheet(const std::string& text, const std::string& filePath,
                                std::function<void(bool)> onFinished);
    // Shows a folder to the user; the default only records it (see openedFolders()).
    virtual void OpenFolder(const std::filesystem::path& folder);

    // Runs fn in a later frame.
    void Later(std::function<void()> fn);

    // A modal dialog with a title, a message and one button; onPress runs when the button
    // is pressed, after the dialog has gone. Returns an id for RemoveDialog.
    uint64_t AddDialog(const std::string& title, const std::string& message, const std::string& buttonLabel,
                       std::function<void()> onPress);
    // The same with a second button beside the first; either button closes the dialog.
    uint64_t AddDialog(const std::string& title, const std::string& message, const std::string& buttonLabel,
                       std::function<void()> onPress, const std::string& secondLabel,
                       std::function<void()> onSecondPress);
    void RemoveDialog(uint64_t id);

    Engine& engine() { return engine_; }

  private:
    struct Toast {
        std::string text;
        double seconds;
        std::string actionLabel;
        std::function<void()> onAction;
    };
    struct Dialog {
        uint64_t id;
        std::string title, message, buttonLabel;
        std::function<void()> onPress;
        std::string secondLabel;
        std::function<void()> onSecondPress;
    };
    struct Pending {
        int64_t afterFrame;
        std::function<void()> fn;
    };

    void EnsureOverlay();
    GameObject* BuildToast(const Toast& toast);
    void EndToast();
    GameObject* BuildDialog(const Dialog& dialog);
    bool PressShown(bool second);
    void CloseDialogObject();
    bool WriteToGallery(const Texture2D& texture, const png::PictureText& text);

    Engine& engine_;
    std::filesystem::path galleryDir_;
    std::filesystem::path lastSavedFile_;
    ShareTexts texts_;
    int backKeyHandler_ = 0;
    // Set while a gallery save's completion runs: the folder its alert names.
    std::filesystem::path savedFolderNote_;
    std::vector<std::filesystem::path> openedFolders_;

    GameObject* overlay_ = nullptr;
    ShareOverlay* pump_ = nullptr;

    std::deque<Toast> toasts_;
    bool toastShown_ = false;
    Toast toast_;  // the one on show while toastShown_
    double toastShownAt_ = 0;
    GameObject* toastObject_ = nullptr;

    std::deque<Dialog> dialogs_;
    GameObject* dialogObject_ = nullptr;
    uint64_t dialogShownId_ = 0;
    uint64_t nextDialogId_ = 1;

    PickCallback pick_;
    std::vector<Pending> pending_;

    std::string lastShareText_;
    std::string lastShareFile_;
    int shareCount_ = 0;
};

}  // namespace engine
