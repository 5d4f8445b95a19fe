#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"

namespace engine {

class Engine;

// A node of the scene tree: a name, an active flag, a rectangle layout, an
// ordered list of children it owns, and components.
class GameObject {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;

    // Creates a child object (active) at the end of the child list.
    GameObject* CreateChild(const std::string& childName);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    RectTransform& transform() { return transform_; }
    const RectTransform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return children_.at(i).get(); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves this object under newParent (null: becomes a root of its engine's scene).
    // With worldPositionStays the object keeps its place and size on screen.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // First descendant (depth first) with the given name, or null.
    GameObject* Find(const std::string& descendantName) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    // On this object or the first one below it in depth-first order, active or not.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deep clone under the given parent: same names, layout, active flags and
    // component field values; components get their lifecycle afresh.
    GameObject* Instantiate(GameObject* newParent) const;

    bool isDestroyed() const { return destroyPending_; }
    Engine* engine() const { return engine_; }

  private:
    friend class Engine;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    std::unique_ptr<GameObject> Detach();
    void AdoptChild(std::unique_ptr<GameObject> child, size_t index);
    void SetEngineRecursive(Engine* e);
    std::unique_ptr<GameObject> CloneTree(CloneMap& map, std::vector<Component*>& cloned) const;

    RectTransform transform_;
    GameObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
};

// Marks an object (and its children) or a component for removal at the end of the frame.
void Destroy(GameObject* obj);
void Destroy(Component* component);

}  // namespace engine
