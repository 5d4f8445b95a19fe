#include "app/EditorScene.h"

#include "ads/GDPR.h"
#include "ads/GDPRPanel.h"
#include "ads/InternetChecker.h"
#include "ads/OfflineAds.h"
#include "ads/PostSplashController.h"
#include "app/AvatarFrame.h"
#include "app/EditorChrome.h"
#include "app/Ui.h"
#include "browser/PointerController.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "editor/Layers.h"
#include "files/Screenshoter.h"
#include "localisation/LocalizationUI.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorPickerWidget.h"
#include "screens/ProgressText.h"

using namespace engine;
using namespace ui;

namespace {

constexpr float kActionBarHeight = 132;
constexpr float kTabBarHeight = 168;

// The avatar's own square: the part images and their per-layer containers.
GameObject* BuildAvatar(GameObject* canvas, Layers*& layers) {
    GameObject* area = canvas->CreateChild("Layers");
    area->AddComponent<AvatarFrame>();
    GameObject* containerTemplate = Area(area, "containerTemplate", {0, 0}, {1, 1});
    containerTemplate->SetActive(false);
    // Part images hang from the container's upper-right corner, where the size
    // table measures their offsets from.
    GameObject* spriteTemplate = Box(area, "spriteTemplate", {1, 1}, {1024, 1024});
    auto* image = spriteTemplate->AddComponent<Image>();
    image->raycastTarget = false;
    spriteTemplate->SetActive(false);

    layers = area->AddComponent<Layers>();
    layers->canvas = canvas->GetComponent<Canvas>();
    layers->spriteTemplate = image;
    layers->containerTemplate = containerTemplate;
    return area;
}

// The tab bar: a sideways-scrolling row of tab icons with the pointer under the current one.
void BuildTabBar(GameObject* browser, TabViewController* tabs) {
    GameObject* bar = Area(browser, "tabBar", {0, 1}, {1, 1}, {0, -kActionBarHeight - kTabBarHeight},
                           {0, -kActionBarHeight});
    GameObject* viewport = Area(bar, "tabViewport", {0, 0}, {1, 1});
    viewport->AddComponent<RectMask>();
    Fill(viewport, Color::clear());  // catches drags between the icons
    GameObject* icons = viewport->CreateChild("iconsContainer");
    RectTransform& it = icons->transform();
    it.anchorMin = {0, 0};
    it.anchorMax = {0, 1};
    it.pivot = {0, 0};
    it.sizeDelta = {40, 0};
    auto* scroll = bar->AddComponent<ScrollRect>();
    scroll->content = &it;
    scroll->viewport = &viewport->transform();
    scroll->horizontal = true;
    scroll->vertical = false;

    GameObject* pointer = Box(icons, "tabPointer", {0, 0}, {240, 12}, {20, 6});
    Fill(pointer, colors::kAccent, 6)->raycastTarget = false;
    tabs->tabPointer = pointer->AddComponent<PointerController>();

    GameObject* iconTemplate = bar->CreateChild("iconTemplate");
    RectTransform& tt = iconTemplate->transform();
    tt.anchorMin = {0, 0};
    tt.anchorMax = {0, 1};
    tt.pivot = {0, 0.5f};
    tt.sizeDelta = {240, 0};
    auto* icon = iconTemplate->AddComponent<Image>();
    icon->preserveAspect = true;
    iconTemplate->AddComponent<Button>();
    iconTemplate->SetActive(false);

    tabs->iconTemplate = iconTemplate;
    tabs->iconsContainer = &it;
}

// The part grid: a vertical scroll view whose cells the grid controller recycles.
TableViewController* BuildGrid(GameObject* browser, TabViewController* tabs) {
    GameObject* view =
        Area(browser, "tableViewController", {0, 0}, {1, 1}, {0, 0}, {0, -kActionBarHeight - kTabBarHeight});
    GameObject* viewport = Area(view, "gridViewport", {0, 0}, {1, 1});
    viewport->transform().pivot = {0, 1};
    viewport->AddComponent<RectMask>();
    Fill(viewport, Color::clear());
    GameObject* content = viewport->CreateChild("partsContainerTransform");
    RectTransform& ct = content->transform();
    ct.anchorMin = {0, 1};
    ct.anchorMax = {1, 1};
    ct.pivot = {0, 1};
    ct.sizeDelta = {0, 0};
    // The indicator moves in a track whose pivot is the view's top edge, since
    // the grid places it by its distance below that pivot.
    GameObject* track = Area(view, "scrollTrack", {1, 0}, {1, 1}, {-18, 0}, {-8, 0});
    track->transform().SetPivotKeepingPosition({0.5f, 1});
    GameObject* indicator = Box(track, "scrollTransform", {0.5f, 1}, {10, 90});
    auto* indicatorImage = Fill(indicator, Color(0.4f, 0.4f, 0.4f, 0), 5);
    indicatorImage->raycastTarget = false;

    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &ct;
    scroll->viewport = &viewport->transform();
    auto* grid = view->AddComponent<TableViewController>();
    grid->partsContainerTransform = &ct;
    grid->scrollRect = scroll;
    grid->scrollTransform = &indicator->transform();
    grid->scrollImage = indicatorImage;

    tabs->partsContainerTransform = &ct;
    tabs->contentScrollRect = scroll;
    tabs->tableViewController = grid;
    return grid;
}

ColorPickerWidget* BuildColorPicker(GameObject* browser, TabViewController* tabs, Layers* layers) {
    GameObject* panel =
        Area(browser, "colorPicker", {0, 0}, {1, 1}, {24, 16}, {-24, -kActionBarHeight - kTabBarHeight - 8});
    auto* picker = panel->AddComponent<ColorPickerWidget>();
    picker->onColorChanged.AddListener([layers](Color c) { layers->changeColor(c); });
    panel->SetActive(false);
    tabs->colorPicker = panel;
    return picker;
}

// The row of the editor's main actions above the tabs.
void BuildActionBar(GameObject* browser, Layers* layers, std::vector<GameObject*>& labels) {
    GameObject* bar = Area(browser, "actionBar", {0, 1}, {1, 1}, {24, -kActionBarHeight + 18}, {-24, -22});
    struct Action {
        const char* object;
        const char* key;
        const char* text;
        bool primary;
        void (Layers::*op)();
    } actions[] = {{"randomButton", "randombutton", "Random", false, &Layers::RandomAvatar},
                   {"exportButton", "exportbutton", "Export", true, &Layers::ExportAvatar},
                   {"shareButton", "sharebutton", "Share", false, &Layers::ShareAvatar}};
    const float gap = 20;
    for (int i = 0; i < 3; ++i) {
        const Action& a = actions[i];
        GameObject* b = Area(bar, a.object, {i / 3.0f, 0}, {(i + 1) / 3.0f, 1}, {i == 0 ? 0 : gap / 2, 0},
                             {i == 2 ? 0 : -gap / 2, 0});
        Button* button = PillButton(b, a.key, a.text, a.primary ? colors::kAccent : colors::kAccentSoft,
                                    a.primary ? colors::kSurface : colors::kAccent, 42);
        auto op = a.op;
        button->onClick.AddListener([layers, op] { (layers->*op)(); });
        labels.push_back(b->GetChild(0));
        if (std::string(a.object) == "shareButton") layers->shareButton = b;
    }
}

// The menu button over the avatar's top-left corner and the panel it opens.
void BuildMenu(GameObject* canvas, Layers* layers, EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* overlay = canvas->CreateChild("avatarOverlay");
    overlay->AddComponent<AvatarFrame>();

    GameObject* menuButton = Box(overlay, "menuButton", {0, 1}, {128, 128}, {36, -36});
    Fill(menuButton, Color(1, 1, 1, 0.92f), 64);
    auto* mb = menuButton->AddComponent<Button>();
    for (int i = 0; i < 3; ++i) {
        GameObject* line = Box(menuButton, "menuLine", {0.5f, 0.5f}, {60, 9}, {0, 20.0f - 20.0f * i});
        line->transform().pivot = {0.5f, 0.5f};
        Fill(line, colors::kInk, 4.5f)->raycastTarget = false;
    }

    GameObject* panel = Box(overlay, "menuPanel", {0, 1}, {520, 290}, {36, -184});
    Fill(panel, colors::kSurface, 36);
    struct Entry {
        const char* object;
        const char* key;
        const char* text;
        void (Layers::*op)();
    } entries[] = {{"clearLayerButton", "clearlayerbutton", "Clear layer", &Layers::ResetLayer},
                   {"clearButton", "clearbutton", "Clear all", &Layers::ResetAvatar}};
    for (int i = 0; i < 2; ++i) {
        GameObject* b = Box(panel, entries[i].object, {0.5f, 1}, {456, 110}, {0, -32.0f - 126.0f * i});
        Button* button =
            PillButton(b, entries[i].key, entries[i].text, colors::kAccentSoft, colors::kAccent, 40);
        auto op = entries[i].op;
        button->onClick.AddListener([layers, op] { (layers->*op)(); });
        labels.push_back(b->GetChild(0));
    }
    panel->SetActive(false);
    mb->onClick.AddListener([panel] { panel->SetActive(!panel->activeSelf()); });

    layers->menuButton = menuButton;
    layers->menuPanel = panel;
    scene.menuPanel = panel;
}

// A dimmed full-screen layer that takes every tap, with a card in the middle.
GameObject* Modal(GameObject* canvas, const std::string& name, Vector2 cardSize, GameObject*& card) {
    GameObject* modal = Area(canvas, name, {0, 0}, {1, 1});
    Fill(modal, colors::kScrim);
    card = Box(modal, name + "Card", {0.5f, 0.5f}, cardSize);
    Fill(card, colors::kSurface, 44);
    modal->SetActive(false);
    return modal;
}

void BuildExporter(GameObject* canvas, Layers* layers, EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* card = nullptr;
    GameObject* exporter = Modal(canvas, "exporter", {780, 380}, card);
    GameObject* title = Box(card, "exportbutton", {0.5f, 1}, {700, 100}, {0, -40});
    Label(title, 52, colors::kInk, TextAnchor::MiddleCenter, true)->text = "Export";
    labels.push_back(title);
    GameObject* track = Box(card, "ProgressTrack", {0.5f, 0.5f}, {660, 40}, {0, -10});
    Fill(track, colors::kAccentSoft, 20);
    GameObject* bar = Area(track, "ProgressBar", {0, 0}, {1, 1});
    bar->transform().SetPivotKeepingPosition({0, 0.5f});
    bar->transform().localScale = {0, 1, 1};
    Fill(bar, colors::kAccent, 20);
    GameObject* percent = Box(card, "ProgressText", {0.5f, 0}, {400, 90}, {0, 30});
    auto* progress = percent->AddComponent<ProgressText>();
    progress->Label = Label(percent, 44, colors::kInkSoft);
    progress->Image = &bar->transform();

    layers->exporter = exporter;
    layers->ProgressBar = bar;
    layers->TransformProgressBar = &bar->transform();
    scene.exporter = exporter;
}

void BuildUnlockPanel(GameObject* canvas, Layers* layers, EditorScene& scene,
                      std::vector<GameObject*>& labels) {
    GameObject* card = nullptr;
    GameObject* panel = Modal(canvas, "UnlockPanel", {880, 560}, card);
    GameObject* lock = Box(card, "lockBadge", {0.5f, 1}, {150, 150}, {0, -50});
    Fill(lock, colors::kAccentSoft, 75);
    GameObject* shackle = Box(lock, "lockShackle", {0.5f, 0.5f}, {56, 62}, {0, 22});
    shackle->transform().pivot = {0.5f, 0.5f};
    Fill(shackle, colors::kAccent, 26);
    GameObject* hole = Box(shackle, "lockShackleHole", {0.5f, 0.5f}, {30, 40}, {0, 0});
    hole->transform().pivot = {0.5f, 0.5f};
    Fill(hole, colors::kAccentSoft, 15);
    GameObject* body = Box(lock, "lockBody", {0.5f, 0.5f}, {80, 62}, {0, -18});
    body->transform().pivot = {0.5f, 0.5f};
    Fill(body, colors::kAccent, 12);

    GameObject* title = Box(card, "unlocknew", {0.5f, 1}, {800, 90}, {0, -220});
    Label(title, 52, colors::kInk, TextAnchor::MiddleCenter, true)->text = "Unlock new parts";
    GameObject* text = Box(card, "unlockads", {0.5f, 1}, {780, 160}, {0, -320});
    Label(text, 38, colors::kInkSoft)->text = "Watch a short video to unlock every part.";
    labels.push_back(title);
    labels.push_back(text);

    GameObject* close = Box(card, "closeButton", {1, 1}, {110, 110}, {-20, -20});
    Fill(close, colors::kAccentSoft, 55);
    auto* cb = close->AddComponent<Button>();
    for (float angle : {45.0f, -45.0f}) {
        GameObject* line = Box(close, "closeLine", {0.5f, 0.5f}, {54, 8});
        line->transform().pivot = {0.5f, 0.5f};
        line->transform().localRotation = angle;
        Fill(line, colors::kAccent, 4)->raycastTarget = false;
    }
    cb->onClick.AddListener([panel] { panel->SetActive(false); });
    layers->UnlockPanel = panel;
    scene.UnlockPanel = panel;
}

// The banner strip: a canvas layer of its own, a root after the editor's
// canvas, so that a banner is drawn above everything of the editor and takes
// the taps on it first. The house banners fill it from the bottom edge; the
// ad placements say when.
OfflineAds* BuildBannerStrip(Engine& engine, const EditorSceneSettings& settings, Layers* layers) {
    GameObject* strip = engine.CreateRoot("offlineAds");
    // Inactive while its fields are set, since the house banners read them when created.
    strip->SetActive(false);
    auto* container = strip->AddComponent<Canvas>();
    auto* ads = strip->AddComponent<OfflineAds>();
    ads->container = container;
    ads->configLink = settings.bannerConfigLink;
    strip->SetActive(true);
    layers->offlineAds = ads;
    return ads;
}

// The consent step on a canvas of its own above the banner strip, so that
// nothing of the editor or of the house banner can be used past the question.
// Its every finish starts the editor's ads.
GDPR* BuildConsent(Engine& engine, const EditorSceneSettings& settings, Layers* layers) {
    GameObject* root = engine.CreateRoot("consent");
    root->AddComponent<Canvas>();
    auto* gdpr = root->AddComponent<GDPR>();
    if (!settings.privacyLink.empty()) gdpr->GDPRLink = settings.privacyLink;
    gdpr->StartAds = [layers] { layers->StartAds(); };
    BuildGDPRPanel(root, gdpr);
    return gdpr;
}

// The menu's privacy button, a row below the others: it opens the consent
// panel again, so that the user can change the answer. The consent step shows
// it only in the regions that are asked, and only there does the menu grow.
GameObject* BuildGDPRButton(GameObject* menuPanel, GDPR* gdpr, std::vector<GameObject*>& labels) {
    constexpr float kRow = 126;
    RectTransform& pt = menuPanel->transform();
    const float top = pt.sizeDelta.y - 6;
    GameObject* b = Box(menuPanel, "gdprButton", {0.5f, 1}, {456, 110}, {0, -top});
    Button* button =
        PillButton(b, "gdprbutton", "Privacy settings", colors::kAccentSoft, colors::kAccent, 40);
    button->onClick.AddListener([gdpr] { gdpr->OpenPanel(); });
    labels.push_back(b->GetChild(0));
    if (GDPR::IsListedRegion(Application::region())) pt.sizeDelta = {pt.sizeDelta.x, pt.sizeDelta.y + kRow};
    gdpr->gdprButton = b;
    return b;
}

// The connectivity watcher; it pings as soon as it is created, so its address is set first.
InternetChecker* BuildConnectivity(GameObject* canvas, const EditorSceneSettings& settings) {
    GameObject* holder = canvas->CreateChild("InternetChecker");
    holder->SetActive(false);
    auto* checker = holder->AddComponent<InternetChecker>();
    if (!settings.pingAddress.empty()) checker->pingAddress = settings.pingAddress;
    holder->SetActive(true);
    return checker;
}

// The loading screen in front of the resume interstitial: a full-screen root
// above everything of the editor (the ads keep themselves above it), with
// three dots in the middle. The launch counter that shows it sits on the editor.
void BuildLoadingScreen(Engine& engine, GameObject* canvas, EditorScene& scene) {
    GameObject* screen = engine.CreateRoot("LoadingScreen");
    screen->AddComponent<Canvas>();
    Fill(screen, colors::kBackground);
    for (int i = 0; i < 3; ++i) {
        GameObject* dot = Box(screen, "loadingDot", {0.5f, 0.5f}, {44, 44}, {(i - 1) * 84.0f, 0});
        dot->transform().pivot = {0.5f, 0.5f};
        Fill(dot, i == 1 ? colors::kAccent : colors::kAccentSoft, 22)->raycastTarget = false;
    }
    screen->SetActive(false);

    auto* controller = canvas->CreateChild("PostSplashController")->AddComponent<PostSplashController>();
    controller->LoadingScreen = screen;
    scene.postSplash = controller;
    scene.LoadingScreen = screen;
}

}  // namespace

