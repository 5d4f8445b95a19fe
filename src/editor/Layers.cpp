#include "editor/Layers.h"

#include "ads/OfflineAds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>

#include "browser/GridTab.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "files/AvatarFile.h"
#include "files/LayeredExport.h"
#include "files/TransparencyCapture.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/TextSlot.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/ColorPicker.h"
#include "platform/plugins/ColorPickerWidget.h"
#include "platform/plugins/NativeShare.h"
#include "platform/plugins/SceneShare.h"
#include "platform/services/ParallelDecode.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

SizeTable& Layers::paddings = Catalogue::paddings;

namespace {

const std::string kBackground = Catalogue::kBackground;

// The gallery picker reports a cancel with no picture and a reason that says
// so (or none); any other empty result means the picture itself was unusable.
bool IsCancel(const std::string& reason) {
    std::string lower = reason;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.empty() || lower.find("cancel") != std::string::npos;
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
    // A load that fails midway (memory running out) leaves an avatar that is
    // not the user's: the user is told, and no automatic save replaces theirs.
    try {
        LoadAvatar(false, "autoSave");
        avatarRestored = true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("The saved avatar could not be restored: ") + e.what() +
                                "; it is kept as it is");
        ShowLocalisedToast(Keys::loadfailed);
    }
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

void Layers::BuildCatalogue() {
    if (catalogueBuilt) return;
    catalogueBuilt = true;
    CatalogueReader reader(layersDictionary, loadedParts, HasNewContent);
    reader.spriteTemplate = spriteTemplate;
    reader.containerTemplate = containerTemplate;
    reader.containerParent = gameObject();
    reader.onLayerRead = [this](Layer& layer, const std::vector<std::string>& previews) {
        AddLayerTabs(layer, previews);
    };
    catalogueLoaded = reader.ReadDocument();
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

void Layers::RandomAvatar() {
    ShowInterstitial();
    EngineDraws source;
    RandomFill::InOrder draws(source);
    RandomFill::Options options = RandomOptions(RandomChoices::Colors());
    // The layers the user locked keep what they show.
    options.locked = [](const Layer& layer) { return RandomChoices::IsLocked(layer.GetTitle()); };
    FillRandomly(draws, options);
    HideMenuPanel();
    RecordChange();
}

void Layers::SeededAvatar(const std::string& seed, RandomColors colors) {
    // A text names the same avatar everywhere: no lock of this user's applies.
    RandomFill::Seeded draws(seed);
    FillRandomly(draws, RandomOptions(colors));
    RecordChange();
}

RandomFill::Options Layers::RandomOptions(RandomColors colors) {
    RandomFill::Options options;
    options.colors = colors;
    options.presets = [](const std::string& tag) { return engine::ColorPickerWidget::PresetsFor(tag); };
    return options;
}

void Layers::FillRandomly(RandomFill::Draws& draws, const RandomFill::Options& options) {
    RandomFill::Fill(layersDictionary, draws, options);
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    UpdateSelectedMarks();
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
    AnnounceUndoable(Keys::layercleared, RecordChange());
}

void Layers::ResetAvatar() {
    for (Layer& layer : layersDictionary) layer.Reset();
    if (engine::Platform::Get().resources) engine::Platform::Resources().UnloadUnusedAssets();
    HideMenuPanel();
    UpdateSelectedMarks();
    AnnounceUndoable(Keys::avatarcleared, RecordChange());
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
    return EditorLayout::ScreenSize(EngineOf());
}

float Layers::CanvasScale() const {
    return EditorLayout::CanvasScale(canvas);
}

int Layers::BannerStripHeight() const {
    engine::Engine* e = EngineOf();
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
    if (tabViewTransform) EditorLayout::ClearStrip(*tabViewTransform, BannerStripHeight(), CanvasScale());
}

void Layers::LayoutStep() {
    // The ad timers and the banner restart stay off until the ads are started.
    adPlacements.AdTimers();
    const engine::Vector2 screen = ScreenSize();
    switch (layout.Follow(screen, BannerStripHeight())) {
        case EditorLayout::Change::None:
            return;
        case EditorLayout::Change::Screen:
            // A banner view has the size of the screen it was made for.
            adPlacements.RestartBanner();
            break;
        case EditorLayout::Change::Strip:
            // The browser follows the strip then too, without a banner restart.
            break;
    }
    RelayOut(screen);
}

void Layers::RelayOut(engine::Vector2 screen) {
    layout.Place(LaidOutBrowser(), screen, CanvasScale(), BannerStripHeight());
}

// ================================================================ other subsystems

void Layers::SaveAvatar(const std::string& fileToSave) {
    AvatarFile::SaveAvatar(*this, fileToSave);
}

bool Layers::LoadAvatar(bool manual, const std::string& file) {
    const bool applied = AvatarFile::LoadAvatar(*this, manual, file);
    // A slot the user loads is a step; the editor's own reloads (start-up,
    // the end of an export) give back the avatar that was there.
    if (manual && applied)
        AvatarLoaded();
    else if (manual)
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
    if (choices.layers) {
        const std::filesystem::path folder = LayeredExport::NewFolderIn(
            galleryFolder.empty() ? engine::SceneShare::DefaultGalleryDir() : galleryFolder);
        StartCoroutine(LayeredExport::Run(
            LayeredExport::PlanOf(*this, choices.transparent), folder, [this](float x) { UpdateProgress(x); },
            [folder](const engine::IoResult& result) {
                if (!result) {
                    engine::Debug::LogError("The layers were not exported: " + result.error);
                    ShowLocalisedToast(Keys::savefailed);
                    return;
                }
                engine::Debug::Log("Exported the layers to " + folder.string());
                const std::string text =
                    engine::FillSlot(Local::TextOr(Keys::savedto, "{0}"), folder.string());
                if (engine::NativeShare* share = engine::Platform::Get().share) share->ShowToast(text);
            }));
        return;
    }
    StartCoroutine(TransparencyCapture::Screenshot(
        this, canvas, nullptr, loadedParts, false, [this](float x) { UpdateProgress(x); }, choices));
}

void Layers::ShareAvatar() {
    StartCoroutine(TransparencyCapture::Share(this, canvas, nullptr, loadedParts,
                                              [this](float x) { UpdateProgress(x); }));
}

// ================================================================ undo and redo

bool Layers::RecordChange(const std::string& group) {
    if (!catalogueBuilt) return false;
    const bool step = history.Record(AvatarSnapshot::Take(layersDictionary), group);
    if (step) ++historyMoves;
    onHistoryChanged.Invoke();
    return step;
}

void Layers::AvatarLoaded() {
    AnnounceUndoable(Keys::avatarloaded, RecordChange());
}

void Layers::AnnounceUndoable(Keys what, bool undoable) {
    if (!undoable) {
        ShowLocalisedToast(what);
        return;
    }
    const uint64_t moves = historyMoves;
    ShowLocalisedActionToast(what, Keys::undobutton, [this, token = std::weak_ptr<bool>(alive), moves] {
        auto live = token.lock();
        // Only the step it was offered for: after another change the button
        // would undo something else.
        if (live && *live && historyMoves == moves) Undo();
    });
}

void Layers::Undo() {
    // The export works on the layers in steps and restores them at its end.
    if (exporter && exporter->activeSelf()) return;
    // A change that reached the layers without being recorded is undone first.
    RecordChange();
    if (const AvatarSnapshot* snapshot = history.Undo()) {
        ++historyMoves;
        ShowSnapshot(*snapshot);
    }
    onHistoryChanged.Invoke();
}

void Layers::Redo() {
    if (exporter && exporter->activeSelf()) return;
    RecordChange();
    if (const AvatarSnapshot* snapshot = history.Redo()) {
        ++historyMoves;
        ShowSnapshot(*snapshot);
    }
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
    e.questionShown = [this] { return consentPanel && consentPanel->activeInHierarchy(); };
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
