/*
 * Locates folders for a desktop program: packaged data from the binary's own location, state and
 * cache from environment variables with the home folder as fallback. An empty path means not
 * found, so callers test for it.
 */
#include "platform/services/DesktopFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace engine::DesktopFolders {
namespace {

namespace fs = std::filesystem;

fs::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

fs::path BaseFolder(const char* variable, const fs::path& fallback) {
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute())
        return value;
    const fs::path home = Home();
    // Joining an empty home would give a relative path such as ".cache", which lands in the
    // working directory.
    return home.empty() ? fs::path() : home / fallback;
}

// A pack always has its layer definition document.
bool HoldsPack(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "xml" / "avatar.xml", ec);
}

}  // namespace

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : binary.parent_path();
}

fs::path PackagedData(const fs::path& programFolder, const fs::path& installedRelative) {
    if (programFolder.empty()) return {};
    // The installed place wins over "assets". With /opt/x/bin and ../share/x, the pack is returned
    // as /opt/x/share/x.
    for (const fs::path& candidate : {programFolder / installedRelative, programFolder / "assets"})
        if (HoldsPack(candidate)) return candidate.lexically_normal();
    return {};
}

fs::path StateHome() {
    return BaseFolder("XDG_STATE_HOME", fs::path(".local") / "state");
}

fs::path CacheHome() {
    return BaseFolder("XDG_CACHE_HOME", ".cache");
}

}  // namespace engine::DesktopFolders
