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
    // Every address the app asked the system to open, in order (tests read it).
    std::vector<std::string> openedUrls;
    // How an address is opened; the desktop backend sets it to run xdg-open.
    std::function<void(const std::string&)> urlOpener;
};

namespace Application {
const std::string& persistentDataPath();
RuntimePlatform platform();
const std::string& systemLanguage();
// The device region, two capital letters ("US").
const std::string& region();
const std::string& identifier();
void Quit();
void OpenURL(const std::string& url);
}  // namespace Application

// Language names as the engine reports device languages.
const std::vector<std::string>& SystemLanguageNames();
RuntimePlatform ParsePlatform(const std::string& name, bool* ok);

}  // namespace engine
