#include "app/EditorScene.h"

#include <functional>

#include "ads/GDPR.h"
#include "ads/GDPRPanel.h"
#include "ads/InternetChecker.h"
#include "ads/OfflineAds.h"
#include "ads/PostSplashController.h"
#include "app/AvatarFrame.h"
#include "app/CaptionRow.h"
#include "app/CornerControls.h"
#include "app/EditorChrome.h"
#include "app/EditorKeys.h"
#include "app/EditorPrompts.h"
#include "app/MenuCheck.h"
#include "app/MenuPanel.h"
#include "app/MotionSwitch.h"
#include "app/SlotWindowLayout.h"
#include "app/Ui.h"
#include "app/UnlockScene.h"
#include "browser/PointerController.h"
#include "browser/TabLocks.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "editor/Layers.h"
#include "files/DesktopAvatarFiles.h"
#include "files/ExportSheet.h"
#include "files/MenuController.h"
#include "files/Screenshoter.h"
#include "localisation/Local.h"
#include "localisation/LocalizationUI.h"
#include "localisation/Toast.h"
#include "model/RandomChoices.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/GridLayoutGroup.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorPickerWidget.h"
#include "platform/sdl/text/TextLayout.h"
#include "platform/services/ResourceStore.h"
#include "screens/ProgressText.h"

using namespace engine;
using namespace ui;

namespace {

constexpr float kActionBarHeight = 132;
constexpr float kTabBarHeight = 168;
// The menu panel's width where the avatar square leaves room for it.
constexpr float kMenuWidth = 520;

// The avatar's own square: the part images and their per-layer containers.
GameObject* BuildAvatar(GameObject* canvas, Layers*& layers) {
    GameObject* area = canvas->CreateChild("Layers");
    auto* frame = area->AddComponent<AvatarFrame>();
    GameObject* containerTemplate = Area(area, "containerTemplate", {0, 0}, {1, 1});
    containerTemplate->SetActive(false);
    // Part images hang from the container's upper-right corner, where the size
    // table measures their offsets from.
    GameObject* spriteTemplate = Box(area, "spriteTemplate", {1, 1}, {1024, 1024});
    auto* image = spriteTemplate->AddComponent<Image>();
    image->raycastTarget = false;
    spriteTemplate->SetActive(false);

    layers = area->AddComponent<Layers>();
    frame->layers = layers;
    layers->canvas = canvas->GetComponent<Canvas>();
    layers->layout.chromeHeight = kActionBarHeight + kTabBarHeight;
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

    // The Random button's locks: a toggle on the tab on show, a mark on the tabs of locked layers.
    auto* locks = bar->AddComponent<TabLocks>();
    locks->tabs = tabs;
    // Free, a light die with an edge that shows on the bar and an open padlock;
    // locked, the die filled in and the padlock shut.
    locks->freeLook = {colors::kAccentSoft, colors::kOutline, colors::kAccent,
                       colors::kAccent,     colors::kSurface, true};
    locks->lockedLook = {colors::kAccent, Color::clear(),   colors::kSurface,
                         colors::kAccent, colors::kSurface, false};
    locks->onToggled = [](const std::string&, bool locked) {
        ShowLocalisedToast(locked ? Keys::layerlocked : Keys::layerunlocked);
    };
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
    // Its lower edge is the point the grid places, so that from the top of the
    // content (at its own height) to the bottom it stays inside the track.
    GameObject* indicator = Box(track, "scrollTransform", {0.5f, 1}, {10, 90}, {0, -90});
    indicator->transform().pivot = {0.5f, 0};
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
    grid->scrollTrack = &track->transform();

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
    auto* row = bar->AddComponent<CaptionRow>();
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
                                    a.primary ? colors::kSurface : colors::kAccent, 42, 16);
        auto op = a.op;
        button->onClick.AddListener([layers, op] { (layers->*op)(); });
        labels.push_back(b->GetChild(0));
        row->labels.push_back(b->GetChild(0)->GetComponent<Text>());
        if (std::string(a.object) == "shareButton") layers->shareButton = b;
    }
}

