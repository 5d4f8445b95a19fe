// Walks the real program over every screen and overlay it can show, at every
// screen shape in four languages: headless for each shape and language, and
// once per language in a window under Xvfb. The places of the walk are a
// table (the screen graph: how to get to each place from the editor, what is
// on top there, and where the back key leads); the checks are a table run on
// every place. A new screen is a row of the first, a new rule a row of the
// second.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/services/ImageCodec.h"
#include "support/ProgramHarness.h"
#include "support/ScreenBox.h"

namespace {

using namespace programtest;
using nlohmann::json;
using screenbox::Box;
using screenbox::BoxOf;

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{1080, 1920}, {1920, 1080}, {900, 900},  {480, 480},
                         {800, 600},   {2560, 1080}, {2048, 1536}};

struct Language {
    const char* name;  // as --language takes it
    const char* code;  // its table
    bool rightToLeft = false;
};
const Language kLanguages[] = {
    {"English", "en"}, {"German", "de"}, {"Arabic", "ar", true}, {"Japanese", "ja"}};

std::string ShapeName(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// How the test names show their parameters.
void PrintTo(const Shape& s, std::ostream* out) {
    *out << ShapeName(s);
}
void PrintTo(const Language& l, std::ostream* out) {
    *out << l.name;
}

// ---------------------------------------------------------------------------
// What a dump shows, flattened in drawing order.

struct Node {
    std::string path;
    std::string name;
    Box box;
    Box visible;          // on the screen and inside every clipping viewport above it
    bool masked = false;  // below a clipping viewport
    bool touch = false;
    bool image = false;  // draws a picture or a fill
    double alpha = 0;    // of that picture's colour
    bool hasText = false;
    std::string text;
    std::array<double, 4> textColor{};  // RGBA, as drawn
    double fontSize = 0;                // screen pixels, as the text fits its box
    bool disabled = false;              // part of a control that cannot be used now
    bool focused = false;               // has the keyboard focus, its ring drawn
    std::array<double, 4> color{};      // of its picture or fill
    bool sprite = false;                // the picture is a sprite, not a plain fill
    Box drawn;                          // where a picture that keeps its proportions is drawn
    size_t end = 0;                     // one past the last of its descendants
};

struct Seen {
    Box screen;
    std::vector<Node> nodes;  // active objects only, parents before children

    bool Shows(const std::string& name) const {
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const Node& n) { return n.name == name && n.visible.area() > 0; });
    }
};

void Flatten(const json& object, const std::string& parent, Box clip, bool masked, Seen& seen,
             bool disabled = false) {
    if (!object.value("activeSelf", false)) return;
    Node n;
    n.name = object.value("name", "");
    n.path = parent + "/" + n.name;
    n.box = BoxOf(object);
    n.visible = n.box.Intersect(clip);
    n.masked = masked;
    n.touch = object.value("touch", false);
    if (object.contains("image") && object["image"].value("enabled", true)) {
        n.image = true;
        n.alpha = object["image"]["color"][3].get<double>();
        for (size_t k = 0; k < 4; ++k) n.color[k] = object["image"]["color"][k].get<double>();
        n.sprite = object["image"]["sprite"].is_string();
        if (object["image"].contains("drawn")) n.drawn = BoxOf({{"rect", object["image"]["drawn"]}});
    }
    if (object.contains("text")) {
        n.hasText = true;
        n.text = object["text"].get<std::string>();
        if (object.contains("color"))
            for (size_t k = 0; k < 4; ++k) n.textColor[k] = object["color"][k].get<double>();
        if (object.contains("textFit")) n.fontSize = object["textFit"].value("fontSize", 0.0);
    }
    if (object.contains("button") && !object["button"].value("interactable", true)) disabled = true;
    n.disabled = disabled;
    n.focused = object.value("focused", false);
    if (object.value("mask", false)) {
        clip = clip.Intersect(n.box);
        masked = true;
    }
    const size_t at = seen.nodes.size();
    seen.nodes.push_back(n);
    for (const json& child : object["children"]) Flatten(child, n.path, clip, masked, seen, disabled);
    seen.nodes[at].end = seen.nodes.size();
}

Seen Read(const json& dump) {
    Seen seen;
    seen.screen = {0, 0, dump["screen"]["width"].get<double>(), dump["screen"]["height"].get<double>()};
    for (const json& root : dump["roots"]) Flatten(root, "", seen.screen, false, seen);
    return seen;
}

// ---------------------------------------------------------------------------
// The screen graph.

// How the program is started for a part of the walk.
enum class Session {
    Desktop,      // the desktop platform: the editor and its own screens
    Phone,        // a phone in Germany: consent, network ads, the rewarded video, more slots
    HouseBanner,  // a phone whose network has no banner, with a house banner stored
};

enum class Where { Both, Headless, Window };

