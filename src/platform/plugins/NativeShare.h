#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"
#include "platform/services/PngCodec.h"

namespace engine {

// The native sharing and media plugin as the app sees it: toasts, one alert,
// the gallery image picker, saving to the gallery and the share sheet. Every
// completion is delivered on the main thread during a frame, never from inside
// the call that started it, as the phone plugins behave.
class NativeShare {
  public:
    virtual ~NativeShare() = default;

    enum class ToastLength { Short, Long };  // 2 s and 3.5 s
    virtual void ShowToast(const std::string& text, ToastLength length = ToastLength::Long) = 0;
    // A short toast with one action beside its text (an Undo, say), shown at
    // once in place of any toast on screen. A plugin without such toasts
    // shows the text alone.
    virtual void ShowActionToast(const std::string& text, const std::string& /*actionLabel*/,
                                 std::function<void()> /*onAction*/) {
        ShowToast(text, ToastLength::Long);
    }

    // An alert with one button; the completion receives the button's label.
    virtual void ShowAlert(const std::string& title, const std::string& message,
                           const std::string& buttonLabel,
                           std::function<void(const std::string&)> onButtonPressed) = 0;

    // Asks the user for a picture from the album or the camera. The completion
    // gets a reason text (empty on success) and the picture, or null when the
    // user cancelled or the picture could not be decoded.
    using PickCallback = std::function<void(const std::string& reason, TexturePtr image)>;
    virtual void PickImage(float scale, Vector2 popoverPosition, PickCallback onPicked) = 0;

    // Stores the texture as a PNG in the device gallery; the completion says
    // whether it was really stored.
    virtual void SaveToGallery(const Texture2D& texture, std::function<void(bool saved)> onFinished) = 0;
    // The same with words for the picture (a title and a description) that a
    // plugin writing the file itself puts into it; one that cannot leaves them out.
    virtual void SaveToGallery(const Texture2D& texture, const png::PictureText& text,
                               std::function<void(bool saved)> onFinished) {
        (void)text;
        SaveToGallery(texture, std::move(onFinished));
    }

    // The system share sheet with a text and an attached file.
    virtual void ShareFile(const std::string& text, const std::string& filePath,
                           const std::vector<std::string>& excludedOptions, Vector2 popoverPosition,
                           std::function<void(bool completed)> onFinished) = 0;
};

}  // namespace engine
