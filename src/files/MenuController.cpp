/*
 * Runs the slot window and menu panel of the editor screen by matching slot buttons to files named
 * after them. Awake settles the slot count and clones a button for each slot; a click on one leads
 * to a save, a load or the question before a save over. Opening the window stores the mode first
 * and then refreshes the slots, because the refresh reads the mode. Pictures come through a cache
 * keyed by save name: a miss starts a background decode, and Update collects the results, stores
 * them and repaints the slots or the open question that wait for them.
 */
#include "files/MenuController.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/PreviewDecoder.h"
#include "files/SlotMenuEditor.h"
#include "localisation/Local.h"
#include "localisation/RegionalFormat.h"
#include "localisation/Toast.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/FileStore.h"
#include "platform/services/Settings.h"

namespace {

// True only when the object and its parents are active, so a panel left switched on inside a
// hidden parent does not count as open.
bool Shown(const engine::GameObject* object) {
    return object && !object->isDestroyed() && object->activeInHierarchy();
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// The click listeners hold this flag weakly and test it before they touch the component, so a
// click that comes after this point does nothing.
MenuController::~MenuController() {
    *alive = false;
}

// ================================================================ start

int MenuController::SlotsCountAtStart(engine::RuntimePlatform platform, bool windowsHost) {
    // The authoring count goes ahead of the settings, so a stored count neither raises nor lowers
    // it.
    if (platform == engine::RuntimePlatform::Editor && windowsHost) return kAuthoringSlots;
    engine::Settings* settings = engine::Platform::Get().settings;
    if (!settings || !settings->HasKey(kSlotsCountKey)) return kDefaultSlots;
    const int stored = settings->GetInt(kSlotsCountKey, kDefaultSlots);
    // A stored 7 becomes 10 and a stored 5000 becomes 1000. The setting itself is left as it is;
    // UnlockMoreSlots applies the same limits when it next writes it.
    const int count = std::clamp(stored, kDefaultSlots, kMaxSlots);
    if (count != stored)
        engine::Debug::LogWarning("The stored slot count " + std::to_string(stored) + " is out of range; " +
                                  std::to_string(count) + " slots are shown");
    return count;
}

void MenuController::Awake() {
    engine::Engine* e =
        gameObject() && gameObject()->engine() ? gameObject()->engine() : engine::Engine::Current();
    // With no engine to ask, the platform counts as Desktop, which leads to the stored count and
    // not to the authoring one.
    const engine::RuntimePlatform platform = e ? e->application().platform : engine::RuntimePlatform::Desktop;
    slotsCount = SlotsCountAtStart(platform, kWindowsHost);
    CreateSlots();
}

void MenuController::CreateSlots() {
    for (int n = 1; n <= slotsCount; ++n) CreateSlot(n);
}

void MenuController::CreateSlot(int n) {
    if (!slotTemplate || !saveLoadSlots) return;
    engine::GameObject* slot = slotTemplate->Instantiate(saveLoadSlots);
    slot->name = SlotName(n);
    // The position among the children is the slot's number: ShowDecodedPreviews finds slot n as
    // child n - 1, so slots have to be created in rising order and each placed last.
    slot->SetAsLastSibling();
    slot->SetActive(true);
    engine::Button* button = slot->GetComponentInChildren<engine::Button>();
    if (!button) {
        engine::Debug::LogWarning("The slot template has no button: " + slot->name + " cannot be pressed");
        return;
    }
    // The listener keeps its own copy of the slot's name and a weak reference to the flag, so it
    // depends on neither this call's locals nor the component's lifetime.
    std::weak_ptr<bool> token = alive;
    const std::string name = slot->name;
    button->onClick.AddListener([this, token, name] {
        auto live = token.lock();
        if (live && *live) ClickSlotButton(name);
    });
}

// ================================================================ slots

std::string MenuController::DateCaption(std::chrono::system_clock::time_point when) {
    engine::Engine* e =
        gameObject() && gameObject()->engine() ? gameObject()->engine() : engine::Engine::Current();
    const std::string locale =
        e ? RegionalFormat::IcuLocale(e->application().systemLanguage, e->application().region)
          : RegionalFormat::IcuLocale("English", "US");
    // The locale is worked out on each call, but the formatter is rebuilt only when it differs, so
    // a change of language or region shows at the next refresh without a new formatter for each
    // slot.
    if (!dates || dates->locale() != locale) dates = std::make_unique<RegionalFormat>(locale);
    return dates->DateAndTime(when);
}

engine::SpritePtr MenuController::LoadPreview(const std::string& saveName) {
    if (!engine::Platform::Get().files) return nullptr;
    engine::FileStore& files = engine::Platform::Files();
    const std::string file = saveName + ".avatarPreview";
    std::string why;
    engine::DecodedImage decoded;
    if (auto full = files.FullPath(file, &why)) {
        decoded = engine::ImageCodec::DecodeFile(*full, kPreviewLimits);
        if (!decoded) why = decoded.error;
    }
    // An empty reason is the sign of success here; the texture below is used only then.
    if (!why.empty()) {
        engine::Debug::LogWarning("The save preview " + file + " cannot be shown (" + why +
                                  "); the slot shows the time of its save");
        return nullptr;
    }
    decoded.texture->name = saveName;
    return engine::Sprite::FromTexture(decoded.texture, saveName);
}

// Answers in one of three ways: the cached sprite when the file's time and size both match, a
// direct read when the file cannot be examined, or a background request. Callers check that the
// file store exists before they call.
MenuController::PreviewState MenuController::Preview(const std::string& saveName) {
    engine::FileStore& files = engine::Platform::Files();
    auto full = files.FullPath(saveName + ".avatarPreview");
    // One error code for each query: a shared one would be cleared by a successful size query,
    // hiding a failed time query.
    std::error_code timeError, sizeError;
    const auto written =
        full ? std::filesystem::last_write_time(*full, timeError) : std::filesystem::file_time_type{};
    const auto bytes = full ? std::filesystem::file_size(*full, sizeError) : 0;
    if (!full || timeError || sizeError) {
        // A file that cannot even be looked at is read here, which says why.
        previews.erase(saveName);
        return {LoadPreview(saveName), false};
    }
    auto it = previews.find(saveName);
    // An entry with a null sprite matches too, so a broken preview is decoded and logged once, not
    // at each refresh, until its file changes.
    if (it != previews.end() && it->second.written == written && it->second.bytes == bytes)
        return {it->second.sprite, false};
    if (!decoder) decoder = std::make_unique<PreviewDecoder>(kPreviewLimits);
    // The time and size travel with the request and return in the result. If the file is replaced
    // during the decode, the cached stamp no longer matches and the next refresh asks again.
    decoder->Request(saveName, *full, written, bytes);
    return {it != previews.end() ? it->second.sprite : nullptr, true};
}

void MenuController::ShowDecodedPreviews() {
    if (!decoder) return;
    engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    std::vector<PreviewDecoder::Result> done =
        decoder->TakeFinished(e && e->application().waitForBackgroundWork);
    if (done.empty()) return;
    for (PreviewDecoder::Result& result : done) {
        engine::SpritePtr sprite;
        if (result.texture) {
            sprite = engine::Sprite::FromTexture(result.texture, result.saveName);
        } else {
            engine::Debug::LogWarning("The save preview " + result.saveName +
                                      ".avatarPreview cannot be shown (" + result.error +
                                      "); the slot shows the time of its save");
        }
        // A failure is stored as well, with a null sprite, which lets the refresh below fall back
        // to the time of the save. All results are stored before any slot is repainted, since
        // repainting reads this cache.
        previews[result.saveName] = {result.written, result.bytes, std::move(sprite)};
    }
    // Comes before the check on the window, because the question's picture needs its refresh
    // whether or not the slots do.
    for (const PreviewDecoder::Result& result : done)
        if (result.saveName == overwriteSlot && Shown(overwritePanel)) ShowOverwritePicture();
    if (!saveLoadSlots || !Shown(saveLoadWindow)) return;
    const std::string emptyText = Local::TextOr(Keys::emptyslot, "");
    for (const PreviewDecoder::Result& result : done) {
        // "slot12" is the twelfth slot button.
        const int n = std::atoi(result.saveName.c_str() + 4);
        // A name without a number after its fourth character gives 0 and is skipped, as is a
        // number beyond the existing buttons.
        if (n >= 1 && static_cast<size_t>(n) <= saveLoadSlots->children().size())
            UpdateSlot(*saveLoadSlots->GetChild(static_cast<size_t>(n - 1)), n, emptyText);
    }
}

void MenuController::UpdateSlots() {
    if (!saveLoadSlots) return;
    // Looked up once: a table without the text costs the empty slots their
    // caption, never the refresh of the others or the load-mode lock.
    const std::string emptyText = Local::TextOr(Keys::emptyslot, "");
    int n = 0;
    for (const auto& child : saveLoadSlots->children()) {
        if (child->isDestroyed()) continue;
        UpdateSlot(*child, ++n, emptyText);
    }
}

void MenuController::UpdateSlot(engine::GameObject& child, int n, const std::string& emptyText) {
    const std::string name = SlotName(n);
    engine::Button* button = child.GetComponentInChildren<engine::Button>();
    // The same buttons serve both modes, so the lock that load mode puts on an empty slot has to
    // be lifted before the slot is judged again.
    if (button) button->interactable = true;
    engine::Image* picture = button ? button->gameObject()->GetComponent<engine::Image>() : nullptr;
    engine::FileStore* files = engine::Platform::Get().files;

    std::string caption;
    if (files && files->Exists(name + ".avatar")) {
        PreviewState preview;
        if (files->Exists(name + ".avatarPreview")) preview = Preview(name);
        if (preview.sprite || preview.pending) {
            // A preview on its way leaves the button blank (or with the older
            // picture) until it arrives, a frame or two later.
            if (picture) picture->sprite = preview.sprite;
        } else {
            // No preview, or one that cannot be shown: the time of the save
            // tells the slots apart instead. A preview that failed to decode
            // must not leave its predecessor's picture on the button either.
            if (picture && files->Exists(name + ".avatarPreview")) picture->sprite = nullptr;
            if (auto written = files->LastWriteTime(name + ".avatar")) caption = DateCaption(*written);
        }
    } else {
        caption = emptyText;
        if (!save && button) button->interactable = false;
    }
    if (engine::Text* text = child.GetComponentInChildren<engine::Text>()) text->text = caption;
}

void MenuController::OpenWindow(bool saving) {
    // Set before UpdateSlots, which decides from it whether empty slots can be pressed.
    save = saving;
    SetActive(saveLoadWindow, true);
    if (windowTitle) {
        if (auto title = Local::FindText(saving ? Keys::savebutton : Keys::loadbutton))
            windowTitle->text = std::move(*title);
    }
    UpdateSlots();
}

void MenuController::SaveSlots() {
    OpenWindow(true);
}

void MenuController::LoadSlots() {
    OpenWindow(false);
}

void MenuController::ClickSlotButton(const std::string& slot) {
    engine::FileStore* files = engine::Platform::Get().files;
    const bool stored = files && files->Exists(slot + ".avatar");
    if (save) {
        if (overwritePanel && stored)
            AskBeforeSavingOver(slot);
        else
            SaveInto(slot);
        return;
    }
    // The window disables empty slots, but the document may have gone since
    // it opened; a manual load of nothing would clear the avatar.
    const bool loaded = stored && layers && layers->LoadAvatar(true, slot);
    if (!loaded) {
        engine::Debug::LogWarning("The slot " + slot + " could not be loaded; the avatar stays as it was");
        ShowLocalisedToast(Keys::loadfailed);
    }
    // Reached after a failed load too: the message is shown and the menu closes either way.
    SetActive(buttons, false);
    SetActive(saveLoadWindow, false);
    if (layers) layers->ShowBanner();
}

void MenuController::SaveInto(const std::string& slot) {
    if (layers) layers->SaveAvatar(slot);
    // Follows the save so that the refresh looks at the files it left. A preview that finishes
    // decoding after the window has closed still enters the cache, ready for the next opening.
    UpdateSlots();
    SetActive(buttons, false);
    SetActive(saveLoadWindow, false);
    if (layers) layers->ShowBanner();
}

// Needs a non-null overwritePanel, which ClickSlotButton checks. The slot is recorded first
// because ShowOverwritePicture reads it.
void MenuController::AskBeforeSavingOver(const std::string& slot) {
    overwriteSlot = slot;
    ShowOverwritePicture();
    overwritePanel->SetActive(true);
    // Over the window that asked, whatever was built after it.
    overwritePanel->SetAsLastSibling();
}

void MenuController::ShowOverwritePicture() {
    engine::FileStore* files = engine::Platform::Get().files;
    if (overwriteSlot.empty() || !files) return;
    // As the slot's button shows it: its save preview (one on its way comes
    // a frame or two later), else the time of its save.
    PreviewState preview;
    if (files->Exists(overwriteSlot + ".avatarPreview")) preview = Preview(overwriteSlot);
    // While a decode runs the picture stays active, perhaps blank, and the caption empty. If the
    // decode fails, the call from ShowDecodedPreviews finds neither sprite nor pending work, hides
    // the picture and shows the time.
    const bool picture = preview.sprite || preview.pending;
    if (overwritePicture) {
        overwritePicture->sprite = preview.sprite;
        overwritePicture->gameObject()->SetActive(picture);
    }
    if (overwriteCaption) {
        std::string caption;
        if (!picture)
            if (auto written = files->LastWriteTime(overwriteSlot + ".avatar"))
                caption = DateCaption(*written);
        overwriteCaption->text = caption;
    }
}

void MenuController::ConfirmOverwrite() {
    // The name is taken out and the member cleared before the save, so a second confirmation finds
    // no slot and saves nothing.
    const std::string slot = std::move(overwriteSlot);
    overwriteSlot.clear();
    SetActive(overwritePanel, false);
    if (!slot.empty()) SaveInto(slot);
}

void MenuController::CancelOverwrite() {
    overwriteSlot.clear();
    SetActive(overwritePanel, false);
}

void MenuController::UnlockMoreSlots() {
    const int before = slotsCount;
    // Two more than the larger of the stored count, brought into range, and the count shown here.
    // Stored 14 with 10 shown gives 16; stored 10 with 20 shown gives 22; 999 gives 1000, and at
    // 1000 nothing is added.
    auto grant = [before](int stored) {
        return std::min(kMaxSlots, std::max(std::clamp(stored, kDefaultSlots, kMaxSlots), before) + 2);
    };
    if (engine::Settings* settings = engine::Platform::Get().settings) {
        // Granted from the count on disk, under its lock, and saved at once:
        // another copy of the program may have been rewarded meanwhile, and
        // the slots were earned (a video watched) even if the app dies next.
        slotsCount = settings->Change(kSlotsCountKey, kDefaultSlots, grant);
    } else {
        slotsCount = grant(before);
    }
    // Starts after the slots already built and may add more than two: with 10 shown and a new
    // count of 16, slots 11 to 16 are created.
    for (int n = before + 1; n <= slotsCount; ++n) CreateSlot(n);
    UpdateSlots();
}

// ================================================================ menu

void MenuController::ClickMenuButton() {
    SetActive(saveLoadWindow, false);
    if (!buttons) return;
    const bool open = !buttons->activeSelf();
    buttons->SetActive(open);
    if (!layers) return;
    if (open) {
        layers->ShowInterstitial();
        layers->HideBanner();
    } else {
        layers->ShowBanner();
    }
}

void MenuController::HideSlots() {
    // The question lies over this window, so it is withdrawn first; otherwise it would stay open
    // with its slot still recorded.
    CancelOverwrite();
    SetActive(saveLoadWindow, false);
}

// ================================================================ back key

void MenuController::Update() {
    // Runs ahead of the key test, which ends this method on frames without a press; decoded
    // previews would otherwise wait for the back key.
    ShowDecodedPreviews();
    engine::Engine* e = gameObject()->engine();
    if (!e || !e->input().GetKeyDown(engine::KeyCode::Escape)) return;
    if (Shown(miniGame)) {
        miniGame->SetActive(false);
        return;
    }
    if (Shown(unlockPanel)) {
        unlockPanel->SetActive(false);
        return;
    }
    // An export in progress cannot be left halfway.
    if (Shown(exporter)) return;
    Close();
}

void MenuController::Close() {
    // Tested from the front backwards, so one press closes one thing. The question goes through
    // CancelOverwrite and not a plain hide, since its recorded slot must be forgotten too.
    if (Shown(overwritePanel)) {
        CancelOverwrite();
    } else if (Shown(saveLoadWindow)) {
        saveLoadWindow->SetActive(false);
    } else if (Shown(buttons)) {
        buttons->SetActive(false);
    } else {
        // The engine ends the run after this frame; clearing the scene then
        // writes the automatic save.
        if (engine::Engine* e = gameObject()->engine()) e->application().quitRequested = true;
    }
}
