#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/SizeTable.h"

// What the layer record, the avatar files, the compositor and the part browser
// all read of the packaged catalogue, kept in one place below all of them: the
// image size table, the unlock-counter rule and the rule that tells the
// background layer. The editor controller builds the catalogue; nothing here
// knows about it.
class Catalogue {
  public:
    // Image size table: part image name ("hair_3") to the three integers of
    // its line; the second and third are the offsets from the right and top
    // edges of the 1024 x 1024 avatar picture. Filled once per process.
    using Padding = SizeTable::Padding;
    static SizeTable paddings;

    // Side of the avatar picture and of the custom background picture.
    static constexpr int kBackgroundSide = 1024;
    // The title of the layer whose grid starts with the gallery picker and
    // which alone can show a picture of the user's.
    static constexpr const char* kBackground = "background";

    // Whether the layer titled `title` is the background layer. Titles are
    // matched exactly, as the avatar files store them.
    static bool IsBackground(const std::string& title) { return title == kBackground; }

    // The settings key of a layer's unlock counter: parts 0 .. value - 1 are free.
    static std::string UnlockKey(const std::string& title) { return "unlocks-" + title; }
    // The layer's unlock counter as stored now (0 when it was never set up).
    static int32_t UnlockedCount(const std::string& title);
    static void SetUnlockedCount(const std::string& title, int32_t count);

    // Reads the image size table into `paddings` (skipped once it is filled).
    static void ReadSizeTable();
    // The size-table entry of a part image name, or null.
    static const Padding* FindPadding(const std::string& name);
};
