#pragma once

namespace engine {
class Engine;
class GameObject;
class ColorPicker;
}  // namespace engine

class DesktopAvatarFiles;
class ExportSheet;
class Layers;
class TabViewController;
class TableViewController;

// The objects of the editor screen that the program wires to its services.
struct EditorScene {
    engine::GameObject* canvas = nullptr;
    Layers* layers = nullptr;
    TabViewController* tabViewController = nullptr;
    TableViewController* tableViewController = nullptr;
    engine::ColorPicker* colorPicker = nullptr;
    engine::GameObject* menuPanel = nullptr;
    engine::GameObject* UnlockPanel = nullptr;
    engine::GameObject* exporter = nullptr;
    // Avatar files anywhere and avatar codes; the export sheet.
    DesktopAvatarFiles* files = nullptr;
    ExportSheet* exportSheet = nullptr;
};

// Builds the editor screen: the avatar square, the part browser (action row
// with undo and redo, tab bar with its pointer, part grid, colour picker), the
// menu, the export overlay, the unlock panel and the export sheet. Objects are named after the fields that
// refer to them, and labels after their localisation keys.
EditorScene BuildEditorScene(engine::Engine& engine);