// One place of the walk. `reach` leads there from the editor (or from the
// place before it, where the walk says so); `top` is on top while it shows.
// With `backTo` the back key is pressed there: `top` must be gone (unless it
// is `backTo` itself, for a place the back key must leave alone), `backTo`
// must show and the program must go on; `home` then leads back to the editor.
// Without `backTo` the place is only looked at (the editor's own views, where
// the back key quits), and `home` leads back.
struct Place {
    std::string name;
    Session session;
    std::vector<std::string> reach;
    std::string top;
    std::string backTo;
    std::vector<std::string> home;
    Where where = Where::Both;
};

std::vector<std::string> Menu(const std::string& entry) {
    return {"tap-object menuButton", "await " + entry + " 3", "tap-object " + entry};
}

// The editor's tabs as the program shows them: every tab icon in the order of
// the bar, with its number among the icons of the same name (a layer may have
// a grid tab and a palette tab).
std::vector<std::pair<std::string, int>> TabsOfTheEditor() {
    static const std::vector<std::pair<std::string, int>> tabs = [] {
        std::vector<std::pair<std::string, int>> out;
        const fs::path dir = TempDir("walk-tabs");
        WriteFile(dir / "tabs.txt", "wait 0.3\ndump " + (dir / "tabs.json").string() + "\nquit\n");
        ProgramRun r = RunProgram("--headless --screen 1080x1920 --data-dir '" + (dir / "data").string() +
                                  "' --script '" + (dir / "tabs.txt").string() + "'");
        if (r.status != 0) return out;
        std::map<std::string, int> seen;
        for (const Node& n : Read(ReadJson(dir / "tabs.json")).nodes)
            if (n.path.find("/iconsContainer/") != std::string::npos && n.name.rfind("Icon ", 0) == 0)
                out.emplace_back(n.name, seen[n.name]++);
        return out;
    }();
    return tabs;
}

std::vector<Place> ThePlaces() {
    std::vector<Place> places;
    const auto tabs = TabsOfTheEditor();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto& [icon, k] = tabs[i];
        places.push_back({"tab " + std::to_string(i) + " (" + icon + ")",
                          Session::Desktop,
                          {"scroll-tap \"" + icon + "\" " + std::to_string(k)},
                          "menuButton",
                          "",
                          i + 1 == tabs.size()
                              ? std::vector<std::string>{"scroll-tap \"" + tabs[0].first + "\""}
                              : std::vector<std::string>{}});
    }
    const std::vector<Place> rest = {
        {"menu", Session::Desktop, {"tap-object menuButton"}, "menuPanel", "menuButton"},
        {"export sheet", Session::Desktop, Menu("exportOptionsButton"), "exportSheet", "menuButton"},
        {"save window", Session::Desktop, Menu("saveButton"), "saveLoadWindow", "menuPanel", {"key back"}},
        {"load window", Session::Desktop, Menu("loadButton"), "saveLoadWindow", "menuPanel", {"key back"}},
        {"unlock panel",
         Session::Desktop,
         {"await UnlockButton 3", "tap-object UnlockButton"},
         "UnlockPanel",
         "menuButton"},
        {"memory game",
         Session::Desktop,
         {"tap-object UnlockButton", "await unlockConfirm 3", "tap-object unlockConfirm", "await card15 3"},
         "MiniGame",
         "menuButton"},
        // The back key leaves a running export alone.
        {"export", Session::Desktop, {"tap-object exportButton", "wait 0.2"}, "exporter", "exporter"},
        {"export done alert", Session::Desktop, {"await DialogButton 30"}, "DialogPanel", "menuButton"},
        // The first export that reached the gallery asks for a rating.
        {"rating", Session::Desktop, {"await RatingPanel 5"}, "RatingPanel", "menuButton"},
        {"share sheet",
         Session::Desktop,
         {"tap-object shareButton"},
         "DialogPanel",
         "menuButton",
         {},
         Where::Window},
        // (The picture picker of a window is the desktop's own chooser where
        // one is installed, so its drop prompt is not a place of the walk.)
        {"about", Session::Desktop, Menu("aboutButton"), "About", "menuButton"},

        // The question waits for its answer: the back key leaves it alone.
        {"consent", Session::Phone, {}, "GDPRPanel", "GDPRPanel", {"tap-object gdprno"}},
        {"network banner", Session::Phone, {}, "adBanner", ""},
        {"phone menu", Session::Phone, {"tap-object menuButton"}, "menuPanel", "menuButton"},
        {"more slots", Session::Phone, Menu("loadButton"), "MoreSlots", "menuPanel", {"key back"}},
        {"privacy settings",
         Session::Phone,
         Menu("gdprButton"),
         "GDPRPanel",
         "GDPRPanel",
         {"tap-object gdprno"}},
        // The back key closes the video early, as its close control does, which offers the unlock again.
        {"rewarded video",
         Session::Phone,
         {"tap-object UnlockButton", "await unlockConfirm 3", "tap-object unlockConfirm"},
         "adRewarded",
         "UnlockPanel",
         {"key back"}},
        // The first Random asks the network again, the second shows what it sent.
        {"interstitial",
         Session::Phone,
         {"ad-fill interstitial yes", "tap-object randomButton", "wait 1", "tap-object randomButton"},
         "adInterstitial",
         "menuButton"},

        {"house banner", Session::HouseBanner, {}, "Offline banner", ""},
    };
    places.insert(places.end(), rest.begin(), rest.end());
    return places;
}

