#include "files/TransparencyCapture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "files/AvatarDescription.h"
#include "files/AvatarFile.h"
#include "files/AvatarPicture.h"
#include "files/MergeKernel.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "model/Catalogue.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/StorePage.h"
#include "platform/engine/TextSlot.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"

TransparencyCapture::ProgressFunction TransparencyCapture::progress;
engine::GameObject* TransparencyCapture::watched = nullptr;
std::string TransparencyCapture::lastGirlPath;
std::string& TransparencyCapture::storeHost = engine::StorePage::webHost();
std::function<void()> TransparencyCapture::exportSaved;
bool TransparencyCapture::sharedPictureReady = false;
std::string TransparencyCapture::sharedDescription;

namespace {

constexpr int kSide = MergeKernel::kSide;

std::string Text(Keys key) {
    return Local::getInstance().getText(key);
}

void ReleaseUnusedAssets() {
    if (engine::ResourceStore* resources = engine::Platform::Get().resources) resources->UnloadUnusedAssets();
}

}  // namespace

void TransparencyCapture::OnDestroy() {
    // The editor goes with this object: completions that arrive later have no
    // progress bar to move.
    if (watched == gameObject()) {
        watched = nullptr;
        progress = nullptr;
        exportSaved = nullptr;
    }
}

void TransparencyCapture::Watch(EditorAvatar* layers) {
    engine::GameObject* object = layers ? layers->TaskOwner().gameObject() : nullptr;
    watched = object;
    if (object && !object->GetComponent<TransparencyCapture>()) object->AddComponent<TransparencyCapture>();
}

void TransparencyCapture::Progress(float x) {
    if (progress) progress(x);
}

std::string TransparencyCapture::StorePageAddress() {
    return StorePageAddress(engine::Application::identifier());
}

std::string TransparencyCapture::StorePageAddress(const std::string& packageIdentifier) {
    return engine::StorePage::WebAddress(packageIdentifier);
}

engine::Task TransparencyCapture::Screenshot(EditorAvatar* layers, engine::Canvas* canvas,
                                             engine::GameObject* camera, std::vector<Layer*> loadedParts,
                                             bool share, ProgressFunction updateProgress,
                                             ExportChoices choices, std::function<void()> onSaved) {
    loadedParts = AvatarPicture::LayersFor(std::move(loadedParts), choices);
    progress = std::move(updateProgress);
    exportSaved = share ? nullptr : std::move(onSaved);
    Watch(layers);
    if (share) sharedPictureReady = false;
    Progress(0);
    const int size = static_cast<int>(loadedParts.size());
    float done = 0;
    const float delta = size > 0 ? 0.9f / static_cast<float>(size) : 0.0f;
    int i = 0;

    // With no picture at all there is nothing to write: say so at once rather
    // than wait out the search and hand an empty picture on.
    const bool anyPicture = std::any_of(loadedParts.begin(), loadedParts.end(), AvatarPicture::ShowsPicture);
    // The first layer that shows a picture starts the merge; each layer before
    // it still takes its share of the progress.
    while (anyPicture && i < size && !AvatarPicture::ShowsPicture(loadedParts[i])) {
        co_await engine::Seconds(0.1);
        done += delta;
        Progress(done);
        ++i;
    }
    if (!anyPicture || i >= size) {
        engine::Debug::LogError("Nothing to export: no layer shows a picture");
        Progress(1);
        ShowLocalisedToast(Keys::savefailed);
        co_return;
    }

    AvatarPicture picture(choices);
    // The editor is restored from this save at the end.
    const bool saved = AvatarFile::SaveAvatar(*layers, "");
    // The words are taken with the first picture, from the avatar the picture shows.
    const engine::png::PictureText words =
        AvatarDescription::Describe(layers->AvatarLayers(), !choices.transparent);

    for (; i < size; ++i) {
        Layer* layer = loadedParts[i];
        // Each layer's pictures are taken when its turn comes: the pieces hold
        // them for the turn, whatever the editor does in the pauses.
        if (AvatarPicture::Merges(layer)) {
            for (const AvatarPicture::Piece& piece : AvatarPicture::PiecesOf(*layer)) {
                engine::Debug::Log(piece.key + " " + std::to_string(piece.finishY));
                picture.Add(piece);
                co_await engine::Seconds(0.5);
            }
        }
        ReleaseUnusedAssets();
        done += delta;
        Progress(done);
    }

    Progress(0.8f);
    engine::TexturePtr texture = picture.Finish();
    Progress(0.85f);

    bool handedOn = true;
    if (share) {
        if (auto full = engine::Platform::Get().files ? engine::Platform::Files().FullPath(kSharedPicture)
                                                      : std::nullopt)
            lastGirlPath = full->string();
        sharedPictureReady = SaveTexture(kSharedPicture, *texture, words);
        sharedDescription = words.description;
        handedOn = sharedPictureReady;
    } else if (engine::NativeShare* plugin = engine::Platform::Get().share) {
        plugin->SaveToGallery(*texture, words, SaveImageToGalleryFinished);
    } else {
        engine::Debug::LogError("No sharing plugin: the picture cannot be saved to the gallery");
        handedOn = false;
    }

    texture.reset();
    Progress(0.9f);
    if (saved) {
        layers->ClearAvatar();
        layers->LoadAvatar(false, AvatarFile::kAutoSave);
    } else {
        // Reloading an older save would lose the avatar on screen; it stays as it is.
        engine::Debug::LogWarning("The automatic save failed: the avatar is not reloaded after the export");
    }
    Progress(0.91f);
    if (!handedOn) {
        Progress(1);
        ShowLocalisedToast(Keys::savefailed);
    }
}

