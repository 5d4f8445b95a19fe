#include "files/InvariantNumber.h"

#include <charconv>
#include <cmath>

std::string InvariantNumber::Format(float value) {
    // Infinity and NaN have no JSON spelling; a document holding one could not
    // be read back at all, so they are written as 0.
    if (!std::isfinite(value)) return "0";
    // Negative zero reads back as zero anyway; "-0" would only puzzle a reader.
    if (value == 0) return "0";
    char buffer[32];
    // to_chars never looks at the locale. Its general format is printf's %.7g:
    // trailing zeros dropped, exponent form when the exponent is below -4 or at
    // least 7, and an exponent of at least two digits with its sign, so only the
    // letter differs from the "1E-05" this format uses.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}
