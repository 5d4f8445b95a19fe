/*
 * Turns resource paths, which are relative to the asset folder and carry no extension, into
 * sprites and text assets. The constructor fills the lookup tables, either from the folder's index
 * file or by walking the folder. Numbered pictures can stay compact as runs, while other files get
 * an entry each in index_. Locate consults both tables and, after an index was adopted, the folder
 * itself, so even const lookups may add entries to index_. Sprites read their pixels later through
 * a source or callback, and cache_ keeps loaded ones alive until an Unload method drops them.
 */
#include "platform/services/ResourceStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/PackIndex.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Where an extension stands within its kind: when two files share a resource
// path the earlier extension wins. -1 when the kind does not use it.
using Extensions = PackIndex::Extensions;
constexpr const Extensions& kSpriteExtensions = PackIndex::kPictureExtensions;
constexpr const Extensions& kTextExtensions = PackIndex::kTextExtensions;

// The comparison is exact, so callers pass the extension in lower case. A smaller result is the
// better one.
int Rank(std::string_view extension, const Extensions& extensions) {
    auto it = std::find(extensions.begin(), extensions.end(), extension);
    return it == extensions.end() ? -1 : static_cast<int>(it - extensions.begin());
}

// Runs when a sprite's pixels are wanted, perhaps long after the lookup, so a file that has gone
// or is damaged shows up here as a log line and a null texture. The size limit is handed to the
// read itself, ahead of any decoding.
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

