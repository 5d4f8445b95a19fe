#include "editor/Layers.h"

#include "ads/OfflineAds.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "browser/GridTab.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "browser/TableCell.h"
#include "browser/TableViewController.h"
#include "files/AvatarFile.h"
#include "files/TransparencyCapture.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "model/CatalogueParser.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/ColorPicker.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/ParallelDecode.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

std::unordered_map<std::string, Layers::Padding>& Layers::paddings = Catalogue::paddings;

namespace {

const std::string kBackground = Catalogue::kBackground;

// The gallery picker reports a cancel with no picture and a reason that says
// so (or none); any other empty result means the picture itself was unusable.
bool IsCancel(const std::string& reason) {
    std::string lower = reason;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.empty() || lower.find("cancel") != std::string::npos;
}

// Reads a boolean attribute, logging a value that does not parse.
bool BoolAttribute(const pugi::xml_node& part, const char* name, const std::string& where) {
    pugi::xml_attribute a = part.attribute(name);
    if (!a) return false;
    if (auto value = CatalogueParser::ParseBool(a.value())) return *value;
    engine::Debug::LogWarning(where + ": attribute " + name + "=\"" + a.value() +
                              "\" is neither true nor false; false is used");
    return false;
}

}  // namespace

Layers::~Layers() {
    *alive = false;
}

// ================================================================ lifecycle

void Layers::Awake() {
    ReadSizeTable();
    if (const engine::AdUnitIds* units = engine::Platform::Get().adUnits) {
        ANDROIDbannerId = units->ANDROIDbannerId;
        ANDROIDinterstitialId = units->ANDROIDinterstitialId;
        IOSbannerId = units->IOSbannerId;
        IOSinterstitialId = units->IOSinterstitialId;
    }
}

void Layers::Start() {
    if (colorPicker) {
        std::weak_ptr<bool> token = alive;
        colorPicker->onPickEnded.AddListener([this, token] {
            if (auto live = token.lock(); live && *live) EndColorChange();
        });
    }
    if (tabViewController) tabViewTransform = &tabViewController->rectTransform();
    if (ProgressBar) TransformProgressBar = &ProgressBar->transform();
    BuildCatalogue();
    if (!catalogueLoaded) ShowLocalisedToast(Keys::datadamaged);
    if (tabViewController && tabViewController->GetTabsNum() > 0) tabViewController->ChangeTab(0);
    ChooseCurrentLayer();
    SetOffsetMin();
    LoadAvatar(false, "autoSave");
    if (decodeFirstFrame) DecodeShownPictures();
}

void Layers::LateUpdate() {
    if (!historyStarted && catalogueBuilt) {
        historyStarted = true;
        history.Rebase(AvatarSnapshot::Take(layersDictionary));
        onHistoryChanged.Invoke();
    }
    LayoutStep();
}

void Layers::OnDestroy() {
    *alive = false;
    if (catalogueBuilt) SaveAvatar("");
}

void Layers::ChooseCurrentLayer() {
    if (tabViewController && tabViewController->GetTabsNum() > 0) {
        if (tabViewController->HasTab(kBackground))
            changeLayer(kBackground);
        else
            changeLayer(tabViewController->GetFirstTab()->GetTitle());
        return;
    }
    // Without a tab bar (or without a single tab) the editor still needs a
    // layer to edit: the background when there is one, else the first layer.
    if (Layer* background = layersDictionary.Find(kBackground))
        currentLayer = background;
    else if (!layersDictionary.empty())
        currentLayer = &*layersDictionary.begin();
}

// ================================================================ catalogue

void Layers::ReadSizeTable() {
    Catalogue::ReadSizeTable();
}