// The walk by keyboard alone, from the start: the menu, a save into a slot and
// a load from it, the export sheet, About and back, the unlock panel and the
// game, and an export with its alert and the rating prompt after it. Every
// line is a key, a wait for what the keys led to, or a tab-to (Tab pressed
// until a control has the focus): never a tap.
std::vector<Place> TheKeyboardPlaces() {
    auto menu = [](const std::string& entry) {
        return std::vector<std::string>{"tab-to menuButton", "key enter", "await menuPanel 3",
                                        "tab-to " + entry, "key enter"};
    };
    auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    return {
        {"keys: the editor", Session::Desktop, {"tab-to menuButton"}, "menuButton", ""},
        // Tab enters the tab bar and then the grid; the arrows move in each.
        {"keys: a tab and its part grid",
         Session::Desktop,
         {"tab-to tabBar", "key left", "key right", "key left", "tab-to gridViewport", "key down",
          "key right"},
         "partsContainerTransform",
         ""},
        {"keys: the menu", Session::Desktop, {"tab-to menuButton", "key enter"}, "menuPanel", "menuButton"},
        {"keys: a save into a slot", Session::Desktop,
         with(menu("saveButton"),
              {"await saveLoadWindow 3", "tab-to saveLoadSlots", "key enter", "await-gone saveLoadWindow 3"}),
         "menuButton", ""},
        {"keys: the load window",
         Session::Desktop,
         menu("loadButton"),
         "saveLoadWindow",
         "menuPanel",
         {"key back"}},
        {"keys: a load from the slot", Session::Desktop,
         with(menu("loadButton"),
              {"await saveLoadWindow 3", "tab-to saveLoadSlots", "key enter", "await-gone saveLoadWindow 3"}),
         "menuButton", ""},
        {"keys: the export sheet", Session::Desktop, menu("exportOptionsButton"), "exportSheet",
         "menuButton"},
        {"keys: about", Session::Desktop, menu("aboutButton"), "About", "menuButton"},
        {"keys: the unlock panel", Session::Desktop, {"tab-to UnlockButton", "key enter"}, "UnlockPanel", ""},
        {"keys: the memory game",
         Session::Desktop,
         {"tab-to unlockConfirm", "key enter", "await card15 3", "tab-to gameField", "key right",
          "key enter"},
         "MiniGame",
         "menuButton"},
        {"keys: an export",
         Session::Desktop,
         {"tab-to exportButton", "key enter", "await DialogButton 30"},
         "DialogPanel",
         ""},
        {"keys: the rating prompt",
         Session::Desktop,
         {"key enter", "await RatingPanel 5"},
         "RatingPanel",
         "menuButton"},
    };
}

// ---------------------------------------------------------------------------
// What a place showed: the picture of the frame its dump describes.

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

