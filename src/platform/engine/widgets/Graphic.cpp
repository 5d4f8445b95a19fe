/*
 * Hit test done in the rectangle's local space, so scale and rotation are accounted for; the edges
 * count as inside.
 */
#include "platform/engine/widgets/Graphic.h"

#include "platform/engine/GameObject.h"

namespace engine {

bool Graphic::Contains(Vector2 p) const {
    const RectTransform& t = rectTransform();
    Vector2 local = t.LocalToWorld().Inverse().Apply(p);
    Rect r = t.rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
