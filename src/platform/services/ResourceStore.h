#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Sprite.h"
#include "platform/services/TextAsset.h"

namespace engine {

// The packaged assets of the built asset folder, looked up by resource path:
// the file's path below the folder without its extension ("p/hair_3" is
// p/hair_3.png or p/hair_3.jpg, "images/sizes" is images/sizes.txt). Sprites
// are .png and .jpg files, texts .txt, .xml and .json files.
//
// The folder is indexed once at construction, so every lookup, found or not,
// is a hash lookup. A sprite is created from its file header alone and decodes
// its pixels on first use, because start-up probes hundreds of previews only
// to count them. Loaded sprites are cached and shared until
// UnloadUnusedAssets() drops those that nobody else holds.
class ResourceStore {
  public:
    explicit ResourceStore(std::filesystem::path assetsDir);

    // Null when there is no sprite at the path (or only a text there).
    SpritePtr LoadSprite(std::string_view path);
    // Nothing when there is no text at the path.
    std::optional<TextAsset> LoadText(std::string_view path) const;

    // Forgets the cached copy of this sprite; holders keep theirs.
    void UnloadAsset(const SpritePtr& sprite);
    // Releases every cached sprite that only the cache still holds.
    void UnloadUnusedAssets();

    size_t cachedCount() const { return cache_.size(); }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

  private:
    struct Entry {
        std::filesystem::path sprite;  // empty when the path has no picture
        std::filesystem::path text;    // empty when the path has no text
        int spriteRank = 99, textRank = 99;
    };

    std::filesystem::path assetsDir_;
    std::unordered_map<std::string, Entry> index_;
    std::unordered_map<std::string, SpritePtr> cache_;
};

}  // namespace engine
