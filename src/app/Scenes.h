#pragma once

namespace engine {
class Engine;
}

// The first screen the program shows.
void BuildStartScene(engine::Engine& engine);
