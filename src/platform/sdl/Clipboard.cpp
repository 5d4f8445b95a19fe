#include "platform/sdl/Clipboard.h"

#include <SDL.h>

#include "platform/engine/Log.h"

namespace engine {

bool SetClipboardText(const std::string& utf8) {
    // The clipboard belongs to the video subsystem; without it SDL has nowhere to put the text.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Debug::Log("No clipboard: the video subsystem is not running");
        return false;
    }
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        Debug::LogWarning(std::string("Could not copy the text to the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
