#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Engine;

// The app's scenes by name, each a function that builds its objects, and the
// switch from one to another. A switch ends every object of the current scene
// as a destruction does (OnDisable, then OnDestroy, so that a screen saves what
// it must) and then builds the named scene, whose components start in the next
// frame.
class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;

    void Register(const std::string& name, Builder builder);
    bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }
    // The scene built last; empty before the first.
    const std::string& activeScene() const { return active_; }

    // Asks for a switch at the end of the current frame, after its own
    // removals, so that nothing of the old scene is ended while it still runs.
    // A name that is not registered is logged and changes nothing (false).
    // The last request of a frame wins.
    bool LoadScene(const std::string& name);
    // Switches at once: for the first scene at start, outside a frame.
    bool LoadSceneNow(Engine& engine, const std::string& name);
    bool switchPending() const { return pending_.has_value(); }

    // Called by the engine at the end of every frame.
    void SwitchIfRequested(Engine& engine);

  private:
    std::map<std::string, Builder> builders_;
    std::optional<std::string> pending_;
    std::string active_;
};

}  // namespace engine
