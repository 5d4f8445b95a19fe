#include "files/ExportChoices.h"

#include <algorithm>
#include <cmath>

#include "files/MergeKernel.h"
#include "files/PictureScaler.h"
#include "platform/Platform.h"
#include "platform/services/Settings.h"

namespace {

constexpr const char* kSizeKey = "exportSize";
constexpr const char* kTransparentKey = "exportTransparent";
constexpr const char* kRoundKey = "exportRound";
constexpr const char* kLayersKey = "exportLayers";

}  // namespace

bool ExportChoices::IsOfferedSize(int size) {
    return std::find(kSizes.begin(), kSizes.end(), size) != kSizes.end();
}

int ExportChoices::Reduction(int size) {
    // PieceReducer's blocks stay within 64 x 64 pixels (a 16-pixel picture).
    constexpr int kMost = 64;
    int k = 1;
    while (k < kMost && size > 0 && size * (2 * k) <= MergeKernel::kSide) k *= 2;
    return k;
}

ExportChoices ExportChoices::Remembered() {
    ExportChoices choices;
    engine::Settings* settings = engine::Platform::Get().settings;
    if (!settings) return choices;
    const int size = settings->GetInt(kSizeKey, kDefaultSize);
    // A stored size that the sheet does not offer (an edited settings file) is not taken.
    if (IsOfferedSize(size)) choices.size = size;
    choices.transparent = settings->GetInt(kTransparentKey, 0) == 1;
    choices.round = settings->GetInt(kRoundKey, 0) == 1;
    // Layers come only at the avatar's own size and square, whatever an edited file says.
    choices.layers = settings->GetInt(kLayersKey, 0) == 1 && choices.size == kDefaultSize && !choices.round;
    return choices;
}

void ExportChoices::Remember() const {
    engine::Settings* settings = engine::Platform::Get().settings;
    if (!settings) return;
    settings->SetInt(kSizeKey, size);
    settings->SetInt(kTransparentKey, transparent ? 1 : 0);
    settings->SetInt(kRoundKey, round ? 1 : 0);
    settings->SetInt(kLayersKey, layers ? 1 : 0);
}

engine::TexturePtr ExportChoices::Finish(const engine::TexturePtr& canvas, const ExportChoices& choices) {
    if (!canvas) return canvas;
    engine::TexturePtr picture = canvas;
    if (choices.size > 0 && (choices.size != canvas->width() || choices.size != canvas->height()))
        picture = PictureScaler::Resize(*canvas, choices.size, choices.size);
    if (choices.round) {
        // The canvas may be shared: a picture of its own is cut.
        if (picture == canvas) picture = std::make_shared<engine::Texture2D>(*canvas);
        CutRound(*picture);
    }
    picture->Apply();
    return picture;
}

void ExportChoices::CutRound(engine::Texture2D& picture) {
    const int w = picture.width();
    const int h = picture.height();
    const double radius = std::min(w, h) / 2.0;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = picture.RowTopDown(y);
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx;
            // The share of the pixel inside the circle, measured across the
            // edge: whole inside, nothing outside, a ramp one pixel wide.
            const double inside = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
            uint8_t& alpha = row[x * 4 + 3];
            alpha = static_cast<uint8_t>(std::lround(alpha * inside));
        }
    }
}
