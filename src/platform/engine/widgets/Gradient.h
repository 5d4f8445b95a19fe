#pragma once

#include <vector>

#include "platform/engine/widgets/Graphic.h"

namespace engine {

// A rectangle filled with colours interpolated between evenly spaced stops.
// `vertexColors` are the stops; Apply() takes a new set at once.
class Gradient : public ComponentOf<Gradient, Graphic> {
  public:
    enum class Direction { Horizontal, Vertical };
    Direction direction = Direction::Horizontal;
    // Left to right (or bottom to top); two or more stops. With four stops and
    // `corners` set they are the lower-left, upper-left, upper-right and
    // lower-right corners instead.
    std::vector<Color> vertexColors{Color::white(), Color::black()};
    bool corners = false;

    void Apply(std::vector<Color> colors) { vertexColors = std::move(colors); }
    void Draw(DrawContext& ctx) const override;
};

}  // namespace engine
