/*
 * Stores the icon and title that every tab shares.
 */
#include "browser/Tab.h"

#include <utility>

Tab::Tab(std::string title, engine::SpritePtr iconSprite)
    : icon(std::move(iconSprite)), title(std::move(title)) {}