Picture ReadPicture(const fs::path& png) {
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const engine::DecodedImage image = engine::ImageCodec::DecodeImage(bytes);
    if (!image) return {};
    return {image.texture->width(), image.texture->height(),
            std::vector<uint8_t>(image.texture->data(), image.texture->data() + image.texture->byteSize())};
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminance(double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
double LuminanceAt(const uint8_t* p) {
    return Luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
}

// The colour behind a text: the commonest colour of its box among the pixels
// that are not of the text's own colour (its glyphs and their soft edges go
// into the bins of their own). Nothing when the box shows no glyph at all (a
// text drawn elsewhere or covered).
std::optional<std::array<double, 3>> Behind(const Picture& picture, const Box& box,
                                            const std::array<double, 4>& ink) {
    const double inkLuminance = Luminance(ink[0], ink[1], ink[2]);
    std::map<int, std::pair<int, std::array<double, 3>>> bins;
    int glyphs = 0;
    const int x0 = std::max(0, static_cast<int>(box.x)),
              x1 = std::min(picture.width, static_cast<int>(box.right()));
    const int y0 = std::max(0, static_cast<int>(box.y)),
              y1 = std::min(picture.height, static_cast<int>(box.bottom()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (Contrast(LuminanceAt(p), inkLuminance) < 1.3) {
                ++glyphs;
                continue;
            }
            auto& bin = bins[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
            ++bin.first;
            for (int k = 0; k < 3; ++k) bin.second[k] += p[k] / 255.0;
        }
    if (glyphs == 0 && bins.empty()) return std::nullopt;
    if (bins.empty()) return std::array<double, 3>{ink[0], ink[1], ink[2]};  // the text's own colour all over
    const auto& most = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
                           return a.second.first < b.second.first;
                       })->second;
    return std::array<double, 3>{most.second[0] / most.first, most.second[1] / most.first,
                                 most.second[2] / most.first};
}

// The first node of the layer on top: a layer over the whole screen that
// takes taps or draws hides what is drawn before it. Toasts pass taps through.
size_t TopLayerStart(const Seen& seen) {
    size_t start = 0, toastEnd = 0;
    for (size_t i = 0; i < seen.nodes.size(); ++i) {
        const Node& n = seen.nodes[i];
        if (n.name == "Toast") toastEnd = n.end;
        if (i < toastEnd) continue;
        if (seen.screen.Inside(n.box) && (n.image || n.touch)) start = i;
    }
    return start;
}

// ---------------------------------------------------------------------------
// The checks, each run on every place.

struct Look {
    const Place& place;
    const Language& language;
    const Seen& seen;
    const Picture& picture;  // empty when the frame could not be read
};

// Texts of the English table that another language has in words of its own:
// whole texts, and the words before the gap of a text with one ("Saved in {0}").
struct English {
    std::set<std::string> whole;
    std::vector<std::string> openings;
};

const English& EnglishOnly(const std::string& code) {
    static std::map<std::string, English> cache;
    auto found = cache.find(code);
    if (found != cache.end()) return found->second;
    auto table = [](const std::string& c) {
        std::map<std::string, std::string> texts;
        pugi::xml_document doc;
        doc.load_file(
            (std::string(AVATAR_SOURCE_DIR) + "/assets/Localization/strings-" + c + ".xml").c_str());
        for (const pugi::xpath_node& s : doc.select_nodes("//string")) {
            std::string key = s.node().first_attribute().value();
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            texts[key] = s.node().child_value();
        }
        return texts;
    };
    const auto english = table("en"), own = table(code);
    English only;
    for (const auto& [key, text] : english) {
        auto it = own.find(key);
        // The literal "OK" is the same in every language.
        if (text == "OK" || text.size() < 2 || (it != own.end() && it->second == text)) continue;
        const size_t gap = text.find("{0}");
        if (gap == std::string::npos)
            only.whole.insert(text);
        else if (gap >= 4)
            only.openings.push_back(text.substr(0, gap));
    }
    return cache[code] = only;
}

bool ShowsEnglish(const std::string& text, const English& english) {
    std::vector<std::string> lines{text};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string& line : lines) {
        if (english.whole.count(line)) return true;
        for (const std::string& o : english.openings)
            if (line.rfind(o, 0) == 0) return true;
        // A text that an English word starts, as "Version 1.0".
        for (const std::string& e : english.whole)
            if (line.size() > e.size() && line.compare(0, e.size(), e) == 0 && line[e.size()] == ' ')
                return true;
    }
    return false;
}

struct Check {
    std::string name;
    std::function<void(const Look&, std::vector<std::string>& faults)> run;
};

const std::vector<Check>& TheChecks() {
    static const std::vector<Check> checks = {
        {"english texts",
         [](const Look& look, std::vector<std::string>& faults) {
             if (std::string(look.language.code) == "en") return;
             const auto& english = EnglishOnly(look.language.code);
             for (const Node& n : look.seen.nodes)
                 if (n.hasText && n.visible.area() > 0 && ShowsEnglish(n.text, english))
                     faults.push_back(n.path + " shows \"" + n.text + "\"");
         }},
        {"controls on screen",
         [](const Look& look, std::vector<std::string>& faults) {
             for (const Node& n : look.seen.nodes)
                 if (n.touch && !n.masked && !n.box.Inside(look.seen.screen))
                     faults.push_back(n.path + " at " + std::to_string(int(n.box.x)) + "," +
                                      std::to_string(int(n.box.y)) + " " + std::to_string(int(n.box.w)) +
                                      "x" + std::to_string(int(n.box.h)) + " is off the screen");
         }},
        // In drawing order: a control is hidden by an opaque picture drawn
        // after it that is not part of it. A layer over the whole screen that
        // takes taps (a dimmed modal, a menu's tap-outside layer) hides
        // everything before it from use, so only what is drawn after it
        // counts. Toasts pass taps through and go by themselves.
        {"controls uncovered",
         [](const Look& look, std::vector<std::string>& faults) {
             const std::vector<Node>& nodes = look.seen.nodes;
             std::vector<size_t> live;
             size_t toastEnd = 0;
             for (size_t i = 0; i < nodes.size(); ++i) {
                 const Node& n = nodes[i];
                 if (n.name == "Toast") toastEnd = n.end;
                 if (i < toastEnd) continue;
                 if (look.seen.screen.Inside(n.box) && (n.image || n.touch)) {
                     live.clear();
                     continue;
                 }
                 if (n.image && n.alpha >= 0.5 && n.visible.area() > 0)
                     for (size_t c : live) {
                         if (i < nodes[c].end) continue;  // a part of the control
                         const Box over = nodes[c].visible.Intersect(n.visible);
                         if (over.w > 2 && over.h > 2 && over.area() > 0.02 * nodes[c].visible.area())
                             faults.push_back(
                                 nodes[c].path + " is under " + n.path + " (" +
                                 std::to_string(int(100 * over.area() / nodes[c].visible.area())) + " %)");
                     }
                 if (n.touch && n.visible.area() > 0) live.push_back(i);
             }
         }},
        // No control of the layer on top lies over the picture of another
        // one drawn before it (a tab's icon, a cell's preview), such as the
        // Random lock beside a tab's icon over that icon or the next tab's.
        {"icons uncovered",
         [](const Look& look, std::vector<std::string>& faults) {
             const std::vector<Node>& nodes = look.seen.nodes;
             for (size_t i = TopLayerStart(look.seen); i < nodes.size(); ++i) {
                 const Node& icon = nodes[i];
                 const Box picture = icon.drawn.Intersect(icon.visible);
                 if (!icon.touch || picture.empty()) continue;
                 for (size_t k = i + 1; k < nodes.size(); ++k) {
                     const Node& control = nodes[k];
                     if (!control.touch) continue;
                     const Box over = picture.Intersect(control.visible);
                     if (over.w > 2 && over.h > 2)
                         faults.push_back(control.path + " covers " +
                                          std::to_string(int(100 * over.area() / picture.area())) +
                                          " % of the picture of " + icon.path);
                 }
             }
         }},
        // Rows read in the language's direction: what comes first in a row
        // (the action row, the tabs, a row of grid cells or slots, the menu
        // button before the unlock button) is on the left, or on the right in
        // a right-to-left language.
        {"reading order",
         [](const Look& look, std::vector<std::string>& faults) {
             const std::vector<Node>& nodes = look.seen.nodes;
             auto shown = [&](auto pick) {
                 std::vector<const Node*> out;
                 for (const Node& n : nodes)
                     if (n.visible.area() > 0 && pick(n)) out.push_back(&n);
                 return out;
             };
             auto named = [&](const std::string& name) {
                 auto found = shown([&](const Node& n) { return n.name == name; });
                 return found.empty() ? nullptr : found.front();
             };
             std::vector<std::pair<const Node*, const Node*>> pairs = {
                 {named("randomButton"), named("exportButton")},
                 {named("exportButton"), named("shareButton")},
                 {named("slot1"), named("slot2")},
                 {named("menuButton"), named("UnlockButton")},
             };
             const auto tabs = shown([](const Node& n) {
                 return n.path.find("/iconsContainer/Icon ") != std::string::npos &&
                        n.path.rfind('/') == n.path.find("/Icon ");
             });
             if (tabs.size() >= 2) pairs.emplace_back(tabs[0], tabs[1]);
             // Cells of the grid's first row in view, in the order they were made.
             const auto cells = shown([](const Node& n) {
                 return n.name == "Icon" && n.path.find("/partsContainerTransform/") != std::string::npos;
             });
             for (size_t i = 0; i + 1 < cells.size(); ++i)
                 if (std::abs(cells[i]->box.y - cells[i + 1]->box.y) < 1) {
                     pairs.emplace_back(cells[i], cells[i + 1]);
                     break;
                 }
             for (const auto& [a, b] : pairs) {
                 if (!a || !b) continue;
                 const bool sameRow = a->box.y < b->box.bottom() && b->box.y < a->box.bottom();
                 if (!sameRow) continue;
                 const bool firstOnTheLeft = a->box.x < b->box.x;
                 if (firstOnTheLeft == look.language.rightToLeft)
                     faults.push_back(a->path + " is " + (firstOnTheLeft ? "left" : "right") + " of " +
                                      b->path);
             }
         }},
        // Where the editor is on top, the avatar square is big enough to see
        // what one edits and the controls over it leave four fifths of it free.
        {"avatar in view",
         [](const Look& look, std::vector<std::string>& faults) {
             const std::vector<Node>& nodes = look.seen.nodes;
             auto avatar = std::find_if(nodes.begin(), nodes.end(),
                                        [](const Node& n) { return n.path == "/Canvas/Layers"; });
             if (avatar == nodes.end()) return;
             std::vector<Box> over;
             for (auto n = avatar + 1; n != nodes.end(); ++n) {
                 if (look.seen.screen.Inside(n->box) && (n->image || n->touch))
                     return;  // the editor is covered
                 if (n->touch && n->visible.area() > 0 && n->path.rfind("/Canvas/", 0) == 0)
                     over.push_back(n->visible.Intersect(avatar->box));
             }
             const double side = avatar->box.w;
             const double shorter = std::min(look.seen.screen.w, look.seen.screen.h);
             if (side < 0.3 * shorter)
                 faults.push_back("the avatar is " + std::to_string(int(side)) + " px wide on a screen of " +
                                  std::to_string(int(shorter)) + " px");
             double covered = 0;
             for (const Box& b : over) covered += b.area();
             if (covered > 0.2 * side * side + 1)
                 faults.push_back("controls cover " + std::to_string(int(100 * covered / (side * side))) +
                                  " % of the avatar");
         }},
        // Every text of the layer on top reads at 4.5:1 against what is
        // behind it in the picture, large text (24 dp and more) at 3:1;
        // the texts of controls that cannot be used now are left aside.
        {"text contrast",
         [](const Look& look, std::vector<std::string>& faults) {
             if (look.picture.rgba.empty()) return;
             const double pixelsPerDp = 420.0 / 160.0;
             const std::vector<Node>& nodes = look.seen.nodes;
             for (size_t i = TopLayerStart(look.seen); i < nodes.size(); ++i) {
                 const Node& n = nodes[i];
                 if (!n.hasText || n.text.empty() || n.disabled || n.visible.area() <= 0 || n.fontSize <= 0)
                     continue;
                 const auto behind = Behind(look.picture, n.visible, n.textColor);
                 if (!behind) continue;
                 const double a = n.textColor[3];
                 std::array<double, 3> shown;
                 for (size_t k = 0; k < 3; ++k) shown[k] = a * n.textColor[k] + (1 - a) * (*behind)[k];
                 const double ratio = Contrast(Luminance(shown[0], shown[1], shown[2]),
                                               Luminance((*behind)[0], (*behind)[1], (*behind)[2]));
                 const double needed = n.fontSize / pixelsPerDp >= 24 ? 3.0 : 4.5;
                 if (ratio < needed - 0.05) {
                     std::ostringstream f;
                     f.precision(2);
                     f << std::fixed << n.path << " \"" << n.text.substr(0, 40) << "\" reads at " << ratio
                       << ":1, needs " << needed << ":1 (text " << shown[0] << "," << shown[1] << ","
                       << shown[2] << " on " << (*behind)[0] << "," << (*behind)[1] << "," << (*behind)[2]
                       << ")";
                     faults.push_back(f.str());
                 }
             }
         }},
        // The outline of a card or a control (a plain fill with a face of its
        // own inset a few pixels) keeps 3:1 against what is around it, unless
        // its face already does. Markers on a colour field and the ad
        // network's creatives are no such edge.
        {"outline contrast",
         [](const Look& look, std::vector<std::string>& faults) {
             if (look.picture.rgba.empty()) return;
             const std::vector<Node>& nodes = look.seen.nodes;
             for (size_t i = TopLayerStart(look.seen); i + 1 < nodes.size(); ++i) {
                 const Node& outline = nodes[i];
                 const Node& face = nodes[i + 1];
                 if (!outline.image || outline.sprite || outline.alpha < 0.99 || !face.image || face.sprite ||
                     face.alpha < 0.99 || i + 1 >= outline.end || outline.visible.area() <= 0)
                     continue;
                 const double l = face.box.x - outline.box.x, t = face.box.y - outline.box.y;
                 const double r = outline.box.right() - face.box.right(),
                              b = outline.box.bottom() - face.box.bottom();
                 if (std::min({l, t, r, b}) < 0.5 || std::max({l, t, r, b}) > 8) continue;
                 if (outline.box.w < 60 || outline.box.h < 60 ||
                     outline.path.rfind("/AdNetworkOverlay/", 0) == 0)
                     continue;
                 // The commonest colour of a band just outside the outline.
                 std::map<int, int> counts;
                 std::map<int, double> luminance;
                 auto sample = [&](int x, int y) {
                     if (x < 0 || y < 0 || x >= look.picture.width || y >= look.picture.height) return;
                     const uint8_t* p = look.picture.At(x, y);
                     const int bin = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
                     ++counts[bin];
                     luminance[bin] = LuminanceAt(p);
                 };
                 const Box& o = outline.box;
                 for (int k = 2; k <= 4; ++k) {
                     for (int x = static_cast<int>(o.x); x < static_cast<int>(o.right()); x += 3) {
                         sample(x, static_cast<int>(o.y) - k);
                         sample(x, static_cast<int>(o.bottom()) + k);
                     }
                     for (int y = static_cast<int>(o.y); y < static_cast<int>(o.bottom()); y += 3) {
                         sample(static_cast<int>(o.x) - k, y);
                         sample(static_cast<int>(o.right()) + k, y);
                     }
                 }
                 if (counts.empty()) continue;
                 const int around =
                     std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& c) {
                         return a.second < c.second;
                     })->first;
                 const double outside = luminance[around];
                 const double edge =
                     Contrast(Luminance(outline.color[0], outline.color[1], outline.color[2]), outside);
                 const double inner =
                     Contrast(Luminance(face.color[0], face.color[1], face.color[2]), outside);
                 if (edge < 2.95 && inner < 2.95)
                     faults.push_back(outline.path + " stands out at " + std::to_string(edge).substr(0, 4) +
                                      ":1 from what is around it");
             }
         }},
    };
    return checks;
}

