/*
 * Plays a text script against a running engine, one command after another. LoadText parses the
 * whole text first and refuses it at the first bad line, so Run can rely on the arguments
 * ParseCommand has checked. Tick then runs commands until one has to wait; that command is entered
 * again on the next Tick and uses phase_, startTime_ and point_ to know how far it got. A failure
 * at any stage goes through Fail, which records the message and ends the script. Script
 * coordinates have y pointing down and are flipped for the engine.
 */
#include "platform/engine/script/ScriptDriver.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/Host.h"
#include "platform/engine/script/CommandLine.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/ScrollRect.h"

namespace engine {
namespace {

// How long an await lasts when the script does not say: an export of a full
// avatar takes well under this on the game clock.
constexpr float kDefaultAwaitSeconds = 30;

// How often tab-to presses Tab at most when the script does not say: more
// stops than any screen has.
constexpr int kDefaultTabPresses = 40;

// Game time is compared with a little slack, as the clock is a sum of frame lengths.
constexpr double kTimeSlack = 1e-9;

// Splits a line into words; a word starting with a double quote runs to the
// next double quote and may hold spaces. Empty when a quote is not closed or
// is glued to the next word.
std::optional<std::vector<std::string>> SplitWords(const std::string& line) {
    // For example, await "Save button" 5 gives the three words await, Save button and 5. A quote
    // in the middle of a word is an ordinary character, and there is no escape for a quote inside
    // a quoted word.
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size()) return words;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return std::nullopt;
            if (close + 1 < line.size() && !std::isspace(static_cast<unsigned char>(line[close + 1])))
                return std::nullopt;
            // An empty pair of quotes yields an empty word, which is why ParseCommand checks names
            // for emptiness itself.
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
}

// The whole word must be the number, in the same form whatever the locale: "1.5" passes, while
// "1.5s", "1,5" and "+1" do not. from_chars also reads "inf" and "nan", so the finite check keeps
// those out of the time and position sums.
std::optional<float> ParseNumber(const std::string& word) {
    float v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Refuses trailing characters, so "2.5" is not read as 2, and values that do not fit an int.
// Negative numbers pass; callers check their own range.
std::optional<int> ParseInteger(const std::string& word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

// The keys a script can press: back (Escape), S, the editor's shortcuts and
// the keys of the keyboard focus.
struct ScriptKey {
    const char* name;
    KeyCode key;
    int modifiers;
};
// This table is both the parser's list of valid names and the source of the key codes sent later,
// so a new key needs only a row here. Names are matched exactly, including case.
constexpr ScriptKey kScriptKeys[] = {
    {"back", KeyCode::Escape, KeyModifier::None},
    {"S", KeyCode::S, KeyModifier::None},
    {"ctrl+z", KeyCode::Z, KeyModifier::Ctrl},
    {"ctrl+shift+z", KeyCode::Z, KeyModifier::Ctrl | KeyModifier::Shift},
    {"ctrl+y", KeyCode::Y, KeyModifier::Ctrl},
    {"ctrl+v", KeyCode::V, KeyModifier::Ctrl},
    {"tab", KeyCode::Tab, KeyModifier::None},
    {"shift+tab", KeyCode::Tab, KeyModifier::Shift},
    {"enter", KeyCode::Return, KeyModifier::None},
    {"space", KeyCode::Space, KeyModifier::None},
    {"left", KeyCode::Left, KeyModifier::None},
    {"right", KeyCode::Right, KeyModifier::None},
    {"up", KeyCode::Up, KeyModifier::None},
    {"down", KeyCode::Down, KeyModifier::None},
};

const ScriptKey* FindScriptKey(const std::string& name) {
    for (const ScriptKey& k : kScriptKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// Active objects of a name in scene order, those scrolled out of view included.
void CollectActive(GameObject* obj, const std::string& name, std::vector<GameObject*>& out) {
    if (!obj->activeSelf() || obj->isDestroyed()) return;
    if (obj->name == name) out.push_back(obj);
    for (auto& child : obj->children()) CollectActive(child.get(), name, out);
}

// Only s is lowered before comparing, so the suffix must be given in lower case: "A.PNG" ends with
// ".png".
bool EndsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// The command of one line, or the reason the line is not one.
std::string ParseCommand(const std::vector<std::string>& w, ScriptDriver::Command& c) {
    using Op = ScriptDriver::Op;
    // The caller must pass at least one word. An empty result means success and c is then
    // complete; after an error c may be half filled and must be dropped.
    const std::string& name = w[0];
    const size_t args = w.size() - 1;
    // Appends to c.numbers in the order of the words, so Run finds the first number at index 0
    // even when a name came before it. It does not check that the words exist, so arity or an args
    // test has to come first; the || chains below depend on stopping at the first error.
    auto numbers = [&](size_t from, size_t count) -> std::string {
        for (size_t i = from; i < from + count; ++i) {
            auto v = ParseNumber(w[i]);
            if (!v) return "\"" + w[i] + "\" is not a number";
            c.numbers.push_back(*v);
        }
        return {};
    };
    auto arity = [&](size_t count, const char* usage) -> std::string {
        if (args != count) return std::string("expected: ") + usage;
        return {};
    };
    std::string why;
    if (name == "wait") {
        c.op = Op::Wait;
        if (!(why = arity(1, "wait SECONDS")).empty() || !(why = numbers(1, 1)).empty()) return why;
        if (c.numbers[0] < 0) return "a wait cannot be negative";
    } else if (name == "await" || name == "await-gone") {
        c.op = name == "await" ? Op::Await : Op::AwaitGone;
        if (args != 1 && args != 2) return "expected: " + name + " NAME [SECONDS]";
        if (w[1].empty()) return "the object name is empty";
        c.argument = w[1];
        if (args == 2) {
            if (!(why = numbers(2, 1)).empty()) return why;
            if (c.numbers[0] < 0) return "a wait cannot be negative";
        } else {
            // The limit is stored even when the script leaves it out, so Run reads numbers[0]
            // without asking which form was used.
            c.numbers.push_back(kDefaultAwaitSeconds);
        }
    } else if (name == "tap") {
        c.op = Op::Tap;
        if (!(why = arity(2, "tap X Y")).empty()) return why;
        return numbers(1, 2);
    } else if (name == "tab-to") {
        c.op = Op::TabTo;
        if (args != 1 && args != 2) return "expected: tab-to NAME [PRESSES]";
        if (w[1].empty()) return "the object name is empty";
        c.argument = w[1];
        int presses = kDefaultTabPresses;
        if (args == 2) {
            auto k = ParseInteger(w[2]);
            if (!k || *k < 1) return "\"" + w[2] + "\" is not a number of presses (1, 2, ...)";
            presses = *k;
        }
        c.numbers.push_back(static_cast<float>(presses));
    } else if (name == "tap-object" || name == "scroll-tap") {
        c.op = name == "tap-object" ? Op::TapObject : Op::ScrollTap;
        if (args != 1 && args != 2) return "expected: " + name + " NAME [INDEX]";
        if (w[1].empty()) return "the object name is empty";
        c.argument = w[1];
        int index = 0;
        if (args == 2) {
            auto k = ParseInteger(w[2]);
            if (!k || *k < 0) return "\"" + w[2] + "\" is not an index (0, 1, 2, ...)";
            index = *k;
        }
        c.numbers.push_back(static_cast<float>(index));
    } else if (name == "drag") {
        c.op = Op::Drag;
        if (!(why = arity(5, "drag X1 Y1 X2 Y2 SECONDS")).empty() || !(why = numbers(1, 5)).empty())
            return why;
        // Zero is allowed: the drag then ends on the first Tick after the press, without any moves
        // in between.
        if (c.numbers[4] < 0) return "a drag cannot last negative time";
    } else if (name == "key") {
        c.op = Op::Key;
        if (!(why = arity(1, "key NAME")).empty()) return why;
        // Checking the name here lets the Key command use the result of FindScriptKey without a
        // null test.
        if (!FindScriptKey(w[1])) {
            std::string names;
            for (const ScriptKey& k : kScriptKeys) names += std::string(names.empty() ? "" : ", ") + k.name;
            return "unknown key \"" + w[1] + "\" (" + names + ")";
        }
        c.argument = w[1];
    } else if (name == "clipboard") {
        c.op = Op::Clipboard;
        if (!(why = arity(1, "clipboard TEXT")).empty()) return why;
        c.argument = w[1];
    } else if (name == "resize") {
        c.op = Op::Resize;
        if (!(why = arity(2, "resize WIDTH HEIGHT")).empty()) return why;
        for (size_t i = 1; i <= 2; ++i) {
            auto v = ParseInteger(w[i]);
            if (!v || *v <= 0) return "\"" + w[i] + "\" is not a size in pixels";
            c.numbers.push_back(static_cast<float>(*v));
        }
    } else if (name == "drop" || name == "pick") {
        c.op = name == "drop" ? Op::Drop : Op::Pick;
        if (!(why = arity(1, name == "drop" ? "drop FILE" : "pick FILE|cancel")).empty()) return why;
        if (w[1].empty()) return "the file name is empty";
        c.argument = w[1];
    } else if (name == "background") {
        c.op = Op::Background;
        if (!(why = arity(1, "background SECONDS")).empty() || !(why = numbers(1, 1)).empty()) return why;
        if (c.numbers[0] < 0) return "a stay in the background cannot be negative";
    } else if (name == "ad-fill") {
        c.op = Op::AdFill;
        if (!(why = arity(2, "ad-fill banner|interstitial|rewarded yes|no")).empty()) return why;
        if (!CommandLine::IsAdKind(w[1]))
            return "unknown ad kind \"" + w[1] + "\" (banner, interstitial or rewarded)";
        if (w[2] != "yes" && w[2] != "no") return "\"" + w[2] + "\" is not yes or no";
        c.argument = w[1];
        // The yes or no travels as 1 or 0 in numbers, because argument already holds the ad kind.
        c.numbers.push_back(w[2] == "yes" ? 1.0f : 0.0f);
    } else if (name == "advance-utc") {
        c.op = Op::AdvanceUtc;
        if (!(why = arity(1, "advance-utc SECONDS")).empty()) return why;
        // The sign is free, so a script can also move the date back. The range check matters too:
        // it ensures that the later std::stoll can read the same text without throwing.
        auto v = ParseInteger(w[1]);
        if (!v) return "\"" + w[1] + "\" is not a whole number of seconds";
        // Kept as written: a float would round a month of seconds.
        c.argument = w[1];
    } else if (name == "shot" || name == "dump") {
        const bool shot = name == "shot";
        c.op = shot ? Op::Shot : Op::Dump;
        if (!(why = arity(1, shot ? "shot FILE.png" : "dump FILE.json")).empty()) return why;
        // The ending is checked while loading, so a wrong file name stops the script before any
        // command has run and not halfway through it.
        if (!EndsWith(w[1], shot ? ".png" : ".json"))
            return "the file name must end in " + std::string(shot ? ".png" : ".json");
        c.argument = w[1];
    } else if (name == "quit") {
        c.op = Op::Quit;
        return arity(0, "quit");
    } else {
        return "unknown command \"" + name + "\"";
    }
    return {};
}

// Resolves against the working directory of the moment, and falls back to the path as given when
// the system cannot resolve it.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.string();
}

}  // namespace

ScriptDriver::ScriptDriver(Host& host) : host_(host) {}

bool ScriptDriver::Load(const std::filesystem::path& file) {
    // Binary mode hands over the bytes unchanged, so lines written with CR LF still carry the CR
    // when they reach LoadText, which strips it.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // An unreadable file must leave the driver in a finished state, otherwise Tick could go on
        // with a script loaded earlier.
        loaded_ = false;
        finished_ = true;
        error_ = "cannot read the script " + file.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), file.string());
}

bool ScriptDriver::LoadText(const std::string& text, const std::string& sourceName) {
    source_ = sourceName;
    // All progress is reset along with the commands, so one driver can load a second script and
    // start it from the top.
    commands_.clear();
    next_ = 0;
    phase_ = 0;
    error_.clear();
    finished_ = false;
    loaded_ = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // A # marks a comment only as the first visible character of a line. Further on it belongs
        // to the command, so file names may contain it.
        if (first == std::string::npos || line[first] == '#') continue;
        // Op::Quit only fills the field until ParseCommand sets the real one. The line number and
        // untouched text are kept for error messages.
        Command c{Op::Quit, number, line, {}, {}};
        auto words = SplitWords(line);
        if (!words) return Fail(c, "a double quote is not closed");
        // The blank test above knows only spaces and tabs, while SplitWords skips all white space.
        // A line holding just a form feed gets this far with no words, and ParseCommand would read
        // w[0] of an empty list.
        if (words->empty()) continue;
        std::string why = ParseCommand(*words, c);
        if (!why.empty()) return Fail(c, why);
        commands_.push_back(std::move(c));
    }
    // Set only once every line has parsed. After a failure the commands before the bad line are
    // still in the list, but Tick refuses to run them.
    loaded_ = true;
    return true;
}

