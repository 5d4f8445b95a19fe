#pragma once

#include <string>

namespace engine {

// A packaged text resource: its content and the file's base name.
struct TextAsset {
    std::string name;
    std::string text;
};

}  // namespace engine
