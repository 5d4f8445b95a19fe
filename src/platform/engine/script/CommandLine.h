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
//   avatar-maker [options] [FILE.avatar]
//   avatar-maker render FILE.avatar -o OUT.png [--assets DIR]
//   avatar-maker render --current -o OUT.png [--data-dir DIR] [--seed N]
//   avatar-maker render --seed TEXT -o OUT.png [--colors any|presets]
//   avatar-maker render FILE.avatar... [--seeds LIST.txt] -o FOLDER [--jobs N]
//   avatar-maker render (FILE.avatar | --seed TEXT | --current) --layers -o FOLDER
//   avatar-maker random [--seed TEXT] [--colors any|presets] -o OUT.avatar
//   avatar-maker serve [--bind ADDR] [--port N] [--threads N] [--cache-mib N] [--assets DIR]
struct CommandLine {
    // The sizes `render --size` takes.
    static constexpr int kMinRenderSize = 16;
    static constexpr int kMaxRenderSize = 2048;

    bool headless = false;
    // In a window too, game time advances one frame's step (Host::frameDt) a
    // frame, and frames follow each other as fast as they are drawn: a
    // scripted window session then plays as a headless one does, without
    // waiting through its pauses and exports in real time.
    bool virtualClock = false;
    // A window writes its log to a file and shows only warnings and errors in the
    // terminal; --verbose shows every line there too.
    bool verbose = false;
    // Decorative animations stand still from the start (as the menu's Reduce motion).
    bool reduceMotion = false;
    // An avatar file to open once the editor is up; empty: the automatic save.
    std::string openFile;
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
    // The address the connectivity watcher pings, the privacy page and the maker's page;
    // empty: the defaults.
    std::string pingAddress;
    std::string privacyLink;
    std::string makerLink;
    bool help = false;

    // The render subcommand: draw an avatar file into a PNG without a UI.
    bool render = false;
    // The first avatar file (renderInputs holds them all, in order).
    std::string renderInput;
    std::vector<std::string> renderInputs;
    std::string renderOutput;
    // Render the data folder's current avatar instead of a file (a random one
    // when the folder has none).
    bool renderCurrent = false;
    // The random avatar a text names (render and random).
    std::optional<std::string> renderSeed;
    // A text file of seeds, one a line, each rendered as a --seed would be.
    std::string renderSeedsFile;
    // How random avatars draw their colours: "any" or "presets" (the colour
    // picker's presets for each tag), render and random.
    std::string renderColors = "any";
    // Parallel renders of a batch; 0: one per core.
    int renderJobs = 0;
    // Export choices: size in pixels (kMinRenderSize to kMaxRenderSize),
    // background left out, round crop.
    int renderSize = 1024;
    bool renderTransparent = false;
    bool renderRound = false;
    // Print each avatar's description (the words its exported picture
    // carries); without -o no picture is written.
    bool renderDescribe = false;
    // One avatar's layers kept apart into the folder -o names (a PNG per
    // layer, manifest.json and avatar.ora) instead of one picture.
    bool renderLayers = false;
    // The random subcommand: write the avatar file of a random (or seeded) avatar.
    bool random = false;

    // Whether the render command has anything other than one avatar file into
    // one picture with the default choices, the form whose output is fixed.
    bool renderIsPlain() const {
        // The current avatar is plain too: a fresh data folder's random stand-in
        // follows a --seed when one is given.
        return (renderInputs.size() == 1 || (renderCurrent && renderInputs.empty())) &&
               (!renderSeed || renderCurrent) && renderSeedsFile.empty() && renderSize == 1024 &&
               !renderTransparent && !renderRound;
    }

    // The serve subcommand: the render service over HTTP.
    bool serve = false;
    struct Serve {
        // A numeric IPv4 or IPv6 address; the loopback one unless told otherwise.
        std::string bind = "127.0.0.1";
        // 0: any free port (the service prints the one it got).
        int port = 8080;
        // Render threads, and the server's own thread pool; 0: one per core.
        int threads = 0;
        // Encoded pictures kept in memory, in MiB (0: none kept).
        int cacheMiB = 64;
        // Renders waiting for a thread, beyond which requests are turned away.
        int queue = 64;
        // Seconds a client may take to send a request's headers.
        double headerTimeout = 10;
    } serveOptions;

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
