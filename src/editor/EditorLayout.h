#pragma once

#include <functional>
#include <optional>

#include "editor/CornerLayout.h"
#include "platform/engine/Application.h"
#include "platform/engine/Math.h"

class TabViewController;

namespace engine {
class Canvas;
class Engine;
class RectTransform;
}  // namespace engine

// Where the editor screen's two parts go: the avatar square and the part
// browser (action row, tab bar and grid). The orientation follows the screen
// (landscape when it is wider than tall, portrait otherwise), except where the
// other one shows the avatar larger (a square phone screen, whose banner strip
// and browser leave little height above the browser); within it the browser
// keeps a usable size on every screen, a full row of grid cells and, in
// landscape, room for its action row, and the avatar square shrinks to make
// room before the browser does. Neither part reaches into the banner strip.
// All sizes are canvas units.
//
// The layout step, after every frame's updates, follows the screen and the
// banner strip: when either changed it places the part browser again.
class EditorLayout {
  public:
    struct Arrangement {
        bool landscape = false;
        // Grid columns: 2 beside the avatar, 4 below it.
        int columns = 4;
        // The avatar square: its side and its centre from the canvas's lower-left corner.
        float avatarSide = 0;
        engine::Vector2 avatarCenter;
        // The part of the screen the square sits in: what the browser and
        // the strip leave, where the controls of the square's corners may go
        // beside it. The square is centred in it, or against an edge where
        // those controls then cover less of the avatar.
        engine::Rect avatarArea;
        // The controls of the square's corners, the unlock button included.
        CornerLayout::Placement corners;
        // The browser's rectangle from the canvas's lower-left corner; its
        // lower edge is the top of the banner strip.
        engine::Rect browser;
        float bannerStrip = 0;
    };

    // Height of the browser's rows above the grid (action row and tab bar).
    float chromeHeight = 300;
    // The grid's margin around and between its cells.
    float gridPadding = 40;
    // The narrowest browser beside the avatar: three action captions and two
    // columns of cells stay readable and touchable.
    float minBrowserWidth = 720;
    // The controls of the avatar square's corners, which the square's place in its area makes room for.
    CornerLayout corners;
    // Right-to-left languages mirror those controls: the menu button at the
    // square's top right, the undo row at its bottom left.
    bool rightToLeft = false;
    // The least height under the tab bar that its other content (the colour
    // picker) needs; none when not set.
    std::function<float()> minContentHeight;

    // The arrangement for a canvas of this size with a banner strip of this
    // height at the bottom.
    Arrangement Arrange(engine::Vector2 canvasSize, float bannerStrip) const;

    // The arrangement of one orientation; `withCorners` false leaves the
    // corner controls unplaced (the square's side does not depend on them).
    Arrangement Arrange(float width, float height, float bannerStrip, bool landscape,
                        bool withCorners = true) const;

    // Side of a grid cell in a browser of this width.
    float TileSize(float browserWidth, int columns) const;
    // The grid height that shows one whole row of cells of this side.
    float OneRowHeight(float tileSize) const;

    // The part browser that the layout step places: its rectangle, and the
    // tab bar whose grid takes the arrangement's columns. Either may be null.
    struct Browser {
        engine::RectTransform* rect = nullptr;
        TabViewController* tabs = nullptr;
    };

    // The screen size (pixels) the browser was last laid out for; (0, 0) at
    // first, so the first step always lays out.
    engine::Vector2 oldResolution{0, 0};
    // The banner strip height the browser was last laid out for, in pixels.
    int lastStripHeight = -1;

    // What changed since the last layout step.
    enum class Change { None, Strip, Screen };
    // Takes this frame's screen size and strip height (pixels) as the ones
    // laid out for and tells what changed. The strip can come and go without
    // the screen changing (a house banner shown on the desktop, a network
    // banner of another height).
    Change Follow(engine::Vector2 screen, int strip);

    // Places the browser for a screen of this size and a strip of this height
    // (pixels) on a canvas of this scale: in landscape it ends where the
    // avatar's side of the screen begins, in portrait where the avatar square
    // above it ends, and its lower edge is the strip's top.
    void Place(const Browser& browser, engine::Vector2 screen, float canvasScale, int strip) const;
    // Keeps the browser's lower edge clear of a strip of this height (pixels).
    static void ClearStrip(engine::RectTransform& rect, int strip, float canvasScale);

    // The vertical scale of the canvas's rectangle, which converts pixels to
    // canvas units; 1 without a canvas.
    static float CanvasScale(const engine::Canvas* canvas);
    // The engine's screen size in pixels; (0, 0) without an engine.
    static engine::Vector2 ScreenSize(const engine::Engine* engine);

    // Banner strip height in pixels for a screen density (dpi) and height
    // (pixels): the phone SDKs' smart banner height with a margin.
    static int CalculateBannerHeight(float dpi, int screenHeight);

    // Whether a network banner can ever show on the platform: the desktop
    // makes no network ad call.
    static bool BannersCanShow(engine::RuntimePlatform platform);
    // Height in pixels of the strip kept free for the banner at the bottom of
    // the screen: the network banner's own height while one holds the strip,
    // otherwise the computed banner height (CalculateBannerHeight)
    // where a network banner can show. On the desktop only house banners can
    // show (once a banner configuration is stored), so the strip is kept there
    // only while one is on show, and the grid has the room otherwise.
    static int BannerStripHeight(engine::RuntimePlatform platform, float dpi, int screenHeight,
                                 std::optional<int> networkBannerHeight = std::nullopt,
                                 bool houseBannerShown = false);
};
