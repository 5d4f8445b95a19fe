#include "app/EditorScene.h"

#include "app/AvatarFrame.h"
#include "app/EditorChrome.h"
#include "app/EditorKeys.h"
#include "app/Ui.h"
#include "browser/PointerController.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "editor/Layers.h"
#include "files/DesktopAvatarFiles.h"
#include "files/ExportSheet.h"
#include "files/Screenshoter.h"
#include "localisation/LocalizationUI.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorPickerWidget.h"
#include "platform/services/ResourceStore.h"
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

// Undo and redo: two round buttons in the avatar's bottom-right corner, just
// above the end of the action row in portrait (the row itself has no room to
// spare: its captions would break in the longer languages). They are dimmed
// while there is nothing to undo or redo, and stay out of the save preview.
void BuildUndoRedo(GameObject* canvas, Layers* layers) {
    GameObject* overlay = canvas->CreateChild("historyOverlay");
    overlay->AddComponent<AvatarFrame>();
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
// avatar code, below the entries the menu has; the panel grows to hold them.
void BuildMenuExtras(EditorScene& scene, std::vector<GameObject*>& labels) {
    GameObject* panel = scene.menuPanel;
    if (!panel) return;
    int count = 0;
    for (size_t i = 0; i < panel->childCount(); ++i)
        if (panel->GetChild(i)->GetComponent<Button>()) ++count;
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
    };
    for (const Entry& e : entries) {
        GameObject* b = Box(panel, e.object, {0.5f, 1}, {456, 110}, {0, -32.0f - 126.0f * count});
        Button* button = PillButton(b, e.key, e.text, colors::kAccentSoft, colors::kAccent, 40);
        button->onClick.AddListener([panel, action = e.action] {
            panel->SetActive(false);
            action();
        });
        labels.push_back(b->GetChild(0));
        ++count;
    }
    panel->transform().sizeDelta.y = 38 + 126.0f * count;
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
    GameObject* modal = Modal(canvas, "exportSheet", {880, 880}, card);
    auto* sheet = modal->AddComponent<ExportSheet>();
    sheet->chosenFill = colors::kAccent;
    sheet->chosenInk = colors::kSurface;
    sheet->idleFill = colors::kAccentSoft;
    sheet->idleInk = colors::kAccent;
    sheet->switchOn = colors::kAccent;
    sheet->switchOff = Color(0.82f, 0.81f, 0.88f, 1);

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

    GameObject* go = Box(card, "exportSheetButton", {0.5f, 0}, {560, 120}, {0, 60});
    Button* exportButton = PillButton(go, "exportbutton", "Export", colors::kAccent, colors::kSurface, 44);
    exportButton->onClick.AddListener([sheet] { sheet->Export(); });
    labels.push_back(go->GetChild(0));

    GameObject* close = Box(card, "exportSheetClose", {1, 1}, {110, 110}, {-20, -20});
    Fill(close, colors::kAccentSoft, 55);
    auto* cb = close->AddComponent<Button>();
    for (float angle : {45.0f, -45.0f}) {
        GameObject* line = Box(close, "closeLine", {0.5f, 0.5f}, {54, 8});
        line->transform().pivot = {0.5f, 0.5f};
        line->transform().localRotation = angle;
        Fill(line, colors::kAccent, 4)->raycastTarget = false;
    }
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

}  // namespace

EditorScene BuildEditorScene(Engine& engine) {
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
    BuildUndoRedo(canvas, layers);
    BuildExtras(canvas, layers, scene, labels);

    // Closes panels on the back key and gives a first start a coloured avatar.
    auto* chrome = canvas->CreateChild("editorChrome")->AddComponent<EditorChrome>();
    chrome->layers = layers;
    chrome->panels = {scene.UnlockPanel, scene.menuPanel};
    if (scene.exportSheet) chrome->panels.push_back(scene.exportSheet->gameObject());

    // The developer's screen capture on the key S.
    canvas->AddComponent<Screenshoter>();

    auto* localiser = canvas->AddComponent<LocalizationUI>();
    localiser->goArray = labels;
    return scene;
}