bool ScriptDriver::Fail(const Command& c, const std::string& why) {
    error_ = source_ + " line " + std::to_string(c.line) + " \"" + c.text + "\": " + why;
    finished_ = true;
    return false;
}

// Returns true while the script still has something to do. Commands that complete at once share a
// Tick with the next one, so several dumps in a row describe the same moment.
bool ScriptDriver::Tick() {
    if (finished_ || !loaded_) return false;
    while (next_ < commands_.size()) {
        // A false from Run has two meanings, which finished_ separates: the command needs another
        // Tick, or the script has ended through quit or an error.
        if (!Run(commands_[next_])) return !finished_;
        ++next_;
        // Each command counts its phases from 0. Without this reset the next command would skip
        // its first step.
        phase_ = 0;
    }
    finished_ = true;
    return false;
}

void ScriptDriver::QueuePointer(PointerEvent::Type type, Vector2 p) {
    host_.engine().input().QueuePointer(PointerEvent{type, p});
}

// Runs act on the first Tick and reports completion on the second, so the engine gets a frame to
// react before the next command looks at the result. When act fails, phase_ stays 0, but Fail has
// already finished the script, so act is not repeated.
bool ScriptDriver::ActThenFrame(const std::function<bool()>& act) {
    if (phase_ == 0) {
        if (!act()) return false;
        phase_ = 1;
        return false;
    }
    return true;
}

