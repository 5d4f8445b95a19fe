#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include "platform/engine/Log.h"

namespace engine {

bool SdlClipboard::SetText(const std::string& utf8) {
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

std::optional<std::string> SdlClipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

}  // namespace engine
