#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/text/FontChain.h"
#include "platform/sdl/text/FontFace.h"
#include "platform/sdl/text/FontLocator.h"

namespace engine {

// Owns FreeType and every opened face. A face is opened once per family,
// weight and pixel size and kept for the life of the library; a family that is
// not installed is reported once in the log and left out of the chains.
class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The chain of the given families that could be opened, in that order.
    const FontChain& Chain(const std::vector<std::string>& families, bool bold, float pixelSize);

    size_t openFaceCount() const { return faces_.size(); }

  private:
    FontFace* Face(const std::string& family, bool bold, float pixelSize);

    FT_Library freetype_ = nullptr;
    FontLocator locator_;
    // Sizes are keyed in 1/64 pixel, the unit FreeType sizes faces in.
    std::map<std::tuple<std::string, bool, long>, std::unique_ptr<FontFace>> faces_;
    std::map<std::tuple<std::vector<std::string>, bool, long>, FontChain> chains_;
    std::set<std::string> reported_;
};

}  // namespace engine