std::string Lower(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// "dir/hair_3.png" -> "hair_3", as path::stem has it.
std::string Stem(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.find_last_of('.');
    // A dot at or before the start of the name does not begin an extension: "a.b/c" gives "c" and
    // "p/.x" gives ".x".
    const size_t end = dot == std::string::npos || dot <= begin ? file.size() : dot;
    return file.substr(begin, end - begin);
}

// Part n of a run of the index's numbered pictures: its size is the index's,
// its file name is made when its pixels are first wanted.
class RunPicture : public Sprite::Source {
  public:
    RunPicture(std::shared_ptr<const std::string> folder, std::string number, std::string_view ext, int width,
               int height, std::string name)
        : folder_(std::move(folder)),
          number_(std::move(number)),
          ext_(ext),
          width_(width),
          height_(height),
          name_(std::move(name)) {}
    bool Size(int& width, int& height) const override {
        // A width or height of zero means the index did not know the size; the header is then read
        // on each call, as nothing is stored here.
        if (width_ > 0 && height_ > 0) {
            width = width_;
            height = height_;
            return true;
        }
        auto info = ReadSpriteHeader(File());
        if (!info) return false;
        width = static_cast<int>(info->width);
        height = static_cast<int>(info->height);
        return true;
    }
    TexturePtr Load() const override { return DecodeSpriteFile(File(), name_); }

  private:
    // The folder string already ends with the run's name prefix, so "assets/p/hair_" + "12" +
    // ".png" needs no separator.
    std::string File() const { return *folder_ + number_ + ext_; }

    // Shared by all pictures of a run, so the path is held once and outlives the store if a sprite
    // does.
    std::shared_ptr<const std::string> folder_;
    std::string number_;
    std::string ext_;
    int width_, height_;
    std::string name_;
};

// "p/hair_12" -> "hair_12".
std::string NameOf(const std::string& key) {
    const size_t slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

}  // namespace

// An index that exists but cannot be read is logged with its reason; a folder without one goes
// straight to the walk.
ResourceStore::ResourceStore(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    std::error_code ec;
    if (fs::exists(assetsDir_ / PackIndex::kFileName, ec)) {
        std::string why;
        if (std::optional<PackIndex> index = PackIndex::Read(assetsDir_, &why)) {
            Adopt(*index);
            return;
        }
        Debug::Log("The asset folder's index (" + std::string(PackIndex::kFileName) +
                   ") is not used: " + why + "; the folder is read instead");
    }
    Walk();
}

void ResourceStore::Walk() {
    std::error_code ec;
    // Linked folders are followed, so their files get keys as if they lay inside the asset folder.
    fs::recursive_directory_iterator it(assetsDir_, fs::directory_options::follow_directory_symlink, ec);
    if (ec) {
        Debug::LogError("Cannot read the asset folder " + assetsDir_.string() + ": " + ec.message());
        return;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // An entry whose type cannot be determined is skipped; the next increment resets ec, so
        // such an entry does not end the walk.
        if (!it->is_regular_file(ec)) continue;
        const fs::path& file = it->path();
        // "assets/p/hair_1.png" under "assets" gets the key "p/hair_1", with forward slashes on
        // every platform. The zeros say that the size is unknown.
        AddFile(file.lexically_relative(assetsDir_).replace_extension().generic_string(), file.string(),
                file.extension().string(), 0, 0);
    }
    if (ec) Debug::LogError("Indexing the asset folder " + assetsDir_.string() + " stopped: " + ec.message());
}

// Merges a file into the entry of its key, which has one place for a picture and one for a text. A
// strictly lower rank replaces what is there, so the order in which files of different extensions
// arrive does not matter, and on equal rank the first stays.
void ResourceStore::AddFile(std::string key, std::string file, std::string_view extension, int width,
                            int height) const {
    const std::string ext = Lower(extension);
    const int spriteRank = Rank(ext, kSpriteExtensions);
    const int textRank = Rank(ext, kTextExtensions);
    // Returning before index_ is touched keeps files of other kinds from leaving empty entries
    // behind.
    if (spriteRank < 0 && textRank < 0) return;
    Entry& entry = index_[std::move(key)];
    if (spriteRank >= 0 && spriteRank < entry.spriteRank) {
        // Copied, not moved, because the text branch below may still need the path. The size is
        // replaced together with the file so that the two always belong to each other.
        entry.sprite = file;
        entry.spriteRank = spriteRank;
        entry.width = width;
        entry.height = height;
    }
    if (textRank >= 0 && textRank < entry.textRank) {
        entry.text = std::move(file);
        entry.textRank = textRank;
    }
}

// Takes over the index's contents. The runs must be complete before the files are added, because
// the second loop looks up each new key among them and holds pointers into their vectors.
void ResourceStore::Adopt(const PackIndex& index) {
    const std::string base = assetsDir_.string() + "/";
    auto inFolder = [](const std::string& dir, std::string_view name) {
        return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
    };
    for (const PackIndex::Run& run : index.runs) {
        const std::string ext = Lower(run.ext);
        Run r;
        r.folder = std::make_shared<const std::string>(base + inFolder(run.dir, run.prefix));
        r.first = run.first;
        r.count = run.count;
        // Kept in its original case, since it becomes part of a file name; the lower-case copy
        // serves the ranking.
        r.ext = run.ext;
        r.spriteRank = Rank(ext, kSpriteExtensions);
        r.textRank = Rank(ext, kTextExtensions);
        r.sizes = run.sizes;
        if (r.spriteRank >= 0 || r.textRank >= 0)
            runs_[inFolder(run.dir, run.prefix)].push_back(std::move(r));
    }
    for (const PackIndex::File& file : index.files) {
        const size_t dot = file.name.find_last_of('.');
        // The last dot splits the name, so "a.b.png" has the stem "a.b", and a name whose sole dot
        // comes first is all stem.
        const size_t stem = dot == std::string::npos || dot == 0 ? file.name.size() : dot;
        std::string key = inFolder(file.dir, std::string_view(file.name).substr(0, stem));
        // A name that a run covers too (the same resource with another
        // extension) keeps the run's file among its candidates.
        if (!index_.contains(key)) {
            // Locate stops at an index_ entry without looking at the runs, so a new entry would
            // hide the run's file unless that were added too. The ranks in AddFile then decide
            // between them.
            const Located in = InRuns(key);
            for (const Run* run : {in.spriteRun, in.textRun})
                if (run)
                    AddFile(key, *run->folder + key.substr(key.size() - in.digits) + run->ext, run->ext, 0,
                            0);
        }
        AddFile(std::move(key), base + inFolder(file.dir, file.name),
                std::string_view(file.name).substr(stem), file.width, file.height);
    }
    // Anything added to the folder since the index was written is looked for there.
    probeMisses_ = true;
}

// Finds the best picture run and the best text run for a numbered key, independently of each
// other. The pointers returned point into runs_, which Adopt alone fills.
ResourceStore::Located ResourceStore::InRuns(const std::string& key) const {
    Located in;
    if (runs_.empty()) return in;
    // "p/hair_12" -> the runs of "p/hair_" and the number 12, written without leading zeros.
    size_t start = key.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(key[start - 1]))) --start;
    const size_t digits = key.size() - start;
    // At most nine digits keeps the number far from overflowing. "hair_0" may belong to a run, but
    // "hair_07" may not, as it would otherwise be taken for number 7, whose file has another name.
    if (digits == 0 || digits > 9 || (key[start] == '0' && digits > 1)) return in;
    const auto found = runs_.find(key.substr(0, start));
    if (found == runs_.end()) return in;
    const int64_t n = std::stoll(key.substr(start));
    for (const Run& run : found->second) {
        // The range is half open: first 5 and count 3 cover 5, 6 and 7.
        if (n < run.first || n >= run.first + run.count) continue;
        if (run.spriteRank >= 0 && (!in.spriteRun || run.spriteRank < in.spriteRun->spriteRank))
            in.spriteRun = &run;
        if (run.textRank >= 0 && (!in.textRun || run.textRank < in.textRun->textRank)) in.textRun = &run;
    }
    in.n = n;
    in.digits = digits;
    return in;
}

