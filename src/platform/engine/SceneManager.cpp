#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Log.h"

namespace engine {

void SceneManager::Register(const std::string& name, Builder builder) {
    builders_[name] = std::move(builder);
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("There is no scene named \"" + name + "\"; the current scene stays");
        return false;
    }
    pending_ = name;
    return true;
}

bool SceneManager::LoadSceneNow(Engine& engine, const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Debug::LogError("There is no scene named \"" + name + "\"; the current scene stays");
        return false;
    }
    pending_.reset();
    engine.UnloadScene();
    // A press or drag that began on the old scene has nothing left to go to.
    engine.events().Reset();
    active_ = name;
    // A copy: a builder may register scenes while it runs.
    Builder build = it->second;
    Engine::Guard("building the scene", [&] { build(engine); });
    return true;
}

void SceneManager::SwitchIfRequested(Engine& engine) {
    if (!pending_) return;
    const std::string name = std::move(*pending_);
    pending_.reset();
    LoadSceneNow(engine, name);
}

}  // namespace engine
