#include "platform/engine/FocusSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/FocusGroup.h"
#include "platform/engine/widgets/Graphic.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"

namespace engine {
namespace {

// Ring sizes in dp: a gap to the control, then light, dark and light bands.
constexpr float kRingGapDp = 1.5f;
constexpr float kRingBandDp = 1;
constexpr float kRingDarkDp = 2;

// A control is what a tap presses, or what the arrows adjust (an area that
// follows a dragged finger has no one place a key could press).
bool TakesTaps(const GameObject& o) {
    for (const auto& c : o.components())
        if (c->enabled() && (dynamic_cast<const IPointerClickHandler*>(c.get()) ||
                             dynamic_cast<const IKeyboardAdjustHandler*>(c.get())))
            return true;
    return false;
}

bool Clickable(const GameObject& o) {
    for (const auto& c : o.components())
        if (c->enabled() && dynamic_cast<const IPointerClickHandler*>(c.get())) return true;
    return false;
}

// Whether the object or something below it draws: a control made only of a
// clear layer (a tap-outside catcher) or an empty grid cell is no control.
bool Draws(const GameObject& o) {
    if (!o.activeSelf()) return false;
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        const Color shown = g->color * g->tint;
        if (shown.a <= 0.01f) continue;
        // A picture not decoded yet is judged by its size, so that looking
        // for controls never decodes what nothing draws (an icon scrolled
        // out of its bar).
        if (const auto* image = dynamic_cast<const Image*>(g);
            image && image->sprite &&
            (image->sprite->isLoaded() ? !image->sprite->texture() : image->sprite->rect().width <= 0))
            continue;
        return true;
    }
    for (const auto& child : o.children())
        if (Draws(*child)) return true;
    return false;
}

// A layer over the whole screen that takes taps hides everything drawn
// before it from use.
bool CoversScreen(const GameObject& o, const Rect& screen) {
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (!g || !g->enabled() || !g->raycastTarget) continue;
        const Rect r = o.transform().WorldRect();
        if (r.xMin() <= screen.xMin() + 1 && r.yMin() <= screen.yMin() + 1 && r.xMax() >= screen.xMax() - 1 &&
            r.yMax() >= screen.yMax() - 1)
            return true;
    }
    return false;
}

struct Walk {
    const Rect screen;
    std::vector<FocusSystem::Control> controls;
    size_t order = 0;
    size_t backdropOrder = 0;
    GameObject* backdrop = nullptr;
    std::vector<size_t> controlOrder;

    void Visit(GameObject* o, Rect clip, GameObject* group, ScrollRect* scroll) {
        if (!o->activeSelf() || o->isDestroyed()) return;
        ++order;
        if (CoversScreen(*o, screen)) {
            backdrop = o;
            backdropOrder = order;
        }
        const Rect world = o->transform().WorldRect();
        if (TakesTaps(*o) && Draws(*o)) {
            const Button* button = o->GetComponent<Button>();
            if (!button || button->interactable) {
                const Rect visible = world.Intersect(clip);
                // Scrolled out of its view it stays a control of its group, for the arrows.
                if ((visible.width > 0 && visible.height > 0) || scroll) {
                    controls.push_back(
                        {o, visible.width > 0 && visible.height > 0 ? visible : Rect(), group, scroll});
                    controlOrder.push_back(order);
                }
            }
        }
        if (auto* mask = o->GetComponent<RectMask>(); mask && mask->enabled()) clip = clip.Intersect(world);
        if (auto* s = o->GetComponent<ScrollRect>(); s && s->enabled()) {
            group = o;
            scroll = s;
        } else if (auto* g = o->GetComponent<FocusGroup>(); g && g->enabled()) {
            group = o;
            scroll = nullptr;
        }
        for (size_t i = 0; i < o->childCount(); ++i) Visit(o->GetChild(i), clip, group, scroll);
    }
};

bool Shown(const FocusSystem::Control& c) {
    return c.visible.width > 0 && c.visible.height > 0;
}

// Reading order: lines from the top, each from its start; an item belongs to
// the line whose first item its middle lies beside.
template <class T, class RectOf>
void SortReading(std::vector<T>& items, RectOf rectOf, bool rightToLeft) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return rectOf(a).yMax() > rectOf(b).yMax(); });
    std::vector<T> sorted;
    for (size_t i = 0; i < items.size();) {
        const Rect first = rectOf(items[i]);
        size_t end = i + 1;
        while (end < items.size()) {
            const float middle = rectOf(items[end]).center().y;
            if (middle < first.yMin() || middle > first.yMax()) break;
            ++end;
        }
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(end), [&](const T& a, const T& b) {
                             return rightToLeft ? rectOf(a).xMax() > rectOf(b).xMax()
                                                : rectOf(a).x < rectOf(b).x;
                         });
        i = end;
    }
}

