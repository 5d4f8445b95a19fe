/*
 * Keeps the scene tree consistent while objects are created, moved, cloned and marked for
 * destruction. Parents own their children through unique pointers, so a move takes the pointer out
 * with Detach and hands it to AdoptChild or, for a root, to the engine. SetActive and SetParent
 * notify the engine only when the effective active state flips, not just the object's own flag.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::CreateChild(const std::string& childName) {
    auto child = std::make_unique<GameObject>(childName);
    GameObject* raw = child.get();
    AdoptChild(std::move(child), children_.size());
    return raw;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent both readings are false, so the flag changes without a notice and
    // counts once the parents are active.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (engine_ && was != now) {
        if (now)
            engine_->NotifyActivated(this);
        else
            engine_->NotifyDeactivated(this);
    }
}

void GameObject::SetEngineRecursive(Engine* e) {
    engine_ = e;
    for (auto& c : children_) c->SetEngineRecursive(e);
}

// Takes ownership and clamps index to the end: with 3 children, index 9 inserts at 3. No
// activation notice is sent here.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child, size_t index) {
    child->parent_ = this;
    child->SetEngineRecursive(engine_);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// Moves the owning pointer out to the caller; dropping it destroys this object. A child loses
// parent_ but keeps engine_.
std::unique_ptr<GameObject> GameObject::Detach() {
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
        assert(it != sib.end() && "a child must be in its parent's list");
        auto self = std::move(*it);
        sib.erase(it);
        parent_ = nullptr;
        return self;
    }
    assert(engine_ && "a root object belongs to an engine");
    return engine_->DetachRoot(this);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        assert(p != this && "an object cannot become its own descendant");
    bool wasActive = activeInHierarchy();
    // World values depend on the parent chain, so they are read before the object leaves it.
    Vector2 worldPos = transform_.position();
    Vector2 worldScale = transform_.lossyScale();
    Engine* e = engine_ ? engine_ : (newParent ? newParent->engine_ : nullptr);
    // An object with neither parent nor engine has no owner to give up its pointer, so self stays
    // null and the assert stops it.
    std::unique_ptr<GameObject> self = parent_ || engine_ ? Detach() : nullptr;
    assert(self && "SetParent needs an object that is in a scene");
    if (newParent)
        newParent->AdoptChild(std::move(self), newParent->children_.size());
    else
        e->AdoptRoot(std::move(self), e->roots().size());
    if (worldPositionStays) {
        // The old world scale is divided by the new parent's: 2 under a parent at 4 becomes 0.5.
        // An axis with parent scale 0 keeps its local scale, as there is nothing to divide by.
        Vector2 parentScale = newParent ? newParent->transform_.lossyScale() : Vector2::one();
        if (parentScale.x != 0) transform_.localScale.x = worldScale.x / parentScale.x;
        if (parentScale.y != 0) transform_.localScale.y = worldScale.y / parentScale.y;
        transform_.SetPosition(worldPos);
    }
    bool nowActive = activeInHierarchy();
    if (engine_ && wasActive != nowActive) {
        if (nowActive)
            engine_->NotifyActivated(this);
        else
            engine_->NotifyDeactivated(this);
    }
}

int GameObject::GetSiblingIndex() const {
    if (parent_) {
        auto& sib = parent_->children_;
        for (size_t i = 0; i < sib.size(); ++i)
            if (sib[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return engine_ ? static_cast<int>(engine_->RootIndex(this)) : 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_ && !engine_) return;
    GameObject* p = parent_;
    Engine* e = engine_;
    // Detaching first makes index the final place: with A, B, C, moving A to 1 inserts it into B,
    // C and gives B, A, C.
    auto self = Detach();
    size_t i = static_cast<size_t>(std::max(index, 0));
    if (p)
        p->AdoptChild(std::move(self), i);
    else
        e->AdoptRoot(std::move(self), i);
}

void GameObject::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

GameObject* GameObject::Find(const std::string& descendantName) const {
    // A child is tested before its own descendants, but a match deep in the first branch still
    // beats a direct child further on.
    for (auto& c : children_) {
        if (c->name == descendantName && !c->destroyPending_) return c.get();
        if (GameObject* f = c->Find(descendantName)) return f;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (engine_) engine_->NotifyComponentAdded(raw);
}

// Builds a copy that has no engine yet, so no notice goes out. The map pairs originals with
// copies, and cloned gathers the new components for OnCloned. Destroyed components and children
// pending destruction are skipped.
std::unique_ptr<GameObject> GameObject::CloneTree(CloneMap& map, std::vector<Component*>& cloned) const {
    auto copy = std::make_unique<GameObject>(name);
    map.Add(this, copy.get());
    map.Add(&transform_, &copy->transform_);
    RectTransform& t = copy->transform_;
    t.anchorMin = transform_.anchorMin;
    t.anchorMax = transform_.anchorMax;
    t.pivot = transform_.pivot;
    t.anchoredPosition = transform_.anchoredPosition;
    t.sizeDelta = transform_.sizeDelta;
    t.localScale = transform_.localScale;
    t.localRotation = transform_.localRotation;
    copy->activeSelf_ = activeSelf_;
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        auto cc = c->Clone();
        if (!cc) continue;
        cc->gameObject_ = copy.get();
        map.Add(c.get(), cc.get());
        cloned.push_back(cc.get());
        copy->components_.push_back(std::move(cc));
    }
    for (auto& ch : children_) {
        if (ch->destroyPending_) continue;
        auto cc = ch->CloneTree(map, cloned);
        cc->parent_ = copy.get();
        copy->children_.push_back(std::move(cc));
    }
    return copy;
}

GameObject* GameObject::Instantiate(GameObject* newParent) const {
    CloneMap map;
    std::vector<Component*> cloned;
    auto copy = CloneTree(map, cloned);
    // Waits until the whole tree is copied, so that a component can look up peers cloned after it.
    for (Component* c : cloned) c->OnCloned(map);
    GameObject* raw = copy.get();
    // Attach without lifecycle first, then deliver Awake/OnEnable to the whole
    // tree at once, so that every cloned component sees its remapped peers.
    if (newParent) {
        copy->parent_ = newParent;
        copy->SetEngineRecursive(newParent->engine_);
        newParent->children_.push_back(std::move(copy));
    } else {
        assert(engine_ && "Instantiate without a parent needs the template's engine");
        copy->SetEngineRecursive(engine_);
        engine_->AdoptRoot(std::move(copy), engine_->roots().size());
    }
    // An inactive copy gets no notice now; a later SetActive sends it.
    if (raw->engine_ && raw->activeInHierarchy()) raw->engine_->NotifyActivated(raw);
    return raw;
}

void Destroy(GameObject* obj) {
    if (!obj || obj->isDestroyed()) return;
    if (obj->engine()) obj->engine()->MarkDestroyed(obj);
}

void Destroy(Component* component) {
    // A component without an object, or whose object has no engine, is left untouched.
    if (!component || !component->gameObject()) return;
    if (Engine* e = component->gameObject()->engine()) e->MarkDestroyed(component);
}

}  // namespace engine