// Sets either entry or the run pointers. All stay null when nothing is found and the folder is not
// to be probed.
ResourceStore::Located ResourceStore::Locate(const std::string& key) const {
    Located in;
    if (auto found = index_.find(key); found != index_.end()) {
        in.entry = &found->second;
        return in;
    }
    in = InRuns(key);
    if (in.spriteRun || in.textRun || !probeMisses_) return in;
    // Not in the index: the folder itself is asked, once.
    const std::string base = (assetsDir_ / key).string();
    // All extensions of both kinds are tried, without stopping at the first hit, so that AddFile
    // can settle the picture and the text of the key.
    for (const Extensions* kind : {&kSpriteExtensions, &kTextExtensions})
        for (std::string_view ext : *kind) {
            std::string file = base + std::string(ext);
            struct stat st;
            if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                AddFile(key, std::move(file), ext, 0, 0);
        }
    // Later lookups of this key end at index_, so a file added after the miss is not noticed.
    in.entry = &index_[key];  // an empty entry remembers a miss
    return in;
}

int ResourceStore::CountSprites(std::string_view prefix, int limit) const {
    int n = 0;
    // A run starting at 0 gives a head start: with count 12 the loop below begins by asking for
    // number 12 instead of 0. It then continues to the first gap or the limit, which picks up
    // pictures outside the run.
    if (auto found = runs_.find(std::string(prefix)); found != runs_.end())
        for (const Run& run : found->second)
            if (run.first == 0 && run.spriteRank >= 0)
                n = static_cast<int>(std::min<int64_t>(std::max<int64_t>(n, run.count), limit));
    while (n < limit && HasSprite(std::string(prefix) + std::to_string(n))) ++n;
    return n;
}

