#include "editor/EditorLayout.h"

#include <algorithm>

#include "editor/Layers.h"

float EditorLayout::TileSize(float browserWidth, int columns) const {
    const float n = static_cast<float>(std::max(columns, 1));
    return std::max(0.0f, (browserWidth - gridPadding * (n + 1)) / n);
}

float EditorLayout::OneRowHeight(float tileSize) const {
    // The grid's top margin, the row, and half a margin below it so that the
    // row does not touch the edge.
    return gridPadding + tileSize + gridPadding / 2;
}

EditorLayout::Arrangement EditorLayout::Arrange(engine::Vector2 canvasSize, float bannerStrip) const {
    Arrangement a;
    const float width = std::max(canvasSize.x, 0.0f);
    const float height = std::max(canvasSize.y, 0.0f);
    a.bannerStrip = std::clamp(bannerStrip, 0.0f, height);
    a.landscape = width > height;
    const float content = minContentHeight ? std::max(0.0f, minContentHeight()) : 0.0f;
    if (a.landscape) {
        a.columns = 2;
        // Beside the avatar the grid's cells grow with the browser's width; the
        // browser is kept no wider than the height that shows a whole row of them.
        // (A landscape screen is always tall enough for the other content: its
        // shorter side is the canvas's full reference height.)
        const float gridHeight = height - a.bannerStrip - chromeHeight;
        const float widestForOneRow = 2 * (gridHeight - gridPadding - gridPadding / 2) + 3 * gridPadding;
        const float widest = std::max(minBrowserWidth, widestForOneRow);
        const float browserWidth = std::min(std::clamp(width - height, minBrowserWidth, widest), width);
        a.avatarSide = std::max(0.0f, std::min(height, width - browserWidth));
        a.avatarCenter = {browserWidth + (width - browserWidth) / 2, height / 2};
        a.browser = engine::Rect(0, a.bannerStrip, browserWidth, height - a.bannerStrip);
    } else {
        a.columns = 4;
        const float minBrowserHeight =
            chromeHeight + std::max(content, OneRowHeight(TileSize(width, a.columns)));
        a.avatarSide = std::max(0.0f, std::min(width, height - a.bannerStrip - minBrowserHeight));
        a.avatarCenter = {width / 2, height - a.avatarSide / 2};
        a.browser = engine::Rect(0, a.bannerStrip, width, height - a.avatarSide - a.bannerStrip);
    }
    return a;
}

bool EditorLayout::BannersCanShow(engine::RuntimePlatform platform) {
    return platform != engine::RuntimePlatform::Desktop;
}

int EditorLayout::BannerStripHeight(engine::RuntimePlatform platform, float dpi, int screenHeight,
                                    std::optional<int> networkBannerHeight, bool houseBannerShown) {
    if (!BannersCanShow(platform) && !houseBannerShown) return 0;
    if (networkBannerHeight) return std::max(0, *networkBannerHeight);
    return Layers::CalculateBannerHeight(dpi, screenHeight);
}
