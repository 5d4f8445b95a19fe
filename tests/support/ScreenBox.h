#pragma once

// A rectangle of a scene dump in screen pixels, as scripts and screenshots
// see it: the origin at the top left, y growing downwards.

#include <algorithm>

#include <nlohmann/json.hpp>

namespace screenbox {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    double area() const { return w > 0 && h > 0 ? w * h : 0; }
    bool empty() const { return w <= 0 || h <= 0; }
    Box Intersect(const Box& o) const {
        const double x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const double x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
        return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }
    bool Inside(const Box& o, double slack = 0.5) const {
        return x >= o.x - slack && y >= o.y - slack && right() <= o.right() + slack &&
               bottom() <= o.bottom() + slack;
    }
};

// The rectangle of one object of a dump.
inline Box BoxOf(const nlohmann::json& node) {
    const nlohmann::json& r = node["rect"];
    return {r["x"].get<double>(), r["y"].get<double>(), r["w"].get<double>(), r["h"].get<double>()};
}

}  // namespace screenbox
