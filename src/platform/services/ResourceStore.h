#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Sprite.h"
#include "platform/services/TextAsset.h"

namespace engine {

struct PackIndex;

// The packaged assets of the built asset folder, looked up by resource path:
// the file's path below the folder without its extension ("p/hair_3" is
// p/hair_3.png or p/hair_3.jpg, "images/sizes" is images/sizes.txt). Sprites
// are .png and .jpg files, texts .txt, .xml and .json files.
//
// The folder is indexed once at construction, so every lookup is a hash
// lookup: from the index the asset build writes beside the files (PackIndex,
// checked against the folder), or else by listing the folder. An index that
// is used is trusted for what it lists; a path it does not list is looked for
// in the folder, once. A sprite is created from its size alone (from the
// index, or its file header) and decodes its pixels on first use;
// LoadSpriteLazily does not even read the header, because a grid holds a
// thousand previews of which it shows twenty. Loaded sprites are cached and
// shared until UnloadUnusedAssets() drops those that nobody else holds.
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
    // How many of the pictures prefix + "0", prefix + "1", ... the folder
    // has without a gap, counting no further than `limit`.
    int CountSprites(std::string_view prefix, int limit) const;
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
        int width = 0, height = 0;  // the picture's, when the index knows it
    };
    // A run of the index's numbered files: folder + n + ext.
    struct Run {
        std::shared_ptr<const std::string> folder;  // the full path up to the number
        int64_t first = 0, count = 0;
        std::string ext;
        int spriteRank = -1, textRank = -1;
        std::vector<std::pair<int, int>> sizes;  // none, one for all, or one each
        std::pair<int, int> SizeOf(int64_t n) const {
            if (sizes.empty()) return {0, 0};
            return sizes.size() == 1 ? sizes[0] : sizes[static_cast<size_t>(n - first)];
        }
    };
    // Where a resource path's files are: an entry, or the runs that hold its
    // picture and its text (part `n`, written with `digits` digits).
    struct Located {
        const Entry* entry = nullptr;
        const Run* spriteRun = nullptr;
        const Run* textRun = nullptr;
        int64_t n = 0;
        size_t digits = 0;
    };
    void Walk();
    void Adopt(const PackIndex& index);
    void AddFile(std::string key, std::string file, std::string_view extension, int width, int height) const;
    // The files of a resource path. A path neither listed nor in a run is
    // looked for in the folder (when the store came from an index) and the
    // answer kept.
    Located Locate(const std::string& key) const;
    Located InRuns(const std::string& key) const;
    // The path's sprite, or null when it has no picture (or, unless `lazy`,
    // when the picture's size cannot be found out).
    SpritePtr MakeSprite(const std::string& key, bool lazy) const;

    std::filesystem::path assetsDir_;
    // Every file of a listed folder, or of the index's files and the paths
    // looked for in the folder since.
    mutable std::unordered_map<std::string, Entry> index_;
    // By resource path up to the number ("p/hair_").
    std::unordered_map<std::string, std::vector<Run>> runs_;
    // Whether a path missing from index_ may still be in the folder.
    bool probeMisses_ = false;
    std::unordered_map<std::string, SpritePtr> cache_;
};

}  // namespace engine