const FocusSystem::Control* Find(const std::vector<FocusSystem::Control>& controls, const GameObject* o) {
    for (const auto& c : controls)
        if (c.object == o) return &c;
    return nullptr;
}

// The nearest of the candidates in a direction (screen pixels, y up): the
// distance along it counts, and twice the distance across it.
const FocusSystem::Control* Nearest(const std::vector<const FocusSystem::Control*>& candidates, Vector2 from,
                                    Vector2 direction) {
    const FocusSystem::Control* best = nullptr;
    float bestScore = INFINITY;
    for (const FocusSystem::Control* c : candidates) {
        const Vector2 to = c->object->transform().WorldRect().center() - from;
        const float along = to.x * direction.x + to.y * direction.y;
        const float across = std::fabs(to.x * direction.y - to.y * direction.x);
        if (along < 1) continue;
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// A ring of outer radius r and width w, anti-aliased, for nine-slice drawing.
const Texture2D* RingTexture(int radius, int width) {
    static std::unordered_map<int, TexturePtr> rings;
    radius = std::clamp(radius, 2, 256);
    width = std::clamp(width, 1, radius);
    auto& slot = rings[radius * 1000 + width];
    if (!slot) {
        const int n = radius * 2;
        auto t = std::make_shared<Texture2D>(n, n);
        const float c = n / 2.0f;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                const float a = std::clamp(c - d, 0.0f, 1.0f) * std::clamp(d - (c - width), 0.0f, 1.0f);
                uint8_t* p = t->RowTopDown(y) + x * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
        slot = t;
    }
    return slot.get();
}

// One ring around a rectangle of the screen (pixels, y down), its outer edge
// `radius` round at the corners.
void DrawRingAround(Renderer& renderer, Rect r, float radius, float width, Color color) {
    radius = std::clamp(std::max(radius, width + 1), 1.0f, std::min(r.width, r.height) / 2);
    const int texRadius = static_cast<int>(std::lround(radius));
    const Texture2D* tex = RingTexture(texRadius, static_cast<int>(std::lround(width)));
    const float xs[4] = {r.x, r.x + radius, r.xMax() - radius, r.xMax()};
    const float ys[4] = {r.y, r.y + radius, r.yMax() - radius, r.yMax()};
    const float us[4] = {0, 0.5f, 0.5f, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j] || (i == 1 && j == 1)) continue;
            const Vertex v[4] = {{{xs[i], ys[j + 1]}, color, {us[i], us[j + 1]}},
                                 {{xs[i], ys[j]}, color, {us[i], us[j]}},
                                 {{xs[i + 1], ys[j]}, color, {us[i + 1], us[j]}},
                                 {{xs[i + 1], ys[j + 1]}, color, {us[i + 1], us[j + 1]}}};
            static const int idx[6] = {0, 1, 2, 0, 2, 3};
            renderer.DrawTriangles(tex, v, 4, idx, 6);
        }
}

}  // namespace

std::vector<FocusSystem::Control> FocusSystem::Controls(GameObject** backdrop) const {
    const Rect screen(0, 0, static_cast<float>(engine_.screenWidth),
                      static_cast<float>(engine_.screenHeight));
    Walk walk{screen, {}, 0, 0, nullptr, {}};
    for (const auto& root : engine_.roots()) walk.Visit(root.get(), screen, nullptr, nullptr);
    std::vector<Control> top;
    for (size_t i = 0; i < walk.controls.size(); ++i)
        if (walk.controlOrder[i] > walk.backdropOrder) top.push_back(walk.controls[i]);
    if (backdrop) *backdrop = walk.backdrop;
    return top;
}

GameObject* FocusSystem::focused() const {
    return focused_ && IsAlive(engine_, focused_) && focused_->activeInHierarchy() ? focused_ : nullptr;
}

void FocusSystem::Focus(GameObject* obj) {
    const std::vector<Control> controls = Controls();
    keyboard_ = obj != nullptr;
    SetFocused(obj, controls);
}

void FocusSystem::SetFocused(GameObject* obj, const std::vector<Control>& controls) {
    focused_ = obj;
    if (const Control* c = Find(controls, obj); c && c->group) lastInGroup_[c->group] = obj;
}

std::vector<FocusSystem::Stop> FocusSystem::Stops(const std::vector<Control>& controls) const {
    std::vector<Stop> stops;
    std::vector<GameObject*> groups;
    for (const Control& c : controls) {
        if (!c.group) {
            if (Shown(c)) stops.push_back({c.visible, nullptr, c.object});
            continue;
        }
        if (std::find(groups.begin(), groups.end(), c.group) != groups.end()) continue;
        groups.push_back(c.group);
        GameObject* entry = EntryOf(c.group, controls);
        if (!entry) continue;
        // A scroll view stands where its view is; a group where its controls are.
        Rect rect = c.group->transform().WorldRect();
        if (c.scroll && c.scroll->viewport) rect = c.scroll->viewport->WorldRect();
        stops.push_back({rect, c.group, entry});
    }
    SortReading(
        stops, [](const Stop& s) { return s.rect; }, rightToLeft);
    return stops;
}

