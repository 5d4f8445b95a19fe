/*
 * Falls back to a folder under the working directory when SDL gives no path.
 */
#include "platform/sdl/SdlPaths.h"

#include <SDL.h>

namespace engine {

std::string DefaultDataDirectory() {
    char* p = SDL_GetPrefPath("AvatarMaker", "avatar-maker");
    if (!p) return "./avatar-data";
    std::string out = p;
    SDL_free(p);
    return out;
}

}  // namespace engine
