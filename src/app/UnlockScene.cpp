#include "app/UnlockScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

#include "app/ButtonLook.h"
#include "app/EditorScene.h"
#include "app/MemoryGameLayout.h"
#include "app/SlotWindowLayout.h"
#include "app/Ui.h"
#include "editor/Layers.h"
#include "files/MenuController.h"
#include "files/SlotsUnlocker.h"
#include "model/Catalogue.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/FocusGroup.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/ResourceStore.h"
#include "unlock/MemoryGameCard.h"
#include "unlock/MemoryGameController.h"
#include "unlock/UnlockController.h"

using namespace engine;
using namespace ui;

namespace {

constexpr int kCards = 16;
constexpr float kPanelPadding = 32;
constexpr float kHeader = 150;
// The save and load window's row under the slots that holds the more-slots button.
constexpr float kSlotsFooter = 140;

// ---------------------------------------------------------------- card art

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Signed distance from a pixel centre to the edge of a rounded square of side
// n inset by `inset`, with corners of radius r: negative inside.
float RoundedDistance(int x, int y, int n, float inset, float r) {
    const float half = n / 2.0f - inset;
    const float px = std::fabs(x + 0.5f - n / 2.0f) - (half - r);
    const float py = std::fabs(y + 0.5f - n / 2.0f) - (half - r);
    const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f));
    return outside + std::min(std::max(px, py), 0.0f) - r;
}

// Over `base`, a picture of side n: `paint` gives each pixel's colour inside
// the rounded square; the edge is smoothed over one pixel.
template <class Paint>
SpritePtr CardPicture(const std::string& name, Paint paint) {
    constexpr int n = 160;
    auto texture = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y) {
        uint8_t* row = texture->RowTopDown(y);
        for (int x = 0; x < n; ++x) {
            const float d = RoundedDistance(x, y, n, 1, 22);
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            const Color c = paint(x, y, n, d);
            uint8_t* p = row + x * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a * coverage);
        }
    }
    texture->name = name;
    return Sprite::FromTexture(texture, name);
}

// FNV-1a over a picture's size and pixels.
uint64_t PixelHash(const Texture2D& t) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    for (int v : {t.width(), t.height()})
        for (int k = 0; k < 4; ++k) add(static_cast<uint8_t>(v >> (8 * k)));
    for (size_t i = 0; i < t.byteSize(); ++i) add(t.data()[i]);
    return h;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

SpritePtr MakeCardBack() {
    return CardPicture("CardBack", [](int x, int y, int n, float d) {
        Color c = colors::kAccent;
        // A light frame a little inside the edge, and a lattice of diagonals within it.
        if (d > -16 && d < -11) return Mix(c, colors::kAccentSoft, 0.7f);
        if (d <= -16) {
            const int u = (x + y) % 20, v = (x - y + n) % 20;
            if (u < 3 || v < 3) c = Mix(c, colors::kAccentSoft, 0.28f);
        }
        return c;
    });
}

SpritePtr MakeCardWhite() {
    return CardPicture("CardWhite",
                       [](int, int, int, float d) { return d > -6 ? colors::kOutline : colors::kSurface; });
}

std::vector<SpritePtr> MemoryGameFaces(const LayerDictionary& layers) {
    // Packaged parts chosen to differ in shape and colour, not only in
    // detail: four hair styles, five accessories, four pairs of glasses, two
    // beards, sparkles. Taken first where the catalogue in use has them.
    static const char* const kPreferred[] = {
        "hair_0",        "hair_24",       "hair_32",       "hair_44",   "accessories_0", "accessories_3",
        "accessories_4", "accessories_5", "accessories_6", "glasses_6", "glasses_10",    "glasses_16",
        "glasses_20",    "beard_0",       "beard_2",       "details_3"};
    std::vector<SpritePtr> faces;
    ResourceStore* resources = Platform::Get().resources;
    if (!resources) return faces;
    std::unordered_set<std::string> tried;
    std::unordered_set<uint64_t> pictures;
    auto offer = [&](const std::string& title, int32_t part) {
        const std::string name = title + "_" + std::to_string(part);
        if (faces.size() >= kMemoryGameFacePool || tried.size() >= kMemoryGameFaceTries ||
            !tried.insert(name).second)
            return;
        SpritePtr sprite = resources->LoadSprite("p/" + name);
        if (!sprite || !sprite->texture()) return;
        // Two parts with the same preview would look like a pair that never matches.
        if (!pictures.insert(PixelHash(*sprite->texture())).second) return;
        faces.push_back(sprite);
    };
    for (const std::string name : kPreferred) {
        const size_t cut = name.rfind('_');
        const std::string title = name.substr(0, cut);
        const int32_t part = std::stoi(name.substr(cut + 1));
        if (const Layer* layer = layers.Find(title); layer && part < layer->Size()) offer(title, part);
    }
    // Then the catalogue's own previews, a part of each layer in turn so that
    // the faces come from different layers; the backgrounds, fields of colour
    // that hardly tell apart, come last.
    std::vector<const Layer*> order;
    for (const Layer& layer : layers)
        if (!Catalogue::IsBackground(layer.GetTitle())) order.push_back(&layer);
    for (const Layer& layer : layers)
        if (Catalogue::IsBackground(layer.GetTitle())) order.push_back(&layer);
    for (int32_t part = 0; faces.size() < kMemoryGameFacePool && tried.size() < kMemoryGameFaceTries;
         ++part) {
        bool more = false;
        for (const Layer* layer : order)
            if (part < layer->Size()) {
                more = true;
                offer(layer->GetTitle(), part);
            }
        if (!more) break;
    }
    return faces;
}

