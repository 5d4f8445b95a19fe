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
    // Every address the app had the system open, in order (tests read it); refused
    // addresses are not in it.
    std::vector<std::string> openedUrls;
    // How an address is opened; the desktop backend sets it to run xdg-open.
    std::function<void(const std::string&)> urlOpener;
};

namespace Application {
const std::string& persistentDataPath();
RuntimePlatform platform();
const std::string& systemLanguage();
const std::string& identifier();
// The device's two-letter region code ("DE").
const std::string& region();
void Quit();
// Opens a web or store address with the system. Only http, https and market addresses
// are opened, and only whole ones (no spaces or control characters): an address from
// outside (a downloaded banner link) can never start a program or open a local file.
// A refused address is logged and nothing else happens.
void OpenURL(const std::string& url);
bool IsOpenableAddress(const std::string& url);
}  // namespace Application

// Language names as the engine reports device languages.
const std::vector<std::string>& SystemLanguageNames();
RuntimePlatform ParsePlatform(const std::string& name, bool* ok);

}  // namespace engine
