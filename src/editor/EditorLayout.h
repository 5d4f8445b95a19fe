#pragma once

#include <functional>
#include <optional>

#include "editor/CornerLayout.h"
#include "platform/engine/Application.h"
#include "platform/engine/Math.h"

// Where the editor screen's two parts go: the avatar square and the part
// browser (action row, tab bar and grid). The orientation follows the screen
// (landscape when it is wider than tall, portrait otherwise), except where the
// other one shows the avatar larger (a square phone screen, whose banner strip
// and browser leave little height above the browser); within it the browser
// keeps a usable size on every screen, a full row of grid cells and, in
// landscape, room for its action row, and the avatar square shrinks to make
// room before the browser does. Neither part reaches into the banner strip.
// All sizes are canvas units.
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
    // The least height under the tab bar that its other content (the colour
    // picker) needs; none when not set.
    std::function<float()> minContentHeight;

    // The arrangement for a canvas of this size with a banner strip of this
    // height at the bottom.
    Arrangement Arrange(engine::Vector2 canvasSize, float bannerStrip) const;

    // The arrangement of one orientation.
    Arrangement Arrange(float width, float height, float bannerStrip, bool landscape) const;

    // Side of a grid cell in a browser of this width.
    float TileSize(float browserWidth, int columns) const;
    // The grid height that shows one whole row of cells of this side.
    float OneRowHeight(float tileSize) const;

    // Whether a network banner can ever show on the platform: the desktop
    // makes no network ad call.
    static bool BannersCanShow(engine::RuntimePlatform platform);
    // Height in pixels of the strip kept free for the banner at the bottom of
    // the screen: the network banner's own height while one holds the strip,
    // otherwise the computed banner height (Layers::CalculateBannerHeight)
    // where a network banner can show. On the desktop only house banners can
    // show (once a banner configuration is stored), so the strip is kept there
    // only while one is on show, and the grid has the room otherwise.
    static int BannerStripHeight(engine::RuntimePlatform platform, float dpi, int screenHeight,
                                 std::optional<int> networkBannerHeight = std::nullopt,
                                 bool houseBannerShown = false);
};