namespace {

// ---------------------------------------------------------------- the unlock button

UnlockController* BuildUnlockButton(GameObject* canvas, Layers* layers, EditorScene& scene) {
    // The flow's own object: hidden with the button when nothing is locked
    // and after a success. Under the menu, as the undo row is: the open
    // menu's card and its tap-outside layer cover the button, which may sit
    // under the menu button where the screen beside the avatar is narrow.
    GameObject* holder = Area(canvas, "UnlockController", {0, 0}, {1, 1});
    if (GameObject* outside = canvas->Find("menuOutside"))
        holder->SetSiblingIndex(outside->GetSiblingIndex());
    GameObject* button = Box(holder, "UnlockButton", {1, 1}, {440, 128}, {-36, -36});
    Button* press = PillButton(button, "ButtonText", "Unlock all", colors::kAccent, colors::kSurface, 38, 24);
    button->SetActive(false);
    // The save preview is a capture of the avatar square: the button stays out of it.
    layers->unlockButton = button;

    auto* unlock = holder->AddComponent<UnlockController>();
    unlock->Layers = layers;
    unlock->Button = button;
    unlock->ButtonText = button->GetChild(0)->GetComponent<Text>();
    unlock->UnlockPanel = scene.UnlockPanel;
    if (scene.UnlockPanel) {
        if (GameObject* line = scene.UnlockPanel->Find("UnlockText"))
            unlock->UnlockText = line->GetComponent<Text>();
        if (GameObject* confirm = scene.UnlockPanel->Find("unlockConfirm")) {
            unlock->ConfirmButton = confirm;
            if (auto* b = confirm->GetComponent<Button>())
                b->onClick.AddListener([unlock] { unlock->StartUnlockProcess(); });
        }
    }
    GameObject* panel = scene.UnlockPanel;
    press->onClick.AddListener([panel] {
        if (panel) panel->SetActive(true);
    });
    return unlock;
}

// ---------------------------------------------------------------- the memory game

GameObject* BuildCardTemplate(GameObject* parent) {
    GameObject* card = Box(parent, "cardTemplate", {0, 1}, {200, 200});
    // The card's whole rectangle takes the taps, also while its picture turns.
    Fill(card, Color::clear());
    auto* button = card->AddComponent<Button>();
    GameObject* background = Area(card, "cardBackground", {0, 0}, {1, 1});
    auto* backgroundImage = background->AddComponent<Image>();
    backgroundImage->raycastTarget = false;
    button->targetGraphic = backgroundImage;
    GameObject* face = Area(background, "cardFace", {0.1f, 0.1f}, {0.9f, 0.9f});
    auto* faceImage = face->AddComponent<Image>();
    faceImage->preserveAspect = true;
    faceImage->raycastTarget = false;
    face->SetActive(false);

    auto* c = card->AddComponent<MemoryGameCard>();
    c->Image = faceImage;
    c->Background = backgroundImage;
    c->Button = button;
    c->CardBack = MakeCardBack();
    c->CardWhite = MakeCardWhite();
    backgroundImage->sprite = c->CardBack;
    card->SetActive(false);
    return card;
}

MemoryGameController* BuildMiniGame(GameObject* canvas, Layers* layers, UnlockController* unlock,
                                    EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* root = Area(canvas, "MiniGame", {0, 0}, {1, 1});
    // Built inactive: activating the root deals a game.
    root->SetActive(false);
    Fill(root, colors::kScrim);

    GameObject* panel = Box(root, "gamePanel", {0.5f, 0.5f}, {1000, 1000});
    Fill(panel, colors::kBackground, 44);
    GameObject* badge = Box(panel, "TimerBadge", {0, 1}, {150, 96}, {kPanelPadding, -(kHeader - 96) / 2});
    Fill(badge, colors::kAccent, 48);
    Text* timer = Label(Area(badge, "Timer", {0, 0}, {1, 1}, {8, 4}, {-8, -4}), 56, colors::kSurface,
                        TextAnchor::MiddleCenter, true);
    timer->text = "60";
    GameObject* title = Area(panel, "unlockgame", {0, 1}, {1, 1}, {kPanelPadding + 150 + 24, -kHeader + 12},
                             {-(kPanelPadding + 100 + 24), -12});
    Label(title, 34, colors::kInk)->text = "Find all pairs in 60 seconds to unlock all parts.";
    labels.push_back(title);

    GameObject* field = Area(panel, "gameField", {0, 0}, {1, 1});
    // The cards are one stop of the Tab order; the arrows move between them.
    field->AddComponent<FocusGroup>();
    GameObject* cardTemplate = BuildCardTemplate(root);
    auto* layout = root->AddComponent<MemoryGameLayout>();
    layout->layers = layers;
    layout->panel = &panel->transform();
    layout->padding = kPanelPadding;
    layout->headerHeight = kHeader;

    auto* game = root->AddComponent<MemoryGameController>();
    game->Layers = layers;
    game->UnlockController = unlock;
    game->Timer = timer;
    // The catalogue is read before the first frame; the faces are picked the
    // first time the unlock flow asks whether a game can be dealt.
    game->SpriteSource = [layers] { return MemoryGameFaces(layers->AvatarLayers()); };
    for (int k = 0; k < kCards; ++k) {
        GameObject* card = cardTemplate->Instantiate(field);
        card->name = "card" + std::to_string(k);
        card->SetActive(true);
        game->GameField.push_back(card->GetComponent<MemoryGameCard>());
        layout->cards.push_back(&card->transform());
    }
    // The close control is a way out without an outcome, as the back key is.
    // Built after the cards so that it stays on top of a turning one.
    CloseButton(panel, "gameClose", {1, 1}, 100, {-kPanelPadding + 8, -(kHeader - 100) / 2})
        ->onClick.AddListener([game] { game->Close(false); });

    scene.MiniGame = root;
    scene.memoryGame = game;
    return game;
}

// ---------------------------------------------------------------- extra slots

SlotsUnlocker* BuildMoreSlots(GameObject* canvas, Layers* layers, EditorScene& scene) {
    GameObject* window = scene.saveLoadWindow;
    GameObject* card = window ? window->Find("saveLoadCard") : nullptr;
    auto* unlocker = canvas->CreateChild("SlotsUnlocker")->AddComponent<SlotsUnlocker>();
    unlocker->Layers = layers;
    unlocker->MenuController = scene.menuController;
    if (!card) return unlocker;

    GameObject* more = Box(card, "MoreSlots", {0.5f, 0}, {460, 100}, {0, (kSlotsFooter - 100) / 2});
    Button* button = PillButton(more, "MoreSlotsText", "+2 slots", colors::kAccent, colors::kSurface, 36, 28);
    button->onClick.AddListener([unlocker] { unlocker->OnClick(); });
    unlocker->MoreSlots = button;
    unlocker->MoreSlotsText = more->GetChild(0)->GetComponent<Text>();
    // Locked, it counts its minute down: dark ink on a soft fill keeps that readable.
    button->disabledColor = Color::white();
    auto* look = more->AddComponent<ButtonLook>();
    look->button = button;
    look->fill = more->GetComponent<Image>();
    look->label = unlocker->MoreSlotsText;
    look->fillOn = colors::kAccent;
    look->inkOn = colors::kSurface;
    look->fillOff = colors::kAccentSoft;
    look->inkOff = colors::kInk;
    // Room for the button under the slots.
    if (GameObject* view = card->Find("slotsView")) view->transform().SetOffsetMin({0, kSlotsFooter});
    if (auto* layout = window->GetComponent<SlotWindowLayout>()) layout->footerHeight = kSlotsFooter;

    // Only phones get network ads: elsewhere no video ever loads, and a
    // button that can never be pressed would only puzzle.
    const RuntimePlatform platform =
        canvas->engine() ? canvas->engine()->application().platform : RuntimePlatform::Desktop;
    const bool videos = platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
    if (!videos) {
        more->SetActive(false);
        if (GameObject* view = card->Find("slotsView")) view->transform().SetOffsetMin({0, 16});
        if (auto* layout = window->GetComponent<SlotWindowLayout>()) layout->footerHeight = 16;
    }
    return unlocker;
}

}  // namespace

void BuildUnlockFlow(GameObject* canvas, Layers* layers, EditorScene& scene,
                     std::vector<GameObject*>& labels) {
    UnlockController* unlock = BuildUnlockButton(canvas, layers, scene);
    MemoryGameController* game = BuildMiniGame(canvas, layers, unlock, scene, labels);
    unlock->MiniGame = game->gameObject();
    unlock->GameCanDeal = [game] { return game->CanDeal(); };
    scene.unlockController = unlock;
    scene.slotsUnlocker = BuildMoreSlots(canvas, layers, scene);
    if (scene.menuController) scene.menuController->miniGame = scene.MiniGame;
}
