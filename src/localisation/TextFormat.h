#pragma once

#include <string>
#include <string_view>
#include <vector>

// A table's text with its placeholders filled: "{0}" stands for the first
// argument, "{1}" for the second and so on, each as often as it appears; a
// placeholder without an argument stays as written.
std::string FormatText(std::string_view format, const std::vector<std::string>& arguments);
