#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The four callbacks through which the part browser talks back to the editor:
// a grid item was pressed, is a grid item selected, a tab icon was pressed
// (with the tab's title), and a palette tab names the colour key the colour
// picker now edits.
using ItemClickFunction = std::function<void(int32_t)>;
using ItemSelectedFunction = std::function<bool(int32_t)>;
using ChangeTabFunction = std::function<void(const std::string&)>;
using PaletteTagFunction = std::function<void(const std::string&)>;
