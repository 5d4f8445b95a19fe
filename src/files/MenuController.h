#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "files/PreviewDecoder.h"
#include "localisation/Keys.h"
#include "localisation/RegionalFormat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"
#include "platform/services/ImageCodec.h"

class SlotMenuEditor;

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// The editor screen's menu: the panel of menu buttons that the menu button
// opens and closes, and the save and load window with one button per
// numbered slot. Slot n (from 1) is the save name "slot" + n and the n-th
// child of `saveLoadSlots`, so that container holds the slot buttons and
// nothing else. Each slot button shows its save preview, or the date and time
// of its last save in the device's regional forms, or the empty-slot text;
// in load mode an empty slot cannot be pressed.
//
// It also owns the device back key for the editor screen: each press closes
// the topmost open thing (mini-game, unlock panel, window, menu; nothing
// while an export runs) and, with nothing open, quits the app.
//
// Scene references are set before the component wakes (the scene builds its
// object inactive and shows it once they are set); any of them may be null,
// and the steps that need one are skipped.
class MenuController : public engine::ComponentOf<MenuController> {
  public:
    // Slots at a first start.
    static constexpr int kDefaultSlots = 10;
    // Slots in the authoring environment on a Windows desktop.
    static constexpr int kAuthoringSlots = 20;
    // The stored count only ever grows from 10, two at a time; a stored value
    // beyond this one is damage, and creating that many buttons would stall
    // the start.
    static constexpr int kMaxSlots = 1000;
    static constexpr const char* kSlotsCountKey = "SlotsCount";
    // Save previews are a fifth of the screen's shorter side; a file far
    // beyond that is not one and is not decoded.
    static constexpr engine::DecodeLimits kPreviewLimits{size_t{4} << 20, 1024, 1024 * 1024};

    MenuController() = default;
    // Lives on the editor screen itself, never on a template.
    MenuController(const MenuController&) = delete;
    ~MenuController() override;

    // Scene references, in the order of the menu's design.
    SlotMenuEditor* layers = nullptr;
    // A slot button: a button whose own picture shows the save preview, with
    // a text below it for the caption.
    engine::GameObject* slotTemplate = nullptr;
    // The panel of menu buttons.
    engine::GameObject* buttons = nullptr;
    engine::GameObject* saveLoadSlots = nullptr;
    engine::GameObject* saveLoadWindow = nullptr;
    // The export progress panel.
    engine::GameObject* exporter = nullptr;
    engine::GameObject* unlockPanel = nullptr;
    // The memory mini-game's root, once the screen has one.
    engine::GameObject* miniGame = nullptr;
    // The window's title, which names the mode (the save or load button's text).
    engine::Text* windowTitle = nullptr;
    // The question before a save over a filled slot: a panel over the window
    // showing the slot's save preview (or, without one, the caption with the
    // time of its save), whose two buttons the scene wires to
    // ConfirmOverwrite and CancelOverwrite. Without it a save goes at once.
    engine::GameObject* overwritePanel = nullptr;
    engine::Image* overwritePicture = nullptr;
    engine::Text* overwriteCaption = nullptr;

    // The menu button: opens or closes the menu panel (and closes the window).
    void ClickMenuButton();
    // The window's close control.
    void HideSlots();
    // The menu's load and save buttons: open the window in that mode.
    void LoadSlots();
    void SaveSlots();
    // Refreshes every slot button's picture, caption and interactable flag.
    void UpdateSlots();
    // Two more slots (an extra-slots reward): stored, created and refreshed at once.
    void UnlockMoreSlots();
    // A slot button, with its save name: saves or loads, then closes the menu.
    // A save over a slot that holds an avatar asks first (overwritePanel).
    void ClickSlotButton(const std::string& slot);
    // The question's answers: save over the slot it asked about, or keep it.
    void ConfirmOverwrite();
    void CancelOverwrite();

    bool saveMode() const { return save; }
    int SlotsCount() const { return slotsCount; }
    static std::string SlotName(int n) { return "slot" + std::to_string(n); }

    // The slot count at a start: 20 in the authoring environment on a Windows
    // desktop, else the stored count (10 when absent), kept within 10 to kMaxSlots.
    static int SlotsCountAtStart(engine::RuntimePlatform platform, bool windowsHost);
    // Whether this program runs on Windows (the authoring environment counts
    // as Windows only there).
    static constexpr bool kWindowsHost =
#if defined(_WIN32)
        true;
#else
        false;
#endif

    // The caption of a slot whose document was last written at `when`.
    std::string DateCaption(std::chrono::system_clock::time_point when);
    // The save preview of a save name as a sprite, or null (logged) when the
    // file is missing, too large or not a picture within kPreviewLimits.
    static engine::SpritePtr LoadPreview(const std::string& saveName);

  protected:
    void Awake() override;
    void Update() override;

  private:
    void CreateSlots();
    void CreateSlot(int n);
    void Close();
    void UpdateSlot(engine::GameObject& child, int n, const std::string& emptyText);
    void OpenWindow(bool saving);
    void SaveInto(const std::string& slot);
    void AskBeforeSavingOver(const std::string& slot);
    void ShowOverwritePicture();
    // The save preview of a save name for its button, decoded again only when
    // its file has changed since the last refresh (a save replaces the file,
    // so its time and size change), so that reopening a window of many slots
    // costs no decoding at all. The decoding is done off the main thread:
    // `pending` says that it runs, and `sprite` is then the older picture
    // the slot had, if any, until the new one arrives.
    struct PreviewState {
        engine::SpritePtr sprite;
        bool pending = false;
    };
    PreviewState Preview(const std::string& saveName);
    // Takes the previews decoded since the last frame and refreshes their slots.
    void ShowDecodedPreviews();

    struct CachedPreview {
        std::filesystem::file_time_type written;
        uintmax_t bytes = 0;
        engine::SpritePtr sprite;  // null: the file could not be shown
    };
    std::unordered_map<std::string, CachedPreview> previews;
    std::unique_ptr<PreviewDecoder> decoder;

    bool save = false;
    int slotsCount = kDefaultSlots;
    // The slot the open question asks about.
    std::string overwriteSlot;
    // The caption formatter for the device locale it was made for.
    std::unique_ptr<RegionalFormat> dates;
    // Shared with the slot buttons' click listeners, which may outlive this component.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
