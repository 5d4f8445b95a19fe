#include "files/AvatarFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/InvariantNumber.h"
#include "files/TransparencyCapture.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "model/Catalogue.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/Platform.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FileStore.h"
#include "platform/services/FolderLock.h"
#include "platform/services/ImageCodec.h"

namespace {

using nlohmann::json;

// Titles and colour keys come from the packaged catalogue and never hold a
// quote or a backslash; should one ever do, it is escaped so that the
// document stays JSON instead of becoming unreadable as a whole.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Colour keys and colours in the order each key was first met.
class OrderedColors {
  public:
    void Put(const std::string& key, engine::Color c) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
        if (it == entries.end())
            entries.emplace_back(key, c);
        else
            it->second = c;
    }
    std::vector<std::pair<std::string, engine::Color>> entries;
};

// A part number of a document: a JSON number that is a whole number within
// the 32-bit range (4.0 is accepted, 4.5 and 1e20 are not).
std::optional<int32_t> PartNumber(const json& value) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(hi)) return static_cast<int32_t>(v);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v >= lo && v <= hi) return static_cast<int32_t>(v);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) &&
            d <= static_cast<double>(hi))
            return static_cast<int32_t>(d);
    }
    return std::nullopt;
}

// A colour component: a JSON number that is between 0 and 1 once narrowed to a
// 32-bit float, as every colour the editor records is.
std::optional<float> ColorComponent(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    // Range-check before narrowing: a double far outside the float range has no float value.
    if (!std::isfinite(d) || d < 0 || d > 2) return std::nullopt;
    const float f = static_cast<float>(d);
    if (f > 1) return std::nullopt;
    return f;
}

// Whether a value holds at most `budget` values in all, itself included.
// Counted without recursion and without walking past the budget, since a
// document may nest lists as deep as its length allows.
bool IsSmall(const json& value, size_t budget = 64) {
    std::vector<const json*> pending{&value};
    while (!pending.empty()) {
        if (budget == 0) return false;
        --budget;
        const json* v = pending.back();
        pending.pop_back();
        if (!v->is_structured()) continue;
        if (v->size() > budget) return false;
        for (const json& child : *v) pending.push_back(&child);
    }
    return true;
}