std::unique_ptr<Layer> Layers::ParseLayer(const pugi::xml_node& part) const {
    const std::string title = part.attribute("file").value();
    const std::string where = "Layer document, element <" + std::string(part.name()) + "> \"" + title + "\"";
    int32_t z = -1;
    if (pugi::xml_attribute a = part.attribute("z")) {
        if (auto value = CatalogueParser::ParseInt(a.value()))
            z = *value;
        else
            engine::Debug::LogWarning(where + ": attribute z=\"" + a.value() +
                                      "\" is not an integer; -1 is used");
    }
    const std::string tagAttribute = part.attribute("tag").value();
    const bool multiselect = BoolAttribute(part, "multiselect", where);
    const bool nullable = BoolAttribute(part, "nullable", where) || multiselect;
    const bool colorizeAttribute = BoolAttribute(part, "colorize", where);
    // A layer that names a tag follows that tag's colour even without "colorize";
    // only a layer that says "colorize" itself gets a palette tab.
    const bool colorize = colorizeAttribute || !tagAttribute.empty();
    auto layer = std::make_unique<Layer>(title, z, tagAttribute.empty() ? title : tagAttribute, multiselect,
                                         nullable, colorize, colorizeAttribute, spriteTemplate);
    layer->SetColor(engine::Color::white());
    return layer;
}

void Layers::BuildCatalogue() {
    if (catalogueBuilt) return;
    catalogueBuilt = true;
    loadedParts.clear();
    if (!engine::Platform::Get().resources) {
        engine::Debug::LogError("No resource store: the editor starts without layers");
        return;
    }
    engine::ResourceStore& resources = engine::Platform::Resources();

    auto documentText = resources.LoadText("xml/avatar");
    pugi::xml_document document;
    if (!documentText) {
        engine::Debug::LogError(
            "No layer definition document (xml/avatar): the editor starts without layers");
        return;
    }
    pugi::xml_parse_result parsed =
        document.load_buffer(documentText->text.data(), documentText->text.size());
    if (!parsed) {
        engine::Debug::LogError("Layer definition document (xml/avatar) is not well-formed at byte " +
                                std::to_string(parsed.offset) + ": " + parsed.description() +
                                "; the editor starts without layers");
        return;
    }
    pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != "parts") {
        engine::Debug::LogError("Layer definition document (xml/avatar) has the root <" +
                                std::string(root.name()) +
                                "> instead of <parts>; the editor starts without layers");
        return;
    }

    bool countersChanged = false;
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        std::unique_ptr<Layer> parsedLayer = ParseLayer(element);
        if (parsedLayer->GetTitle().empty()) {
            engine::Debug::LogError("Layer document: element <" + std::string(element.name()) +
                                    "> has no \"file\" attribute; the layer is skipped");
            continue;
        }
        if (layersDictionary.Contains(parsedLayer->GetTitle())) {
            engine::Debug::LogError("Layer document: a second layer titled \"" + parsedLayer->GetTitle() +
                                    "\"; only the first one is used");
            continue;
        }
        Layer& layer = *parsedLayer;
        layersDictionary.Add(std::move(parsedLayer));

        const std::vector<std::string> previews = ProbePreviews(layer);
        const int32_t before = Catalogue::UnlockedCount(layer.GetTitle());
        SetUpUnlockCounter(layer, static_cast<int32_t>(previews.size()));
        countersChanged |= before != Catalogue::UnlockedCount(layer.GetTitle());
        AddLayerTabs(layer, previews);
        resources.UnloadUnusedAssets();

        ReadChildLayers(element, layer);
        if (layer.GetChildsCount() == 0) loadedParts.push_back(&layer);
    }
    // Counters set up now must survive a crash before the app saves its settings.
    if (countersChanged) engine::Platform::Prefs().Save();

    // Equal depths keep document order, so the drawing order never depends on the sort.
    std::stable_sort(loadedParts.begin(), loadedParts.end(),
                     [](const Layer* a, const Layer* b) { return a->GetZ() < b->GetZ(); });
    CreateContainers();
    for (const Layer& layer : layersDictionary) catalogueLoaded |= layer.Size() > 0;
    if (!catalogueLoaded)
        engine::Debug::LogError(
            "Layer definition document (xml/avatar) offers no part: the editor has nothing to show");
}

