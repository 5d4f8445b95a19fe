#pragma once

#include <string>

namespace engine {
class Engine;
class GameObject;
class ColorPicker;
}  // namespace engine

class DesktopAvatarFiles;
class ExportSheet;
class Layers;
class OfflineAds;
class LocalizationUI;
class MemoryGameController;
class MenuController;
class Rater;
class SlotsUnlocker;
class GDPR;
class InternetChecker;
class Layers;
class OfflineAds;
class PostSplashController;
class TabViewController;
class TableViewController;
class UnlockController;

// The objects of the editor screen that the program wires to its services.
struct EditorScene {
    engine::GameObject* canvas = nullptr;
    Layers* layers = nullptr;
    TabViewController* tabViewController = nullptr;
    TableViewController* tableViewController = nullptr;
    engine::ColorPicker* colorPicker = nullptr;
    engine::GameObject* menuPanel = nullptr;
    // The clear layer under the open menu that closes it on a tap outside.
    engine::GameObject* menuOutside = nullptr;
    engine::GameObject* UnlockPanel = nullptr;
    engine::GameObject* exporter = nullptr;
    LocalizationUI* localiser = nullptr;
    OfflineAds* offlineAds = nullptr;
    MenuController* menuController = nullptr;
    engine::GameObject* saveLoadWindow = nullptr;
    Rater* rater = nullptr;  // on the rating panel "RatingPanel"
    // Avatar files anywhere and avatar codes; the export sheet.
    DesktopAvatarFiles* files = nullptr;
    ExportSheet* exportSheet = nullptr;
    GDPR* gdpr = nullptr;
    engine::GameObject* gdprButton = nullptr;
    InternetChecker* internetChecker = nullptr;
    PostSplashController* postSplash = nullptr;
    engine::GameObject* LoadingScreen = nullptr;
    // The unlock flow and the memory game it starts (UnlockScene.h), and the
    // extra slots of the save and load window.
    UnlockController* unlockController = nullptr;
    engine::GameObject* MiniGame = nullptr;
    MemoryGameController* memoryGame = nullptr;
    SlotsUnlocker* slotsUnlocker = nullptr;
};

// Settings of the editor screen that come from outside the scene.
struct EditorSceneSettings {
    // Address of the house banner configuration; empty: none is looked for.
    std::string bannerConfigLink;
    // The address the connectivity watcher pings; empty: its default.
    std::string pingAddress;
    // The privacy page the consent panel links to; empty: its default.
    std::string privacyLink;
};

// Builds the editor screen: the avatar square, the part browser (action row
// with undo and redo, tab bar with its pointer, part grid, colour picker), the menu, the export
// overlay, the unlock panel with the unlock button and the memory game, the export sheet, the
// banner strip at the bottom on a canvas of its own above all of them, the consent panel above
// that, and the loading screen of the resume interstitial on top. Objects are named after the
// fields that refer to them, and labels after their localisation keys.
EditorScene BuildEditorScene(engine::Engine& engine, const EditorSceneSettings& settings = {});
