#include "browser/Tab.h"

#include <utility>

Tab::Tab(Layers* layers, std::string title, engine::SpritePtr iconSprite)
    : layers(layers), icon(std::move(iconSprite)), title(std::move(title)) {}