std::vector<std::string> Layers::ProbePreviews(Layer& layer) {
    engine::ResourceStore& resources = engine::Platform::Resources();
    std::vector<std::string> previews;
    for (int n = 0; n < kMaxParts; ++n) {
        const std::string name = layer.GetTitle() + "_" + std::to_string(n);
        std::string path = "p/" + name;
        // Only the name is looked up: the picture is read when a grid cell
        // shows it, and the store keeps nothing of it.
        engine::SpritePtr sprite = resources.LoadSpriteUncached(path);
        // Parts are numbered without gaps: the first missing preview ends the list.
        if (!sprite) break;
        previews.push_back(std::move(path));
        layer.AddPart();
        previewsDictonary[name] = sprite;
    }
    return previews;
}

void Layers::DecodeShownPictures() {
    std::vector<const engine::Sprite*> sprites;
    for (const Layer* layer : loadedParts)
        for (const engine::Image* image : layer->GetImages())
            if (image && image->sprite) sprites.push_back(image->sprite.get());
    // Everything else on show: the grid's first screen of previews, the tab
    // icons, the buttons' pictures.
    if (engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr) {
        std::vector<engine::Image*> images;
        for (const auto& root : e->roots())
            if (root->activeInHierarchy()) root->GetComponentsInChildren(images);
        for (const engine::Image* image : images)
            if (image->enabled() && image->sprite && image->gameObject()->activeInHierarchy())
                sprites.push_back(image->sprite.get());
    }
    engine::ParallelDecode::Sprites(std::move(sprites));
}

void Layers::SetUpUnlockCounter(Layer& layer, int32_t count) {
    int32_t counter = Catalogue::UnlockedCount(layer.GetTitle());
    if (counter == 0) {
        // First start (or a layer too small to have locked parts): half is free.
        counter = count / 2;
        Catalogue::SetUnlockedCount(layer.GetTitle(), counter);
        HasNewContent = 0;
    } else if (counter < count && !Catalogue::IsBackground(layer.GetTitle())) {
        HasNewContent = 1;
    }
    layer.SetImagesCount(count);
    layer.SetUnlockedImagesCount(counter);
}

void Layers::ReadChildLayers(const pugi::xml_node& element, Layer& parent) {
    for (pugi::xml_node childElement : element.children()) {
        if (childElement.type() != pugi::node_element) continue;
        std::unique_ptr<Layer> child = ParseLayer(childElement);
        if (child->GetTitle().empty()) {
            engine::Debug::LogError("Layer document: child element <" + std::string(childElement.name()) +
                                    "> of \"" + parent.GetTitle() + "\" has no \"file\" attribute; skipped");
            continue;
        }
        // A child can be more permissive than its own attributes, never less.
        if (parent.isNullable() || parent.isMultiselect()) child->setNullable(true);
        if (parent.isMultiselect()) child->setMultiselect(true);
        loadedParts.push_back(child.get());
        parent.AddChild(std::move(child));
    }
}

void Layers::CreateContainers() {
    if (!containerTemplate)
        engine::Debug::LogWarning("No container template: layer containers fill the editor object");
    for (Layer* layer : loadedParts) {
        if (layer->GetChildsCount() == 0) {
            engine::GameObject* container = nullptr;
            if (containerTemplate) {
                container = containerTemplate->Instantiate(gameObject());
                container->SetActive(true);
            } else {
                container = gameObject()->CreateChild(layer->GetTitle());
                container->transform().Stretch();
            }
            container->name = layer->GetTitle();
            // Containers are attached in ascending depth, so deeper layers are drawn first.
            container->SetAsLastSibling();
            layer->SetContainer(container);
        }
        if (!layer->isNullable()) layer->SetPart(0);
    }
    // A top-level layer with children draws nothing itself, so its default part
    // reached only its children above. Recording it on the layer too lets the
    // grid mark the part that shows and the avatar file keep it.
    for (Layer& layer : layersDictionary)
        if (layer.GetChildsCount() > 0 && !layer.isNullable() && layer.GetCurrentParts().empty())
            layer.SetPart(0);
}

