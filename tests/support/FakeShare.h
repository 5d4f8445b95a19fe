#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/plugins/NativeShare.h"

namespace testsupport {

// Records what the code under test asks of the sharing plugin. Completions
// wait for the test: it answers a pick, finishes the gallery save, or presses
// the alert's button when it wants to.
class FakeShare : public engine::NativeShare {
  public:
    struct Alert {
        std::string title, message, button;
    };
    std::vector<std::string> toasts;
    std::vector<Alert> alerts;
    std::function<void(const std::string&)> alertCallback;
    int picks = 0;
    PickCallback pending;
    std::vector<engine::TexturePtr> gallery;  // copies of the saved textures
    bool gallerySucceeds = true;
    std::function<void(bool)> galleryCallback;
    std::string shareText, shareFile;
    // The words each gallery save was given, in order.
    std::vector<engine::png::PictureText> galleryTexts;
    int shares = 0;

    void ShowToast(const std::string& text, ToastLength) override { toasts.push_back(text); }
    // An action toast joins `toasts`; its label and the last action are kept.
    std::vector<std::string> actionLabels;
    std::function<void()> toastAction;
    void ShowActionToast(const std::string& text, const std::string& actionLabel,
                         std::function<void()> onAction) override {
        toasts.push_back(text);
        actionLabels.push_back(actionLabel);
        toastAction = std::move(onAction);
    }
    void ShowAlert(const std::string& title, const std::string& message, const std::string& button,
                   std::function<void(const std::string&)> onButtonPressed) override {
        alerts.push_back({title, message, button});
        alertCallback = std::move(onButtonPressed);
    }
    void PickImage(float, engine::Vector2, PickCallback onPicked) override {
        ++picks;
        pending = std::move(onPicked);
    }
    void SaveToGallery(const engine::Texture2D& texture, std::function<void(bool)> onFinished) override {
        gallery.push_back(std::make_shared<engine::Texture2D>(texture));
        galleryCallback = std::move(onFinished);
    }
    void SaveToGallery(const engine::Texture2D& texture, const engine::png::PictureText& text,
                       std::function<void(bool)> onFinished) override {
        galleryTexts.push_back(text);
        SaveToGallery(texture, std::move(onFinished));
    }
    void ShareFile(const std::string& text, const std::string& filePath, const std::vector<std::string>&,
                   engine::Vector2, std::function<void(bool)>) override {
        shareText = text;
        shareFile = filePath;
        ++shares;
    }

    // Answers the waiting pick with a picture, or with none and a reason.
    void Answer(const std::string& reason, engine::TexturePtr image) {
        auto callback = std::move(pending);
        pending = nullptr;
        if (callback) callback(reason, std::move(image));
    }
    // Delivers the gallery save's completion, as the plugin does a frame later.
    void FinishGallerySave() {
        auto callback = std::move(galleryCallback);
        galleryCallback = nullptr;
        if (callback) callback(gallerySucceeds);
    }
    void PressAlertButton() {
        auto callback = std::move(alertCallback);
        alertCallback = nullptr;
        if (callback) callback(alerts.empty() ? "" : alerts.back().button);
    }
};

}  // namespace testsupport
