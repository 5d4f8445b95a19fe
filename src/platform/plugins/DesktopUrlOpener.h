#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

// Opens addresses on a desktop: each is handed to xdg-open as its one argument,
// started directly (never through a shell, so nothing in an address is ever
// interpreted), with its input and output on /dev/null so that the browser it
// starts never writes into the app. A desktop has no app store app, so an app
// store address ("market://details?id=X", "itms-apps://HOST/PATH") opens the
// store's web page instead.
//
// Install it as the engine's urlOpener; Application::OpenURL has already
// refused any address that is not http, https or market. Poll() once a frame
// collects the helpers that have ended and logs those that failed.
class DesktopUrlOpener {
  public:
    explicit DesktopUrlOpener(std::string program = "xdg-open");
    ~DesktopUrlOpener();
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    // Starts the helper for one address; false (logged) when it cannot start.
    bool Open(const std::string& url);
    void Poll();
    // The address the helper gets for an address the app opens.
    static std::string DesktopAddress(const std::string& url);

    size_t running() const { return running_.size(); }

  private:
    struct Helper {
        pid_t pid;
        std::string url;
    };
    std::string program_;
    std::vector<Helper> running_;
};

}  // namespace engine
