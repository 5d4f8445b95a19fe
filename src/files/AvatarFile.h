#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Task.h"
#include "platform/engine/Texture.h"

class EditorAvatar;

namespace engine {
class FolderLock;
}

// Saving and loading an avatar: the files named after a save name N in the
// persistent data directory. N + ".avatar" is a small JSON document with the
// selected parts of every visible top-level layer and the colour of every
// colour key; N + ".avatarPreview" is a small RGB picture of the screen for the
// slot menu (not for the automatic save); N + "_bg.bg" is the gallery picture
// the background shows, while it shows one.
//
// The document is written piece by piece with a fixed layout, so the same
// avatar always gives the same bytes, and numbers always use "." whatever the
// device language. Reading goes the other way round with a real JSON reader
// and trusts nothing: a file that is not JSON changes nothing, and an entry
// that does not make sense is skipped with a log line while the others load.
//
// The document and the background picture are replaced together (see
// FileStore::ReplaceTogether), so a failed save (full disk, no permission)
// leaves the earlier pair as it was, and a kill at any moment leaves the
// earlier pair or the new one once the interrupted save is settled, which
// every load does first. A failure is logged and reported with a toast.
class AvatarFile {
  public:
    static constexpr const char* kAutoSave = "autoSave";
    // Avatar documents are a few kilobytes; anything far larger is not one.
    static constexpr size_t kMaxDocumentBytes = size_t{1} << 20;

    // Saves the avatar under `fileToSave` ("" is the automatic save "autoSave",
    // which writes no preview and shows no toast). True when the document (and
    // the background picture it needs) reached the disk.
    static bool SaveAvatar(EditorAvatar& layers, const std::string& fileToSave);
    // Completes or undoes a save of `name` that was interrupted (see above).
    static void RecoverInterruptedSave(const std::string& name);
    // The same for every save name that has staged files; run at start.
    static void RecoverInterruptedSaves();
    // Loads `file` + ".avatar". A manual load clears the avatar first, so every
    // listed part is set rather than toggled (the editor says that it loaded,
    // with a way to undo it). A file
    // that cannot be read or is no avatar document changes nothing and is
    // reported to the user; a damaged automatic save is first moved aside to
    // "autoSave.avatar.damaged", so that the next automatic save does not
    // destroy what it still holds.
    // False when no document was applied: there is none under that name (a
    // manual load still clears), or it could not be read or is no avatar
    // document (nothing changes).
    static bool LoadAvatar(EditorAvatar& layers, bool manual, const std::string& file);

    // The document text for the editor's current avatar. `customBackground`,
    // when given, receives the picture the background shows (or null).
    static std::string BuildDocument(const EditorAvatar& layers,
                                     engine::TexturePtr* customBackground = nullptr);
    // Applies a document's text to the editor, as a load of `file` does after
    // reading it (`file` names the background picture file). False, with
    // nothing changed, when the text is not an avatar document at all.
    // `background`, when given, is the picture a custom-background marker
    // shows instead of the file's (null: the background takes part 0).
    static bool ApplyDocument(EditorAvatar& layers, const std::string& text, const std::string& file,
                              bool manual, const engine::TexturePtr* background = nullptr);

    // Avatar files anywhere on the computer, as the user opens and saves them
    // through the file chooser: the document, and beside it, while the
    // background shows the user's picture, that picture as the file's stem +
    // "_bg.bg" (the slot files' layout, so a slot's files can be opened too).
    //
    // Opening goes through the same careful reading as a slot, and more: a
    // file that is too large, unreadable, not JSON, or not an avatar document
    // (an object with a "parts" and a "colors" list) is refused with nothing
    // changed; `why` says what was wrong. A manual load otherwise (cleared
    // first); the caller tells the editor (EditorAvatar::AvatarLoaded).
    static bool OpenAvatarFile(EditorAvatar& layers, const std::filesystem::path& path, std::string* why);
    // Applies a document as an opened file is applied: a manual load, after
    // which exactly the layers the document lists count as shown, as they did
    // where it was saved (a random avatar leaves its marks on optional layers,
    // which a slot load keeps), so that saving it again writes the same file.
    static bool ApplyOpenedDocument(EditorAvatar& layers, const std::string& text, const std::string& name,
                                    const engine::TexturePtr* background);
    // Writes the avatar's document (and picture) to `path`, the two replaced
    // together as the data folder's pair is (OpenAvatarFile settles a save a
    // kill interrupted). False, with `why`, when a file could not be written
    // or the target is not a file (a device, a FIFO, a folder).
    static bool SaveAvatarFile(const EditorAvatar& layers, const std::filesystem::path& path,
                               std::string* why);
    // "dir/name.avatar" -> "dir/name_bg.bg".
    static std::filesystem::path BackgroundFileBeside(const std::filesystem::path& avatar);

    // "0, 7": part numbers separated by comma and space; "" for none.
    static std::string PrintArray(const std::vector<int32_t>& array);
    // "[0.5019608, 0.2509804, 0, 1]": red, green, blue, alpha.
    static std::string ColorToArray(engine::Color c);

    // The save preview: the square of the screen that holds the avatar, taken
    // at the end of this frame without the menu and share buttons, shrunk to a
    // fifth, encoded at the end of the next frame and written at the end of the
    // one after. Runs on the editor and ends with it.
    static engine::Task SaveAvatarImage(EditorAvatar* layers, std::string path);

  private:
    // Avatar files anywhere are saved and settled under the data folder's
    // lock (none without a file store), so that copies of the program take
    // turns without a lock file in the user's folder.
    static std::unique_ptr<engine::FolderLock> LockOutsideFiles();
    static void LoadCustomBackground(EditorAvatar& layers, const std::string& file);
    // A saved avatar that cannot be loaded at all: logged, and the user told.
    static void Refuse(const std::string& file, const std::string& why);
    static void ShowBackground(EditorAvatar& layers, engine::TexturePtr picture);
};