// Returns true when the command is complete. It is called again with the same command until then,
// so anything that must happen once has to be guarded by phase_.
bool ScriptDriver::Run(const Command& c) {
    using Type = PointerEvent::Type;
    Engine& engine = host_.engine();
    const double now = engine.time().time;
    switch (c.op) {
        case Op::Wait:
            if (phase_ == 0) {
                startTime_ = now;
                phase_ = 1;
            }
            // The target is computed from the start time and not counted down, so uneven frames do
            // not add up to an error. A wait of 0 completes in the same Tick.
            return now >= startTime_ + c.numbers[0] - kTimeSlack;

        case Op::Await:
        case Op::AwaitGone: {
            // Waits on the game clock, so a window and a headless run wait alike
            // whatever their frame rates.
            if (phase_ == 0) {
                startTime_ = now;
                phase_ = 1;
            }
            const bool visible = !SceneDump::FindVisibleObjects(engine, c.argument).empty();
            // The condition is tested before the time limit, so an object that appears on the very
            // last Tick still counts, and a limit of 0 means one look.
            if (visible == (c.op == Op::Await)) return true;
            if (now >= startTime_ + c.numbers[0] - kTimeSlack)
                return Fail(c, "\"" + c.argument + "\" is still " + (visible ? "visible" : "not visible") +
                                   " after " + std::to_string(static_cast<int>(c.numbers[0])) + " s");
            return false;
        }

        case Op::Tap:
        case Op::TapObject:
        case Op::ScrollTap:
            if (phase_ == 0) {
                if (c.op == Op::Tap) {
                    // Script y counts from the top: on a screen 1920 high, y = 100 becomes 1820.
                    point_ = {c.numbers[0], static_cast<float>(engine.screenHeight) - c.numbers[1]};
                } else if (c.op == Op::ScrollTap) {
                    std::vector<GameObject*> found;
                    // Counts in scene order, unlike tap-object, which counts visible objects in
                    // reading order. The same index can therefore mean different objects in the
                    // two commands.
                    for (auto& root : engine.roots()) CollectActive(root.get(), c.argument, found);
                    const size_t k = static_cast<size_t>(c.numbers[0]);
                    if (k >= found.size())
                        return Fail(c, "no object \"" + c.argument + "\" number " + std::to_string(k) + " (" +
                                           std::to_string(found.size()) + " in the scene)");
                    // Walks every ancestor, inner ones first, since a list may sit inside another
                    // scrolling area and the object shows only when each of them has moved.
                    for (GameObject* a = found[k]->parent(); a; a = a->parent())
                        if (auto* scroll = a->GetComponent<ScrollRect>(); scroll && scroll->enabled())
                            scroll->ScrollIntoView(found[k]->transform());
                    // Measured after scrolling, because the object's place on screen has just
                    // changed. An object that some other mask hides, or that lies off the screen,
                    // still has no visible part and fails here.
                    auto visible = SceneDump::VisibleRect(engine, *found[k]);
                    if (!visible) return Fail(c, "\"" + c.argument + "\" cannot be scrolled into view");
                    point_ = visible->center();
                } else {
                    // Counted as the screen reads, so that a script picks the same
                    // cell of a mirrored grid in every language.
                    auto found =
                        SceneDump::FindVisibleObjects(engine, c.argument, engine.focus().rightToLeft);
                    const size_t k = static_cast<size_t>(c.numbers[0]);
                    if (k >= found.size())
                        return Fail(c, "no visible object \"" + c.argument + "\" number " +
                                           std::to_string(k) + " (" + std::to_string(found.size()) +
                                           " visible)");
                    // The centre of the visible part: the middle of a cell half
                    // scrolled out of its viewport would land outside it.
                    point_ = SceneDump::VisibleRect(engine, *found[k])->center();
                }
                QueuePointer(Type::Down, point_);
                phase_ = 1;
                return false;
            }
            if (phase_ == 1) {
                // The release uses the point saved at the press, even if the object has moved
                // since. Press, release and the next command fall on three separate Ticks, so the
                // engine sees the finger down for a frame.
                QueuePointer(Type::Up, point_);
                phase_ = 2;
                return false;
            }
            return true;

        case Op::Drag: {
            const float h = static_cast<float>(engine.screenHeight);
            const Vector2 from{c.numbers[0], h - c.numbers[1]}, to{c.numbers[2], h - c.numbers[3]};
            const double seconds = c.numbers[4];
            if (phase_ == 0) {
                startTime_ = now;
                QueuePointer(Type::Down, from);
                phase_ = 1;
                return false;
            }
            if (phase_ == 1) {
                // Testing for the end first also covers a drag of 0 seconds, which would otherwise
                // divide by zero below.
                if (now >= startTime_ + seconds - kTimeSlack) {
                    // The last move and the release come in one frame, as a
                    // finger lifts while still moving, so a flick keeps its speed.
                    QueuePointer(Type::Move, to);
                    QueuePointer(Type::Up, to);
                    phase_ = 2;
                } else {
                    // Position follows elapsed time and not the number of frames. In a 2 second
                    // drag from x = 100 to x = 300, half a second in gives f = 0.25 and x = 150.
                    const float f = static_cast<float>((now - startTime_) / seconds);
                    QueuePointer(Type::Move, Vector2::Lerp(from, to, f));
                }
                return false;
            }
            return true;
        }

        case Op::TabTo: {
            // Each press is seen a frame later, through the engine's own keys.
            const GameObject* focused = engine.focus().ringed();
            // The control of that name, or one inside it (a cell of a named grid).
            for (const GameObject* o = focused; o; o = o->parent())
                if (o->name == c.argument) return true;
            // phase_ counts the presses made so far. The focus is checked before this limit, so
            // with a limit of 3 the result of the third press is still looked at, and a control
            // that already has the focus needs no press at all.
            if (phase_ >= static_cast<int>(c.numbers[0]))
                return Fail(c, "\"" + c.argument + "\" did not get the focus after " +
                                   std::to_string(phase_) + " presses of Tab" +
                                   (focused ? " (it is on \"" + focused->name + "\")" : ""));
            engine.input().QueueKeyDown(KeyCode::Tab);
            ++phase_;
            return false;
        }

        case Op::Key:
            return ActThenFrame([&] {
                const ScriptKey* key = FindScriptKey(c.argument);
                engine.input().QueueKeyDown(key->key, key->modifiers);
                return true;
            });

        case Op::Resize:
            return ActThenFrame([&] {
                // The sizes were parsed as positive whole numbers and only stored as floats, so
                // the casts drop no fraction.
                host_.Resize(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]));
                return true;
            });

        case Op::Drop:
            return ActThenFrame([&] {
                const std::string path = Absolute(c.argument);
                Engine::Guard("file drop", [&] { host_.onFileDropped.Invoke(path); });
                return true;
            });

        case Op::Pick:
            return ActThenFrame([&] {
                if (!onPick) return Fail(c, "nothing is waiting for a picked image");
                std::optional<std::string> picked;
                // The bare word cancel hands over no path, as a closed picker would. A file of
                // that name can still be given as ./cancel.
                if (c.argument != "cancel") picked = Absolute(c.argument);
                Engine::Guard("image pick", [&] { onPick(picked); });
                return true;
            });

        case Op::Background:
            if (phase_ == 0) {
                startTime_ = now;
                engine.Pause();
                phase_ = 1;
                return false;
            }
            if (phase_ == 1) {
                // The stay is measured on the engine's own clock, so a stay longer than zero ends
                // only if that clock keeps running while the engine is paused.
                if (now < startTime_ + c.numbers[0] - kTimeSlack) return false;
                engine.Resume();
                phase_ = 2;
                return false;  // the next command sees what the return did
            }
            return true;

        case Op::AdFill:
            return ActThenFrame([&] {
                if (!onAdFill) return Fail(c, "there is no ad network to set");
                Engine::Guard("ad fill", [&] { onAdFill(c.argument, c.numbers[0] != 0); });
                return true;
            });

        case Op::AdvanceUtc:
            return ActThenFrame([&] {
                engine.time().utcOffsetSeconds += std::stoll(c.argument);
                return true;
            });

        case Op::Clipboard:
            return ActThenFrame([&] {
                if (!onClipboard) return Fail(c, "this program has no clipboard");
                Engine::Guard("clipboard", [&] { onClipboard(c.argument); });
                return true;
            });

        case Op::Shot:
            // The capture waits for the next frame so it shows what the
            // commands before it did.
            if (phase_ == 0) {
                phase_ = 1;
                return false;
            }
            return Shoot(c);

        case Op::Dump:
            // Needs no extra Tick of its own: commands that act on the scene, such as tap or key,
            // have already let a frame pass before they complete.
            return WriteFile(c, SceneDump::Dump(engine).dump(2) + "\n");

        case Op::Quit:
            // Only an explicit quit asks the application to close. A script that simply runs out
            // of commands finishes without setting this.
            engine.application().quitRequested = true;
            finished_ = true;
            return false;
    }
    return true;
}

// Every step that can come up empty has its own message, so a failed shot tells a missing frame
// from a missing or failing encoder. encodePng is supplied from outside and may be unset.
bool ScriptDriver::Shoot(const Command& c) {
    TexturePtr frame = host_.CaptureScreen();
    if (!frame || frame->width() == 0 || frame->height() == 0) return Fail(c, "there is no frame to capture");
    if (!encodePng) return Fail(c, "this program cannot encode pictures");
    std::vector<uint8_t> png = encodePng(*frame);
    if (png.empty()) return Fail(c, "the frame could not be encoded");
    return WriteFile(c, std::string(png.begin(), png.end()));
}

bool ScriptDriver::WriteFile(const Command& c, const std::string& bytes) {
    const std::filesystem::path path(c.argument);
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails too
    // and is reported below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so an error that shows up only then, such as a
    // full disk, is caught. A stream that never opened also stays in the failed state until this
    // one check.
    out.close();
    if (!out) return Fail(c, "cannot write " + path.string());
    return true;
}

}  // namespace engine
