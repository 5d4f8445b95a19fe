#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/TextRasterizer.h"
#include "platform/sdl/text/FontLibrary.h"
#include "platform/sdl/text/LineBreaker.h"
#include "platform/sdl/text/TextCache.h"
#include "platform/sdl/text/TextLayout.h"

namespace engine {

// The desktop text renderer: fonts found through fontconfig, shaped with
// HarfBuzz, drawn with FreeType. Renderings are cached by text, style and box.
// A style with a minimum size is fitted to its box first (see TextStyle).
class SdlTextRasterizer : public TextRasterizer {
  public:
    // Font families to try, in order, for a language hint.
    using FamilyChooser = std::function<std::vector<std::string>(const std::string& language)>;
    static constexpr size_t kDefaultCacheBytes = 32u << 20;

    explicit SdlTextRasterizer(size_t cacheBytes = kDefaultCacheBytes, FamilyChooser families = {});

    RasterizedText Render(const std::string& utf8, const TextStyle& style, int boxWidth,
                          int boxHeight) override;
    TextFit Fit(const std::string& utf8, const TextStyle& style, int boxWidth, int boxHeight) override;

    // The lines and glyph positions Render draws, before the block is placed in the box.
    LaidOutText Layout(const std::string& utf8, const TextStyle& style, int boxWidth);
    // Code points of the text that no font of the language's chain can draw.
    std::vector<char32_t> MissingGlyphs(const std::string& utf8, const std::string& language);
    bool Covers(const std::string& utf8, const std::string& language) {
        return MissingGlyphs(utf8, language).empty();
    }

    const TextCache& cache() const { return cache_; }

  private:
    struct Fitted {
        LaidOutText laid;
        TextFit fit;
    };
    const FontChain& ChainFor(const TextStyle& style);
    // The text laid out as it is drawn: at its size, or fitted to the box.
    Fitted FitText(const std::u32string& text, const TextStyle& style, int boxWidth, int boxHeight);
    // The lines that fit the box at the style's size, each cut to the box's
    // width where needed and the last ending in "…" when lines are left out.
    Fitted Ellipsize(const std::u32string& text, const TextStyle& style, int boxWidth, int boxHeight);
    RasterizedText Draw(const LaidOutText& laid, const TextStyle& style, int boxWidth, int boxHeight) const;

    std::mutex mutex_;
    FamilyChooser families_;
    FontLibrary fonts_;
    LineBreaker breaker_;
    TextLayout layout_;
    TextCache cache_;
};

}  // namespace engine
