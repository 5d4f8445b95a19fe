#pragma once

#include <string>
#include <string_view>

namespace engine {

// A localised text's "{0}" (every one of them) filled with a value: an
// address, a path, a code or a time. With `isolate` the value goes in a
// left-to-right isolate (U+2066 ... U+2069), so that a right-to-left sentence
// keeps the value's own order ("https://", not "https: //"); the isolate
// shows as nothing. A text without a slot gets the value after a space.
std::string FillSlot(std::string_view format, std::string_view value, bool isolate);
// The same, isolated where the text around the value runs right to left: so
// that texts in other languages carry no invisible marks.
std::string FillSlot(std::string_view format, std::string_view value);

// Whether a text holds letters of a right-to-left script (Hebrew, Arabic and
// their relatives), where a value inside it needs an isolate.
bool HasRightToLeftLetters(std::string_view text);

}  // namespace engine