EditorScene BuildEditorScene(Engine& engine, const EditorSceneSettings& settings) {
    EditorScene scene;
    GameObject* canvas = engine.CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
    scene.canvas = canvas;
    Fill(Area(canvas, "background", {0, 0}, {1, 1}), colors::kBackground);

    Layers* layers = nullptr;
    BuildAvatar(canvas, layers);
    scene.layers = layers;

    // The part browser; the editor's layout step gives it the screen outside the avatar square.
    GameObject* browser = Area(canvas, "tabViewController", {0, 0}, {1, 0.4375f});
    Fill(Area(browser, "browserPanel", {0, 0}, {1, 1}, {0, -60}, {0, 0}), colors::kSurface, 48);
    auto* tabs = browser->AddComponent<TabViewController>();
    std::vector<GameObject*> labels;
    BuildActionBar(browser, layers, labels);
    BuildTabBar(browser, tabs);
    scene.tableViewController = BuildGrid(browser, tabs);
    scene.colorPicker = BuildColorPicker(browser, tabs, layers);
    layers->tabViewController = tabs;
    layers->colorPicker = scene.colorPicker;
    scene.tabViewController = tabs;

    BuildMenu(canvas, layers, scene, labels);
    BuildExporter(canvas, layers, scene, labels);
    BuildUnlockPanel(canvas, layers, scene, labels);

    // Closes panels on the back key and gives a first start a coloured avatar.
    auto* chrome = canvas->CreateChild("editorChrome")->AddComponent<EditorChrome>();
    chrome->layers = layers;
    chrome->panels = {scene.UnlockPanel, scene.menuPanel};

    // The developer's screen capture on the key S.
    canvas->AddComponent<Screenshoter>();

    scene.internetChecker = BuildConnectivity(canvas, settings);
    scene.offlineAds = BuildBannerStrip(engine, settings, layers);
    scene.gdpr = BuildConsent(engine, settings, layers);
    scene.gdprButton = BuildGDPRButton(scene.menuPanel, scene.gdpr, labels);
    BuildLoadingScreen(engine, canvas, scene);

    auto* localiser = canvas->AddComponent<LocalizationUI>();
    localiser->goArray = labels;
    return scene;
}