engine::Task TransparencyCapture::Share(EditorAvatar* layers, engine::Canvas* canvas,
                                        engine::GameObject* camera, std::vector<Layer*> loadedParts,
                                        ProgressFunction updateProgress) {
    co_await Screenshot(layers, nullptr, nullptr, std::move(loadedParts), true, std::move(updateProgress));
    if (sharedPictureReady) ShareImageAtPathUsingShareSheet();
}

bool TransparencyCapture::SaveTexture(const std::string& path, const engine::Texture2D& tex,
                                      const engine::png::PictureText& text) {
    if (!engine::Platform::Get().files) {
        engine::Debug::LogError("No file store: the picture " + path + " is not written");
        return false;
    }
    engine::FileStore& files = engine::Platform::Files();
    const std::vector<uint8_t> png = AvatarPicture::Encode(tex, text);
    if (auto full = files.FullPath(path)) lastGirlPath = full->string();
    engine::Debug::Log(lastGirlPath);
    if (png.empty()) {
        engine::Debug::LogError("The picture " + path + " could not be encoded");
        return false;
    }
    if (engine::IoResult r = files.WriteBytes(path, png); !r) {
        engine::Debug::LogError("The picture " + path + " was not written: " + r.error);
        return false;
    }
    return true;
}

void TransparencyCapture::SaveImageToGalleryFinished(bool _saved) {
    engine::NativeShare* share = engine::Platform::Get().share;
    if (!_saved || !share) {
        // A picture that did not reach the gallery must not be reported as saved.
        engine::Debug::LogError("The picture was not saved to the gallery");
        Progress(1);
        ShowLocalisedToast(Keys::savefailed);
        return;
    }
    share->ShowAlert(Text(Keys::avatarsaved), Text(Keys::saved), "OK", OnButtonPressed);
}

void TransparencyCapture::OnButtonPressed(const std::string& _buttonPressed) {
    Progress(1);
    // Taken first: what it does may start the next export.
    if (auto saved = std::exchange(exportSaved, nullptr)) saved();
}

void TransparencyCapture::ShareImageAtPathUsingShareSheet() {
    engine::NativeShare* share = engine::Platform::Get().share;
    // The text leaves the app: the address is isolated only where the
    // sentence around it runs right to left and needs it.
    const std::string format = Text(Keys::addtext);
    std::string text = engine::FillSlot(format, StorePageAddress());
    // The picture's description goes with it, for whoever cannot see it.
    if (!sharedDescription.empty()) text += "\n" + sharedDescription;
    Progress(0.92f);
    const std::string file = lastGirlPath;
    Progress(0.96f);
    const engine::Vector2 popover = engine::Input::mousePosition();
    Progress(1);
    if (!share) {
        engine::Debug::LogError("No sharing plugin: the share sheet cannot open");
        return;
    }
    share->ShareFile(text, file, {}, popover, FinishedSharing);
}

void TransparencyCapture::FinishedSharing(bool completed) {}

std::vector<engine::Color>& TransparencyCapture::colorize(std::vector<engine::Color>& pixels,
                                                          engine::Color color) {
    for (engine::Color& p : pixels) p = p * color;
    return pixels;
}

std::vector<engine::Color>& TransparencyCapture::Merge(std::vector<engine::Color>& sourcePixels,
                                                       const std::vector<engine::Color>& destinationPixels,
                                                       int finishX, int finishY, int size) {
    if (size <= 0 || sourcePixels.size() != static_cast<size_t>(kSide) * kSide) return sourcePixels;
    // A picture array shorter than size x size has only its first rows.
    const int64_t rows = std::min<int64_t>(size, static_cast<int64_t>(destinationPixels.size() / size));
    const int64_t startX = int64_t{kSide} - size - finishX;
    const int64_t startY = int64_t{kSide} - size - finishY;
    size_t k = 0;
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < size; ++c, ++k) {
            const int64_t x = startX + c;
            const int64_t y = startY + r;
            // Every canvas pixel can be drawn, column 0 and row 0 included.
            if (x < 0 || x >= kSide || y < 0 || y >= kSide) continue;
            const engine::Color& p = destinationPixels[k];
            engine::Color& canvas = sourcePixels[static_cast<size_t>(y * kSide + x)];
            if (canvas.a == 0) {
                canvas = p;
                continue;
            }
            const float t = engine::Mathf::Clamp01(p.a);
            canvas = engine::Color(canvas.r + (p.r - canvas.r) * t, canvas.g + (p.g - canvas.g) * t,
                                   canvas.b + (p.b - canvas.b) * t, canvas.a + (p.a - canvas.a) * t);
            canvas.a += p.a;
        }
    }
    return sourcePixels;
}