// With lazy set, no header is read here, so the sprite may turn out to have an unreadable file.
// Otherwise the size must be known or readable, or the result is null.
SpritePtr ResourceStore::MakeSprite(const std::string& key, bool lazy) const {
    const Located in = Locate(key);
    SpritePtr sprite;
    if (in.spriteRun) {
        const Run& run = *in.spriteRun;
        const auto [width, height] = run.SizeOf(in.n);
        auto source = std::make_shared<const RunPicture>(run.folder, key.substr(key.size() - in.digits),
                                                         run.ext, width, height, NameOf(key));
        sprite = std::make_shared<Sprite>(std::move(source));
        // A picture whose size is not known and whose header cannot be read is no sprite.
        if (!lazy && !sprite->Probe()) return nullptr;
        sprite->name = NameOf(key);
        return sprite;
    }
    if (!in.entry || in.entry->sprite.empty()) return nullptr;
    // A reference into index_; the callbacks below capture copies of the path and name, so a
    // sprite does not depend on the store.
    const std::string& file = in.entry->sprite;
    std::string name = Stem(file);
    if (in.entry->width > 0 && in.entry->height > 0) {
        // The index knows the size: no header to read.
        sprite = std::make_shared<Sprite>([file, name] { return DecodeSpriteFile(file, name); },
                                          in.entry->width, in.entry->height);
    } else if (lazy) {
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

// A cached sprite may have been made lazily and never checked, hence the probe before it is handed
// out. If that fails the result is null, though the sprite stays cached.
SpritePtr ResourceStore::LoadSprite(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end())
        return cached->second->Probe() ? cached->second : nullptr;
    SpritePtr sprite = MakeSprite(key, false);
    // Failures are not cached, so the next call tries again.
    if (sprite) cache_.emplace(std::move(key), sprite);
    return sprite;
}

SpritePtr ResourceStore::LoadSpriteLazily(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    SpritePtr sprite = MakeSprite(key, true);
    if (sprite) cache_.emplace(std::move(key), sprite);
    return sprite;
}

// Shares a sprite that is already cached but adds none, leaving the caller as owner of a new one.
SpritePtr ResourceStore::LoadSpriteUncached(std::string_view path) {
    std::string key(path);
    if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    return MakeSprite(key, true);
}

// Judges by the file's presence alone; LoadSprite can still return null if the header is
// unreadable.
bool ResourceStore::HasSprite(std::string_view path) const {
    const Located in = Locate(std::string(path));
    return in.spriteRun || (in.entry && !in.entry->sprite.empty());
}

std::optional<TextAsset> ResourceStore::LoadText(std::string_view path) const {
    const std::string key(path);
    const Located in = Locate(key);
    std::string file;
    // The number is cut from the end of the key: two digits of "p/note_12" give "12", which
    // follows the run's folder and prefix.
    if (in.textRun)
        file = *in.textRun->folder + key.substr(key.size() - in.digits) + in.textRun->ext;
    else if (in.entry && !in.entry->text.empty())
        file = in.entry->text;
    else
        return std::nullopt;
    std::string error;
    auto bytes = AtomicFile::ReadAll(file, &error);
    if (!bytes) {
        Debug::LogError("Cannot read text asset " + error);
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Editors on some systems begin UTF-8 files with a byte-order mark; it is not part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return TextAsset{Stem(file), std::move(text)};
}

// Compares by identity, because the cache is keyed by path and the caller has just the sprite.
// Other holders keep theirs alive.
void ResourceStore::UnloadAsset(const SpritePtr& sprite) {
    std::erase_if(cache_, [&sprite](const auto& item) { return item.second == sprite; });
}

void ResourceStore::UnloadAssets(const std::vector<SpritePtr>& sprites) {
    if (sprites.empty()) return;
    // A set of the pointers lets one pass over the cache serve the whole list.
    std::unordered_set<const Sprite*> gone;
    for (const SpritePtr& sprite : sprites) gone.insert(sprite.get());
    std::erase_if(cache_, [&gone](const auto& item) { return gone.contains(item.second.get()); });
}

void ResourceStore::UnloadUnusedAssets() {
    // A count of 1 means that the cache holds the last reference.
    std::erase_if(cache_, [](const auto& item) { return item.second.use_count() == 1; });
}

}  // namespace engine
