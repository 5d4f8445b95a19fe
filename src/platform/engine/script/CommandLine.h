#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Application.h"

namespace engine {

// The program's options. Parse() never exits: a bad command line comes back
// with `error` set (naming the option) so main decides what to print.
//
//   avatar-maker [options]
//   avatar-maker render FILE.avatar -o OUT.png [--assets DIR]
struct CommandLine {
    bool headless = false;
    // Pixels; 0 when not given. Headless runs get 1080 x 1920 then, while a
    // window takes 0 to mean "fit the display".
    int screenWidth = 0;
    int screenHeight = 0;
    float dpi = 420;
    std::string dataDir;
    std::string assetsDir;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    // The device language as the engine names it ("Russian") and the region code ("RU").
    std::string language = "English";
    std::string region = "US";
    std::optional<uint64_t> seed;
    std::string script;
    std::string galleryDir;
    // Whether the ad network fills loads, per kind (--ad-fill banner=yes,rewarded=no).
    struct AdFill {
        bool banner = true;
        bool interstitial = true;
        bool rewarded = true;
    } adFill;
    // --ad-unit NAME=ID, in the order given; the app checks the names.
    std::vector<std::pair<std::string, std::string>> adUnits;
    // Address of the house banner configuration; empty: no check for new banners.
    std::string bannerConfig;
    // The address the connectivity watcher pings and the consent panel's privacy page;
    // empty: the defaults.
    std::string pingAddress;
    std::string privacyLink;
    bool help = false;

    // The render subcommand: draw an avatar file into a PNG without a UI.
    bool render = false;
    std::string renderInput;
    std::string renderOutput;

    // Empty when the command line was good.
    std::string error;
    bool ok() const { return error.empty(); }

    // args excludes the program name. locale is the user's locale name
    // ("ru_RU.UTF-8"), the default for the language and the region.
    static CommandLine Parse(const std::vector<std::string>& args, const std::string& locale);
    // From main's arguments and the locale of the environment.
    static CommandLine Parse(int argc, const char* const* argv);

    // The locale of the environment: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string EnvironmentLocale();
    // "ru_RU.UTF-8" -> "Russian"; "English" for an unknown or absent language.
    static std::string LanguageFromLocale(const std::string& locale);
    // "ru_RU.UTF-8" -> "RU"; "US" when the locale names no region.
    static std::string RegionFromLocale(const std::string& locale);

    static std::string Usage(const std::string& program = "avatar-maker");

    // "banner", "interstitial" or "rewarded": the ad kinds of --ad-fill and of scripts.
    static bool IsAdKind(const std::string& word);
};

}  // namespace engine