void Layers::AddLayerTabs(Layer& layer, const std::vector<std::string>& previews) {
    if (!tabViewController) return;
    engine::ResourceStore& resources = engine::Platform::Resources();
    tabViewController->SetCellClickEvent([this](int32_t z) { ChangePart(z); });
    tabViewController->SetSelectedFunction([this](int32_t z) { return IsSelectedPart(z); });
    ChangeTabFunction changeTab = [this](const std::string& title) { changeLayer(title); };
    const std::string& title = layer.GetTitle();

    // A single part that cannot be taken off leaves nothing to choose.
    if (layer.Size() > 1 || layer.isNullable()) {
        std::vector<std::string> images = previews;
        // Grid cell 0 of the background is the gallery picker.
        if (Catalogue::IsBackground(title)) images.insert(images.begin(), "MediaIcon");
        auto tab = std::make_shared<GridTab>(
            title, resources.LoadSprite("icons/" + title), [this](int32_t z) { ChangePart(z); },
            [this](int32_t z) { return IsSelectedPart(z); }, std::move(images));
        tabViewController->AddTab(tab, changeTab);
    }
    if (layer.isColorizeManager()) {
        auto tab =
            std::make_shared<PaletteTab>(title, resources.LoadSprite("icons/" + title + "_fill"), &layer,
                                         colorPicker, [this](const std::string& tag) { PaletteTag = tag; });
        tabViewController->AddTab(tab, changeTab);
    }
}

// ================================================================ editing

void Layers::changeLayer(const std::string& layer) {
    Layer* found = layersDictionary.Find(layer);
    if (!found) {
        engine::Debug::LogWarning("changeLayer: there is no layer titled \"" + layer + "\"");
        return;
    }
    currentLayer = found;
}

void Layers::ChangePart(int32_t z) {
    if (!currentLayer) return;
    const int32_t unlocked = Catalogue::UnlockedCount(currentLayer->GetTitle());
    const bool background = Catalogue::IsBackground(currentLayer->GetTitle());
    if (background && z == 0) {
        engine::NativeShare* share = engine::Platform::Get().share;
        if (!share) {
            engine::Debug::LogWarning("No sharing plugin: the gallery picker is not available");
            return;
        }
        std::weak_ptr<bool> token = alive;
        share->PickImage(1.0f, engine::Input::mousePosition(),
                         [this, token](const std::string& reason, engine::TexturePtr image) {
                             auto live = token.lock();
                             if (!live || !*live) return;
                             CustomBackgroundSelected(reason, image);
                         });
        return;
    }
    const int32_t n = background ? z - 1 : z;
    if (n < unlocked) {
        currentLayer->SetPart(n);
        RecordChange();
    } else if (UnlockPanel) {
        UnlockPanel->SetActive(true);
    }
}

bool Layers::IsSelectedPart(int32_t z) const {
    if (!currentLayer) return false;
    if (Catalogue::IsBackground(currentLayer->GetTitle()))
        return z == 0 ? currentLayer->IsSelected(Layer::kCustomImage) : currentLayer->IsSelected(z - 1);
    return currentLayer->IsSelected(z);
}

void Layers::CustomBackgroundSelected(const std::string& _reason, const engine::TexturePtr& _image) {
    Layer* background = layersDictionary.Find(kBackground);
    bool shown = false;
    bool unusable = !_image && !IsCancel(_reason);
    if (_image && background) {
        if (_image->width() > 0 && _image->height() > 0) {
            engine::TexturePtr picture = _image->ResizedBilinear(kBackgroundSide, kBackgroundSide);
            picture->name = _image->name;
            picture->Apply();
            shown = background->SetCustomImage(picture);
        } else {
            unusable = true;
        }
    }
    if (!shown) {
        if (unusable)
            engine::Debug::Log("The picked picture cannot be used: " + (_reason.empty() ? "empty" : _reason));
        // A cancelled or unusable pick leaves the background as it was (a
        // photo chosen earlier included); only a background left with nothing
        // to show gets its first part. On an optional background a second
        // SetPart(0) would take part 0 off again.
        if (background && !background->GetImage() && !background->IsSelected(0)) background->SetPart(0);
    }
    SaveAvatar("");
    UpdateSelectedMarks();
    RecordChange();
    // Last, so that a missing text can cost the user the message but never the
    // background or the save.
    if (unusable) ShowLocalisedToast(Keys::imagefailed);
}

