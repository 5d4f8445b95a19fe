#include "platform/services/ResourceStore.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ImageCodec.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Where an extension stands within its kind: when two files share a resource
// path the earlier extension wins. -1 when the kind does not use it.
using Extensions = std::array<std::string_view, 3>;
constexpr Extensions kSpriteExtensions = {".png", ".jpg", ".jpeg"};
constexpr Extensions kTextExtensions = {".txt", ".xml", ".json"};

int Rank(std::string_view extension, const Extensions& extensions) {
    auto it = std::find(extensions.begin(), extensions.end(), extension);
    return it == extensions.end() ? -1 : static_cast<int>(it - extensions.begin());
}

TexturePtr DecodeSpriteFile(const std::string& file, const std::string& name) {
    std::string error;
    auto bytes = AtomicFile::ReadAll(file, &error, DecodeLimits{}.maxFileBytes);
    if (!bytes) {
        Debug::LogError("Cannot read sprite " + error);
        return nullptr;
    }
    auto decoded = ImageCodec::DecodeImage(*bytes);
    if (!decoded) {
        Debug::LogError("Cannot decode sprite " + file + ": " + decoded.error);
        return nullptr;
    }
    decoded.texture->name = name;
    return decoded.texture;
}

std::optional<ImageInfo> ReadSpriteHeader(const std::string& file) {
    auto info = ImageCodec::ReadHeader(fs::path(file));
    if (!info) Debug::LogWarning("Sprite " + file + " is not a readable PNG or JPEG picture");
    return info;
}

// A picture file of the folder, read when its sprite first needs it.
class SpriteFile : public Sprite::Source {
  public:
    SpriteFile(std::string file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
    bool Size(int& width, int& height) const override {
        auto info = ReadSpriteHeader(file_);
        if (!info) return false;
        width = static_cast<int>(info->width);
        height = static_cast<int>(info->height);
        return true;
    }
    TexturePtr Load() const override { return DecodeSpriteFile(file_, name_); }

  private:
    std::string file_, name_;
};

// "dir/hair_3.png" -> "hair_3", as path::stem has it.
std::string Stem(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.find_last_of('.');
    const size_t end = dot == std::string::npos || dot <= begin ? file.size() : dot;
    return file.substr(begin, end - begin);
}

}  // namespace

ResourceStore::ResourceStore(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    std::error_code ec;
    fs::recursive_directory_iterator it(assetsDir_, fs::directory_options::follow_directory_symlink, ec);
    if (ec) {
        Debug::LogError("Cannot read the asset folder " + assetsDir_.string() + ": " + ec.message());
        return;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        const fs::path& file = it->path();
        std::string ext = file.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        const int spriteRank = Rank(ext, kSpriteExtensions);
        const int textRank = Rank(ext, kTextExtensions);
        if (spriteRank < 0 && textRank < 0) continue;
        std::string key = file.lexically_relative(assetsDir_).replace_extension().generic_string();
        Entry& entry = index_[key];
        if (spriteRank >= 0 && spriteRank < entry.spriteRank) {
            entry.sprite = file.string();
            entry.spriteRank = spriteRank;
        }
        if (textRank >= 0 && textRank < entry.textRank) {
            entry.text = file.string();
            entry.textRank = textRank;
        }
    }
    if (ec) Debug::LogError("Indexing the asset folder " + assetsDir_.string() + " stopped: " + ec.message());
}

SpritePtr ResourceStore::MakeSprite(const std::string& file, bool lazy) {
    std::string name = Stem(file);
    SpritePtr sprite;
    if (lazy) {
        sprite = std::make_shared<Sprite>(std::make_shared<const SpriteFile>(file, name));
    } else {
        auto info = ReadSpriteHeader(file);
        if (!info) return nullptr;
        sprite = std::make_shared<Sprite>([file, name] { return DecodeSpriteFile(file, name); },
                                          static_cast<int>(info->width), static_cast<int>(info->height));
    }
    sprite->name = std::move(name);
    return sprite;
}

SpritePtr ResourceStore::LoadSprite(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end())
        return cached->second->Probe() ? cached->second : nullptr;
    auto found = index_.find(key);
    if (found == index_.end() || found->second.sprite.empty()) return nullptr;
    SpritePtr sprite = MakeSprite(found->second.sprite, false);
    if (sprite) cache_.emplace(std::move(key), sprite);
    return sprite;
}

SpritePtr ResourceStore::LoadSpriteLazily(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    auto found = index_.find(key);
    if (found == index_.end() || found->second.sprite.empty()) return nullptr;
    SpritePtr sprite = MakeSprite(found->second.sprite, true);
    cache_.emplace(std::move(key), sprite);
    return sprite;
}

SpritePtr ResourceStore::LoadSpriteUncached(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    auto found = index_.find(key);
    if (found == index_.end() || found->second.sprite.empty()) return nullptr;
    return MakeSprite(found->second.sprite, true);
}

bool ResourceStore::HasSprite(std::string_view path) const {
    auto found = index_.find(std::string(path));
    return found != index_.end() && !found->second.sprite.empty();
}

std::optional<TextAsset> ResourceStore::LoadText(std::string_view path) const {
    auto found = index_.find(std::string(path));
    if (found == index_.end() || found->second.text.empty()) return std::nullopt;
    const std::string& file = found->second.text;
    std::string error;
    auto bytes = AtomicFile::ReadAll(file, &error);
    if (!bytes) {
        Debug::LogError("Cannot read text asset " + error);
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // Editors on some systems begin UTF-8 files with a byte-order mark; it is not part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return TextAsset{Stem(file), std::move(text)};
}

void ResourceStore::UnloadAsset(const SpritePtr& sprite) {
    std::erase_if(cache_, [&sprite](const auto& item) { return item.second == sprite; });
}

void ResourceStore::UnloadAssets(const std::vector<SpritePtr>& sprites) {
    if (sprites.empty()) return;
    std::unordered_set<const Sprite*> gone;
    for (const SpritePtr& sprite : sprites) gone.insert(sprite.get());
    std::erase_if(cache_, [&gone](const auto& item) { return gone.contains(item.second.get()); });
}

void ResourceStore::UnloadUnusedAssets() {
    std::erase_if(cache_, [](const auto& item) { return item.second.use_count() == 1; });
}

}  // namespace engine
