/*
 * Builds the widget trees of the simulated network's ads, a banner strip and a full-screen card,
 * under an overlay the caller passes in. Small helpers add the texts, the badge and the anchor;
 * the two builders lay their boxes out from the given size or from the overlay's rectangle,
 * measured once at build time. Neither attaches a click handler: they return pointers to the
 * buttons and the status line for the caller to use.
 */
#include "platform/ads/AdCreatives.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Builders.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

namespace engine::AdCreatives {
namespace {

using build::Area;
using build::Box;
using build::Fill;

constexpr Color kBannerFill{0.93f, 0.94f, 0.96f, 1};
constexpr Color kBannerEdge{0.62f, 0.65f, 0.7f, 1};
constexpr Color kBadge{0.98f, 0.74f, 0.18f, 1};
constexpr Color kInk{0.13f, 0.14f, 0.17f, 1};
constexpr Color kInkSoft{0.36f, 0.38f, 0.43f, 1};
constexpr Color kBackdrop{0.12f, 0.14f, 0.18f, 1};
constexpr Color kCard{1, 1, 1, 1};
constexpr Color kVisit{0.1f, 0.45f, 0.91f, 1};

Text* Label(GameObject* o, const std::string& text, float size, Color color, bool bold = false,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    label->alignment = alignment;
    // The network's texts are English whatever the app's language.
    label->language = "en";
    return label;
}

// The yellow "Test Ad" mark every test creative carries.
void Badge(GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position, float fontSize) {
    GameObject* badge = Box(parent, "adBadge", anchor, size, position);
    // The rounding is a quarter of the height, capped at 12: a badge 64 high would give 16 and
    // gets 12, one 42 high gets 10.5.
    Fill(badge, kBadge, std::min(size.y / 4, 12.0f))->raycastTarget = false;
    Label(Area(badge, "adBadgeText", {0, 0}, {1, 1}), "Test Ad", fontSize, kInk, true);
}

// Anchors are fractions of the parent with y growing upwards, so y 1 is the top edge and 0 the
// bottom.
Vector2 AnchorOf(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    // Reached only by a value outside the listed positions, which is placed at the bottom centre.
    return {0.5f, 0};
}

}  // namespace

BannerParts BuildBanner(GameObject* overlay, Vector2 size, AdPosition position, const std::string& adUnitId) {
    BannerParts parts;
    GameObject* strip = Box(overlay, "adBanner", AnchorOf(position), size);
    Fill(strip, kBannerEdge);
    parts.root = strip;
    parts.button = strip->AddComponent<Button>();

    // A hairline edge around a light face, as banners stand apart from the app's own look.
    const float edge = std::max(1.0f, size.y * 0.02f);
    // Insetting the face by the edge on all sides leaves the strip's darker fill showing as the
    // border: at height 100 the edge is 2, and below 50 it stays at 1.
    GameObject* face = Area(strip, "adBannerFace", {0, 0}, {1, 1}, {edge, edge}, {-edge, -edge});
    // The face covers nearly the whole strip, so it must not take the taps meant for the strip's
    // button.
    Fill(face, kBannerFill)->raycastTarget = false;

    // Padding, badge and font sizes all follow the banner's height. At 100 the pad is 14 and the
    // badge 150 by 42, so the texts start at 28 + 150 = 178.
    const float h = size.y;
    const float pad = h * 0.14f;
    const Vector2 badgeSize{h * 1.5f, h * 0.42f};
    Badge(face, {0, 0.5f}, badgeSize, {pad, 0}, h * 0.22f);

    // The statement above, the ad unit below it, both left-aligned beside the badge.
    const float left = pad * 2 + badgeSize.x;
    // The statement takes the upper 62 percent of the face and the unit the lower 38; aligned low
    // and high, the two lines meet at the split.
    GameObject* text = Area(face, "adBannerText", {0, 0.38f}, {1, 1}, {left, 0}, {-pad, -pad * 0.3f});
    Label(text, "This is a test banner ad.", h * 0.26f, kInk, true, TextAnchor::LowerLeft)->wrap = false;
    GameObject* unit = Area(face, "adBannerUnit", {0, 0}, {1, 0.38f}, {left, pad * 0.3f}, {-pad, 0});
    Label(unit, adUnitId, h * 0.17f, kInkSoft, false, TextAnchor::UpperLeft)->wrap = false;
    return parts;
}

FullScreenParts BuildFullScreen(GameObject* overlay, const std::string& name, const std::string& title,
                                const std::string& adUnitId, bool withStatus) {
    FullScreenParts parts;
    GameObject* root = Area(overlay, name, {0, 0}, {1, 1});
    Fill(root, kBackdrop);  // opaque and a tap target: nothing below is reachable
    parts.root = root;

    const Rect screen = overlay->transform().rect();
    // The card shrinks on small screens: an overlay of 800 by 1000 gives 688 by 740, one of 1080
    // by 1920 gives 900 by 980 with a status line and 900 by 820 without.
    const float width = std::min(900.0f, screen.width * 0.86f);
    const float height = std::min(withStatus ? 980.0f : 820.0f, screen.height * 0.74f);
    GameObject* card = Box(root, "adCard", {0.5f, 0.5f}, {width, height});
    card->transform().pivot = {0.5f, 0.5f};
    Fill(card, kCard, 36)->raycastTarget = false;

    Badge(card, {0, 1}, {200, 64}, {40, -40}, 34);
    GameObject* titleObject = Box(card, "adTitle", {0.5f, 1}, {width - 80, 120}, {0, -130});
    Label(titleObject, title, 54, kInk, true);
    GameObject* body = Box(card, "adBody", {0.5f, 1}, {width - 100, 150}, {0, -260});
    Label(body, "A test creative of the ad network. No real ad is served.", 36, kInkSoft);
    GameObject* unit = Box(card, "adUnit", {0.5f, 1}, {width - 100, 60}, {0, -420});
    Label(unit, adUnitId, 30, kInkSoft)->wrap = false;

    // Without a status line parts.status stays null, so test it before writing to it.
    if (withStatus) {
        GameObject* status = Box(card, "adStatus", {0.5f, 0}, {width - 80, 110}, {0, 220});
        parts.status = Label(status, "", 50, kInk, true);
    }

    GameObject* visit = Box(card, "adVisit", {0.5f, 0}, {std::min(width - 80, 560.0f), 120}, {0, 60});
    Fill(visit, kVisit, 60);
    parts.visit = visit->AddComponent<Button>();
    Label(Area(visit, "adVisitText", {0, 0}, {1, 1}, {20, 8}, {-20, -8}), "Visit advertiser", 42,
          Color::white(), true);

    // The close button sits on the backdrop's top-right corner, as full-screen ads put it.
    GameObject* close = Box(root, "adClose", {1, 1}, {120, 120}, {-36, -36});
    Fill(close, Color(1, 1, 1, 0.16f), 60);
    parts.close = close->AddComponent<Button>();
    for (float angle : {45.0f, -45.0f}) {
        GameObject* line = Box(close, "adCloseLine", {0.5f, 0.5f}, {60, 9});
        // Each line must turn about its middle, so that the two at 45 and -45 degrees cross in the
        // centre of the button.
        line->transform().pivot = {0.5f, 0.5f};
        line->transform().localRotation = angle;
        Fill(line, Color::white(), 4.5f)->raycastTarget = false;
    }
    return parts;
}

}  // namespace engine::AdCreatives