void Layers::changeColor(engine::Color c) {
    if (PaletteTag.empty()) return;
    changeColor(PaletteTag, c);
    // The colours of one drag across the picker are one step.
    RecordChange("colour " + PaletteTag);
}

void Layers::EndColorChange() {
    history.CloseGroup();
}

void Layers::changeColor(const std::string& tag, engine::Color c) {
    for (Layer& layer : layersDictionary) layer.SetColor(tag, c);
}

namespace {

// The engine's own random source, for the random avatar button.
class EngineDraws : public RandomDraws {
  public:
    int Range(int minInclusive, int maxExclusive) override {
        return engine::Random::Range(minInclusive, maxExclusive);
    }
    float value() override { return engine::Random::Range(0.0f, 1.0f); }
};

}  // namespace

void Layers::RandomAvatar() {
    ShowInterstitial();
    EngineDraws draws;
    FillRandomly(draws);
    HideMenuPanel();
    UpdateSelectedMarks();
    RecordChange();
}

void Layers::SeededAvatar(const std::string& seed) {
    SeededRandom draws(seed);
    FillRandomly(draws);
    UpdateSelectedMarks();
    RecordChange();
}

void Layers::FillRandomly(RandomDraws& draws) {
    ClearAvatar();
    for (Layer& layer : layersDictionary) {
        // A layer that may be empty is filled on a coin flip: optional extras
        // (glasses, beards, hats) then appear on about half of the random
        // avatars, and no optional layer is favoured over another. The flag
        // keeps the last draw; nothing sets it back afterwards.
        layer.ChangeVisible(!layer.isNullable() || draws.value() < kRandomFillProbability);
        if (layer.isVisible()) layer.SetPart(draws.Range(0, layer.Size()));
        if (layer.isColorize()) {
            const float r = draws.value();
            const float g = draws.value();
            const float b = draws.value();
            changeColor(layer.GetTag(), engine::Color(r, g, b, 1));
        }
    }
}

void Layers::ClearAvatar() {
    for (Layer& layer : layersDictionary) layer.Clear();
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    UpdateSelectedMarks();
}

void Layers::ResetLayer() {
    if (currentLayer) currentLayer->Reset();
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    HideMenuPanel();
    UpdateSelectedMarks();
    RecordChange();
}

void Layers::ResetAvatar() {
    for (Layer& layer : layersDictionary) layer.Reset();
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    HideMenuPanel();
    UpdateSelectedMarks();
    RecordChange();
}

void Layers::UnlockAll() {
    for (Layer& layer : layersDictionary) layer.UnlockAll();
    // The unlock was earned (a video watched, a game won): keep it even if the app dies next.
    engine::Platform::Prefs().Save();
    if (tabViewController && tabViewController->tableViewController)
        tabViewController->tableViewController->OnAllUnlocked();
}

void Layers::UpdateProgress(float x) {
    if (exporter) exporter->SetActive(x < 1);
    if (TransformProgressBar) TransformProgressBar->localScale = {x, 1, 1};
}

void Layers::UpdateSelectedMarks() {
    if (tabViewController) tabViewController->updateSelected();
}

void Layers::HideMenuPanel() {
    if (menuPanel) menuPanel->SetActive(false);
}

// ================================================================ layout

engine::Vector2 Layers::ScreenSize() const {
    engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    if (!e) e = engine::Engine::Current();
    if (!e) return {0, 0};
    return {static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight)};
}

float Layers::CanvasScale() const {
    if (!canvas || !canvas->gameObject()) return 1;
    const float s = canvas->rectTransform().localScale.y;
    return s > 0 ? s : 1;
}