// ---------------------------------------------------------------------------
// Running a walk.

struct Walk {
    Session session;
    Shape shape;
    Language language;
    bool window;
    fs::path dir;
    std::vector<const Place*> places;
    // Reached by keys alone: the focus must show on what is on top at every place.
    bool keyboard = false;
};

std::string SessionOptions(Session s) {
    switch (s) {
        case Session::Desktop:
            return "";
        case Session::Phone:
            // Interstitials stay away until the walk asks for one, so that
            // opening the menu leads to the menu.
            return "--platform android --region DE --ad-fill interstitial=no";
        case Session::HouseBanner:
            return "--platform android --ad-fill banner=no,interstitial=no";
    }
    return "";
}

void PrepareData(Session s, const fs::path& data) {
    fs::create_directories(data);
    if (s != Session::HouseBanner) return;
    WriteFile(
        data / "bannersConfig.json",
        R"({"version":1,"banners":[{"id":1,"androidBundle":"com.maker.pets","androidUrl":"https://example.org/pets"}]})");
    // Banner pictures live in the cache folder.
    fs::create_directories(data / "cache");
    fs::copy_file(fs::path(AVATAR_SOURCE_DIR) / "scripts/data/house-banner.png",
                  data / "cache" / "banner1.banner", fs::copy_options::overwrite_existing);
}

fs::path DumpOf(const Walk& w, size_t i, const char* what) {
    return w.dir / (std::to_string(i) + "-" + what + ".json");
}

fs::path ShotOf(const Walk& w, size_t i) {
    return w.dir / (std::to_string(i) + "-on.png");
}

std::string Script(const Walk& w) {
    std::ostringstream s;
    s << "wait 0.6\n";
    for (size_t i = 0; i < w.places.size(); ++i) {
        const Place& p = *w.places[i];
        s << "# " << p.name << "\n";
        for (const std::string& line : p.reach) s << line << "\n";
        // The picture first: the dump then describes the frame it shows.
        s << "await \"" << p.top << "\" 8\nwait 0.4\nshot " << ShotOf(w, i).string() << "\ndump "
          << DumpOf(w, i, "on").string() << "\n";
        if (!p.backTo.empty()) s << "key back\nwait 0.3\ndump " << DumpOf(w, i, "back").string() << "\n";
        for (const std::string& line : p.home) s << line << "\n";
        s << "wait 0.2\n";
    }
    s << "quit\n";
    return s.str();
}

// After the keys of a place the focus ring shows on what is on top: the
// control with the focus is the top object or inside it, and the ring's dark
// band is drawn around it.
void ExpectFocusOnTop(const Place& p, const Seen& seen, const Picture& picture) {
    const std::vector<Node>& nodes = seen.nodes;
    auto focused = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.focused; });
    ASSERT_NE(focused, nodes.end()) << "no control has the focus";
    const size_t at = static_cast<size_t>(focused - nodes.begin());
    bool inside = false;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == p.top && nodes[i].visible.area() > 0 && at >= i && at < nodes[i].end)
            inside = true;
    EXPECT_TRUE(inside) << focused->path << " has the focus, not something of " << p.top;
    if (picture.rgba.empty()) return;
    // The dark band: 1.5 dp of gap and 1 dp of light band out, then 2 dp dark.
    const double dp = 420.0 / 160.0, out = 3.5 * dp;
    const Box& b = focused->box;
    const int x = static_cast<int>(b.x + b.w / 2), y = static_cast<int>(b.y - out);
    if (y < 0 || y >= picture.height || focused->visible.y > b.y) return;  // cut off by its viewport
    const uint8_t* px = picture.At(x, y);
    EXPECT_LT(LuminanceAt(px), 0.05) << "no ring above " << focused->path << " (" << int(px[0]) << ","
                                     << int(px[1]) << "," << int(px[2]) << ")";
}

