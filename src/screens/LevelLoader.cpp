/*
 * Loads a scene through its own object's engine, or the current engine if it has none.
 */
#include "screens/LevelLoader.h"

#include "platform/engine/Engine.h"

void LevelLoader::LoadLevel(const std::string& levelName) {
    engine::Engine* e =
        gameObject() && gameObject()->engine() ? gameObject()->engine() : engine::Engine::Current();
    e->scenes().LoadScene(levelName);
}
