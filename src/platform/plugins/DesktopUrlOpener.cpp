#include "platform/plugins/DesktopUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StorePage.h"

extern char** environ;

namespace engine {

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    // Helpers still at work are left to finish: ending one now could stop the
    // browser from opening. They are reparented and reaped by the system once
    // the app exits.
    Poll();
}

std::string DesktopUrlOpener::DesktopAddress(const std::string& url) {
    if (auto web = StorePage::WebAddressOfMarket(url)) return *web;
    // An App Store address names the store's web page of the same app.
    const std::string ios = std::string(kIosStoreScheme) + "://";
    if (url.size() > ios.size() && std::equal(ios.begin(), ios.end(), url.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return "https://" + url.substr(ios.size());
    return url;
}

bool DesktopUrlOpener::Open(const std::string& url) {
    Poll();
    const std::string address = DesktopAddress(url);
    // Checked here too, as this is what runs a program: an argument that is
    // not an address (one starting with "-" would be an option) never reaches it.
    // Desktop rules: its store addresses have become web pages above.
    if (!Application::IsOpenableAddress(address, RuntimePlatform::Desktop)) {
        Debug::LogWarning("Not opening an address that is not an http, https or market address");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = program_;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Debug::LogWarning("Could not open " + address + ": " + program_ + ": " + std::strerror(rc));
        return false;
    }
    running_.push_back({pid, address});
    return true;
}

void DesktopUrlOpener::Poll() {
    for (size_t i = 0; i < running_.size();) {
        int status = 0;
        const pid_t done = ::waitpid(running_[i].pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        if (done == running_[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            const std::string why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                      : std::string("ended by a signal");
            Debug::LogWarning("Could not open " + running_[i].url + ": " + program_ + " failed (" + why +
                              ")");
        }
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace engine
