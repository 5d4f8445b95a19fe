#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace engine {

class Engine;
class GameObject;

// Read-only views of the scene for scripts and tests: a full dump of the tree
// and the search for objects a user could actually see and touch.
class SceneDump {
  public:
    // The whole scene tree. Screen rectangles are in pixels with the origin at
    // the top left, as screenshots and script coordinates are, so a dump can be
    // checked against a picture of the same frame.
    static nlohmann::json Dump(const Engine& engine);
    // A service whose state is not in the scene tree (the ad network) adds it to the dump
    // of an engine under a key of its own; a null section removes the key again.
    using Section = std::function<nlohmann::json()>;
    static void SetSection(const Engine& engine, const std::string& key, Section section);
    // One object and its children, in the same form.
    static nlohmann::json DumpObject(const Engine& engine, const GameObject& obj);

    // The part of the object's rectangle (screen pixels, y up) that lies on the
    // screen and inside every clipping viewport above it; nothing when the
    // object is inactive, destroyed, or has no such part.
    static std::optional<Rect> VisibleRect(const Engine& engine, const GameObject& obj);

    // The visible objects of a name in reading order of their rectangles: top to
    // bottom, then left to right, or right to left for a screen that reads so.
    // Tops and sides are compared in whole pixels so that the cells of one grid
    // row, which differ only by rounding, form a row.
    static std::vector<GameObject*> FindVisibleObjects(const Engine& engine, const std::string& name,
                                                       bool rightToLeft = false);

  private:
    static nlohmann::json DumpObject(const Engine& engine, const GameObject& obj, const GameObject* ringed);
};

}  // namespace engine
