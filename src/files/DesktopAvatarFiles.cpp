/*
 * Moves avatars between the editor and the world outside the slot files: document files picked in
 * a chooser, and codes and pictures on the clipboard. The public methods check for the plugin they
 * need and hand the work to AvatarFile, AvatarCode or AvatarPicture, then tell the user the
 * outcome with a toast. Chooser and clipboard picture answers come back through callbacks, which
 * first check the shared alive_ flag, because this object may be gone by then. Opening a file and
 * pasting a code both end in the editor's AvatarLoaded, called only once a document has been
 * applied.
 */
#include "files/DesktopAvatarFiles.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <optional>

#include "files/AvatarCode.h"
#include "files/AvatarDescription.h"
#include "files/AvatarFile.h"
#include "files/AvatarPicture.h"
#include "files/ExportChoices.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "model/Catalogue.h"
#include "model/EditorAvatar.h"
#include "model/Layer.h"
#include "model/LayerDictionary.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextSlot.h"
#include "platform/plugins/FileChooser.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/Clipboard.h"

namespace {

// The key's own name goes along as the fallback text.
std::string Text(Keys key) {
    return Local::TextOr(key, std::string(KeyName(key)));
}

// Without a share plugin the message is dropped, so callers need no check of their own.
void Toast(const std::string& text) {
    if (engine::NativeShare* share = engine::Platform::Get().share)
        share->ShowToast(text, engine::NativeShare::ToastLength::Long);
}

// Damaged leaves the switch and shares the final return, which also gives an unlisted value a
// text.
Keys RefusalText(AvatarCode::Refusal refusal) {
    switch (refusal) {
        case AvatarCode::Refusal::NotACode:
            return Keys::codenone;
        case AvatarCode::Refusal::OtherVersion:
            return Keys::codeversion;
        case AvatarCode::Refusal::OtherCatalogue:
            return Keys::codecatalogue;
        case AvatarCode::Refusal::Damaged:
            break;
    }
    return Keys::codedamaged;
}

// Goes byte by byte. The cast to unsigned char is needed because tolower is undefined for the
// negative values a plain char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Looks at the name alone, in any letter case; the file need not exist or hold an avatar.
bool DesktopAvatarFiles::IsAvatarFile(const std::filesystem::path& path) {
    return Lower(path.extension().string()) == kExtension;
}

void DesktopAvatarFiles::Update() {
    if (engine::FileChooser* chooser = engine::Platform::Get().fileChooser) chooser->Poll();
}

bool DesktopAvatarFiles::Busy() const {
    engine::FileChooser* chooser = engine::Platform::Get().fileChooser;
    return chooser && chooser->pending();
}

void DesktopAvatarFiles::OpenWithChooser() {
    engine::FileChooser* chooser = engine::Platform::Get().fileChooser;
    if (!chooser || !chooser->available()) {
        Toast(Text(Keys::nofilechooser));
        return;
    }
    if (Busy()) return;
    // The callback holds the flag weakly and tests it before it touches `this`. An empty answer
    // means that no file was chosen, which ends quietly without a toast.
    chooser->Choose(engine::FileChooser::Mode::Open, Text(Keys::openavatarbutton), kExtension, "",
                    [this, token = std::weak_ptr<bool>(alive_)](std::optional<std::filesystem::path> file) {
                        auto live = token.lock();
                        if (!live || !*live || !file) return;
                        OpenFile(*file);
                    });
}

void DesktopAvatarFiles::SaveWithChooser() {
    engine::FileChooser* chooser = engine::Platform::Get().fileChooser;
    if (!chooser || !chooser->available()) {
        // Nowhere to ask: the file goes to the pictures folder under a new name.
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
        // The error is not acted on here: if the folder cannot be made, SaveFile fails and shows
        // its own toast.
        std::error_code ec;
        std::filesystem::create_directories(fallbackFolder, ec);
        // Two saves within one second get names of their own.
        std::filesystem::path path = fallbackFolder / ("Avatar " + std::string(stamp) + kExtension);
        // symlink_status looks at the name itself without following it, so even a link that leads
        // nowhere counts as taken. The numbering starts at 2, as the plain name was the first.
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)); ++n)
            path = fallbackFolder / ("Avatar " + std::string(stamp) + " " + std::to_string(n) + kExtension);
        if (SaveFile(path)) Toast(engine::FillSlot(Text(Keys::nofilechoosersaved), path.string()));
        return;
    }
    if (Busy()) return;
    chooser->Choose(engine::FileChooser::Mode::Save, Text(Keys::saveavatarbutton), kExtension, kSuggestedName,
                    [this, token = std::weak_ptr<bool>(alive_)](std::optional<std::filesystem::path> file) {
                        auto live = token.lock();
                        if (!live || !*live || !file) return;
                        // Only success is announced here, since SaveFile has already shown a toast
                        // for each of its failures.
                        if (SaveFile(*file)) Toast(Text(Keys::avatarsaved));
                    });
}

bool DesktopAvatarFiles::OpenFile(const std::filesystem::path& path) {
    if (!editor) return false;
    std::string why;
    if (!AvatarFile::OpenAvatarFile(*editor, path, &why)) {
        Toast(Text(Keys::avatarfilebad));
        return false;
    }
    editor->AvatarLoaded();
    return true;
}

