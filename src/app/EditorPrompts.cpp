/*
 * Builds separate additions to the editor scene and wires them with callbacks that hold raw
 * pointers, so the captured objects must live as long as the buttons and the editor that call
 * them. Translatable captions are appended to the caller's list, which the scene hands to its
 * localiser once the builders have run.
 */
#include "app/EditorPrompts.h"

#include "app/AboutScene.h"
#include "app/MenuPanel.h"
#include "app/SpinnerFrames.h"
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

Rater* BuildRatingPanel(GameObject* canvas, Layers* layers, std::vector<GameObject*>& labels) {
    GameObject* panel = Area(canvas, "RatingPanel", {0, 0}, {1, 1});
    Fill(panel, colors::kScrim);
    GameObject* card = Box(panel, "RatingPanelCard", {0.5f, 0.5f}, {860, 520});
    card->transform().pivot = {0.5f, 0.5f};
    Fill(card, colors::kSurface, 44);

    // Five stars as a row of rounded badges, the middle one largest.
    GameObject* stars = Box(card, "ratingStars", {0.5f, 1}, {560, 120}, {0, -44});
    stars->transform().pivot = {0.5f, 1};
    for (int i = 0; i < 5; ++i) {
        const float side = i == 2 ? 80.0f : 64.0f;
        // Centres fall at 56, 168, 280, 392 and 504 across the 560 wide row, 112 apart. Turned by
        // 45 degrees, the middle badge spans about 113 and the others about 91, so neighbours
        // still keep a gap of roughly 10.
        GameObject* star = Box(stars, "ratingStar", {0.1f + 0.2f * i, 0.5f}, {side, side});
        star->transform().pivot = {0.5f, 0.5f};
        star->transform().localRotation = 45;
        Fill(star, Color(1.0f, 0.78f, 0.25f, 1), side * 0.22f)->raycastTarget = false;
    }

    GameObject* prompt = Box(card, "reminder", {0.5f, 1}, {780, 150}, {0, -180});
    Label(prompt, 44, colors::kInk, TextAnchor::MiddleCenter, true)->text =
        "Enjoying the app? Please rate it!";
    labels.push_back(prompt);

    auto* rater = panel->AddComponent<Rater>();
    rater->panel = panel;
    GameObject* cancel = Box(card, "cancelButton", {0, 0}, {360, 110}, {40, 40});
    PillButton(cancel, "cancelbutton", "Cancel", colors::kAccentSoft, colors::kAccent, 40)
        ->onClick.AddListener([rater] { rater->ClickCancel(); });
    GameObject* ok = Box(card, "okButton", {1, 0}, {360, 110}, {-40, 40});
    PillButton(ok, "okbutton", "OK", colors::kAccent, colors::kSurface, 40)->onClick.AddListener([rater] {
        rater->ClickOK();
    });
    // A pill button's caption is its first child, so that object goes into the list rather than
    // the button.
    labels.push_back(cancel->GetChild(0));
    labels.push_back(ok->GetChild(0));
    // The rater sits on the panel it shows, so it is reached through the captured pointer while
    // the panel is inactive.
    panel->SetActive(false);

    // This assignment replaces any earlier handler; without an editor, nothing here brings the
    // panel up.
    if (layers) layers->onExportSaved = [rater] { rater->ShowIfDue(); };
    return rater;
}

GameObject* AddExportSpinner(GameObject* exporter) {
    // The name must match the card the scene builds for the exporter; if it is not found, no
    // spinner is made and the result is null.
    GameObject* card = exporter ? exporter->Find("exporterCard") : nullptr;
    if (!card) return nullptr;
    GameObject* spinner = Box(card, "exportSpinner", {0, 1}, {96, 96}, {40, -42});
    auto* image = spinner->AddComponent<Image>();
    image->color = colors::kAccent;
    image->raycastTarget = false;
    auto* rotator = spinner->AddComponent<Rotator>();
    rotator->cadrs = SpinnerFrames(8, 96);
    // The first frame is set at once, so the image has a picture before the rotator changes it.
    if (!rotator->cadrs.empty()) image->sprite = rotator->cadrs.front();
    return spinner;
}
