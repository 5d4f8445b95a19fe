/*
 * Builds the consent card as a widget tree under the canvas and ties its three buttons to the
 * consent component. A full-screen dimmer holds a centred card, and the card holds a badge, three
 * texts and the buttons, placed by fixed offsets from its top edge. A tap runs a lambda that calls
 * the component, which stores an answer or opens the link. Canvas and component are both
 * dereferenced, so neither may be null.
 */
#include "ads/GDPRPanel.h"

#include <algorithm>
#include <exception>
#include <string>

#include "ads/GDPR.h"
#include "localisation/Local.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Builders.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

using namespace engine;

namespace {

using build::Box;
using build::Fill;

constexpr Color kSurface{1, 1, 1, 1};
constexpr Color kAccent{0.353f, 0.282f, 0.839f, 1};
constexpr Color kAccentSoft{0.902f, 0.886f, 0.992f, 1};
constexpr Color kInk{0.18f, 0.16f, 0.29f, 1};
constexpr Color kInkSoft{0.384f, 0.365f, 0.471f, 1};
constexpr Color kScrim{0.08f, 0.06f, 0.16f, 0.6f};

// The card fits the canvas in both orientations: its shorter side is always 1080 units.
constexpr float kCardWidth = 920;
// The last row starts 928 down and is 88 high, so it ends at 1016 and leaves 24 units below; a
// taller row needs new offsets beneath it and a taller card.
constexpr float kCardHeight = 1040;

Text* Label(GameObject* o, Keys key, const char* fallback, float size, Color color, bool bold,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* label = o->AddComponent<Text>();
    // The English wording when the table cannot give the text, so that the panel is never empty.
    label->text = Local::TextOr(key, fallback);
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    label->alignment = alignment;
    return label;
}

// A button holding a label named after its key, so that scripts can tap the label.
Button* LabelledButton(GameObject* parent, const std::string& name, const std::string& labelName, Keys key,
                       const char* fallback, Vector2 size, Vector2 position, Color fill, Color ink,
                       float radius) {
    GameObject* b = Box(parent, name, {0.5f, 1}, size, position);
    Fill(b, fill, radius);
    auto* button = b->AddComponent<Button>();
    GameObject* label = b->CreateChild(labelName);
    RectTransform& t = label->transform();
    t.anchorMin = {0, 0};
    t.anchorMax = {1, 1};
    t.sizeDelta = {0, 0};
    // Set after the anchors and the zero size, since these offsets inset the stretched label: a
    // 640 by 104 button leaves 584 by 92 for the text.
    t.SetOffsetMin({28, 6});
    t.SetOffsetMax({-28, -6});
    Label(label, key, fallback, 42, ink, true)->wrap = false;
    return button;
}

}  // namespace

GameObject* BuildGDPRPanel(GameObject* canvas, GDPR* gdpr) {
    GameObject* panel = canvas->CreateChild("GDPRPanel");
    RectTransform& pt = panel->transform();
    pt.anchorMin = {0, 0};
    pt.anchorMax = {1, 1};
    pt.sizeDelta = {0, 0};
    // The dimmed screen takes every tap: nothing below may be used before an answer.
    Fill(panel, kScrim);

    GameObject* card = Box(panel, "GDPRCard", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, 0});
    card->transform().pivot = {0.5f, 0.5f};
    Fill(card, kSurface, 44);

    // A shield badge above the title.
    GameObject* badge = Box(card, "gdprBadge", {0.5f, 1}, {120, 120}, {0, -48});
    Fill(badge, kAccentSoft, 60)->raycastTarget = false;
    // A shield: a rounded top over a square turned on its corner.
    GameObject* shieldTop = Box(badge, "gdprShield", {0.5f, 0.5f}, {56, 40}, {0, 12});
    shieldTop->transform().pivot = {0.5f, 0.5f};
    Fill(shieldTop, kAccent, 8)->raycastTarget = false;
    // Turned by 45 degrees, the square is about 56.6 units across (40 times the square root of 2),
    // which matches the 56-unit top, and its lower half makes the point.
    GameObject* shieldPoint = Box(badge, "gdprShieldPoint", {0.5f, 0.5f}, {40, 40}, {0, -6});
    shieldPoint->transform().pivot = {0.5f, 0.5f};
    shieldPoint->transform().localRotation = 45;
    Fill(shieldPoint, kAccent, 4)->raycastTarget = false;

    const float textWidth = kCardWidth - 96;
    Label(Box(card, "gdpr", {0.5f, 1}, {textWidth, 90}, {0, -184}), Keys::gdpr, "Your privacy", 54, kInk,
          true);
    Label(Box(card, "gdprtip", {0.5f, 1}, {textWidth, 290}, {0, -290}), Keys::gdprtip,
          "May we show you personalised ads?", 38, kInkSoft, false);
    Label(Box(card, "gdprtip2", {0.5f, 1}, {textWidth, 120}, {0, -590}), Keys::gdprtip2,
          "You can change your choice at any time in the privacy settings.", 32, kInkSoft, false);

    Button* link = LabelledButton(card, "gdprLinkButton", "gdprlink", Keys::gdprlink, "Privacy policy",
                                  {textWidth, 80}, {0, -716}, Color::clear(), kAccent, 0);
    // Each radius is half the button's height, 52 of 104 here and 44 of 88 below, which rounds the
    // ends fully. The text width is 824, so the minimum gives 640.
    Button* yes = LabelledButton(card, "gdprYesButton", "gdpryes", Keys::gdpryes, "Yes",
                                 {std::min(textWidth, 640.0f), 104}, {0, -812}, kAccent, kSurface, 52);
    Button* no = LabelledButton(card, "gdprNoButton", "gdprno", Keys::gdprno, "No",
                                {std::min(textWidth, 640.0f), 88}, {0, -928}, kAccentSoft, kAccent, 44);
    // The lambdas hold the bare component pointer, so the component must outlive the last tap on
    // these buttons.
    link->onClick.AddListener([gdpr] { gdpr->ClickURL(); });
    yes->onClick.AddListener([gdpr] { gdpr->ClickYes(); });
    no->onClick.AddListener([gdpr] { gdpr->ClickNo(); });

    panel->SetActive(false);
    // The component's Start skips a null panel, so this must be set before the consent step runs
    // or the question is not shown.
    gdpr->panel = panel;
    return panel;
}