// Takes the path by value because the extension may be added to it.
bool DesktopAvatarFiles::SaveFile(std::filesystem::path path) {
    if (!editor) return false;
    // A device, a FIFO or a folder chosen as the target is no place for an
    // avatar, and neither is a name beside it ("/dev/full" must not become
    // "/dev/full.avatar").
    auto refused = [](const std::filesystem::path& target) {
        // True means refused, with the toast already shown. A name that does not exist yet passes,
        // as a new file will be made there. status follows links, so a link to a folder is refused
        // like the folder.
        std::error_code ec;
        const auto status = std::filesystem::status(target, ec);
        if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return false;
        engine::Debug::LogError("The avatar is not saved: " + target.string() + " is not a file");
        Toast(Text(Keys::savenotafile));
        return true;
    };
    if (refused(path)) return false;
    // A name typed without the extension gets it, so that the file opens again.
    if (!IsAvatarFile(path)) path += kExtension;
    // Checked again because the name may have grown: "face.txt" becomes "face.txt.avatar", with
    // "face.txt_bg.bg" beside it. The first refusal ends the test, so the user sees one toast.
    if (refused(path) || refused(AvatarFile::BackgroundFileBeside(path))) return false;
    std::string why;
    if (!AvatarFile::SaveAvatarFile(*editor, path, &why)) {
        Toast(Text(Keys::savefailed));
        return false;
    }
    return true;
}

void DesktopAvatarFiles::CopyCode() {
    if (!editor) return;
    const std::string code = AvatarCode::Encode(*editor);
    // Logged before the clipboard is tried, so the code can still be found in the log when copying
    // fails.
    engine::Debug::Log("Avatar code: " + code);
    engine::Clipboard* clipboard = engine::Platform::Get().clipboard;
    if (!clipboard || !clipboard->SetText(code)) {
        Toast(Text(Keys::copyfailed));
        return;
    }
    // A phone has no keyboard to paste with: the menu's entry is the way there.
    engine::Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    const engine::RuntimePlatform platform = e ? e->application().platform : engine::RuntimePlatform::Desktop;
    const bool phone =
        platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer;
    Toast(Text(phone ? Keys::codecopiedmenu : Keys::codecopied));
}

void DesktopAvatarFiles::CopyPicture() {
    if (!editor) return;
    engine::Clipboard* clipboard = engine::Platform::Get().clipboard;
    ExportChoices choices = ExportChoices::Remembered();
    // A copy is one picture, whatever the sheet says of layers.
    choices.layers = false;
    // Reads the layers, so this belongs on the editor's thread. With nothing to show, png stays
    // empty and takes the same way out as a failed encoding.
    const AvatarPicture::Plan plan = AvatarPicture::PlanOf(editor->LeafLayers(), choices);
    std::vector<uint8_t> png;
    // The copy is the exported picture, words and all.
    if (plan.anyPicture)
        png =
            AvatarPicture::Encode(*AvatarPicture::Compose(plan, choices),
                                  AvatarDescription::Describe(editor->AvatarLayers(), !choices.transparent));
    if (!clipboard || png.empty()) {
        engine::Debug::LogWarning(!clipboard ? "No clipboard to copy the picture to"
                                             : "The picture was not copied: nothing to draw or encode");
        Toast(Text(Keys::copyfailed));
        return;
    }
    // Taken now because the next statement moves the bytes away.
    const size_t bytes = png.size();
    // The callback shares ownership of the flag, so reading it is valid even after this object is
    // gone, and it uses no member.
    clipboard->SetImage(std::move(png), "image/png", [alive = alive_, bytes](bool copied) {
        if (!*alive) return;
        if (!copied) {
            Toast(Text(Keys::copyfailed));
            return;
        }
        engine::Debug::Log("Copied the picture (" + std::to_string(bytes) + " bytes of image/png)");
        Toast(Text(Keys::picturecopied));
    });
}

bool DesktopAvatarFiles::PasteCode(const std::string& code) {
    if (!editor) return false;
    std::string why;
    // Starts as Damaged, so a failure that sets no reason still gets a fitting text.
    AvatarCode::Refusal refusal = AvatarCode::Refusal::Damaged;
    const std::optional<std::string> document = AvatarCode::Decode(*editor, code, &why, &refusal);
    if (!document) {
        engine::Debug::LogWarning("The pasted text is not an avatar code: " + why);
        Toast(Text(RefusalText(refusal)));
        return false;
    }
    // A code cannot carry the user's picture: the one on screen stays, if any.
    engine::TexturePtr picture;
    // Must come before the document is applied, because that clears the avatar and the picture
    // with it.
    if (const Layer* background = editor->AvatarLayers().Find(Catalogue::kBackground)) {
        const std::vector<int32_t> parts = background->GetCurrentParts();
        if (!parts.empty() && parts.front() == Layer::kCustomImage)
            if (engine::SpritePtr sprite = background->GetCustomImage()) picture = sprite->texture();
    }
    // The address is passed even when the picture is null: that makes a custom-background marker
    // fall back on part 0, where passing no pointer would send the load to a picture file named
    // after "code".
    if (!AvatarFile::ApplyOpenedDocument(*editor, *document, "code", &picture)) {
        Toast(Text(Keys::codedamaged));
        return false;
    }
    editor->AvatarLoaded();
    return true;
}

void DesktopAvatarFiles::PasteFromClipboard() {
    engine::Clipboard* clipboard = engine::Platform::Get().clipboard;
    const std::optional<std::string> text = clipboard ? clipboard->GetText() : std::nullopt;
    // Blank text is treated like an empty clipboard and never reaches the decoder.
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) {
        Toast(Text(Keys::codenone));
        return;
    }
    PasteCode(*text);
}

// Tests only the look of the text, so PasteCode can still refuse what passes here. The clipboard
// is read anew on each call.
bool DesktopAvatarFiles::ClipboardHoldsCode() const {
    engine::Clipboard* clipboard = engine::Platform::Get().clipboard;
    const std::optional<std::string> text = clipboard ? clipboard->GetText() : std::nullopt;
    return text && AvatarCode::LooksLikeCode(*text);
}