void RunWalk(const Walk& w) {
    if (w.places.empty()) return;
    fs::remove_all(w.dir);
    PrepareData(w.session, w.dir / "data");
    fs::create_directories(w.dir / "gallery");
    WriteFile(w.dir / "walk.txt", Script(w));
    std::string prefix;
    if (w.window) prefix = std::string(kXvfb).replace(std::string(kXvfb).find("1280x1024"), 9, "2560x1920");
    const ProgramRun r =
        RunProgram(std::string(w.window ? "" : "--headless ") + "--screen " + ShapeName(w.shape) +
                       " --seed 11 --language " + w.language.name + " " + SessionOptions(w.session) +
                       " --data-dir '" + (w.dir / "data").string() + "' --gallery-dir '" +
                       (w.dir / "gallery").string() + "' --script '" + (w.dir / "walk.txt").string() + "'",
                   prefix);
    for (size_t i = 0; i < w.places.size(); ++i) {
        const Place& p = *w.places[i];
        SCOPED_TRACE(p.name);
        if (!fs::exists(DumpOf(w, i, "on"))) {
            std::string why = r.output.substr(r.output.rfind(" line ") == std::string::npos
                                                  ? r.output.size() - std::min<size_t>(r.output.size(), 400)
                                                  : r.output.rfind('\n', r.output.rfind(" line ")) + 1);
            ADD_FAILURE() << "the walk did not get here (status " << r.status << "): " << why;
            return;
        }
        const Seen on = Read(ReadJson(DumpOf(w, i, "on")));
        const Picture picture = ReadPicture(ShotOf(w, i));
        EXPECT_FALSE(picture.rgba.empty()) << "no picture of the place";
        for (const Check& check : TheChecks()) {
            std::vector<std::string> faults;
            check.run({p, w.language, on, picture}, faults);
            for (const std::string& f : faults) ADD_FAILURE() << check.name << ": " << f;
        }
        if (w.keyboard) ExpectFocusOnTop(p, on, picture);
        if (p.backTo.empty()) continue;
        if (!fs::exists(DumpOf(w, i, "back"))) {
            ADD_FAILURE() << "the back key ended the program (status " << r.status << ")";
            return;
        }
        const Seen back = Read(ReadJson(DumpOf(w, i, "back")));
        if (p.backTo != p.top) {
            EXPECT_FALSE(back.Shows(p.top)) << "the back key left " << p.top << " open";
        }
        EXPECT_TRUE(back.Shows(p.backTo)) << "the back key did not lead to " << p.backTo;
    }
    EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() - std::min<size_t>(r.output.size(), 600));
}

