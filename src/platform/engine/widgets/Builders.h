#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {

class Image;

// Small builders that keep scene descriptions readable: each places one new
// child in its parent's rectangle, or gives an object its look. Every screen
// and overlay that assembles its objects in code shares them.
namespace build {

// A child filling the fractions [min, max] of its parent, inset by the offsets.
GameObject* Area(GameObject* parent, const std::string& name, Vector2 min, Vector2 max,
                 Vector2 offsetMin = {}, Vector2 offsetMax = {});
// A child with a fixed size whose pivot sits at `anchor` of the parent, moved by `position`.
GameObject* Box(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                Vector2 position = {});
// A plain image of one colour, with rounded corners of this radius.
Image* Fill(GameObject* obj, Color color, float cornerRadius = 0);
// The object's place mirrored left to right within its parent (anchors,
// pivot and offsets), for right-to-left languages.
void MirrorX(GameObject* obj);

}  // namespace build
}  // namespace engine
