/*
 * Answers the app's questions about itself and its device, and acts as the gate for addresses
 * handed to the system. The accessors and the quit request go through one helper to the current
 * engine's ApplicationInfo, so an engine must be current before they are called. Opening an
 * address first runs the check for the running platform, then either logs a refusal or records,
 * logs and passes on the address. The check that takes a platform, the language list and the
 * platform parser need no engine.
 */
#include "platform/engine/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace Application {
// Looks the engine up on each call and keeps nothing, so callers see the current engine's live
// fields. The string accessors return references into that struct: copy the value if it must
// outlive the engine or a later change.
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
bool reduceMotion() {
    return A().reduceMotion;
}
const std::string& identifier() {
    return A().identifier;
}
void Quit() {
    // Only raises a flag and returns, so the caller's code carries on after it.
    A().quitRequested = true;
}
bool IsOpenableAddress(const std::string& url) {
    return IsOpenableAddress(url, platform());
}
bool IsOpenableAddress(const std::string& url, RuntimePlatform platform) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool store =
        scheme == "market" || (scheme == kIosStoreScheme && platform == RuntimePlatform::IPhonePlayer);
    if (scheme != "http" && scheme != "https" && !store) return false;
    // Something must follow "scheme://", and an address never holds a space or
    // a control character: one that does came from a damaged or hostile source.
    if (url.compare(colon, 3, "://") != 0 || url.size() == colon + 3) return false;
    // Compared as unsigned, bytes from 0x80 up pass; as a signed char they would be negative and
    // count as control characters.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

void OpenURL(const std::string& url) {
    if (!IsOpenableAddress(url)) {
        // The address is shown as printable characters only, and cut short: it may come
        // from outside and must not be able to forge log lines.
        std::string shown;
        // Works on at most 200 bytes: a 250-byte address shows its first 200, then "...".
        for (unsigned char c : url.substr(0, 200))
            shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        if (url.size() > 200) shown += "...";
        Debug::LogWarning("Not opening \"" + shown + "\": only web and app store addresses are opened");
        return;
    }
    // Listed and logged before the opener runs, so both happen even with no opener set. Calling an
    // empty std::function would throw, hence the test below.
    A().openedUrls.push_back(url);
    Debug::Log("Opening " + url);
    if (A().urlOpener) A().urlOpener(url);
}
}  // namespace Application

const std::vector<std::string>& SystemLanguageNames() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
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
    // Callers may pass null for ok. Matching is case-sensitive: "Android" falls through to Desktop
    // with ok false, and only ok tells that apart from a real "desktop".
    if (ok) *ok = true;
    if (name == "android") return RuntimePlatform::Android;
    if (name == "ios") return RuntimePlatform::IPhonePlayer;
    if (name == "desktop") return RuntimePlatform::Desktop;
    if (name == "editor") return RuntimePlatform::Editor;
    if (ok) *ok = false;
    return RuntimePlatform::Desktop;
}

}  // namespace engine