GameObject* FocusSystem::EntryOf(GameObject* group, const std::vector<Control>& controls) const {
    if (auto it = lastInGroup_.find(group); it != lastInGroup_.end())
        if (const Control* c = Find(controls, it->second); c && c->group == group && Shown(*c))
            return c->object;
    std::vector<const Control*> shown;
    for (const Control& c : controls)
        if (c.group == group && Shown(c)) shown.push_back(&c);
    if (shown.empty()) return nullptr;
    // The first one wholly in view, in reading order.
    SortReading(
        shown, [](const Control* c) { return c->visible; }, rightToLeft);
    for (const Control* c : shown) {
        const Rect whole = c->object->transform().WorldRect();
        if (c->visible.width >= whole.width - 1 && c->visible.height >= whole.height - 1) return c->object;
    }
    return shown.front()->object;
}

void FocusSystem::FollowLayers(const std::vector<Control>& controls, GameObject* backdrop) {
    if (layers_.empty() || layers_.back().backdrop != backdrop) {
        auto below = std::find_if(layers_.begin(), layers_.end(),
                                  [&](const Layer& l) { return l.backdrop == backdrop; });
        if (below != layers_.end()) {
            // Back to a layer below: the focus returns where it was on it.
            layers_.erase(below + 1, layers_.end());
            GameObject* back = below->focus;
            SetFocused(Find(controls, back) ? back : nullptr, controls);
        } else {
            if (!layers_.empty()) layers_.back().focus = focused_;
            layers_.push_back({backdrop, nullptr});
            // A new layer on top takes the focus to its first stop that came
            // with it (a menu's first entry rather than the button that
            // opened it and stays above).
            const std::vector<Stop> stops = Stops(controls);
            GameObject* first = stops.empty() ? nullptr : stops.front().item;
            for (const Stop& s : stops)
                if (std::find(seen_.begin(), seen_.end(), s.item) == seen_.end()) {
                    first = s.item;
                    break;
                }
            SetFocused(keyboard_ ? first : nullptr, controls);
        }
    }
    layers_.back().focus = focused_;
    seen_.clear();
    for (const Control& c : controls) seen_.push_back(c.object);
}

void FocusSystem::Process() {
    InputState& input = engine_.input();
    const bool shift = input.GetKeyDown(KeyCode::Tab, KeyModifier::Shift);
    const bool tab = shift || input.GetKeyDown(KeyCode::Tab, KeyModifier::None);
    // While a text field takes typing, Enter and the arrows are its own.
    const bool typing = input.textEntry() != nullptr;
    const bool press = !typing && (input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::Space));
    Vector2 arrow;
    if (!typing) {
        if (input.GetKeyDown(KeyCode::Left)) arrow = {-1, 0};
        if (input.GetKeyDown(KeyCode::Right)) arrow = {1, 0};
        if (input.GetKeyDown(KeyCode::Up)) arrow = {0, 1};
        if (input.GetKeyDown(KeyCode::Down)) arrow = {0, -1};
    }
    const bool anyKey = tab || press || arrow.x != 0 || arrow.y != 0;
    // Nothing to follow until the keyboard has been used once.
    if (!anyKey && layers_.empty()) return;

    GameObject* backdrop = nullptr;
    const std::vector<Control> controls = Controls(&backdrop);
    FollowLayers(controls, backdrop);
    if (!anyKey) return;
    const bool wasShown = keyboard_ && Find(controls, focused_);
    keyboard_ = true;
    if (focused_ && !Find(controls, focused_)) focused_ = nullptr;

    if (tab) {
        MoveTab(shift, controls);
    } else if (arrow.x != 0 || arrow.y != 0) {
        // The first arrow only shows where the focus is.
        if (wasShown || !focused_) MoveArrow(arrow, controls);
    } else if (press && focused_) {
        input.TakeKey(KeyCode::Return);
        input.TakeKey(KeyCode::Space);
        Press(focused_);
    }
    layers_.back().focus = focused_;
}

void FocusSystem::MoveTab(bool back, const std::vector<Control>& controls) {
    const std::vector<Stop> stops = Stops(controls);
    if (stops.empty()) return;
    const Control* current = Find(controls, focused_);
    ptrdiff_t at = -1;
    for (size_t i = 0; i < stops.size() && current; ++i)
        if ((current->group && stops[i].group == current->group) || stops[i].item == focused_)
            at = static_cast<ptrdiff_t>(i);
    const ptrdiff_t n = static_cast<ptrdiff_t>(stops.size());
    const ptrdiff_t next = at < 0 ? (back ? n - 1 : 0) : ((at + (back ? -1 : 1)) % n + n) % n;
    SetFocused(stops[static_cast<size_t>(next)].item, controls);
}

