#include "editor/EditorLayout.h"

#include <algorithm>
#include <cmath>

#include "browser/TabViewController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Canvas.h"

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
    const float width = std::max(canvasSize.x, 0.0f);
    const float height = std::max(canvasSize.y, 0.0f);
    // The orientation that shows the avatar larger, the screen's own on a tie;
    // the corner controls are placed for that one only (the editor asks for
    // its arrangement several times a frame).
    const float wide = Arrange(width, height, bannerStrip, true, false).avatarSide;
    const float tall = Arrange(width, height, bannerStrip, false, false).avatarSide;
    const bool landscape = width > height ? !(tall > wide) : wide > tall;
    return Arrange(width, height, bannerStrip, landscape);
}

EditorLayout::Arrangement EditorLayout::Arrange(float width, float height, float bannerStrip, bool landscape,
                                                bool withCorners) const {
    Arrangement a;
    a.bannerStrip = std::clamp(bannerStrip, 0.0f, height);
    a.landscape = landscape;
    const float above = height - a.bannerStrip;
    const float content = minContentHeight ? std::max(0.0f, minContentHeight()) : 0.0f;
    if (a.landscape) {
        a.columns = 2;
        // Beside the avatar the grid's cells grow with the browser's width; the
        // browser is kept no wider than the height that shows a whole row of
        // them, and no lower than its other content needs.
        const float gridHeight = above - chromeHeight;
        const float widestForOneRow = 2 * (gridHeight - gridPadding - gridPadding / 2) + 3 * gridPadding;
        const float widest = std::max(minBrowserWidth, widestForOneRow);
        const float browserWidth = std::min(std::clamp(width - height, minBrowserWidth, widest), width);
        a.avatarArea = engine::Rect(browserWidth, a.bannerStrip, width - browserWidth, above);
        a.avatarSide = std::max(0.0f, std::min(above, width - browserWidth));
        // Too low for the other content, the browser beside the avatar is no use.
        if (above < chromeHeight + content) a.avatarSide = 0;
        a.browser = engine::Rect(0, a.bannerStrip, browserWidth, above);
    } else {
        a.columns = 4;
        const float minBrowserHeight =
            chromeHeight + std::max(content, OneRowHeight(TileSize(width, a.columns)));
        a.avatarSide = std::max(0.0f, std::min(width, above - minBrowserHeight));
        a.avatarArea = engine::Rect(0, height - a.avatarSide, width, a.avatarSide);
        a.browser = engine::Rect(0, a.bannerStrip, width, above - a.avatarSide);
    }
    if (!withCorners) return a;
    // Right to left, the controls are placed in the mirror image of the screen and mirrored back.
    auto mirror = [&](engine::Rect r) {
        if (rightToLeft) r.x = width - r.x - r.width;
        return r;
    };
    const engine::Rect area = mirror(a.avatarArea);
    const engine::Rect square = corners.PlaceSquare(area, a.avatarSide, width);
    a.avatarCenter = mirror(square).center();
    a.corners = corners.Place(square, area, width);
    a.corners.menu = mirror(a.corners.menu);
    a.corners.history = mirror(a.corners.history);
    a.corners.unlock = mirror(a.corners.unlock);
    return a;
}

bool EditorLayout::BannersCanShow(engine::RuntimePlatform platform) {
    return platform != engine::RuntimePlatform::Desktop;
}

int EditorLayout::BannerStripHeight(engine::RuntimePlatform platform, float dpi, int screenHeight,
                                    std::optional<int> networkBannerHeight, bool houseBannerShown) {
    if (!BannersCanShow(platform) && !houseBannerShown) return 0;
    if (networkBannerHeight) return std::max(0, *networkBannerHeight);
    return CalculateBannerHeight(dpi, screenHeight);
}

int EditorLayout::CalculateBannerHeight(float dpi, int screenHeight) {
    // Density buckets of 160 dpi, rounded half to even as the phone SDKs do.
    const int d = static_cast<int>(std::nearbyint(dpi / 160.0f));
    const int base = screenHeight <= 400 * d ? 32 : screenHeight <= 720 * d ? 50 : 90;
    return static_cast<int>(static_cast<float>(base * d) * 1.1f);
}

float EditorLayout::CanvasScale(const engine::Canvas* canvas) {
    if (!canvas || !canvas->gameObject()) return 1;
    const float s = canvas->rectTransform().localScale.y;
    return s > 0 ? s : 1;
}

engine::Vector2 EditorLayout::ScreenSize(const engine::Engine* e) {
    if (!e) return {0, 0};
    return {static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight)};
}

EditorLayout::Change EditorLayout::Follow(engine::Vector2 screen, int strip) {
    if (screen == oldResolution) {
        if (strip == lastStripHeight) return Change::None;
        lastStripHeight = strip;
        return Change::Strip;
    }
    oldResolution = screen;
    lastStripHeight = strip;
    return Change::Screen;
}

void EditorLayout::Place(const Browser& browser, engine::Vector2 screen, float canvasScale, int strip) const {
    if (!browser.rect) return;
    engine::RectTransform& rect = *browser.rect;
    const engine::Vector2 canvasSize = screen / canvasScale;
    const Arrangement arrangement = Arrange(canvasSize, static_cast<float>(strip) / canvasScale);
    if (arrangement.landscape) {
        rect.anchorMax = {1, 1};
        rect.SetOffsetMax({arrangement.browser.xMax() - canvasSize.x, rect.offsetMax().y});
    } else {
        rect.anchorMax = {1, canvasSize.y > 0 ? arrangement.browser.yMax() / canvasSize.y : 0};
        rect.SetOffsetMax({0, rect.offsetMax().y});
    }
    if (browser.tabs && browser.tabs->GetTabsNum() > 0) browser.tabs->UpdateTab(arrangement.columns);
    ClearStrip(rect, strip, canvasScale);
}

void EditorLayout::ClearStrip(engine::RectTransform& rect, int strip, float canvasScale) {
    rect.SetOffsetMin({rect.offsetMin().x, static_cast<float>(strip) / canvasScale});
}