// The menu button over the avatar's top-left corner and the panel it opens. A
// tap anywhere outside the open panel closes it: a clear layer over the whole
// screen, below the panel, takes that tap.
void BuildMenu(GameObject* canvas, Layers* layers, EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* catcher = Area(canvas, "menuOutside", {0, 0}, {1, 1});
    auto* catcherButton = catcher->AddComponent<Button>();
    Fill(catcher, Color::clear());
    catcher->SetActive(false);

    GameObject* overlay = canvas->CreateChild("avatarOverlay");
    auto* frame = overlay->AddComponent<AvatarFrame>();
    frame->layers = layers;
    // The menu keeps its size when the avatar square shrinks on a small screen.
    frame->scaleContent = false;

    GameObject* menuButton = Box(overlay, "menuButton", {0, 1}, {128, 128}, {36, -36});
    Fill(menuButton, Color(1, 1, 1, 0.92f), 64);
    // The menu controller (BuildSlotMenu) makes the button open and close the panel.
    menuButton->AddComponent<Button>();
    for (int i = 0; i < 3; ++i) {
        GameObject* line = Box(menuButton, "menuLine", {0.5f, 0.5f}, {60, 9}, {0, 20.0f - 20.0f * i});
        line->transform().pivot = {0.5f, 0.5f};
        Fill(line, colors::kInk, 4.5f)->raycastTarget = false;
    }

    GameObject* panel = Box(overlay, "menuPanel", {0, 1}, {kMenuWidth, 290}, {36, -184});
    // An outline keeps the card apart from the white browser it may reach over
    // when the avatar square is small.
    Fill(panel, colors::kOutline, 36);
    Fill(Area(panel, "menuPanelFace", {0, 0}, {1, 1}, {3, 3}, {-3, -3}), colors::kSurface, 33);
    auto* menu = panel->AddComponent<MenuPanel>();
    menu->columnWidth = kMenuWidth;
    // Every way of closing the menu gives the banner strip back, not only its button.
    menu->onClosed = [layers] { layers->ShowBanner(); };
    struct Entry {
        const char* object;
        const char* key;
        const char* text;
        void (Layers::*op)();
    } entries[] = {{"clearLayerButton", "clearlayerbutton", "Clear layer", &Layers::ResetLayer},
                   {"clearButton", "clearbutton", "Clear all", &Layers::ResetAvatar}};
    for (const Entry& e : entries) {
        auto op = e.op;
        MenuPanel::AddEntry(panel, e.object, e.key, e.text, labels)->onClick.AddListener([layers, op] {
            (layers->*op)();
        });
    }
    // Whether Random draws only the colour picker's presets; the menu stays open to show the tick.
    MenuCheck::AddTo(
        MenuPanel::AddEntry(panel, "presetColorsButton", "presetcolors", "Preset colours", labels),
        "presetColorsCheck", [] { return RandomChoices::Colors() == RandomColors::Presets; },
        [](bool on) { RandomChoices::SetColors(on ? RandomColors::Presets : RandomColors::Any); });
    panel->SetActive(false);
    catcherButton->onClick.AddListener([panel] { panel->SetActive(false); });

    layers->menuButton = menuButton;
    layers->menuPanel = panel;
    scene.menuPanel = panel;
    scene.menuOutside = catcher;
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
    GameObject* panel = Modal(canvas, "UnlockPanel", {880, 690}, card);
    // The panel's padlock; "lockBadge" names the badges of the locked grid cells.
    GameObject* lock = Box(card, "unlockPanelLock", {0.5f, 1}, {150, 150}, {0, -50});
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
    // The unlock flow words this line by the way the unlock will happen.
    GameObject* text = Box(card, "UnlockText", {0.5f, 1}, {780, 160}, {0, -320});
    Label(text, 38, colors::kInkSoft);
    labels.push_back(title);
    GameObject* confirm = Box(card, "unlockConfirm", {0.5f, 0}, {560, 110}, {0, 40});
    PillButton(confirm, "unlockall", "Unlock all", colors::kAccent, colors::kSurface, 42);
    labels.push_back(confirm->GetChild(0));

    Button* cb = CloseButton(card, "unlockClose", {1, 1}, 110, {-20, -20});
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

// Save and Load at the end of the menu panel.
void AddSlotMenuEntries(GameObject* panel, MenuController* menu, std::vector<GameObject*>& labels) {
    MenuPanel::AddEntry(panel, "saveButton", "savebutton", "Save", labels)->onClick.AddListener([menu] {
        menu->SaveSlots();
    });
    MenuPanel::AddEntry(panel, "loadButton", "loadbutton", "Load", labels)->onClick.AddListener([menu] {
        menu->LoadSlots();
    });
}

// The question before a save over a filled slot, over the save window: the
// slot's picture as it is now, and a choice to save over it or keep it. A
// tap beside the card keeps it, as the back key does.
void BuildOverwriteQuestion(GameObject* canvas, MenuController* menu, std::vector<GameObject*>& labels) {
    GameObject* panel = Area(canvas, "overwritePanel", {0, 0}, {1, 1});
    GameObject* scrim = Area(panel, "overwriteScrim", {0, 0}, {1, 1});
    Fill(scrim, colors::kScrim);
    auto* scrimButton = scrim->AddComponent<Button>();
    scrimButton->pressedColor = Color::white();
    scrimButton->onClick.AddListener([menu] { menu->CancelOverwrite(); });
    GameObject* card = Box(panel, "overwriteCard", {0.5f, 0.5f}, {820, 740});
    card->transform().pivot = {0.5f, 0.5f};
    Fill(card, colors::kSurface, 44);

    GameObject* question = Box(card, "replaceslot", {0.5f, 1}, {740, 140}, {0, -36});
    Label(question, 42, colors::kInk, TextAnchor::MiddleCenter, true)->text =
        "This slot already holds an avatar. Save over it?";
    labels.push_back(question);
    // The slot's save preview, framed as the slot buttons are; without one,
    // the time of its save.
    GameObject* frame = Box(card, "overwriteFrame", {0.5f, 1}, {300, 300}, {0, -200});
    Fill(frame, colors::kBackground, 24);
    GameObject* picture = Area(frame, "overwritePicture", {0, 0}, {1, 1}, {12, 12}, {-12, -12});
    auto* image = picture->AddComponent<Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    GameObject* caption = Area(frame, "overwriteCaption", {0, 0}, {1, 1}, {16, 16}, {-16, -16});
    Label(caption, 32, colors::kInkSoft);

    GameObject* cancel = Box(card, "overwriteCancel", {0, 0}, {340, 110}, {40, 40});
    PillButton(cancel, "cancelbutton", "Cancel", colors::kAccentSoft, colors::kAccent, 40)
        ->onClick.AddListener([menu] { menu->CancelOverwrite(); });
    GameObject* confirm = Box(card, "overwriteConfirm", {1, 0}, {340, 110}, {-40, 40});
    PillButton(confirm, "replacebutton", "Save over", colors::kAccent, colors::kSurface, 40)
        ->onClick.AddListener([menu] { menu->ConfirmOverwrite(); });
    labels.push_back(cancel->GetChild(0));
    labels.push_back(confirm->GetChild(0));
    panel->SetActive(false);

    menu->overwritePanel = panel;
    menu->overwritePicture = image;
    menu->overwriteCaption = caption->GetComponent<Text>();
}

// The save and load window: a card over a dimmed screen with the mode as its
// title, a close control, and the slot buttons in a scrolling grid. The card
// lays itself out for the screen (SlotWindowLayout), so it fits portrait and
// landscape at every size and scrolls once the slots outgrow the screen.
GameObject* BuildSaveLoadWindow(GameObject* canvas, MenuController* menu, std::vector<GameObject*>& labels) {
    constexpr float kHeader = 176;
    constexpr float kFooter = 16;
    constexpr float kCaption = 96;

    GameObject* window = Area(canvas, "saveLoadWindow", {0, 0}, {1, 1});
    // A tap beside the card closes the window, as on the phones' own sheets.
    GameObject* scrim = Area(window, "slotsScrim", {0, 0}, {1, 1});
    Fill(scrim, colors::kScrim);
    auto* scrimButton = scrim->AddComponent<Button>();
    scrimButton->pressedColor = Color::white();
    scrimButton->onClick.AddListener([menu] { menu->HideSlots(); });

    GameObject* card = Box(window, "saveLoadCard", {0.5f, 0.5f}, {1000, 1000});
    Fill(card, colors::kBackground, 44);
    GameObject* title = Area(card, "slotsTitle", {0, 1}, {1, 1}, {140, -104}, {-140, -30});
    menu->windowTitle = Label(title, 50, colors::kInk, TextAnchor::MiddleCenter, true);
    GameObject* subtitle = Area(card, "inputtitle", {0, 1}, {1, 1}, {140, -156}, {-140, -104});
    Label(subtitle, 34, colors::kInkSoft)->text = "Choose a slot";
    labels.push_back(subtitle);

    Button* cb = CloseButton(card, "closeSlots", {1, 1}, 110, {-24, -24});
    cb->onClick.AddListener([menu] { menu->HideSlots(); });

    GameObject* view = Area(card, "slotsView", {0, 0}, {1, 1}, {0, kFooter}, {0, -kHeader});
    GameObject* viewport = Area(view, "slotsViewport", {0, 0}, {1, 1});
    viewport->transform().pivot = {0, 1};
    viewport->AddComponent<RectMask>();
    Fill(viewport, Color::clear());  // catches drags between the slots
    GameObject* slots = viewport->CreateChild("saveLoadSlots");
    RectTransform& st = slots->transform();
    st.anchorMin = {0, 1};
    st.anchorMax = {1, 1};
    st.pivot = {0, 1};
    st.sizeDelta = {0, 0};
    auto* grid = slots->AddComponent<GridLayoutGroup>();
    grid->minCellWidth = 200;
    grid->maxCellWidth = 280;
    grid->spacing = {28, kCaption + 24};
    grid->padding = {32, 32, 8, kCaption + 24};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &st;
    scroll->viewport = &viewport->transform();

    // One slot: a button whose own picture shows the save preview, and the
    // caption below it in the grid's spacing.
    GameObject* slot = Box(window, "slotTemplate", {0, 1}, {216, 216});
    Fill(slot, colors::kSurface, 20);
    slot->AddComponent<Button>();
    GameObject* caption = slot->CreateChild("caption");
    RectTransform& ct = caption->transform();
    ct.anchorMin = {0, 0};
    ct.anchorMax = {1, 0};
    ct.pivot = {0.5f, 1};
    ct.sizeDelta = {16, kCaption};
    ct.anchoredPosition = {0, -10};
    // From the top, so that the date and the time sit right under the picture
    // whatever the script's line height.
    Label(caption, 27, colors::kInkSoft, TextAnchor::UpperCenter);
    slot->SetActive(false);

    auto* layout = window->AddComponent<SlotWindowLayout>();
    layout->card = &card->transform();
    layout->grid = grid;
    layout->headerHeight = kHeader;
    layout->footerHeight = kFooter;

    menu->slotTemplate = slot;
    menu->saveLoadSlots = slots;
    menu->saveLoadWindow = window;
    window->SetActive(false);
    BuildOverwriteQuestion(canvas, menu, labels);
    return window;
}

// The slot menu: the menu's save and load entries, the save and load window,
// and the controller behind both (which also owns the back key).
MenuController* BuildSlotMenu(GameObject* canvas, Layers* layers, EditorScene& scene,
                              std::vector<GameObject*>& labels) {
    // The controller creates its slot buttons when it wakes, so its object is
    // shown only once the references are set.
    GameObject* holder = canvas->CreateChild("MenuController");
    holder->SetActive(false);
    auto* menu = holder->AddComponent<MenuController>();
    menu->layers = layers;
    menu->buttons = scene.menuPanel;
    menu->exporter = scene.exporter;
    menu->unlockPanel = scene.UnlockPanel;
    if (scene.menuPanel) AddSlotMenuEntries(scene.menuPanel, menu, labels);
    scene.saveLoadWindow = BuildSaveLoadWindow(canvas, menu, labels);
    if (layers->menuButton)
        if (auto* button = layers->menuButton->GetComponent<Button>())
            button->onClick.AddListener([menu] { menu->ClickMenuButton(); });
    // A tap beside the open menu closes it as the menu button does, banner included.
    if (scene.menuOutside)
        if (auto* button = scene.menuOutside->GetComponent<Button>()) {
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([menu] { menu->ClickMenuButton(); });
        }
    holder->SetActive(true);
    scene.menuController = menu;
    return menu;
}

// Undo and redo: two round buttons in the avatar's bottom-right corner, just
// above the end of the action row in portrait (the row itself has no room to
// spare: its captions would break in the longer languages). They are dimmed
// while there is nothing to undo or redo, and stay out of the save preview.
void BuildUndoRedo(GameObject* canvas, Layers* layers) {
    GameObject* overlay = canvas->CreateChild("historyOverlay");
    auto* frame = overlay->AddComponent<AvatarFrame>();
    frame->layers = layers;
    // The buttons keep their size (and stay touchable) when the square shrinks.
    frame->scaleContent = false;
    // Placed by the corner controls' layout (BuildEditorScene).
    GameObject* row = Box(overlay, "historyButtons", {1, 0}, {2 * 120 + 20, 120}, {-36, 36});
    struct Entry {
        const char* object;
        const char* icon;
        void (Layers::*op)();
    } entries[] = {{"undoButton", "ui/undo", &Layers::Undo}, {"redoButton", "ui/redo", &Layers::Redo}};
    std::vector<std::pair<Button*, Image*>> buttons;
    for (int i = 0; i < 2; ++i) {
        GameObject* b = Box(row, entries[i].object, {i == 0 ? 0.0f : 1.0f, 0.5f}, {120, 120});
        Fill(b, Color(1, 1, 1, 0.92f), 60);
        auto* button = b->AddComponent<Button>();
        GameObject* iconObject =
            Area(b, std::string(entries[i].object) + "Icon", {0, 0}, {1, 1}, {20, 20}, {-20, -20});
        auto* icon = iconObject->AddComponent<Image>();
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        if (engine::Platform::Get().resources)
            icon->sprite = engine::Platform::Resources().LoadSprite(entries[i].icon);
        auto op = entries[i].op;
        button->onClick.AddListener([layers, op] { (layers->*op)(); });
        buttons.emplace_back(button, icon);
    }
    auto refresh = [layers, buttons] {
        const bool can[2] = {layers->CanUndo(), layers->CanRedo()};
        for (int i = 0; i < 2; ++i) {
            buttons[i].first->interactable = can[i];
            Color ink = colors::kAccent;
            ink.a = can[i] ? 1.0f : 0.3f;
            buttons[i].second->color = ink;
        }
    };
    refresh();
    layers->onHistoryChanged.AddListener(refresh);
    layers->historyButtons = row;
}

// The menu's entries for the export sheet, avatar files anywhere and the
// avatar code, below the entries the menu has.
void BuildMenuExtras(EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* panel = scene.menuPanel;
    if (!panel) return;
    DesktopAvatarFiles* files = scene.files;
    ExportSheet* sheet = scene.exportSheet;
    struct Entry {
        const char* object;
        const char* key;
        const char* text;
        std::function<void()> action;
    } entries[] = {
        {"exportOptionsButton", "exportoptionsbutton", "Export options", [sheet] { sheet->Open(); }},
        {"openAvatarButton", "openavatarbutton", "Open avatar file", [files] { files->OpenWithChooser(); }},
        {"saveAvatarButton", "saveavatarbutton", "Save avatar file", [files] { files->SaveWithChooser(); }},
        {"copyCodeButton", "copycodebutton", "Copy code", [files] { files->CopyCode(); }},
        {"pasteCodeButton", "pastecodebutton", "Paste code", [files] { files->PasteFromClipboard(); }},
        {"copyPictureButton", "copypicture", "Copy picture", [files] { files->CopyPicture(); }},
    };
    GameObject* paste = nullptr;
    for (const Entry& e : entries) {
        Button* button = MenuPanel::AddEntry(panel, e.object, e.key, e.text, labels);
        button->onClick.AddListener([panel, action = e.action] {
            panel->SetActive(false);
            action();
        });
        if (std::string(e.object) == "pasteCodeButton") paste = button->gameObject();
    }
    // Offered only while the clipboard holds a code, looked at each time the menu opens.
    if (auto* menu = panel->GetComponent<MenuPanel>(); menu && paste && files)
        menu->onOpened = [paste, files] { paste->SetActive(files->ClipboardHoldsCode()); };
    // A switch: the menu stays open to show the new state.
    Button* motion =
        MenuPanel::AddEntry(panel, "reduceMotionButton", "reducemotion", "Reduce motion", labels);
    MotionSwitch::AddTo(motion->gameObject(), colors::kAccent, colors::kOutline);
    motion->onClick.AddListener([] { MotionSwitch::Toggle(); });
}

// One switch of the export sheet: the whole row takes the tap; the knob sits
// at the right end of its track while the switch is on.
GameObject* SheetSwitch(GameObject* card, const std::string& name, const char* key, const char* text, float y,
                        Image*& track, GameObject*& knob, std::vector<GameObject*>& labels) {
    GameObject* row = Box(card, name, {0.5f, 1}, {760, 110}, {0, y});
    Fill(row, Color::clear());
    GameObject* label = Area(row, key, {0, 0}, {1, 1}, {0, 0}, {-150, 0});
    Label(label, 38, colors::kInk, TextAnchor::MiddleLeft)->text = text;
    labels.push_back(label);
    GameObject* trackObject = Box(row, name + "Track", {1, 0.5f}, {120, 64});
    trackObject->transform().pivot = {1, 0.5f};
    track = Fill(trackObject, colors::kAccentSoft, 32);
    track->raycastTarget = false;
    knob = Box(trackObject, name + "Knob", {0, 0.5f}, {52, 52});
    knob->transform().pivot = {0, 0.5f};
    Fill(knob, colors::kSurface, 26)->raycastTarget = false;
    return row;
}

// The export sheet, opened from the menu: size, transparent background, round crop.
void BuildExportSheet(GameObject* canvas, Layers* layers, EditorScene& scene,
                      std::vector<GameObject*>& labels) {
    GameObject* card = nullptr;
    GameObject* modal = Modal(canvas, "exportSheet", {880, 1010}, card);
    auto* sheet = modal->AddComponent<ExportSheet>();
    sheet->chosenFill = colors::kAccent;
    sheet->chosenInk = colors::kSurface;
    sheet->idleFill = colors::kAccentSoft;
    sheet->idleInk = colors::kAccent;
    sheet->switchOn = colors::kAccent;
    sheet->switchOff = colors::kOutline;

    GameObject* title = Box(card, "exportoptionsbutton", {0.5f, 1}, {700, 100}, {0, -40});
    Label(title, 52, colors::kInk, TextAnchor::MiddleCenter, true)->text = "Export options";
    labels.push_back(title);

    GameObject* sizeLabel = Box(card, "exportsize", {0.5f, 1}, {760, 70}, {0, -170});
    Label(sizeLabel, 38, colors::kInkSoft, TextAnchor::MiddleLeft)->text = "Size";
    labels.push_back(sizeLabel);
    GameObject* sizes = Box(card, "exportSizes", {0.5f, 1}, {760, 100}, {0, -250});
    const size_t n = ExportChoices::kSizes.size();
    for (size_t i = 0; i < n; ++i) {
        const int size = ExportChoices::kSizes[i];
        const float gap = 16;
        GameObject* b = Area(sizes, "size" + std::to_string(size), {i / float(n), 0}, {(i + 1) / float(n), 1},
                             {i == 0 ? 0 : gap / 2, 0}, {i + 1 == n ? 0 : -gap / 2, 0});
        Button* button =
            PillButton(b, "sizeLabel", std::to_string(size), colors::kAccentSoft, colors::kAccent, 40);
        sheet->sizeFills[i] = b->GetComponent<Image>();
        sheet->sizeLabels[i] = b->GetChild(0)->GetComponent<Text>();
        button->onClick.AddListener([sheet, size] { sheet->SelectSize(size); });
    }

    GameObject* transparent =
        SheetSwitch(card, "transparentToggle", "transparentbackground", "Transparent background", -390,
                    sheet->transparentTrack, sheet->transparentKnob, labels);
    transparent->AddComponent<Button>()->onClick.AddListener([sheet] { sheet->ToggleTransparent(); });
    GameObject* round = SheetSwitch(card, "roundToggle", "roundcrop", "Round crop for profile pictures", -520,
                                    sheet->roundTrack, sheet->roundKnob, labels);
    round->AddComponent<Button>()->onClick.AddListener([sheet] { sheet->ToggleRound(); });
    GameObject* layered =
        SheetSwitch(card, "layersToggle", "exportlayers", "Separate layers (PNG and OpenRaster)", -650,
                    sheet->layersTrack, sheet->layersKnob, labels);
    layered->AddComponent<Button>()->onClick.AddListener([sheet] { sheet->ToggleLayers(); });

    GameObject* go = Box(card, "exportSheetButton", {0.5f, 0}, {560, 120}, {0, 60});
    Button* exportButton = PillButton(go, "exportbutton", "Export", colors::kAccent, colors::kSurface, 44);
    exportButton->onClick.AddListener([sheet] { sheet->Export(); });
    labels.push_back(go->GetChild(0));

    Button* cb = CloseButton(card, "exportSheetClose", {1, 1}, 110, {-20, -20});
    cb->onClick.AddListener([sheet] { sheet->Close(); });

    sheet->onExport = [layers](const ExportChoices& choices) { layers->ExportAvatarWith(choices); };
    modal->SetActive(false);
    scene.exportSheet = sheet;
}

// What goes beyond the phone app's screen: the export sheet, avatar files on
// the desktop and avatar codes (with their menu entries), and the keyboard's
// undo, redo and paste.
void BuildExtras(GameObject* canvas, Layers* layers, EditorScene& scene, std::vector<GameObject*>& labels) {
    scene.files = canvas->AddComponent<DesktopAvatarFiles>();
    scene.files->editor = layers;
    BuildExportSheet(canvas, layers, scene, labels);
    BuildMenuExtras(scene, labels);
    auto* keys = canvas->AddComponent<EditorKeys>();
    keys->layers = layers;
    keys->files = scene.files;
    keys->exporter = scene.exporter;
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

// The menu's privacy entry: it opens the consent panel again, so that the user
// can change the answer. The consent step shows it only in the regions that
// are asked (the menu lays out only the entries on show).
GameObject* BuildGDPRButton(GameObject* menuPanel, GDPR* gdpr, std::vector<GameObject*>& labels) {
    Button* button = MenuPanel::AddEntry(menuPanel, "gdprButton", "gdprbutton", "Privacy settings", labels);
    button->onClick.AddListener([menuPanel, gdpr] {
        // The question is up before the menu goes, so the banner that closing
        // the menu brings back waits for the answer instead of covering it.
        gdpr->OpenPanel();
        menuPanel->SetActive(false);
    });
    GameObject* b = button->gameObject();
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
// above everything of the editor (the ads keep themselves above it), with a
// spinner in the middle. The launch counter that shows it sits on the editor.
void BuildLoadingScreen(Engine& engine, GameObject* canvas, EditorScene& scene) {
    GameObject* screen = engine.CreateRoot("LoadingScreen");
    screen->AddComponent<Canvas>();
    Fill(screen, colors::kBackground);
    // The frame animation turns while the screen shows, and starts again each time it does.
    if (GameObject* spinner = AddSpinner(screen, {0.5f, 0.5f}, 160, {0, 0})) {
        spinner->name = "loadingSpinner";
        spinner->transform().pivot = {0.5f, 0.5f};
    }
    screen->SetActive(false);

    auto* controller = canvas->CreateChild("PostSplashController")->AddComponent<PostSplashController>();
    controller->LoadingScreen = screen;
    scene.postSplash = controller;
    scene.LoadingScreen = screen;
}

// Whether the screen's language reads right to left (the table's text language).
bool RightToLeft() {
    return TextLayout::IsRightToLeftLanguage(Local::TextLanguage(Local::getInstance().language()));
}

// A right-to-left language reads the editor from the right: the action row,
// the tab bar (its icons, their pointer and the scroll start), the part grid
// and its scroll indicator, the slot grid and the square's corner controls
// are mirrored. The avatar, the pictures and the texts' own order stay as
// they are.
void MirrorForRightToLeft(EditorScene& scene) {
    GameObject* canvas = scene.canvas;
    if (GameObject* row = canvas->Find("actionBar"))
        for (const auto& button : row->children()) MirrorX(button.get());
    if (TabViewController* tabs = scene.tabViewController) {
        tabs->rightToLeft = true;
        if (tabs->iconsContainer) MirrorX(tabs->iconsContainer->gameObject());
        if (tabs->tabPointer) MirrorX(tabs->tabPointer->gameObject());
        MirrorX(tabs->iconTemplate);
    }
    if (TableViewController* grid = scene.tableViewController) {
        grid->rightToLeft = true;
        if (grid->scrollTrack) MirrorX(grid->scrollTrack->gameObject());
    }
    if (GameObject* window = scene.saveLoadWindow)
        if (GameObject* slots = window->Find("saveLoadSlots"))
            if (auto* grid = slots->GetComponent<GridLayoutGroup>()) grid->rightToLeft = true;
    if (scene.layers) scene.layers->layout.rightToLeft = true;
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
    // Rounded at the top only: a square-cornered lower half covers the lower corners.
    Fill(Area(browser, "browserPanel", {0, 0}, {1, 1}), colors::kSurface, 48);
    Fill(Area(browser, "browserPanelBase", {0, 0}, {1, 0.5f}), colors::kSurface);
    auto* tabs = browser->AddComponent<TabViewController>();
    std::vector<GameObject*> labels;
    BuildActionBar(browser, layers, labels);
    BuildTabBar(browser, tabs);
    scene.tableViewController = BuildGrid(browser, tabs);
    ColorPickerWidget* picker = BuildColorPicker(browser, tabs, layers);
    scene.colorPicker = picker;
    // The picker's panel is inset by 16 below and 8 under the tab bar.
    layers->layout.minContentHeight = [picker] { return picker->MinimumHeight() + 24; };
    layers->tabViewController = tabs;
    layers->colorPicker = scene.colorPicker;
    scene.tabViewController = tabs;

    // Under the menu, so the open menu's tap-outside layer covers them too.
    BuildUndoRedo(canvas, layers);
    BuildMenu(canvas, layers, scene, labels);
    BuildExporter(canvas, layers, scene, labels);
    AddExportSpinner(scene.exporter);
    BuildUnlockPanel(canvas, layers, scene, labels);
    BuildSlotMenu(canvas, layers, scene, labels);
    BuildExtras(canvas, layers, scene, labels);
    AddAboutButton(scene.menuPanel, labels);
    scene.rater = BuildRatingPanel(canvas, layers, labels);
    BuildUnlockFlow(canvas, layers, scene, labels);
    // After the controls' parents, so that those are in place when it lays them out.
    auto* corners = Area(canvas, "cornerControls", {0, 0}, {1, 1})->AddComponent<CornerControls>();
    corners->layers = layers;
    corners->menuButton = layers->menuButton;
    corners->menuPanel = layers->menuPanel;
    corners->historyRow = layers->historyButtons;
    corners->unlockButton = layers->unlockButton;

    // Gives a first start a coloured avatar.
    auto* chrome = canvas->CreateChild("editorChrome")->AddComponent<EditorChrome>();
    chrome->layers = layers;
    chrome->menuPanel = scene.menuPanel;
    chrome->menuOutside = scene.menuOutside;
    chrome->rater = scene.rater;
    if (scene.exportSheet) chrome->exportSheet = scene.exportSheet->gameObject();

    // The developer's screen capture on the key S.
    canvas->AddComponent<Screenshoter>();

    scene.internetChecker = BuildConnectivity(canvas, settings);
    scene.offlineAds = BuildBannerStrip(engine, settings, layers);
    scene.gdpr = BuildConsent(engine, settings, layers);
    if (scene.gdpr) layers->consentPanel = scene.gdpr->panel;
    scene.gdprButton = BuildGDPRButton(scene.menuPanel, scene.gdpr, labels);
    BuildLoadingScreen(engine, canvas, scene);
    chrome->waitingScreens = {scene.gdpr ? scene.gdpr->panel : nullptr, scene.LoadingScreen};

    auto* localiser = canvas->AddComponent<LocalizationUI>();
    localiser->goArray = labels;
    scene.localiser = localiser;
    if (RightToLeft()) MirrorForRightToLeft(scene);
    return scene;
}
