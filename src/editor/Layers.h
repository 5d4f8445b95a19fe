#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ads/AdPlacements.h"
#include "editor/EditorLayout.h"
#include "files/ExportChoices.h"
#include "files/SlotMenuEditor.h"
#include "localisation/Keys.h"
#include "model/AvatarHistory.h"
#include "model/Catalogue.h"
#include "model/CatalogueReader.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "model/RandomChoices.h"
#include "model/RandomFill.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "unlock/UnlockEditor.h"

class TabViewController;
class OfflineAds;

namespace pugi {
class xml_node;
}  // namespace pugi

namespace engine {
class Canvas;
class ColorPicker;
class Engine;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

// The editor controller: one component on the editor screen. It reads the
// catalogue (the image size table when created, the layer definition document
// before the first frame), owns the layers, the current layer and the
// palette's colour key, carries out the editing operations of the editor's
// buttons, grid and palette, and keeps the part browser laid out for the
// screen's orientation and clear of the banner strip.
//
// Scene references are plain pointers set by whoever assembles the editor
// scene before its first frame; any of them may be left null, and the
// operations that need one then skip that step.
//
// The controller keeps the operation names its callers use and hands the
// work to objects of their own: the catalogue reader builds the layers, the
// layout places the browser, the ad placements run the banner strip and the
// interstitials, the avatar history keeps the undo steps and the random fill
// draws random avatars.
class Layers : public engine::ComponentOf<Layers>,
               public EditorAvatar,
               public SlotMenuEditor,
               public UnlockEditor {
  public:
    // Image size table (see Catalogue, which holds it for every reader).
    using Padding = Catalogue::Padding;
    static SizeTable& paddings;

    // How many previews a layer is probed for at most.
    static constexpr int kMaxParts = CatalogueReader::kMaxParts;
    // Side of the custom background picture.
    static constexpr int kBackgroundSide = Catalogue::kBackgroundSide;
    // Probability that a random avatar fills a layer that may be empty; see RandomAvatar.
    static constexpr float kRandomFillProbability = RandomFill::kFillProbability;

    Layers() : EditorAvatar(static_cast<engine::Component&>(*this), layersDictionary, loadedParts) {}
    // Owns the layers it built and their containers: one per editor screen, never on a template.
    Layers(const Layers&) = delete;
    ~Layers() override;

    // The rules of the arrangement and the layout step's state; the scene
    // sets the sizes of its browser rows. First, because oldResolution below
    // names its field.
    EditorLayout layout;

    // Scene references and settings, in the order the editor's design lists them.
    engine::Canvas* canvas = nullptr;
    Layer* currentLayer = nullptr;
    // The screen size last laid out for (the layout's).
    engine::Vector2& oldResolution = layout.oldResolution;
    LayerDictionary layersDictionary;
    engine::GameObject* partsContainer = nullptr;
    engine::GameObject* menuPanel = nullptr;
    // The consent question: while it is on screen the banner strip stays hidden.
    engine::GameObject* consentPanel = nullptr;
    engine::GameObject* UnlockPanel = nullptr;
    engine::GameObject* menuButton = nullptr;
    engine::GameObject* shareButton = nullptr;
    engine::Image* spriteTemplate = nullptr;
    engine::GameObject* containerTemplate = nullptr;
    // Leaf layers (the ones that draw), by ascending depth: the drawing and compositing order.
    std::vector<Layer*> loadedParts;
    engine::RectTransform* tabViewTransform = nullptr;
    TabViewController* tabViewController = nullptr;
    engine::ColorPicker* colorPicker = nullptr;
    engine::GameObject* exporter = nullptr;
    OfflineAds* offlineAds = nullptr;
    // Ad unit identifiers (settings): the configured ones once the editor is created.
    std::string ANDROIDbannerId = engine::AdUnitIds{}.ANDROIDbannerId;
    std::string ANDROIDinterstitialId = engine::AdUnitIds{}.ANDROIDinterstitialId;
    std::string IOSbannerId = engine::AdUnitIds{}.IOSbannerId;
    std::string IOSinterstitialId = engine::AdUnitIds{}.IOSinterstitialId;
    // -1: no layer had new or locked content; 0: a counter was set up at this
    // start; 1: a layer other than the background has parts locked under an
    // older counter. The last layer that met a condition decides.
    int16_t HasNewContent = -1;
    // The colour key the palette edits; empty until a palette opens.
    std::string PaletteTag;
    engine::GameObject* ProgressBar = nullptr;
    engine::RectTransform* TransformProgressBar = nullptr;
    bool startAds = false;
    // Whether the start decodes what its first frame shows; a batch render,
    // which draws no frame and replaces the avatar at once, does not.
    bool decodeFirstFrame = true;
    // Run when an export has reached the gallery and its alert was dismissed
    // (the editor's screen shows the rating prompt then); may be empty.
    std::function<void()> onExportSaved;
    // The undo and redo buttons over the avatar, which the save preview leaves out too.
    engine::GameObject* historyButtons = nullptr;
    // The unlock button over the avatar (set by the unlock flow's scene), left out too.
    engine::GameObject* unlockButton = nullptr;
    // The banner strip and the interstitials: the network ad objects, the strip's state
    // (useOfflineAds, the reveal times, startAds) and the subscriptions to the ads' events.
    AdPlacements adPlacements{AdEditor()};

    // Catalogue.
    // Reads the image size table into `paddings` (skipped once it is filled).
    static void ReadSizeTable();
    // One layer from one layer element of the definition document.
    std::unique_ptr<Layer> ParseLayer(const pugi::xml_node& part) const {
        return CatalogueReader::ParseLayer(part, spriteTemplate);
    }
    // Reads the definition document and builds the layers, tabs, containers
    // and default parts. Runs once, before the first frame.
    void BuildCatalogue();
    // Whether the catalogue was read and offers parts. An editor without one
    // shows nothing of the user's avatar, so it saves nothing over it.
    bool CatalogueLoaded() const override { return catalogueLoaded; }
    bool SavedAvatarRestored() const override { return avatarRestored; }

    // Editor operations.
    void changeLayer(const std::string& layer);
    void ChangePart(int32_t z);
    bool IsSelectedPart(int32_t z) const;
    void CustomBackgroundSelected(const std::string& _reason, const engine::TexturePtr& _image);
    void changeColor(engine::Color c);
    void changeColor(const std::string& tag, engine::Color c) override;
    void RandomAvatar();
    void ClearAvatar() override;
    void ResetLayer();
    void ResetAvatar();
    void UnlockAll() override;
    void UpdateProgress(float x);
    // Keeps the part browser clear of the banner strip.
    void SetOffsetMin();
    // Re-lays the part browser out when the screen size changes.
    void LayoutStep();
    // Lays the part browser out for this screen and the banner strip as it is now.
    void RelayOut(engine::Vector2 screen);
    // Where the avatar square and the browser go on the screen as it is now
    // (canvas units); the avatar's frames follow it every frame.
    EditorLayout::Arrangement CurrentArrangement() const;
    // Height in pixels of the strip kept free for the banner (EditorLayout::BannerStripHeight).
    int BannerStripHeight() const;

    // Banner strip height in pixels for a screen density (dpi) and height (pixels).
    static int CalculateBannerHeight(float dpi, int screenHeight) {
        return EditorLayout::CalculateBannerHeight(dpi, screenHeight);
    }

    // Avatar files (see AvatarFile).
    // Writes the avatar under `fileToSave` ("" is the automatic save).
    void SaveAvatar(const std::string& fileToSave) override;
    // Reads the avatar `file`; a manual load clears the avatar first. False
    // when no document was applied.
    bool LoadAvatar(bool manual, const std::string& file) override;
    // Export and share (see TransparencyCapture): tasks on this component.
    void ExportAvatar();
    void ShareAvatar();
    // An export at another size, without the background or cut round (the
    // export sheet); the default choices give exactly ExportAvatar's picture.
    // With separate layers the export writes a folder of its own (see
    // LayeredExport) in `galleryFolder` and says where it went.
    void ExportAvatarWith(const ExportChoices& choices);
    // Where a layered export's folder goes: the gallery's folder; empty for
    // the desktop's pictures folder.
    std::filesystem::path galleryFolder;

    // Undo and redo. Every editing operation above records the avatar it left
    // (one step when it changed anything); undo and redo put a recorded
    // avatar back exactly. Nothing happens while an export runs.
    void Undo();
    void Redo();
    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    // Records the avatar as it is now. Changes under the same non-empty group
    // key make one step until another change comes or the group is closed.
    // True when that made a new step (the avatar had changed).
    bool RecordChange(const std::string& group = {});
    // The colour picker was let go: its next colour starts a step of its own.
    void EndColorChange();
    // Undo steps may come and go, or the buttons be enabled or disabled.
    engine::Event<> onHistoryChanged;

    // The random avatar that a text names: the same text gives the same
    // avatar wherever the catalogue is the same (see SeededRandom). Starts
    // from the avatar as it is, like RandomAvatar, so a fresh editor gives the
    // text's avatar file byte for byte.
    // `colors` as the Random button's choice of preset colours offers.
    void SeededAvatar(const std::string& seed, RandomColors colors = RandomColors::Any);
    // Ads (see AdPlacements). The end of the consent step starts them.
    void StartAds();
    void RequestBanner(engine::AdPosition position);
    // Show and hide the banner of the strip (the slot menu calls them too).
    void ShowBanner() override;
    void HideBanner() override;
    // Shows a loaded interstitial and loads the next; nothing before the ads are started.
    void ShowInterstitial() override;
    void RequestInterstitial();
    engine::AdPosition GetAdPosition() const;
    void HandleOnAdFailedToLoad();
    void HandleOnAdLoaded();

    // What the avatar files and the compositor see of the editor.
    void UpdateSelectedMarks() override;
    void AvatarChanged() override { RecordChange(); }
    void AvatarLoaded() override;
    std::vector<engine::GameObject*> HiddenInPreview() const override {
        return {menuButton, shareButton, historyButtons, unlockButton};
    }
    // What the unlock flow sees of the editor.
    int16_t NewContent() const override { return HasNewContent; }

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    // RandomAvatar's layers and colours, from any source of draws.
    void FillRandomly(RandomFill::Draws& draws, const RandomFill::Options& options);
    // The colour rule of a random avatar, with the colour picker's presets.
    static RandomFill::Options RandomOptions(RandomColors colors);
    // What the layout step places.
    EditorLayout::Browser LaidOutBrowser() const { return {tabViewTransform, tabViewController}; }
    // Shows a recorded avatar and brings the grid and the palette in line.
    void ShowSnapshot(const AvatarSnapshot& snapshot);
    // The tab assembly of one top-level layer.
    void AddLayerTabs(Layer& layer, const std::vector<std::string>& previews);
    // Decodes the pictures the first frame shows (the avatar's parts, the
    // grid's first screen of previews, icons) on several threads, instead of
    // one after another as the first frame draws them.
    void DecodeShownPictures();
    void ChooseCurrentLayer();
    void HideMenuPanel();
    engine::Vector2 ScreenSize() const;
    float CanvasScale() const;
    engine::Engine* EngineOf() const;
    bool MenuShown() const;
    void HandleOnAdOpening();
    // What the ad placements read of this editor.
    AdPlacements::Editor AdEditor();

    // Shared with the gallery picker's completion, which may arrive after
    // this component is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool catalogueBuilt = false;
    bool catalogueLoaded = false;
    // Set once the start has loaded the automatic save (see SavedAvatarRestored).
    bool avatarRestored = false;
    AvatarHistory history;
    // The first frame's end, by which every start-up change is made, is the
    // history's starting point.
    bool historyStarted = false;
    // Counts the history's moves, so that an offer to undo one step is not
    // taken for whatever step came after it.
    uint64_t historyMoves = 0;
    // Says `what` was done with a short toast, with an Undo action when it
    // made a step (`undoable`); the clearing of the menu and the user's loads
    // act at once, and this is their way back.
    void AnnounceUndoable(Keys what, bool undoable);
};