void FocusSystem::MoveArrow(Vector2 direction, const std::vector<Control>& controls) {
    if (focused_)
        for (const auto& c : focused_->components())
            if (auto* adjust = dynamic_cast<IKeyboardAdjustHandler*>(c.get());
                adjust && c->isActiveAndEnabled()) {
                bool taken = false;
                Engine::Guard("key adjust", [&] { taken = adjust->OnKeyboardAdjust(direction); });
                if (taken) return;
            }
    const Control* current = Find(controls, focused_);
    if (!current) {
        const std::vector<Stop> stops = Stops(controls);
        if (!stops.empty()) SetFocused(stops.front().item, controls);
        return;
    }
    std::vector<const Control*> candidates;
    if (current->group) {
        for (const Control& c : controls)
            if (c.group == current->group && c.object != focused_) candidates.push_back(&c);
    } else {
        const std::vector<Stop> stops = Stops(controls);
        for (const Stop& s : stops)
            if (s.item != focused_)
                if (const Control* c = Find(controls, s.item)) candidates.push_back(c);
    }
    const Control* target = Nearest(candidates, focused_->transform().WorldRect().center(), direction);
    if (!target) return;
    if (target->scroll) target->scroll->ScrollIntoView(target->object->transform());
    SetFocused(target->object, controls);
}

void FocusSystem::Press(GameObject* obj) const {
    // What the arrows adjust has nothing to press.
    if (!Clickable(*obj)) return;
    // As a tap at the middle of the control, straight to its handlers.
    PointerEventData data;
    data.position = data.pressPosition = obj->transform().WorldRect().center();
    data.pointerPress = obj;
    data.eligibleForClick = true;
    std::vector<Component*> handlers;
    for (const auto& c : obj->components()) handlers.push_back(c.get());
    for (Component* c : handlers)
        if (auto* h = dynamic_cast<IPointerDownHandler*>(c); h && c->isActiveAndEnabled())
            Engine::Guard("key press", [&] { h->OnPointerDown(data); });
    for (Component* c : handlers)
        if (auto* h = dynamic_cast<IPointerUpHandler*>(c); h && c->isActiveAndEnabled())
            Engine::Guard("key press", [&] { h->OnPointerUp(data); });
    for (Component* c : handlers)
        if (auto* h = dynamic_cast<IPointerClickHandler*>(c); h && c->isActiveAndEnabled())
            Engine::Guard("key press", [&] { h->OnPointerClick(data); });
}

void FocusSystem::DrawRing(Renderer& renderer) const {
    GameObject* obj = ringed();
    if (!obj) return;
    const float dp = engine_.dpi > 0 ? engine_.dpi / 160.0f : 1.0f;
    const float gap = kRingGapDp * dp, band = kRingBandDp * dp, dark = kRingDarkDp * dp;
    const float outer = gap + 2 * band + dark;
    // Inside the viewports the control is clipped to, widened by the ring: a
    // cell at the edge of its grid keeps its whole ring, one scrolled half
    // away loses the part that lies beyond.
    Rect clip(0, 0, static_cast<float>(engine_.screenWidth), static_cast<float>(engine_.screenHeight));
    for (const GameObject* a = obj->parent(); a; a = a->parent())
        if (const RectMask* m = a->GetComponent<RectMask>(); m && m->enabled()) {
            const Rect r = a->transform().WorldRect();
            clip = clip.Intersect(Rect(r.x - outer, r.y - outer, r.width + 2 * outer, r.height + 2 * outer));
        }
    if (clip.width <= 0 || clip.height <= 0) return;
    const Rect world = obj->transform().WorldRect();
    float corner = 0;
    if (const Image* image = obj->GetComponent<Image>())
        corner = image->cornerRadius * std::fabs(obj->transform().lossyScale().y);
    const float h = static_cast<float>(engine_.screenHeight);
    auto around = [&](float outset) {
        return Rect(world.x - outset, h - world.yMax() - outset, world.width + 2 * outset,
                    world.height + 2 * outset);
    };
    const Rect screenClip(clip.x, h - clip.yMax(), clip.width, clip.height);
    renderer.SetClip(&screenClip);
    DrawRingAround(renderer, around(outer), corner + outer, 2 * band + dark, ringLight);
    DrawRingAround(renderer, around(outer - band), corner + outer - band, dark, ringDark);
    renderer.SetClip(nullptr);
}

}  // namespace engine