// An unusable value as the log names it. Writing a value out recurses once
// per level of nesting, so only small values are written out in full; a
// larger list or object is summarised, however deep it goes.
std::string Describe(const json& entry) {
    if (!IsSmall(entry))
        return entry.is_array() ? "a list of " + std::to_string(entry.size()) + " values"
                                : "an object of " + std::to_string(entry.size()) + " members";
    std::string text = entry.dump(-1, ' ', true, json::error_handler_t::replace);
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

// The part numbers of one part entry, or nothing (and why) when the entry is unusable.
std::optional<std::vector<int32_t>> EntryParts(const json& entry, std::string& why) {
    auto parts = entry.find("parts");
    if (parts == entry.end() || !parts->is_array()) {
        why = "it has no \"parts\" list";
        return std::nullopt;
    }
    std::vector<int32_t> numbers;
    for (const json& element : *parts) {
        auto n = PartNumber(element);
        if (!n) {
            why = "its part " + Describe(element) + " is not a 32-bit whole number";
            return std::nullopt;
        }
        numbers.push_back(*n);
    }
    return numbers;
}

// An avatar document is an object with a "parts" list and a "colors" list, as
// every save writes it. Anything else (another program's JSON, "{}") is no
// avatar, however well formed, and loading it would only clear the editor.
bool IsAvatarDocument(const json& root) {
    if (!root.is_object()) return false;
    const auto parts = root.find("parts");
    const auto colors = root.find("colors");
    return parts != root.end() && parts->is_array() && colors != root.end() && colors->is_array();
}

engine::Engine* EngineOf(EditorAvatar& layers) {
    engine::GameObject* object = layers.TaskOwner().gameObject();
    if (object && object->engine()) return object->engine();
    return engine::Engine::Current();
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

std::string AvatarFile::PrintArray(const std::vector<int32_t>& array) {
    std::string text;
    for (size_t i = 0; i < array.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(array[i]);
    }
    return text;
}

std::string AvatarFile::ColorToArray(engine::Color c) {
    return "[" + InvariantNumber::Format(c.r) + ", " + InvariantNumber::Format(c.g) + ", " +
           InvariantNumber::Format(c.b) + ", " + InvariantNumber::Format(c.a) + "]";
}

std::string AvatarFile::BuildDocument(const EditorAvatar& layers, engine::TexturePtr* customBackground) {
    if (customBackground) *customBackground = nullptr;
    std::string text = "{\n";
    text += "\"parts\" : [";
    bool first = true;
    for (const Layer& layer : layers.AvatarLayers()) {
        const bool visible = layer.isVisible();
        const std::vector<int32_t> parts = layer.GetCurrentParts();
        const std::string list = PrintArray(parts);
        if (visible) {
            if (!first) text += ",";
            first = false;
            text += "\n{\"title\" : \"";
            text += Escaped(layer.GetTitle());
            text += "\", \"parts\" : [";
            text += list;
            text += "]}";
        }
        if (customBackground && Catalogue::IsBackground(layer.GetTitle()) && !parts.empty() &&
            parts.front() == Layer::kCustomImage) {
            engine::SpritePtr sprite = layer.GetCustomImage();
            if (sprite && sprite->texture()) *customBackground = sprite->texture();
        }
        engine::Debug::Log(layer.GetTitle() + " - " + (visible ? "True" : "False") + " " + list);
    }

    // Leaf layers in depth order: the first layer holding a key places it, the
    // last one decides its colour.
    OrderedColors colors;
    for (const Layer* layer : layers.LeafLayers()) {
        if (!layer || !layer->isColorize()) continue;
        for (const auto& [key, color] : layer->GetColors()) colors.Put(key, color);
    }
    text += "\n],\n";
    text += "\"colors\" : [";
    first = true;
    for (const auto& [key, color] : colors.entries) {
        if (!first) text += ",";
        first = false;
        text += "\n{\"tag\" : \"";
        text += Escaped(key);
        text += "\", \"color\" : ";
        text += ColorToArray(color);
        text += "}";
    }
    text += "\n]";
    text += "\n}";
    return text;
}

bool AvatarFile::SaveAvatar(EditorAvatar& layers, const std::string& fileToSave) {
    const bool automatic = fileToSave.empty();
    const std::string name = automatic ? kAutoSave : fileToSave;
    if (!engine::Platform::Get().files) {
        engine::Debug::LogError("No file store: the avatar " + name + " is not saved");
        return false;
    }
    if (!layers.CatalogueLoaded()) {
        // Its empty avatar would take the place of the user's own.
        engine::Debug::LogError("The editor's catalogue did not load: the avatar " + name + " is not saved");
        if (!automatic) ShowLocalisedToast(Keys::savefailed);
        return false;
    }
    if (automatic && !layers.SavedAvatarRestored()) {
        engine::Debug::LogError(
            "The editor's start did not restore the saved avatar: the automatic save "
            "is kept as it is");
        return false;
    }
    engine::TexturePtr background;
    const std::string text = BuildDocument(layers, &background);
    engine::FileStore& files = engine::Platform::Files();
    const std::string pictureName = name + "_bg.bg";

    std::string error;
    std::vector<uint8_t> png;
    if (background) {
        png = engine::ImageCodec::EncodePng(*background, TransparencyCapture::kPngCompression);
        if (png.empty()) error = "its background picture could not be encoded";
    }
    if (error.empty()) {
        // The document and the picture it names are replaced together: a save
        // that fails, or a kill at any moment, leaves the earlier pair or this
        // one, never a document beside a picture it does not name.
        engine::FolderLock lock(files.dataDir());
        RecoverInterruptedSave(name);
        const std::span<const uint8_t> document(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        std::vector<engine::FileStore::Replacement> set;
        if (background) set.push_back({pictureName, png});
        set.push_back({name + ".avatar", document});
        if (engine::IoResult replaced = files.ReplaceTogether(set); !replaced) error = replaced.error;
    }
    if (!error.empty()) {
        engine::Debug::LogError("The avatar " + name + " was not saved: " + error);
        // The automatic save too: the user would otherwise meet the earlier
        // avatar at the next start without having been told.
        ShowLocalisedToast(Keys::savefailed);
        return false;
    }
    if (background) {
        if (auto full = files.FullPath(pictureName)) {
            TransparencyCapture::lastGirlPath = full->string();
            engine::Debug::Log(TransparencyCapture::lastGirlPath);
        }
    }
    if (!automatic) {
        layers.TaskOwner().StartCoroutine(SaveAvatarImage(&layers, name + ".avatarPreview"));
        ShowLocalisedToast(Keys::avatarsaved);
    }
    engine::Debug::Log("Avatar Saved");
    return true;
}

void AvatarFile::RecoverInterruptedSave(const std::string& name) {
    if (!engine::Platform::Get().files) return;
    engine::FileStore& files = engine::Platform::Files();
    const std::string document = name + ".avatar";
    const std::string picture = name + "_bg.bg";
    const std::string stagedPicture = engine::FileStore::StagedName(picture);
    // Nearly always nothing is staged; the lock is taken only when something is.
    if (!files.Exists(engine::FileStore::StagedName(document)) && !files.Exists(stagedPicture)) return;
    engine::FolderLock lock(files.dataDir());
    // Earlier versions wrote the document before they moved the staged picture
    // into place, so a crash between the two left a picture staged beside a
    // document that already names it. Where no picture is in place at all,
    // the staged one is the only picture the document can mean. Otherwise
    // such a picture is older than the document, while one staged by an
    // interrupted save of this version is newer than the document it would
    // have replaced, and is discarded below. (The times alone cannot tell a
    // lone picture apart: they tie within the file system's clock steps.)
    if (!files.Exists(engine::FileStore::StagedName(document)) && files.Exists(stagedPicture)) {
        const auto documentTime = files.LastWriteTime(document);
        const auto pictureTime = files.LastWriteTime(stagedPicture);
        std::optional<std::vector<uint8_t>> bytes;
        if (auto full = files.FullPath(document); full && documentTime)
            bytes = engine::AtomicFile::ReadAll(*full, nullptr, kMaxDocumentBytes);
        const std::optional<std::string> text =
            bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
        const bool newer = documentTime && pictureTime && *documentTime > *pictureTime;
        if (text && (newer || !files.Exists(picture)) &&
            text->find("{\"title\" : \"" + std::string(Catalogue::kBackground) + "\", \"parts\" : [" +
                       std::to_string(Layer::kCustomImage) + "]}") != std::string::npos) {
            engine::Debug::Log("Putting the background picture of an interrupted save in place: " + picture);
            if (engine::IoResult moved = files.Move(stagedPicture, picture); !moved)
                engine::Debug::LogWarning(moved.error);
        }
    }
    const std::string set[] = {picture, document};
    if (engine::IoResult recovered = files.RecoverReplacement(set); !recovered)
        engine::Debug::LogWarning("An interrupted save of " + name +
                                  " could not be settled: " + recovered.error);
}

void AvatarFile::RecoverInterruptedSaves() {
    if (!engine::Platform::Get().files) return;
    std::vector<std::string> names;
    for (const std::string& file : engine::Platform::Files().Names()) {
        for (const std::string suffix : {".avatar.new", "_bg.bg.new"}) {
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(file.substr(0, file.size() - suffix.size()));
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) RecoverInterruptedSave(name);
}

engine::Task AvatarFile::SaveAvatarImage(EditorAvatar* layers, std::string path) {
    // Only what is on show is hidden, and so shown again: a control that is
    // away at the moment (the unlock button once everything is unlocked) stays away.
    std::vector<engine::GameObject*> hidden;
    for (engine::GameObject* object : layers->HiddenInPreview())
        if (object && object->activeSelf()) hidden.push_back(object);
    for (engine::GameObject* object : hidden) SetActive(object, false);
    co_await engine::EndOfFrame();

    engine::Engine* e = EngineOf(*layers);
    engine::Renderer* renderer = e ? e->renderer() : nullptr;
    const int width = e ? e->screenWidth : 0;
    const int height = e ? e->screenHeight : 0;
    const int side = std::min(width, height);
    engine::TexturePtr shot;
    if (renderer && side > 0) {
        // The avatar's square: the right-most one in landscape, the top one
        // otherwise. The renderer counts rows from the top, so both start at row 0.
        shot = renderer->ReadPixels(width - side, 0, side, side);
    }
    for (engine::GameObject* object : hidden) SetActive(object, true);
    if (!shot || shot->width() != side || shot->height() != side) {
        engine::Debug::LogWarning("No screen to capture: the save preview " + path + " is not written");
        co_return;
    }
    // The preview is an RGB picture whatever the backend's capture format is.
    engine::Texture2D preview(side / 5, side / 5, engine::TextureFormat::RGB24);
    {
        engine::TexturePtr small = shot->ResizedBilinear(side / 5, side / 5);
        std::copy(small->data(), small->data() + small->byteSize(), preview.data());
        for (size_t i = 3; i < preview.byteSize(); i += 4) preview.data()[i] = 255;
        preview.Apply();
    }
    shot.reset();
    co_await engine::EndOfFrame();

    const std::vector<uint8_t> png =
        engine::ImageCodec::EncodePng(preview, TransparencyCapture::kPngCompression);
    co_await engine::EndOfFrame();

    if (png.empty() || !engine::Platform::Get().files) {
        engine::Debug::LogError("The save preview " + path + " could not be encoded");
        co_return;
    }
    if (engine::IoResult r = engine::Platform::Files().WriteBytes(path, png); !r)
        engine::Debug::LogError("The save preview " + path + " was not written: " + r.error);
}

bool AvatarFile::LoadAvatar(EditorAvatar& layers, bool manual, const std::string& file) {
    if (!engine::Platform::Get().files) {
        engine::Debug::LogError("No file store: the avatar " + file + " cannot be loaded");
        return false;
    }
    engine::FileStore& files = engine::Platform::Files();
    RecoverInterruptedSave(file);
    const std::string name = file + ".avatar";
    if (!files.Exists(name)) {
        // Nothing saved under this name: a manual load still starts from a clear avatar.
        if (manual) layers.ClearAvatar();
        return false;
    }
    std::string error;
    std::optional<std::vector<uint8_t>> bytes;
    if (auto full = files.FullPath(name))
        bytes = engine::AtomicFile::ReadAll(*full, &error, kMaxDocumentBytes);
    if (!bytes) {
        Refuse(file, "it could not be read (" + error + ")");
        return false;
    }
    if (!ApplyDocument(layers, std::string(bytes->begin(), bytes->end()), file, manual)) {
        Refuse(file, "it is not an avatar document");
        return false;
    }
    return true;
}

void AvatarFile::Refuse(const std::string& file, const std::string& why) {
    engine::FileStore& files = engine::Platform::Files();
    const std::string name = file + ".avatar";
    std::string kept;
    // The automatic save is written over at the latest when the editor
    // closes; a copy keeps what may still be saved from the damaged file.
    if (file == kAutoSave) {
        const std::string aside = name + ".damaged";
        if (engine::IoResult moved = files.Move(name, aside); moved)
            kept = "; it is kept as " + aside;
        else
            engine::Debug::LogWarning(moved.error);
    }
    engine::Debug::LogError("The avatar " + name + " is not loaded: " + why + kept);
    ShowLocalisedToast(Keys::avatardamaged);
}

bool AvatarFile::ApplyDocument(EditorAvatar& layers, const std::string& text, const std::string& file,
                               bool manual, const engine::TexturePtr* background) {
    // The whole text is read before anything changes, so that a damaged file
    // leaves the avatar as it is instead of half loaded.
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        engine::Debug::LogError("The avatar " + file + " is not a JSON document; nothing is loaded");
        return false;
    }
    if (!IsAvatarDocument(root)) {
        engine::Debug::LogError("The avatar " + file +
                                " is not an avatar document (it has no \"parts\" and \"colors\" lists); "
                                "nothing is loaded");
        return false;
    }

    // Clearing first matters: selecting a part that an optional layer already
    // shows would take it off again, while after the clear every part is set.
    if (manual) layers.ClearAvatar();

    // Parts before colours: image elements created now take their layer's
    // colour of this moment, and the colour entries then recolour them.
    for (const json& entry : root.at("parts")) {
        auto title = entry.is_object() ? entry.find("title") : entry.end();
        if (!entry.is_object() || title == entry.end() || !title->is_string()) {
            engine::Debug::LogWarning("The avatar " + file + " has a part entry without a title, " +
                                      Describe(entry) + "; it is skipped");
            continue;
        }
        const std::string layerTitle = title->get<std::string>();
        Layer* layer = layers.AvatarLayers().Find(layerTitle);
        // A layer that this catalogue no longer has is skipped quietly.
        if (!layer) continue;
        std::string why;
        const auto numbers = EntryParts(entry, why);
        if (!numbers) {
            engine::Debug::LogWarning("The avatar " + file + " has an unusable entry for \"" + layerTitle +
                                      "\": " + why + "; it is skipped");
            continue;
        }
        for (int32_t v : *numbers) {
            if (Catalogue::IsBackground(layerTitle) && v == Layer::kCustomImage) {
                if (background)
                    ShowBackground(layers, *background);
                else
                    LoadCustomBackground(layers, file);
            } else {
                layer->SetPart(v);
            }
        }
    }

    for (const json& entry : root.at("colors")) {
        auto tag = entry.is_object() ? entry.find("tag") : entry.end();
        auto color = entry.is_object() ? entry.find("color") : entry.end();
        std::optional<float> c[4];
        if (entry.is_object() && color != entry.end() && color->is_array() && color->size() >= 4)
            for (size_t k = 0; k < 4; ++k) c[k] = ColorComponent((*color)[k]);
        if (!entry.is_object() || tag == entry.end() || !tag->is_string() || !c[0] || !c[1] || !c[2] ||
            !c[3]) {
            engine::Debug::LogWarning("The avatar " + file + " has an unusable colour entry " +
                                      Describe(entry) + "; it is skipped");
            continue;
        }
        layers.changeColor(tag->get<std::string>(), engine::Color(*c[0], *c[1], *c[2], *c[3]));
    }

    layers.UpdateSelectedMarks();
    return true;
}

void AvatarFile::LoadCustomBackground(EditorAvatar& layers, const std::string& file) {
    Layer* background = layers.AvatarLayers().Find(Catalogue::kBackground);
    engine::FileStore& files = engine::Platform::Files();
    const std::string name = file + "_bg.bg";
    const auto full = files.FullPath(name);
    engine::Debug::Log(full ? full->string() : name);
    if (!background || !full || !files.Exists(name)) return;
    // Read no further than a picture may be long: a huge file costs only its refusal.
    engine::DecodedImage decoded = engine::ImageCodec::DecodeFile(*full);
    if (!decoded) {
        engine::Debug::LogError("The background picture " + name + " cannot be used: " + decoded.error);
        return;
    }
    decoded.texture->name = file + "_bg";
    ShowBackground(layers, decoded.texture);
}

void AvatarFile::ShowBackground(EditorAvatar& layers, engine::TexturePtr picture) {
    Layer* background = layers.AvatarLayers().Find(Catalogue::kBackground);
    if (!background) return;
    if (!picture) {
        // No picture to show for the marker: the background's first part stands in.
        if (!background->IsSelected(0)) background->SetPart(0);
        return;
    }
    // The editor and the compositor work with a background of the avatar's own
    // size, as a picture from the gallery is made when it is picked.
    if (picture->width() != Catalogue::kBackgroundSide || picture->height() != Catalogue::kBackgroundSide) {
        const std::string name = picture->name;
        picture = picture->ResizedBilinear(Catalogue::kBackgroundSide, Catalogue::kBackgroundSide);
        picture->Apply();
        picture->name = name;
    }
    if (!background->SetCustomImage(picture)) {
        // The layer had no image element to show it on; its selection now holds
        // only the marker, so it gets its first part back instead.
        engine::Debug::LogWarning("The background shows no picture to replace; part 0 is shown instead");
        background->SetPart(0);
    }
}

std::filesystem::path AvatarFile::BackgroundFileBeside(const std::filesystem::path& avatar) {
    std::filesystem::path bg = avatar;
    bg.replace_filename(avatar.stem().string() + "_bg.bg");
    return bg;
}

bool AvatarFile::OpenAvatarFile(EditorAvatar& layers, const std::filesystem::path& path, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        engine::Debug::LogError("The avatar file " + path.string() + " is not opened: " + reason);
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return refuse("it is not a file");
    // A save of this file that a kill interrupted is finished (or undone) first,
    // so that the document and its picture are read as one save left them.
    const std::filesystem::path set[] = {BackgroundFileBeside(path), path};
    const auto lock = LockOutsideFiles();
    if (engine::IoResult settled = engine::FileStore::RecoverFiles(set, {}); !settled)
        engine::Debug::LogWarning("An interrupted save of " + path.string() +
                                  " could not be settled: " + settled.error);
    std::string error;
    auto content = engine::AtomicFile::ReadAll(path, &error, kMaxDocumentBytes);
    if (!content) return refuse(error);
    const std::string text(content->begin(), content->end());
    // An avatar document has both lists; anything else (another program's
    // JSON, a slot file cut short) is refused before the avatar is touched.
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return refuse("it is not a JSON document");
    if (!IsAvatarDocument(root))
        return refuse("it is not an avatar document (it has no \"parts\" and \"colors\" lists)");

    // The picture beside it, when the document shows one; decoded before
    // anything changes, so that a broken picture costs only itself.
    engine::TexturePtr picture;
    bool marker = false;
    for (const json& entry : root["parts"])
        if (entry.is_object() && entry.contains("title") && entry["title"] == Catalogue::kBackground &&
            entry.contains("parts") && entry["parts"].is_array())
            for (const json& v : entry["parts"])
                if (PartNumber(v) == Layer::kCustomImage) marker = true;
    if (marker) {
        const std::filesystem::path bg = BackgroundFileBeside(path);
        engine::DecodedImage decoded = engine::ImageCodec::DecodeFile(bg);
        if (decoded) {
            picture = decoded.texture;
            picture->name = path.stem().string() + "_bg";
        } else
            engine::Debug::LogWarning("The background picture " + bg.string() + " cannot be used (" +
                                      decoded.error + "); the background takes its first part");
    }
    if (!ApplyOpenedDocument(layers, text, path.stem().string(), &picture))
        return refuse("it cannot be read");
    return true;
}

bool AvatarFile::ApplyOpenedDocument(EditorAvatar& layers, const std::string& text, const std::string& name,
                                     const engine::TexturePtr* background) {
    if (!ApplyDocument(layers, text, name, /*manual=*/true, background)) return false;
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::vector<std::string> listed;
    if (root.is_object() && root.contains("parts") && root["parts"].is_array())
        for (const json& entry : root["parts"])
            if (entry.is_object() && entry.contains("title") && entry["title"].is_string())
                listed.push_back(entry["title"].get<std::string>());
    for (Layer& layer : layers.AvatarLayers())
        layer.ChangeVisible(std::find(listed.begin(), listed.end(), layer.GetTitle()) != listed.end());
    return true;
}

bool AvatarFile::SaveAvatarFile(const EditorAvatar& layers, const std::filesystem::path& path,
                                std::string* why) {
    engine::TexturePtr background;
    const std::string text = BuildDocument(layers, &background);
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        engine::Debug::LogError("The avatar was not saved to " + path.string() + ": " + reason);
        return false;
    };
    // Only a file can hold an avatar: a device, a FIFO or a folder chosen as
    // the target is refused, never written through or beside.
    for (const std::filesystem::path& target : {path, BackgroundFileBeside(path)}) {
        std::error_code ec;
        const auto status = std::filesystem::status(target, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return fail(target.string() + " is not a file");
    }
    std::vector<uint8_t> png;
    if (background) {
        png = engine::ImageCodec::EncodePng(*background, TransparencyCapture::kPngCompression);
        if (png.empty()) return fail("its background picture could not be encoded");
    }
    // The document and its picture are replaced together, as the data
    // folder's saves are: a failed save leaves the earlier pair as it was, and
    // a kill leaves the earlier pair or this one once the next open settles it.
    const std::span<const uint8_t> document(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const std::filesystem::path set[] = {BackgroundFileBeside(path), path};
    const auto lock = LockOutsideFiles();
    if (engine::IoResult settled = engine::FileStore::RecoverFiles(set, {}); !settled)
        engine::Debug::LogWarning("An interrupted save of " + path.string() +
                                  " could not be settled: " + settled.error);
    std::vector<engine::FileStore::FileReplacement> files;
    if (background) files.push_back({set[0], png});
    files.push_back({path, document});
    if (engine::IoResult r = engine::FileStore::ReplaceFilesTogether(files, {}); !r) return fail(r.error);
    engine::Debug::Log("Avatar saved to " + path.string());
    return true;
}

std::unique_ptr<engine::FolderLock> AvatarFile::LockOutsideFiles() {
    engine::FileStore* files = engine::Platform::Get().files;
    if (!files) return nullptr;
    auto lock = std::make_unique<engine::FolderLock>(files->dataDir());
    // The lock only makes copies of the program take turns; a data folder that
    // cannot be locked (read-only, say) must not stop a save elsewhere.
    if (!lock->held())
        engine::Debug::LogWarning("Saving or opening an avatar file without the data folder's lock: " +
                                  lock->error());
    return lock;
}
