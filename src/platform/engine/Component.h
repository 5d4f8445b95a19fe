#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/engine/Task.h"

namespace engine {

class GameObject;
class RectTransform;
class Component;

// Old-to-new pointers of one deep clone, so that a cloned component can point at
// the cloned counterparts of the objects its template pointed at.
class CloneMap {
  public:
    void Add(const void* from, void* to) { map_[from] = to; }
    template <class T>
    T* Remap(T* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<const void*, void*> map_;
};

// A piece of behaviour on a scene object. The engine calls the hooks in the
// order documented in Engine.h; every hook is optional.
class Component {
  public:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return gameObject_; }
    RectTransform& rectTransform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Runs a stepped task owned by this component: it ends when the component
    // is destroyed or its object becomes inactive. The task runs at once up to
    // its first wait.
    TaskHandle StartCoroutine(Task task);
    void StopAllCoroutines();
    // Calls fn after the given seconds of game time (a task like any other).
    TaskHandle Invoke(std::function<void()> fn, float seconds);

    // Deep clone support: a fresh component carrying this one's field values,
    // or null for a component that cannot be cloned.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on a clone once the whole cloned tree exists.
    virtual void OnCloned(const CloneMap& map) {}

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    bool destroyed_ = false;
};

// Gives a component type its Clone() through its copy constructor. A type
// that deletes its copy constructor (a controller that owns what it built,
// say) is never put on a template: cloning one is a programmer error, and a
// clone of its object comes without it.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            assert(false && "a component that cannot be copied was cloned");
            return nullptr;
        }
    }
};

}  // namespace engine
