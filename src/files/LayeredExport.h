#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/AvatarPicture.h"
#include "files/ExportChoices.h"
#include "platform/engine/Task.h"
#include "platform/engine/Texture.h"
#include "platform/services/IoResult.h"

class EditorAvatar;

// The avatar with its layers kept apart, for games and designers: one PNG per
// picture that the flat export merges (a layer's part, or each part of a
// layer that shows several), tinted with its colour and placed on the
// avatar's own 1024 x 1024 canvas, transparent elsewhere; a manifest.json
// that lists them bottom first with their layers, parts, colours and files
// and spells out the merge rule; and an OpenRaster file avatar.ora (the same
// pictures as a stack of layers, the flat picture and a thumbnail) that GIMP
// and Krita open. Merging the pictures in order by the manifest's rule gives
// the flat export's pixels exactly, and OpenRaster's usual "over" gives the
// same wherever what lies below is opaque.
//
// The size and the round crop of the export sheet do not apply (the layers
// are the avatar's own canvas); a transparent background leaves the
// background layer out, as it does from the flat picture.
class LayeredExport {
  public:
    static constexpr const char* kManifest = "manifest.json";
    static constexpr const char* kOpenRaster = "avatar.ora";
    static constexpr int kThumbnailSide = 256;

    // One picture of the avatar, as the flat export merges it.
    struct Entry {
        AvatarPicture::Piece piece;
        // The leaf layer that shows it, and the top-level layer it belongs
        // to (the same for a layer without children).
        std::string layer;
        std::string group;
        // Its part; none for the user's own background picture.
        std::optional<int32_t> part;
        // Its file: "03-hairback.png".
        std::string file;
    };
    struct Plan {
        std::vector<Entry> entries;  // bottom first
        ExportChoices choices;       // the avatar's own size, not round; transparent as asked
    };
    // What the avatar shows now; on the editor's thread, since it reads the layers.
    static Plan PlanOf(const EditorAvatar& editor, bool transparent);

    // The picture of one entry, and the flat picture of them all.
    static engine::TexturePtr LayerPicture(const Entry& entry);
    static engine::TexturePtr Merged(const Plan& plan);

    // Every file of the export, named, from the layers' PNGs (in the plan's
    // order) and the flat picture: the layers, the manifest and the
    // OpenRaster file. Empty (and why) when a picture could not be encoded.
    using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    static Files Assemble(const Plan& plan, const std::vector<std::vector<uint8_t>>& layerPngs,
                          const engine::Texture2D& merged, std::string* error = nullptr);
    static std::string ManifestText(const Plan& plan);
    static std::string StackXml(const Plan& plan);

    // Writes the files into `folder` (made when missing), each replacing a
    // file of its name, the manifest and the OpenRaster file last.
    static engine::IoResult Write(const Files& files, const std::filesystem::path& folder);
    // All of it at once, for the batch commands.
    static engine::IoResult Export(const Plan& plan, const std::filesystem::path& folder);

    // The editor's export: one picture a frame, its progress shown from 0 to
    // 1, then the files; `done` hears how it went.
    using ProgressFunction = std::function<void(float)>;
    static engine::Task Run(Plan plan, std::filesystem::path folder, ProgressFunction progress,
                            std::function<void(const engine::IoResult&)> done);

    // A new folder's name for the gallery: "avatar-20240131-154500-layers".
    static std::filesystem::path NewFolderIn(const std::filesystem::path& gallery);
};
