/*
 * Turns the live scene into JSON and finds the objects that show on screen. Dump walks down from
 * the engine's roots through DumpObject, then adds the sections registered for that engine with
 * SetSection, which live in one map shared by the whole process. The search goes the other way
 * about: CollectNamed gathers candidates in scene order, VisibleRect decides which of them show,
 * and FindVisibleObjects sorts the rest into reading order. World rectangles have y pointing up,
 * and only the JSON flips them, so rectangles returned to C++ callers still count from the bottom.
 */
#include "platform/engine/script/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/TextRasterizer.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/Text.h"

namespace engine {
namespace {

nlohmann::json Pair(Vector2 v) {
    return nlohmann::json::array({v.x, v.y});
}

// Sections are keyed by engine address and name, so several engines in one process keep theirs
// apart. The address is only compared here. An entry stays until SetSection gets a null section
// for the same pair, so whatever its function captures must last that long.
std::map<std::pair<const Engine*, std::string>, SceneDump::Section>& Sections() {
    static std::map<std::pair<const Engine*, std::string>, SceneDump::Section> sections;
    return sections;
}

// An inactive or destroyed object ends the search of its whole branch. One that is merely out of
// view does not, because a child may lie outside its parent's rectangle and still be on screen.
void CollectNamed(const Engine& engine, GameObject* obj, const std::string& name,
                  std::vector<GameObject*>& out) {
    if (!obj->activeSelf() || obj->isDestroyed()) return;
    if (obj->name == name && SceneDump::VisibleRect(engine, *obj)) out.push_back(obj);
    for (auto& child : obj->children()) CollectNamed(engine, child.get(), name, out);
}

}  // namespace

nlohmann::json SceneDump::DumpObject(const Engine& engine, const GameObject& obj) {
    return DumpObject(engine, obj, engine.focus().ringed());
}

// The focused control is looked up once a dump: finding it checks that it is
// still in the scene, a walk of the whole tree.
nlohmann::json SceneDump::DumpObject(const Engine& engine, const GameObject& obj, const GameObject* ringed) {
    const RectTransform& t = obj.transform();
    Rect r = t.WorldRect();
    nlohmann::json j;
    j["name"] = obj.name;
    j["activeSelf"] = obj.activeSelf();
    j["activeInHierarchy"] = obj.activeInHierarchy();
    // The top edge in y-up space becomes the distance from the top of the screen: on a screen 1920
    // high, a rectangle from y 1800 to 1900 gets y = 1920 - 1900 = 20.
    j["rect"] = {{"x", r.x},
                 {"y", static_cast<float>(engine.screenHeight) - r.yMax()},
                 {"w", r.width},
                 {"h", r.height}};
    j["anchoredPosition"] = Pair(t.anchoredPosition);
    j["sizeDelta"] = Pair(t.sizeDelta);
    if (const Image* image = obj.GetComponent<Image>()) {
        j["image"] = {{"sprite", image->sprite ? nlohmann::json(image->sprite->name) : nlohmann::json()},
                      {"color", {image->color.r, image->color.g, image->color.b, image->color.a}},
                      {"enabled", image->enabled()}};
        // A picture that keeps its proportions covers only part of its
        // rectangle: where it is drawn, for checks that nothing covers it.
        if (image->sprite && image->preserveAspect) {
            const Rect d = image->DrawnRect(r);
            j["image"]["drawn"] = {{"x", d.x},
                                   {"y", static_cast<float>(engine.screenHeight) - d.yMax()},
                                   {"w", d.width},
                                   {"h", d.height}};
        }
    }
    if (const Text* text = obj.GetComponent<Text>()) {
        j["text"] = text->text;
        // The colour the text is drawn in, for contrast checks against the picture.
        const Color c = text->color * text->tint;
        j["color"] = {c.r, c.g, c.b, c.a};
        // How the text sits in its rectangle on screen, so that a script can
        // check that every caption fits.
        if (!text->text.empty() && engine.textRasterizer()) {
            // Fitting needs both some text and a rasterizer, so readers of the dump must expect
            // textFit to be absent.
            const TextFit fit = text->Fit();
            j["textFit"] = {{"fontSize", fit.fontSize},  {"width", fit.width}, {"height", fit.height},
                            {"lines", fit.lines},        {"fits", fit.fits},   {"ellipsized", fit.ellipsized},
                            {"brokeWord", fit.brokeWord}};
        }
    }
    // What a tap can reach and what clips its children, for layout checks.
    bool touch = false;
    for (const auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<const IPointerClickHandler*>(c.get()) ||
            dynamic_cast<const IPointerDownHandler*>(c.get()))
            touch = true;
    }
    // The keys touch, mask and focused are written only when true; a missing key means false.
    if (touch) j["touch"] = true;
    if (const RectMask* mask = obj.GetComponent<RectMask>(); mask && mask->enabled()) j["mask"] = true;
    if (const Button* button = obj.GetComponent<Button>())
        j["button"] = {{"interactable", button->interactable}};
    if (ringed == &obj) j["focused"] = true;
    nlohmann::json children = nlohmann::json::array();
    // Inactive children are kept, with their activeSelf flag telling them apart, while destroyed
    // ones are left out.
    for (auto& child : obj.children())
        if (!child->isDestroyed()) children.push_back(DumpObject(engine, *child, ringed));
    j["children"] = std::move(children);
    return j;
}