int Layers::CalculateBannerHeight(float dpi, int screenHeight) {
    // Density buckets of 160 dpi, rounded half to even as the phone SDKs do.
    const int d = static_cast<int>(std::nearbyint(dpi / 160.0f));
    const int base = screenHeight <= 400 * d ? 32 : screenHeight <= 720 * d ? 50 : 90;
    return static_cast<int>(static_cast<float>(base * d) * 1.1f);
}

int Layers::BannerStripHeight() const {
    engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    if (!e) e = engine::Engine::Current();
    if (!e) return 0;
    // A network banner that holds the strip has its own height; house banners
    // show on every platform, so where no network banner can show (the
    // desktop) the strip is kept only while one is on show.
    std::optional<int> network;
    if (adPlacements.bannerView && !adPlacements.useOfflineAds)
        network = static_cast<int>(adPlacements.bannerView->GetHeightInPixels());
    const bool houseBanner = offlineAds && offlineAds->BannerOnShow();
    return EditorLayout::BannerStripHeight(e->application().platform, e->dpi, e->screenHeight, network,
                                           houseBanner);
}

EditorLayout::Arrangement Layers::CurrentArrangement() const {
    const float s = CanvasScale();
    return layout.Arrange(ScreenSize() / s, static_cast<float>(BannerStripHeight()) / s);
}

void Layers::SetOffsetMin() {
    if (!tabViewTransform) return;
    const float bannerHeight = static_cast<float>(BannerStripHeight());
    tabViewTransform->SetOffsetMin({tabViewTransform->offsetMin().x, bannerHeight / CanvasScale()});
}

void Layers::LayoutStep() {
    // The ad timers and the banner restart stay off until the ads are started.
    adPlacements.AdTimers();
    const engine::Vector2 screen = ScreenSize();
    // The strip can come and go without the screen changing (a house banner
    // shown on the desktop, a network banner of another height): the browser
    // follows it then too, without a banner restart.
    const int strip = BannerStripHeight();
    if (screen == oldResolution) {
        if (strip != lastStripHeight) {
            lastStripHeight = strip;
            RelayOut(screen);
        }
        return;
    }
    oldResolution = screen;
    lastStripHeight = strip;
    // A banner view has the size of the screen it was made for.
    adPlacements.RestartBanner();
    RelayOut(screen);
}

void Layers::RelayOut(engine::Vector2 screen) {
    if (!tabViewTransform) return;

    // The browser's rectangle comes from the arrangement: in landscape it ends
    // where the avatar's side of the screen begins, in portrait where the
    // avatar square above it ends. Its lower edge is SetOffsetMin's.
    const float s = CanvasScale();
    const engine::Vector2 canvasSize = screen / s;
    const EditorLayout::Arrangement arrangement = CurrentArrangement();
    const bool canUpdateTab = tabViewController && tabViewController->GetTabsNum() > 0;
    if (arrangement.landscape) {
        tabViewTransform->anchorMax = {1, 1};
        tabViewTransform->SetOffsetMax(
            {arrangement.browser.xMax() - canvasSize.x, tabViewTransform->offsetMax().y});
    } else {
        tabViewTransform->anchorMax = {1, canvasSize.y > 0 ? arrangement.browser.yMax() / canvasSize.y : 0};
        tabViewTransform->SetOffsetMax({0, tabViewTransform->offsetMax().y});
    }
    if (canUpdateTab) tabViewController->UpdateTab(arrangement.columns);
    SetOffsetMin();
}

// ================================================================ other subsystems

void Layers::SaveAvatar(const std::string& fileToSave) {
    AvatarFile::SaveAvatar(*this, fileToSave);
}

bool Layers::LoadAvatar(bool manual, const std::string& file) {
    const bool applied = AvatarFile::LoadAvatar(*this, manual, file);
    // A slot the user loads is a step; the editor's own reloads (start-up,
    // the end of an export) give back the avatar that was there.
    if (manual)
        RecordChange();
    else if (historyStarted) {
        history.Rebase(AvatarSnapshot::Take(layersDictionary));
        onHistoryChanged.Invoke();
    }
    return applied;
}

