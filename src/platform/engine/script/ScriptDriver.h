#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace engine {

class Host;
class Texture2D;

// Plays a script of user actions against a running host, one command a line:
//
//   wait SECONDS              game time
//   tap X Y                   screen pixels, origin top left
//   tap-object NAME [K]       centre of the K-th visible object of that name
//   scroll-tap NAME [K]       the K-th active object of that name in scene order,
//                             shown or scrolled out of view, is scrolled into view
//                             in every scroll view above it (as a drag would) and
//                             tapped; for content that keeps its objects in place
//                             (the tab bar), not for recycled grid cells
//   tab-to NAME [PRESSES]     presses Tab, a frame apart, until the object of that name
//                             (or one inside it) has the keyboard focus; fails after
//                             PRESSES (default 40)
//   await NAME [SECONDS]      until an object of that name is visible (default 30 s)
//   await-gone NAME [SECONDS] until none is visible; either fails at the limit
//   drag X1 Y1 X2 Y2 SECONDS  press, move over SECONDS of game time, release
//   key back|S|ctrl+z|ctrl+shift+z|ctrl+y|ctrl+v|tab|shift+tab|enter|space|left|right|up|down
//                             back is the Escape key; S and the ctrl keys the editor's
//                             shortcuts; the rest move and press the keyboard focus
//   clipboard TEXT            puts TEXT on the clipboard (through onClipboard)
//   resize W H
//   drop FILE                 as if the file were dropped on the window
//   pick FILE | pick cancel   answers the gallery picker or the file chooser through onPick
//   background SECONDS        the app goes to the background (the pause hooks run),
//                             stays there for SECONDS of game time, and comes back
//                             (the resume hooks run); frames go on meanwhile, as in a
//                             minimised window
//   ad-fill KIND yes|no       whether the ad network fills the next loads of a kind
//                             (banner, interstitial, rewarded), through onAdFill
//   advance-utc SECONDS       moves the UTC clock (whole seconds, may be negative)
//   shot FILE.png             the screen after the next frame
//   dump FILE.json            the scene tree, see SceneDump
//   quit
//
// A NAME or FILE with spaces is written in double quotes. Blank lines and lines
// starting with # are skipped. The whole script is checked when it is loaded,
// so a typo on the last line fails before the first tap.
//
// The driver is a state machine advanced once per frame: the main loop calls
// Tick() after every Step(), so the same script runs in a window (where the
// clock is real and a wait lasts real frames) and headless (where frames are
// virtual and run as fast as they can). Pointer and key input is queued into
// the engine and takes effect in the next frame; every command that changes
// something lets at least one frame pass before the next command starts, so
// each command sees the effect of the one before it.
class ScriptDriver {
  public:
    explicit ScriptDriver(Host& host);

    // Reads and checks a script file. False (with error()) when it cannot be
    // read or a line is unknown or malformed; nothing runs then.
    bool Load(const std::filesystem::path& file);
    // The same from text; sourceName prefixes error messages.
    bool LoadText(const std::string& text, const std::string& sourceName = "script");

    // Advances the script by one frame. False once it has ended: at quit, at
    // the end of the file, or on an error.
    bool Tick();

    bool finished() const { return finished_; }
    // Why the script failed, naming the line; empty while all is well.
    const std::string& error() const { return error_; }
    // For main's return value: 0 unless the script failed.
    int exitStatus() const { return error_.empty() ? 0 : 1; }

    // Answers the gallery image picker: a path, or nothing when cancelled.
    // A script with a pick command fails at that line if this is unset.
    std::function<void(std::optional<std::string>)> onPick;
    // Puts a text on the clipboard; a script with a clipboard command fails at
    // that line if this is unset.
    std::function<void(const std::string&)> onClipboard;
    // Encodes a captured frame as PNG for the shot command (empty on failure).
    // The codecs live in the services above the engine, so the app passes one
    // in; a script with a shot command fails at that line if this is unset.
    std::function<std::vector<uint8_t>(const Texture2D&)> encodePng;
    // Sets the ad network's fill for a kind ("banner", "interstitial", "rewarded").
    // A script with an ad-fill command fails at that line if this is unset.
    std::function<void(const std::string& kind, bool fills)> onAdFill;

    enum class Op {
        Wait,
        Await,
        AwaitGone,
        Tap,
        TapObject,
        ScrollTap,
        TabTo,
        Drag,
        Key,
        Resize,
        Drop,
        Pick,
        Background,
        AdFill,
        AdvanceUtc,
        Clipboard,
        Shot,
        Dump,
        Quit
    };
    struct Command {
        Op op;
        int line = 0;
        std::string text;            // the line as written, for messages
        std::vector<float> numbers;  // coordinates, sizes, seconds, index
        std::string argument;        // name, file or key
    };
    const std::vector<Command>& commands() const { return commands_; }

  private:
    // Starts or continues the current command; true when it is complete and
    // the next one may start in the same frame.
    bool Run(const Command& c);
    bool Fail(const Command& c, const std::string& why);
    bool WriteFile(const Command& c, const std::string& bytes);
    bool Shoot(const Command& c);
    void QueuePointer(PointerEvent::Type type, Vector2 p);
    // Runs act once, then lets one frame pass so the next command sees its effect.
    bool ActThenFrame(const std::function<bool()>& act);

    Host& host_;
    std::string source_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    // State of the running command.
    int phase_ = 0;
    double startTime_ = 0;
    Vector2 point_;
    bool loaded_ = false;
    bool finished_ = false;
    std::string error_;
};

}  // namespace engine
