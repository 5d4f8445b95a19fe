#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The list of the packaged data's files that the asset build writes beside
// them (pack.index), with the size of every PNG picture: numbered files
// (hair_0.png, hair_1.png, ...) as runs of one line each, the others one by
// one. Reading it costs a few milliseconds where listing the folders of a
// catalogue of a hundred thousand parts costs a second.
//
// The index is checked against the folder, cheaply, before it is used: each
// of its folders is there, each run's last file is there and no file of any
// picture or text extension continues it (parts added or removed at the end of
// a layer change its count). A file added since elsewhere is not listed; the
// resource store finds it on the disk when it is asked for it.
struct PackIndex {
    static constexpr const char* kFileName = "pack.index";
    // The extensions each kind of resource is read from, in the order the
    // resource store prefers them when two files share a path; a run is
    // checked against the same lists.
    using Extensions = std::array<std::string_view, 3>;
    static constexpr Extensions kPictureExtensions = {".png", ".jpg", ".jpeg"};
    static constexpr Extensions kTextExtensions = {".txt", ".xml", ".json"};

    struct File {
        std::string dir;            // below the pack, "/"-separated, empty for the pack's own folder
        std::string name;           // with its extension
        int width = 0, height = 0;  // 0 when not a PNG picture
    };
    struct Run {
        std::string dir;
        std::string prefix;  // the file names are prefix + n + ext
        int64_t first = 0;
        int64_t count = 0;
        std::string ext;
        // One size for the whole run, one per file, or none.
        std::vector<std::pair<int, int>> sizes;
        std::pair<int, int> SizeOf(int64_t n) const {
            if (sizes.empty()) return {0, 0};
            return sizes.size() == 1 ? sizes[0] : sizes[static_cast<size_t>(n - first)];
        }
    };

    std::vector<File> files;
    std::vector<Run> runs;

    // The index of the pack in `root`; nothing when there is none, when it
    // cannot be read, or when it does not match the folder (`why` says which).
    static std::optional<PackIndex> Read(const std::filesystem::path& root, std::string* why = nullptr);
    // The index in `text`, unchecked; nothing when it is malformed.
    static std::optional<PackIndex> Parse(std::string_view text, std::string* why = nullptr);
    // Whether the folder `root` still holds what the index says, by the checks above.
    bool Matches(const std::filesystem::path& root, std::string* why = nullptr) const;
};

}  // namespace engine