void WalkEverySession(const Shape& shape, const Language& language, bool window) {
    const std::vector<Place> places = ThePlaces();
    ASSERT_FALSE(TabsOfTheEditor().empty()) << "the editor shows no tabs";
    for (Session session : {Session::Desktop, Session::Phone, Session::HouseBanner}) {
        // The window run is the desktop's: the phones' ads are simulated in the scene alike.
        if (window && session != Session::Desktop) continue;
        Walk w{session,
               shape,
               language,
               window,
               TempDir("walk-" + ShapeName(shape) + "-" + language.code + (window ? "-window" : "") + "-" +
                       std::to_string(static_cast<int>(session))),
               {}};
        for (const Place& p : places)
            if (p.session == session && p.where != (window ? Where::Headless : Where::Window))
                w.places.push_back(&p);
        SCOPED_TRACE(ShapeName(shape) + " " + language.name + (window ? " in a window" : " headless"));
        RunWalk(w);
        if (!::testing::Test::HasFailure()) fs::remove_all(w.dir);
    }
}

class HeadlessWalk : public ::testing::TestWithParam<std::tuple<Shape, Language>> {};

TEST_P(HeadlessWalk, EveryScreenIsWholeLocalisedAndLeftByTheBackKey) {
    WalkEverySession(std::get<0>(GetParam()), std::get<1>(GetParam()), false);
}