// The compositor builds the picture from the layers, not from the screen, so no camera is passed.
void Layers::ExportAvatar() {
    StartCoroutine(TransparencyCapture::Screenshot(
        this, canvas, nullptr, loadedParts, false, [this](float x) { UpdateProgress(x); }, {},
        onExportSaved));
}

void Layers::ExportAvatarWith(const ExportChoices& choices) {
    StartCoroutine(TransparencyCapture::Screenshot(
        this, canvas, nullptr, loadedParts, false, [this](float x) { UpdateProgress(x); }, choices));
}

void Layers::ShareAvatar() {
    StartCoroutine(TransparencyCapture::Share(this, canvas, nullptr, loadedParts,
                                              [this](float x) { UpdateProgress(x); }));
}

// ================================================================ undo and redo

void Layers::RecordChange(const std::string& group) {
    if (!catalogueBuilt) return;
    history.Record(AvatarSnapshot::Take(layersDictionary), group);
    onHistoryChanged.Invoke();
}

void Layers::Undo() {
    // The export works on the layers in steps and restores them at its end.
    if (exporter && exporter->activeSelf()) return;
    // A change that reached the layers without being recorded is undone first.
    RecordChange();
    if (const AvatarSnapshot* snapshot = history.Undo()) ShowSnapshot(*snapshot);
    onHistoryChanged.Invoke();
}

void Layers::Redo() {
    if (exporter && exporter->activeSelf()) return;
    RecordChange();
    if (const AvatarSnapshot* snapshot = history.Redo()) ShowSnapshot(*snapshot);
    onHistoryChanged.Invoke();
}

void Layers::ShowSnapshot(const AvatarSnapshot& snapshot) {
    snapshot.Restore(layersDictionary);
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    UpdateSelectedMarks();
    // An open palette shows the colour its key has now (the palette's layer is the current one).
    if (colorPicker && colorPicker->isShown() && currentLayer && !PaletteTag.empty())
        colorPicker->Show(currentLayer->GetColor(PaletteTag));
}

// ================================================================ ads

engine::Engine* Layers::EngineOf() const {
    engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    return e ? e : engine::Engine::Current();
}

AdPlacements::Editor Layers::AdEditor() {
    AdPlacements::Editor e;
    e.offlineAds = [this] { return offlineAds; };
    e.menuShown = [this] { return MenuShown(); };
    e.bannerHeight = [this] {
        const engine::Engine* en = EngineOf();
        return en ? CalculateBannerHeight(en->dpi, en->screenHeight) : 0;
    };
    e.canvasScale = [this] { return CanvasScale(); };
    e.screenSize = [this] { return ScreenSize(); };
    e.bannerId = [this] { return ANDROIDbannerId; };
    e.interstitialId = [this] { return ANDROIDinterstitialId; };
    e.SetOffsetMin = [this] { SetOffsetMin(); };
    return e;
}

bool Layers::MenuShown() const {
    return menuPanel && menuPanel->activeSelf();
}

void Layers::StartAds() {
    adPlacements.StartAds();
}

void Layers::RequestBanner(engine::AdPosition position) {
    adPlacements.RequestBanner(position);
}

void Layers::ShowBanner() {
    adPlacements.ShowBanner();
}

void Layers::HideBanner() {
    adPlacements.HideBanner();
}

void Layers::ShowInterstitial() {
    adPlacements.ShowInterstitial();
}

void Layers::RequestInterstitial() {
    adPlacements.RequestInterstitial();
}

engine::AdPosition Layers::GetAdPosition() const {
    return adPlacements.GetAdPosition();
}

void Layers::HandleOnAdFailedToLoad() {
    adPlacements.HandleOnAdFailedToLoad();
}

void Layers::HandleOnAdLoaded() {
    adPlacements.HandleOnAdLoaded();
}

void Layers::HandleOnAdOpening() {
    adPlacements.HandleOnAdOpening();
}
