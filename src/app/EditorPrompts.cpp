/*
 * Builds parts of the editor screen in code: the menu's About entry, the rating panel and the
 * spinners. Each function creates its objects under a given parent, connects what they need and
 * returns the piece made. The click handlers hold bare pointers to the objects they act on, so
 * those must still exist when a click arrives.
 */
#include "app/EditorPrompts.h"

#include "app/AboutScene.h"
#include "app/MenuPanel.h"
#include "app/SpinnerFrames.h"
#include "app/StarPicture.h"
#include "app/Ui.h"
#include "editor/Layers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "screens/LevelLoader.h"
#include "screens/Rater.h"
#include "screens/Rotator.h"

using namespace engine;
using namespace ui;

GameObject* AddAboutButton(GameObject* menuPanel, std::vector<GameObject*>& labels) {
    if (!menuPanel) return nullptr;
    Button* button = MenuPanel::AddEntry(menuPanel, "aboutButton", "aboutbutton", "About", labels);
    GameObject* b = button->gameObject();
    auto* loader = b->AddComponent<LevelLoader>();
    button->onClick.AddListener([menuPanel, loader] {
        menuPanel->SetActive(false);
        loader->LoadLevel(kAboutSceneName);
    });
    return b;
}

// The Rater is added before the stars and buttons because their click handlers capture it. The
// panel is built active and hidden at the end, and the export handler set last lets the rater
// decide when to show it.
Rater* BuildRatingPanel(GameObject* canvas, Layers* layers, std::vector<GameObject*>& labels) {
    GameObject* panel = Area(canvas, "RatingPanel", {0, 0}, {1, 1});
    Fill(panel, colors::kScrim);
    GameObject* card = Box(panel, "RatingPanelCard", {0.5f, 0.5f}, {860, 520});
    card->transform().pivot = {0.5f, 0.5f};
    Fill(card, colors::kSurface, 44);

    auto* rater = panel->AddComponent<Rater>();
    rater->panel = panel;

    // Five stars as a store shows them. A tap on one rates, as OK does: the
    // store page is where the stars are given.
    GameObject* stars = Box(card, "ratingStars", {0.5f, 1}, {600, 120}, {0, -40});
    stars->transform().pivot = {0.5f, 1};
    // Made once and shared by the five stars.
    const SpritePtr picture = StarPicture(192);
    for (int i = 0; i < 5; ++i) {
        // Anchors run 0.1, 0.3, 0.5, 0.7 and 0.9 across the 600-unit row, so centres lie 120 apart
        // and leave 8 units between stars 112 wide.
        GameObject* star = Box(stars, "ratingStar", {0.1f + 0.2f * i, 0.5f}, {112, 112});
        star->transform().pivot = {0.5f, 0.5f};
        auto* image = star->AddComponent<Image>();
        image->sprite = picture;
        image->preserveAspect = true;
        star->AddComponent<Button>()->onClick.AddListener([rater] { rater->ClickOK(); });
    }

    GameObject* prompt = Box(card, "reminder", {0.5f, 1}, {780, 150}, {0, -180});
    Label(prompt, 44, colors::kInk, TextAnchor::MiddleCenter, true)->text =
        "Enjoying the app? Please rate it!";
    labels.push_back(prompt);

    GameObject* cancel = Box(card, "cancelButton", {0, 0}, {360, 110}, {40, 40});
    PillButton(cancel, "cancelbutton", "Cancel", colors::kAccentSoft, colors::kAccent, 40)
        ->onClick.AddListener([rater] { rater->ClickCancel(); });
    GameObject* ok = Box(card, "okButton", {1, 0}, {360, 110}, {-40, 40});
    PillButton(ok, "okbutton", "OK", colors::kAccent, colors::kSurface, 40)->onClick.AddListener([rater] {
        rater->ClickOK();
    });
    // Relies on the caption being the first child of each pill button.
    labels.push_back(cancel->GetChild(0));
    labels.push_back(ok->GetChild(0));
    panel->SetActive(false);

    if (layers) layers->onExportSaved = [rater] { rater->ShowIfDue(); };
    return rater;
}

GameObject* AddSpinner(GameObject* parent, Vector2 anchor, float side, Vector2 position) {
    if (!parent) return nullptr;
    GameObject* spinner = Box(parent, "spinner", anchor, {side, side}, position);
    auto* image = spinner->AddComponent<Image>();
    image->color = colors::kAccent;
    // Keeps the spinner from catching taps meant for what lies beneath it.
    image->raycastTarget = false;
    auto* rotator = spinner->AddComponent<Rotator>();
    rotator->cadrs = SpinnerFrames(8, static_cast<int>(side));
    // Shows a frame at once instead of waiting for the rotator; an empty list leaves the sprite
    // unset.
    if (!rotator->cadrs.empty()) image->sprite = rotator->cadrs.front();
    return spinner;
}

GameObject* AddExportSpinner(GameObject* exporter) {
    // A missing exporter or card reaches AddSpinner as a null parent, which returns null, hence
    // the check before renaming.
    GameObject* spinner =
        AddSpinner(exporter ? exporter->Find("exporterCard") : nullptr, {0, 1}, 96, {40, -42});
    if (spinner) spinner->name = "exportSpinner";
    return spinner;
}
