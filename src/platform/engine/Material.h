#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace engine {

// What an image is drawn with beyond its own colour: a colour that multiplies
// every pixel. Images given the same material share it, so one write recolours
// all of them; an image's own instance (Image::material()) is its alone.
struct Material {
    std::string name;
    Color color = Color::white();
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
