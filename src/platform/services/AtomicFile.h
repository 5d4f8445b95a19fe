#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/IoResult.h"

namespace engine {

// Whole-file reads, and replacing writes that never leave a half-written file
// behind, shared by every store that keeps files. A write goes to a temporary
// file beside the target, is flushed and synced, and is then renamed over the
// target; the folder is synced afterwards so that the rename itself survives a
// power cut. A crash at any moment leaves either the old file or the new one,
// and a full disk leaves the old one.
//
// Each write's temporary file has a name of its own (".<target>.tmp-" and
// eight random letters or digits) and is created exclusively: an existing file
// or a link planted under that name is never opened, so a write never lands
// anywhere but in the target's folder, and two copies of the program writing
// the same target never share (and never delete) each other's temporaries.
// The rename replaces a link that stands at the target itself, rather than
// writing through it.
class AtomicFile {
  public:
    // The changes a write, move or removal makes to the disk, in the order
    // they happen, as the step hook sees them.
    enum class Step { CreateTemporary, WriteData, Rename, Remove };
    // Called before each step with the path it is about to touch. A non-zero
    // result (an errno value) makes that step fail as if the system had
    // refused it. For tests: a full disk, a failing rename, or a process
    // killed at one exact moment.
    using StepHook = std::function<int(Step, const std::filesystem::path&)>;
    static void SetStepHook(StepHook hook);

    static IoResult Write(const std::filesystem::path& target, std::span<const uint8_t> bytes);
    // The same for a file that must not exist yet: the complete file takes the
    // name only if nothing stands there, never replacing what another writer
    // (a second copy of the program) put there a moment before. When the name
    // is taken, `taken` is set and nothing is written.
    static IoResult WriteNew(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                             bool* taken = nullptr);
    // Whether files can be made in `folder`: a file is created there (as a
    // write's temporary is) and deleted again.
    static IoResult CheckWritable(const std::filesystem::path& folder);
    // Renames within one file system, replacing `to`, and syncs the folders involved.
    static IoResult Move(const std::filesystem::path& from, const std::filesystem::path& to);
    // Deletes a file (a link itself, never what it points to) and syncs its
    // folder; a file that is not there is no failure.
    static IoResult Remove(const std::filesystem::path& file);
    // The whole content of a regular file; nothing (and `error` set) when it is
    // missing, not a regular file, unreadable, or larger than `maxBytes`, which
    // is checked before anything is read.
    static std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& file,
                                                       std::string* error = nullptr,
                                                       size_t maxBytes = std::numeric_limits<size_t>::max());

    // Whether a file name is one of the temporary files a write makes, or the
    // fixed "<target>.tmp" that earlier versions of the app used.
    static bool IsTemporaryName(std::string_view fileName);
    // The target a write's temporary file was made for (".a.png.tmp-x1y2z3w4"
    // -> "a.png"); nothing for any other name.
    static std::optional<std::string> TemporaryTarget(std::string_view fileName);
    // Deletes the temporary files in `folder`, and up to two folders below
    // it, that are older than `olderThan`: left behind by a crash, since a
    // write renames or deletes its temporary within moments. Younger ones may
    // belong to a write of another copy of the program that is still under
    // way. Returns how many were deleted.
    static int RemoveLeftoverTemporaries(const std::filesystem::path& folder, std::chrono::seconds olderThan);
    // The same in one folder only (not below it), for the temporaries whose
    // target `ours` accepts: a folder shared with other programs (the
    // pictures) is cleaned only of what this program's writes leave.
    static int RemoveLeftoverTemporaries(const std::filesystem::path& folder, std::chrono::seconds olderThan,
                                         const std::function<bool(std::string_view target)>& ours);

  private:
    static IoResult WriteThrough(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                 bool exclusive, bool* taken);
    static IoResult SyncFolder(const std::filesystem::path& folder);
};

}  // namespace engine