INSTANTIATE_TEST_SUITE_P(ProgramWalk, HeadlessWalk,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kLanguages)),
                         [](const auto& info) {
                             return ShapeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).code;
                         });

// One window run per language, each at a shape of its own.
class WindowWalk : public ::testing::TestWithParam<std::tuple<Shape, Language>> {};

TEST_P(WindowWalk, EveryScreenIsWholeLocalisedAndLeftByTheBackKey) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    WalkEverySession(std::get<0>(GetParam()), std::get<1>(GetParam()), true);
}

// The keyboard walk: every line of it a key press or a wait, at three shapes
// in four languages headless and once in a window.
class KeyboardWalk : public ::testing::TestWithParam<std::tuple<Shape, Language, bool>> {};

TEST_P(KeyboardWalk, EveryScreenIsReachedAndLeftByKeysAlone) {
    const auto& [shape, language, window] = GetParam();
    if (window && !HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<Place> places = TheKeyboardPlaces();
    Walk w{Session::Desktop,
           shape,
           language,
           window,
           TempDir("keys-" + ShapeName(shape) + "-" + language.code + (window ? "-window" : "")),
           {},
           true};
    for (const Place& p : places) {
        for (const auto* lines : {&p.reach, &p.home})
            for (const std::string& line : *lines)
                ASSERT_TRUE(line.rfind("key ", 0) == 0 || line.rfind("tab-to ", 0) == 0 ||
                            line.rfind("await", 0) == 0 || line.rfind("wait ", 0) == 0)
                    << p.name << ": \"" << line << "\" is not a key";
        w.places.push_back(&p);
    }
    SCOPED_TRACE(ShapeName(shape) + " " + language.name + (window ? " in a window" : " headless"));
    RunWalk(w);
    if (!::testing::Test::HasFailure()) fs::remove_all(w.dir);
}

INSTANTIATE_TEST_SUITE_P(ProgramWalk, KeyboardWalk,
                         ::testing::Values(std::tuple{kShapes[0], kLanguages[0], false},
                                           std::tuple{kShapes[0], kLanguages[2], false},
                                           std::tuple{kShapes[1], kLanguages[1], false},
                                           std::tuple{kShapes[1], kLanguages[2], false},
                                           std::tuple{kShapes[2], kLanguages[0], false},
                                           std::tuple{kShapes[2], kLanguages[3], false},
                                           std::tuple{kShapes[0], kLanguages[0], true}),
                         [](const auto& info) {
                             return ShapeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).code +
                                    (std::get<2>(info.param) ? "_window" : "");
                         });

INSTANTIATE_TEST_SUITE_P(
    ProgramWalk, WindowWalk,
    ::testing::Values(std::tuple{kShapes[0], kLanguages[0]}, std::tuple{kShapes[2], kLanguages[1]},
                      std::tuple{kShapes[1], kLanguages[2]}, std::tuple{kShapes[3], kLanguages[3]}),
    [](const auto& info) { return ShapeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).code; });

}  // namespace
