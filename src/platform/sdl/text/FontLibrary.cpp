/*
 * Opens fonts on demand and hands them out as chains, remembering both. Chain asks Face for each
 * family in turn; Face finds the file through the locator and opens it with FreeType. Failures are
 * remembered like successes, so a font that could not be opened is not tried again.
 */
#include "platform/sdl/text/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace engine {
namespace {
constexpr float kMinPixelSize = 1.0f;
constexpr float kMaxPixelSize = 1024.0f;

// Sizes that round to the same 1/64 pixel share a face: 12.01 gives 769, and Face opens it at 769
// / 64 = 12.015625.
long SizeKey(float pixelSize) {
    return std::lround(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize) * 64.0f);
}
}  // namespace

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&freetype_) != 0) {
        freetype_ = nullptr;
        Debug::LogError("Text: FreeType could not be initialised; text will not be drawn");
    }
}

// Order matters: chains hold bare pointers into faces_, and FT_Done_FreeType destroys the faces
// still open, so they must be closed while the library is alive.
FontLibrary::~FontLibrary() {
    chains_.clear();
    faces_.clear();
    if (freetype_) FT_Done_FreeType(freetype_);
}

// The returned reference stays valid until the library is destroyed, since map entries do not move
// and none is erased earlier.
const FontChain& FontLibrary::Chain(const std::vector<std::string>& families, bool bold, float pixelSize) {
    auto key = std::make_tuple(families, bold, SizeKey(pixelSize));
    if (auto it = chains_.find(key); it != chains_.end()) return it->second;
    std::vector<FontFace*> faces;
    for (const auto& family : families)
        if (FontFace* face = Face(family, bold, pixelSize)) faces.push_back(face);
    if (faces.empty() && !families.empty() && reported_.insert("chain:" + families.front()).second)
        Debug::LogError("Text: none of the fonts for '" + families.front() +
                        "' and its fallbacks is installed; such text cannot be drawn");
    return chains_.emplace(key, FontChain(std::move(faces))).first->second;
}

FontFace* FontLibrary::Face(const std::string& family, bool bold, float pixelSize) {
    const long size = SizeKey(pixelSize);
    auto key = std::make_tuple(family, bold, size);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    std::unique_ptr<FontFace> face;
    if (freetype_) {
        if (auto file = locator_.Find(family, bold)) {
            face = FontFace::Open(freetype_, file->path, file->faceIndex, static_cast<float>(size) / 64.0f,
                                  bold && !file->bold, family);
        } else if (reported_.insert(family).second) {
            Debug::LogWarning("Text: font family '" + family +
                              "' is not installed (fontconfig has no such family); its characters will be "
                              "drawn by the next font in the chain or shown as boxes");
        }
    }
    // May be null; the null entry is stored too and stops a second search.
    FontFace* raw = face.get();
    faces_.emplace(key, std::move(face));
    return raw;
}

}  // namespace engine
