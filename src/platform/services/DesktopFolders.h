#pragma once

#include <filesystem>
#include <string_view>

namespace engine::DesktopFolders {

// The folder holding the running program's binary; empty where the system
// does not say.
std::filesystem::path ProgramFolder();

// The packaged data of a program in `programFolder`: an installed program
// keeps it at `installedRelative` from its binary (share/NAME beside bin/),
// a build tree in `assets` beside the binary. Being relative to the binary,
// a prefix that was moved or unpacked elsewhere still finds its data. Empty
// when neither holds a pack.
std::filesystem::path PackagedData(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& installedRelative);

// The user's base folders of the XDG base directory rules: the variable's
// value when it is an absolute path (relative ones are to be ignored), else
// the default below the home folder. Empty without a home folder.
std::filesystem::path StateHome();  // XDG_STATE_HOME, else ~/.local/state
std::filesystem::path CacheHome();  // XDG_CACHE_HOME, else ~/.cache

}  // namespace engine::DesktopFolders
