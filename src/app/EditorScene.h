#pragma once

#include <string>

namespace engine {
class Engine;
class GameObject;
class ColorPicker;
}  // namespace engine

class Layers;
class OfflineAds;
class LocalizationUI;
class MemoryGameController;
class MenuController;
class SlotsUnlocker;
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
};

// Builds the editor screen: the avatar square, the part browser (action row,
// tab bar with its pointer, part grid, colour picker), the menu, the export
// overlay, the unlock panel with the unlock button and the memory game, and
// the banner strip at the bottom on a canvas of its own above all of them. Objects are named after the fields
// that refer to them, and labels after their localisation keys.
EditorScene BuildEditorScene(engine::Engine& engine, const EditorSceneSettings& settings = {});
