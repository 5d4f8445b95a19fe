// The editor laid out on screens of every shape, checked through the scene
// dump as a script would see it: nothing off the screen, every control big
// enough to touch and clear of the others, a whole row of grid cells, the
// avatar square beside or above the browser, the banner strip only where a
// banner can show.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EditorScreen.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "editor/EditorLayout.h"
#include "editor/Layers.h"
#include "files/MenuController.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "support/ScreenBox.h"

namespace {

using engine::RuntimePlatform;
using nlohmann::json;
using screenbox::Box;
using screenbox::BoxOf;
using screentest::EditorScreen;

// The full box is measured for touch size, so a half-scrolled cell is not called too small. The
// visible box, cut by the masks above it, is used for overlaps, so parts scrolled out of view do
// not collide with neighbours.
struct Control {
    std::string path;
    Box full;
    Box visible;
};

// Everything the checks need from one dump.
struct Walk {
    // Must be set before the first Visit, which compares each box with it.
    Box screen;
    std::vector<std::string> offScreen;
    std::vector<Control> controls;  // the ones on top: a modal layer hides those before it
    std::vector<Box> gridCells;     // grid cells wholly inside the grid's viewport

    // Walks the tree parent first and in child order, which the clearing of controls relies on.
    // The clip, masked and inGrid arguments are passed by value, so what a mask changes reaches
    // its own subtree and not its siblings.
    void Visit(const json& node, const std::string& parent, Box clip, bool masked, bool inGrid) {
        // An inactive node hides its whole subtree, so the walk does not go down into it. A
        // missing key counts as inactive.
        if (!node.value("activeSelf", false)) return;
        const std::string path = parent + "/" + node.value("name", "");
        const Box box = BoxOf(node);
        if (!box.empty()) {
            // Content under a mask may lie off the screen, as scrolled rows do, so it is exempt.
            if (!masked && !box.Inside(screen)) offScreen.push_back(path);
            // Asks whether the box covers the screen, not whether it lies on it. Such a node with
            // an image or touch drops the controls gathered so far, and is itself not recorded: as
            // a control it would overlap nearly everything drawn over it.
            const bool fullScreen = screen.Inside(box);
            if (fullScreen && (node.contains("image") || node.value("touch", false))) controls.clear();
            if (node.value("touch", false) && !fullScreen) {
                const Box visible = box.Intersect(clip);
                if (!visible.empty()) controls.push_back({path, box, visible});
                // The clip here is the viewport cut by the screen and outer masks, so a row cut
                // off at the edge does not count towards a whole row.
                if (inGrid && node.value("name", "") == "Icon" && box.Inside(clip)) gridCells.push_back(box);
            }
        }
        // Applied after the node's own checks: a mask clips its children, not itself. Nested masks
        // narrow the clip further.
        if (node.value("mask", false)) {
            clip = clip.Intersect(box);
            masked = true;
            inGrid = inGrid || node.value("name", "") == "gridViewport";
        }
        for (const json& child : node["children"]) Visit(child, path, clip, masked, inGrid);
    }
};

Walk WalkDump(const json& dump) {
    Walk walk;
    walk.screen = {0, 0, dump["screen"]["width"].get<double>(), dump["screen"]["height"].get<double>()};
    for (const json& root : dump["roots"]) walk.Visit(root, "", walk.screen, false, false);
    return walk;
}

// Matches the path name by name from the given node and returns the first full match, trying later
// siblings of the same name if one leads nowhere. The path must not be empty. The pointer refers
// into the dump, so it lives no longer than that. Inactive nodes are found too.
const json* FindPath(const json& node, const std::vector<std::string>& path, size_t at = 0) {
    if (node.value("name", "") != path[at]) return nullptr;
    if (at + 1 == path.size()) return &node;
    for (const json& child : node["children"])
        if (const json* found = FindPath(child, path, at + 1)) return found;
    return nullptr;
}

Box BoxAt(const json& dump, const std::vector<std::string>& path) {
    for (const json& root : dump["roots"])
        if (const json* found = FindPath(root, path)) return BoxOf(*found);
    // A non-fatal failure with an empty box lets the remaining checks still run and report.
    ADD_FAILURE() << "no object " << path.back();
    return {};
}

struct Screen {
    int width, height;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    // Entries that give no dpi use 420, which is 2.625 pixels per dp.
    float dpi = 420;
};

std::string Describe(const Screen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " at " +
           std::to_string(static_cast<int>(s.dpi)) + " dpi" +
           (s.platform == RuntimePlatform::Android ? " on Android" : " on the desktop");
}

// 36 pixels, and 40 dp where the shorter side is 480 dp or more.
double MinTouch(const Screen& s) {
    const double pixelsPerDp = s.dpi / 160.0;
    const double shortDp = std::min(s.width, s.height) / pixelsPerDp;
    // At 420 dpi, 1080 pixels are about 411 dp, so 36 pixels do; 1536 pixels are about 585 dp, so
    // 40 * 2.625 = 105 are needed. 480 pixels at 160 dpi sit exactly on the limit and need 40.
    return shortDp >= 480 ? std::max(36.0, 40 * pixelsPerDp) : 36.0;
}

void CheckState(const EditorScreen& editor, const Screen& s, const char* state, bool gridShown) {
    SCOPED_TRACE(state);
    const json dump = editor.Dump();
    const Walk walk = WalkDump(dump);
    EXPECT_EQ(walk.offScreen, std::vector<std::string>{}) << "rectangles off the screen";

    const double least = MinTouch(s);
    for (const Control& c : walk.controls)
        EXPECT_GE(std::min(c.full.w, c.full.h), least - 0.5) << c.path << " is too small to touch";
    for (size_t i = 0; i < walk.controls.size(); ++i)
        for (size_t j = i + 1; j < walk.controls.size(); ++j) {
            const Control& a = walk.controls[i];
            const Control& b = walk.controls[j];
            const bool nested = b.path.rfind(a.path + "/", 0) == 0 || a.path.rfind(b.path + "/", 0) == 0;
            const Box overlap = a.visible.Intersect(b.visible);
            EXPECT_TRUE(nested || overlap.w * overlap.h < 1) << a.path << " overlaps " << b.path;
        }
    if (gridShown) {
        // Two beside the avatar, four below it.
        const size_t columns = static_cast<size_t>(editor.scene.layers->CurrentArrangement().columns);
        EXPECT_GE(walk.gridCells.size(), columns) << "no whole row of cells in view";
    }
}

TEST(ScreenLayout, EveryScreenShapeKeepsTheEditorUsable) {
    const std::vector<Screen> screens = {{480, 480},
                                         {480, 1056},
                                         {1056, 480},
                                         {800, 600},
                                         {1000, 800},
                                         {900, 900},
                                         {800, 1000},
                                         {1080, 1920},
                                         {1920, 1080},
                                         {2048, 1536},
                                         {1536, 2048},
                                         {2560, 1440},
                                         {540, 960},
                                         {1280, 720},
                                         {3000, 1500},
                                         // Phones and tablets, where the banner strip is kept free.
                                         {1080, 1920, RuntimePlatform::Android},
                                         {1920, 1080, RuntimePlatform::Android},
                                         {900, 900, RuntimePlatform::Android},
                                         {480, 480, RuntimePlatform::Android, 160},
                                         {2048, 1536, RuntimePlatform::Android, 320},
                                         {1440, 3168, RuntimePlatform::Android, 560},
                                         {720, 1280, RuntimePlatform::IPhonePlayer, 320}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(Describe(s));
        EditorScreen editor(s.width, s.height, s.platform, "en", s.dpi);
        // The unlock button shows a second after the start, where parts are locked (a first start).
        editor.Frames(70);
        EXPECT_NE(editor.Visible("UnlockButton"), nullptr);

        const json dump = editor.Dump();
        const Box browser = BoxAt(dump, {"Canvas", "tabViewController"});
        const Box avatar = BoxAt(dump, {"Canvas", "Layers"});
        const int strip = Layers::CalculateBannerHeight(s.dpi, s.height);
        const double expectedBottom = s.platform == RuntimePlatform::Desktop ? s.height : s.height - strip;
        EXPECT_NEAR(browser.bottom(), expectedBottom, 1) << "the banner strip";
        EXPECT_NEAR(avatar.w, avatar.h, 1) << "the avatar stays square";
        EXPECT_GE(avatar.w, 0.3 * std::min(s.width, s.height)) << "the avatar is too small to edit";
        const Box between = avatar.Intersect(browser);
        EXPECT_LT(between.w * between.h, 1) << "the avatar square and the browser overlap";
        double covered = 0;
        for (const char* control : {"menuButton", "UnlockButton", "undoButton", "redoButton"})
            if (const engine::GameObject* o = editor.Visible(control)) {
                const engine::Rect r = o->transform().WorldRect();
                covered += avatar.Intersect({r.x, s.height - r.yMax(), r.width, r.height}).area();
            }
        EXPECT_LE(covered, 0.2 * avatar.w * avatar.h + 1) << "the corner controls bury the avatar";

        CheckState(editor, s, "grid", true);
        // Scrolled to the bottom, the indicator stays in the grid's panel.
        editor.scene.tableViewController->scrollRect->SetVerticalNormalizedPosition(0);
        editor.Frames(3);
        const json scrolled = editor.Dump();
        const Box panel = BoxAt(scrolled, {"Canvas", "tabViewController", "tableViewController"});
        const Box indicator = BoxAt(scrolled, {"Canvas", "tabViewController", "tableViewController",
                                               "scrollTrack", "scrollTransform"});
        EXPECT_TRUE(indicator.Inside(panel)) << "indicator at " << indicator.y << ".." << indicator.bottom()
                                             << ", panel " << panel.y << ".." << panel.bottom();

        TabViewController& tabs = *editor.scene.tabViewController;
        for (int32_t t = 0; t < tabs.GetTabsNum(); ++t)
            if (dynamic_cast<PaletteTab*>(tabs.GetTabs()[static_cast<size_t>(t)].get())) {
                tabs.ChangeTab(t);
                break;
            }
        editor.Frames(3);
        CheckState(editor, s, "palette", false);

        editor.scene.menuPanel->SetActive(true);
        editor.Frames(3);
        CheckState(editor, s, "menu", false);
        editor.scene.menuPanel->SetActive(false);

        // The unlock panel, the memory game with every card on the field, and
        // the save and load window with its more-slots button on the phones.
        editor.scene.UnlockPanel->SetActive(true);
        editor.Frames(3);
        CheckState(editor, s, "unlock panel", false);
        editor.scene.UnlockPanel->SetActive(false);
        editor.scene.MiniGame->SetActive(true);
        editor.Frames(30);
        CheckState(editor, s, "memory game", false);
        for (int k = 0; k < 16; ++k) EXPECT_NE(editor.Visible("card" + std::to_string(k)), nullptr) << k;
        editor.scene.MiniGame->SetActive(false);
        editor.scene.menuController->LoadSlots();
        editor.Frames(3);
        CheckState(editor, s, "save and load window", false);
        EXPECT_EQ(editor.Visible("MoreSlots") != nullptr, s.platform != RuntimePlatform::Desktop);
    }
}

TEST(ScreenLayout, TheAvatarShrinksOnlyWhereTheBrowserNeedsTheRoom) {
    EditorLayout layout;
    // A tall phone keeps the avatar as wide as the screen, a square screen
    // gives the browser its minimum height, a wide one keeps it at least as
    // wide as its action row needs.
    struct Case {
        engine::Vector2 canvas;
        float strip;
        bool landscape;
        float avatarSide;
        float browserWidth;
    };
    const float portraitMinimum = layout.chromeHeight + layout.OneRowHeight(layout.TileSize(1080, 4));
    const Case cases[] = {
        {{1080, 1920}, 0, false, 1080, 1080},
        {{1080, 1080}, 0, false, 1080 - portraitMinimum, 1080},
        {{1080, 1080}, 120, false, 1080 - portraitMinimum - 120, 1080},
        {{1920, 1080}, 0, true, 1080, 840},
        {{1440, 1080}, 0, true, 1440 - layout.minBrowserWidth, layout.minBrowserWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvas.x) + "x" + std::to_string(c.canvas.y));
        const EditorLayout::Arrangement a = layout.Arrange(c.canvas, c.strip);
        EXPECT_EQ(a.landscape, c.landscape);
        EXPECT_EQ(a.columns, c.landscape ? 2 : 4);
        EXPECT_NEAR(a.avatarSide, c.avatarSide, 0.01);
        EXPECT_NEAR(a.browser.width, c.browserWidth, 0.01);
        EXPECT_NEAR(a.browser.y, c.strip, 0.01);
    }
    // Very wide: the browser stops growing where a row of its two columns would
    // no longer fit its height; the avatar square sits in the rest above the
    // strip, where its corner controls cover the least of it.
    const EditorLayout::Arrangement wide = layout.Arrange({2376, 1080}, 160);
    const float tile = layout.TileSize(wide.browser.width, 2);
    EXPECT_LE(layout.chromeHeight + layout.OneRowHeight(tile), wide.browser.height + 0.01);
    EXPECT_NEAR(wide.avatarSide, 1080 - 160, 0.01);
    EXPECT_NEAR(wide.avatarCenter.y, 160 + wide.avatarSide / 2, 0.01);
    EXPECT_GE(wide.avatarCenter.x - wide.avatarSide / 2, wide.browser.xMax() - 0.01);
    EXPECT_LE(wide.avatarCenter.x + wide.avatarSide / 2, 2376 + 0.01);
    EXPECT_LE(wide.corners.covered, 0.2f * wide.avatarSide * wide.avatarSide);

    EXPECT_EQ(EditorLayout::BannerStripHeight(RuntimePlatform::Desktop, 420, 1920), 0);
    EXPECT_EQ(EditorLayout::BannerStripHeight(RuntimePlatform::Desktop, 420, 1920, std::nullopt, true), 165)
        << "a house banner on show on the desktop keeps its strip";
    EXPECT_EQ(EditorLayout::BannerStripHeight(RuntimePlatform::Android, 420, 2280), 297);
    EXPECT_EQ(EditorLayout::BannerStripHeight(RuntimePlatform::IPhonePlayer, 480, 1920, 150), 150)
        << "a network banner's own height";
}

}  // namespace
