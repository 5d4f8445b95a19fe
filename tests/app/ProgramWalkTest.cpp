// Walks the real program over every screen and overlay it can show, at every
// screen shape in four languages: headless for each shape and language, and
// once per language in a window under Xvfb. The places of the walk are a
// table (the screen graph: how to get to each place from the editor, what is
// on top there, and where the back key leads); the checks are a table run on
// every place. A new screen is a row of the first, a new rule a row of the
// second.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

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
};
const Language kLanguages[] = {{"English", "en"}, {"German", "de"}, {"Arabic", "ar"}, {"Japanese", "ja"}};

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
    size_t end = 0;  // one past the last of its descendants
};

struct Seen {
    Box screen;
    std::vector<Node> nodes;  // active objects only, parents before children

    bool Shows(const std::string& name) const {
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const Node& n) { return n.name == name && n.visible.area() > 0; });
    }
};

void Flatten(const json& object, const std::string& parent, Box clip, bool masked, Seen& seen) {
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
    }
    if (object.contains("text")) {
        n.hasText = true;
        n.text = object["text"].get<std::string>();
    }
    if (object.value("mask", false)) {
        clip = clip.Intersect(n.box);
        masked = true;
    }
    const size_t at = seen.nodes.size();
    seen.nodes.push_back(n);
    for (const json& child : object["children"]) Flatten(child, n.path, clip, masked, seen);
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
    // Checks that find a known fault of this place not yet mended elsewhere.
    std::set<std::string> pending = {};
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
        // Pending: "privacy settings" (Menu("gdprButton"), GDPRPanel): the banner that closing the menu
        // brings back is drawn over the question.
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

// ---------------------------------------------------------------------------
// The checks, each run on every place.

struct Look {
    const Place& place;
    const Language& language;
    const Seen& seen;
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
    fs::copy_file(fs::path(AVATAR_SOURCE_DIR) / "scripts/data/house-banner.png", data / "banner1.banner",
                  fs::copy_options::overwrite_existing);
}

fs::path DumpOf(const Walk& w, size_t i, const char* what) {
    return w.dir / (std::to_string(i) + "-" + what + ".json");
}

std::string Script(const Walk& w) {
    std::ostringstream s;
    s << "wait 0.6\n";
    for (size_t i = 0; i < w.places.size(); ++i) {
        const Place& p = *w.places[i];
        s << "# " << p.name << "\n";
        for (const std::string& line : p.reach) s << line << "\n";
        s << "await \"" << p.top << "\" 8\nwait 0.4\ndump " << DumpOf(w, i, "on").string() << "\n";
        if (!p.backTo.empty()) s << "key back\nwait 0.3\ndump " << DumpOf(w, i, "back").string() << "\n";
        for (const std::string& line : p.home) s << line << "\n";
        s << "wait 0.2\n";
    }
    s << "quit\n";
    return s.str();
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
        for (const Check& check : TheChecks()) {
            if (p.pending.count(check.name)) continue;
            std::vector<std::string> faults;
            check.run({p, w.language, on}, faults);
            for (const std::string& f : faults) ADD_FAILURE() << check.name << ": " << f;
        }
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

INSTANTIATE_TEST_SUITE_P(
    ProgramWalk, WindowWalk,
    ::testing::Values(std::tuple{kShapes[0], kLanguages[0]}, std::tuple{kShapes[2], kLanguages[1]},
                      std::tuple{kShapes[1], kLanguages[2]}, std::tuple{kShapes[3], kLanguages[3]}),
    [](const auto& info) { return ShapeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).code; });

}  // namespace