nlohmann::json SceneDump::Dump(const Engine& engine) {
    nlohmann::json roots = nlohmann::json::array();
    const GameObject* ringed = engine.focus().ringed();
    for (auto& root : engine.roots())
        if (!root->isDestroyed()) roots.push_back(DumpObject(engine, *root, ringed));
    nlohmann::json dump = {{"screen", {{"width", engine.screenWidth}, {"height", engine.screenHeight}}},
                           {"roots", std::move(roots)}};
    // Sections go in last, so one registered as "screen" or "roots" would replace the built-in
    // entry.
    for (const auto& [key, section] : Sections())
        if (key.first == &engine && section) dump[key.second] = section();
    return dump;
}

void SceneDump::SetSection(const Engine& engine, const std::string& key, Section section) {
    if (section)
        Sections()[{&engine, key}] = std::move(section);
    else
        Sections().erase({&engine, key});
}

std::optional<Rect> SceneDump::VisibleRect(const Engine& engine, const GameObject& obj) {
    if (!obj.activeInHierarchy() || obj.isDestroyed()) return std::nullopt;
    Rect screen(0, 0, static_cast<float>(engine.screenWidth), static_cast<float>(engine.screenHeight));
    // From here the rectangle only shrinks. An object spanning y 300 to 500 under a mask spanning
    // 400 to 900 keeps 400 to 500. The walk starts at the parent, so an object's own mask does not
    // clip it, and it stops once nothing is left.
    Rect visible = obj.transform().WorldRect().Intersect(screen);
    // The viewport test is the one the pointer hit test makes, so an object
    // found here is one a tap can reach.
    for (const GameObject* a = obj.parent(); a && visible.width > 0 && visible.height > 0; a = a->parent()) {
        const RectMask* mask = a->GetComponent<RectMask>();
        if (mask && mask->enabled()) visible = visible.Intersect(a->transform().WorldRect());
    }
    if (visible.width <= 0 || visible.height <= 0) return std::nullopt;
    return visible;
}

std::vector<GameObject*> SceneDump::FindVisibleObjects(const Engine& engine, const std::string& name,
                                                       bool rightToLeft) {
    std::vector<GameObject*> found;
    for (auto& root : engine.roots()) CollectNamed(engine, root.get(), name, found);
    // Negated edges make the ascending sort put the highest top first, and the rightmost side
    // first when reading right to left. Tops of 99.6 and 100.3 both round to 100, so those two
    // cells are ordered by their sides.
    auto key = [&](const GameObject* o) {
        Rect r = o->transform().WorldRect();
        return std::make_pair(-std::lround(r.yMax()),
                              rightToLeft ? -std::lround(r.xMax()) : std::lround(r.x));
    };
    // Stable, so objects with equal keys, such as two stacked on the same spot, keep their scene
    // order and an index into the result stays repeatable.
    std::stable_sort(found.begin(), found.end(),
                     [&](const GameObject* a, const GameObject* b) { return key(a) < key(b); });
    return found;
}

}  // namespace engine
