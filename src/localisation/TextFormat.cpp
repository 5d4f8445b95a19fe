#include "localisation/TextFormat.h"

std::string FormatText(std::string_view format, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        // "{N}" with a single digit: the tables never take more than ten arguments.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
            format[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(format[i + 1] - '0');
            if (n < arguments.size()) {
                out += arguments[n];
                i += 3;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}
