#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Desktop, Editor };

// What the running application knows about itself and its device.
struct ApplicationInfo {
    std::string persistentDataPath = ".";
    RuntimePlatform platform = RuntimePlatform::Desktop;
    // The device language as the engine names it: "English", "Russian", "Slovenian", ...
    std::string systemLanguage = "English";
    std::string region = "US";
    std::string identifier = "com.avatarmaker.app";
    bool quitRequested = false;
    // The user asked for less motion: decorative animations stand still (the
    // progress spinner, which says work goes on, keeps turning).
    bool reduceMotion = false;
    // Every address the app had the system open, in order (tests read it); refused
    // addresses are not in it.
    std::vector<std::string> openedUrls;
    // How an address is opened; the desktop program sets it to run xdg-open.
    // Without one (headless) the address is only listed and logged.
    std::function<void(const std::string&)> urlOpener;
    // Whether work handed to other threads (the save previews decoded off the
    // main thread) is waited for in the frame after it was asked for, rather
    // than shown as it arrives: a headless run's frames follow a virtual
    // clock, so what a frame shows must not depend on the machine's speed.
    bool waitForBackgroundWork = false;
};

namespace Application {
const std::string& persistentDataPath();
RuntimePlatform platform();
const std::string& systemLanguage();
const std::string& identifier();
// The device's two-letter region code ("DE").
const std::string& region();
bool reduceMotion();
void Quit();
// Opens an address with the system: the one way the app opens addresses.
// Only http, https and market addresses (and on iOS the App Store's
// itms-apps addresses) without spaces or control characters are handed on;
// anything else is refused with a log line.
void OpenURL(const std::string& url);
// Whether OpenURL hands this address on, on the running platform.
bool IsOpenableAddress(const std::string& url);
bool IsOpenableAddress(const std::string& url, RuntimePlatform platform);
}  // namespace Application

// The App Store's scheme of an iOS app page ("itms-apps://apps.apple.com/app/id...").
inline constexpr const char* kIosStoreScheme = "itms-apps";

// Language names as the engine reports device languages.
const std::vector<std::string>& SystemLanguageNames();
RuntimePlatform ParsePlatform(const std::string& name, bool* ok);

}  // namespace engine
