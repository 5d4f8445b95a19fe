#include "platform/engine/Application.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace Application {
static ApplicationInfo& A() {
    return Engine::Current()->application();
}
const std::string& persistentDataPath() {
    return A().persistentDataPath;
}
RuntimePlatform platform() {
    return A().platform;
}
const std::string& systemLanguage() {
    return A().systemLanguage;
}
const std::string& region() {
    return A().region;
}
const std::string& identifier() {
    return A().identifier;
}
void Quit() {
    A().quitRequested = true;
}
void OpenURL(const std::string& url) {
    A().openedUrls.push_back(url);
    if (A().urlOpener) A().urlOpener(url);
}
}  // namespace Application

const std::vector<std::string>& SystemLanguageNames() {
    static const std::vector<std::string> names = {"Afrikaans",
                                                   "Arabic",
                                                   "Basque",
                                                   "Belarusian",
                                                   "Bulgarian",
                                                   "Catalan",
                                                   "Chinese",
                                                   "Czech",
                                                   "Danish",
                                                   "Dutch",
                                                   "English",
                                                   "Estonian",
                                                   "Faroese",
                                                   "Finnish",
                                                   "French",
                                                   "German",
                                                   "Greek",
                                                   "Hebrew",
                                                   "Hungarian",
                                                   "Icelandic",
                                                   "Indonesian",
                                                   "Italian",
                                                   "Japanese",
                                                   "Korean",
                                                   "Latvian",
                                                   "Lithuanian",
                                                   "Norwegian",
                                                   "Polish",
                                                   "Portuguese",
                                                   "Romanian",
                                                   "Russian",
                                                   "SerboCroatian",
                                                   "Slovak",
                                                   "Slovenian",
                                                   "Spanish",
                                                   "Swedish",
                                                   "Thai",
                                                   "Turkish",
                                                   "Ukrainian",
                                                   "Vietnamese",
                                                   "ChineseSimplified",
                                                   "ChineseTraditional",
                                                   "Unknown"};
    return names;
}

RuntimePlatform ParsePlatform(const std::string& name, bool* ok) {
    if (ok) *ok = true;
    if (name == "android") return RuntimePlatform::Android;
    if (name == "ios") return RuntimePlatform::IPhonePlayer;
    if (name == "desktop") return RuntimePlatform::Desktop;
    if (name == "editor") return RuntimePlatform::Editor;
    if (ok) *ok = false;
    return RuntimePlatform::Desktop;
}

}  // namespace engine
