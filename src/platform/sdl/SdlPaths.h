#pragma once

#include <string>

namespace engine {

// The per-user folder where the program keeps its data (SDL's preference path).
std::string DefaultDataDirectory();

}  // namespace engine
