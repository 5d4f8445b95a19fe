#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// its pixels on first use; LoadSpriteLazily does not even read the header,
// because start-up counts thousands of previews and a grid holds a thousand
// of which it shows twenty. Loaded sprites are cached and shared until
// UnloadUnusedAssets() drops those that nobody else holds.
class ResourceStore {
  public:
    explicit ResourceStore(std::filesystem::path assetsDir);

    // Null when there is no sprite at the path (or only a text there), or
    // when its file is not a readable picture.
    SpritePtr LoadSprite(std::string_view path);
    // The sprite at the path without reading its file: its size is read when
    // first asked for and its pixels when first drawn. Null only when the
    // folder has no picture at the path; a file that turns out unreadable
    // gives a sprite without size or pixels, and says why in the log.
    SpritePtr LoadSpriteLazily(std::string_view path);
    // The same sprite without keeping it in the cache, for a caller that would
    // release it at once: the cached one when there is one.
    SpritePtr LoadSpriteUncached(std::string_view path);
    // Whether the folder has a picture at the path, without reading it.
    bool HasSprite(std::string_view path) const;
    // Nothing when there is no text at the path.
    std::optional<TextAsset> LoadText(std::string_view path) const;

    // Forgets the cached copy of this sprite; holders keep theirs.
    void UnloadAsset(const SpritePtr& sprite);
    // The same for many sprites at once (a grid's content of a thousand parts).
    void UnloadAssets(const std::vector<SpritePtr>& sprites);
    // Releases every cached sprite that only the cache still holds.
    void UnloadUnusedAssets();

    size_t cachedCount() const { return cache_.size(); }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

  private:
    // Plain strings rather than paths: a catalogue has a hundred thousand
    // files, and a path keeps a list of its components besides its text.
    struct Entry {
        std::string sprite;  // empty when the path has no picture
        std::string text;    // empty when the path has no text
        int spriteRank = 99, textRank = 99;
    };
    SpritePtr MakeSprite(const std::string& file, bool lazy);

    std::filesystem::path assetsDir_;
    std::unordered_map<std::string, Entry> index_;
    std::unordered_map<std::string, SpritePtr> cache_;
};

}  // namespace engine
