/*
 * Works out paths from the command line and the folders DesktopFolders reports, and creates
 * nothing on disk. An empty path from DesktopFolders means no such folder: AssetsFolder and
 * CacheFolder then fall back to another place, while LogFile passes the emptiness on to its
 * caller.
 */
#include "app/Installation.h"

#include "platform/services/DesktopFolders.h"

namespace Installation {

namespace fs = std::filesystem;

std::string AssetsFolder(const engine::CommandLine& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    const fs::path program = engine::DesktopFolders::ProgramFolder();
    const fs::path installed = AVATAR_INSTALLED_DATA;
    if (fs::path found = engine::DesktopFolders::PackagedData(program, installed); !found.empty())
        return found.string();
    // Nothing found: an installed binary lost its data, or a build tree has
    // not built its pack yet.
    return (program.filename() == "bin" ? program / installed : program / "assets")
        .lexically_normal()
        .string();
}

fs::path CacheFolder(const engine::CommandLine& options, const std::string& dataDir) {
    if (options.dataDir.empty())
        if (const fs::path cache = engine::DesktopFolders::CacheHome(); !cache.empty())
            return cache / kFolderName;
    // Reached in two cases: the data folder was named on the command line, or CacheHome came back
    // empty.
    return fs::path(dataDir) / "cache";
}

fs::path LogFile() {
    const fs::path state = engine::DesktopFolders::StateHome();
    if (state.empty()) return {};
    return state / kFolderName / (std::string(kFolderName) + ".log");
}

}  // namespace Installation
