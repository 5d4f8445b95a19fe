#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/SizeTable.h"

// The text formats of the packaged catalogue: the image size table and the
// attribute values of the layer definition document. Outside input, so every
// line or value that does not parse is logged and skipped; nothing throws.
class CatalogueParser {
  public:
    using Paddings = SizeTable;

    // The largest offset from the right or top edge that a size table line
    // may give: the side of the avatar picture.
    static constexpr int32_t kMaxOffset = 1024;

    // Adds the lines of an image size table to `out`: "name a x y", fields
    // separated by single spaces, fields after the fourth ignored. A name
    // already in `out` keeps its first entry, and a line whose offsets x or y
    // lie outside -kMaxOffset .. kMaxOffset is skipped. Returns the entries added.
    static int ParseSizeTable(std::string_view text, Paddings& out);

    // A decimal integer with an optional sign and surrounding white space.
    static std::optional<int32_t> ParseInt(std::string_view text);
    // "true" or "false" in any letter case, with surrounding white space.
    static std::optional<bool> ParseBool(std::string_view text);
};
