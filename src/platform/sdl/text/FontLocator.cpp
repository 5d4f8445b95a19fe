/*
 * Answers requests for a family and weight from a map, asking fontconfig only the first time and
 * remembering misses too. Construction starts fontconfig on another thread, and the first request
 * collects the outcome. If that start failed, requests yield nothing and no query is made.
 */
#include "platform/sdl/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <system_error>

#include "platform/engine/Log.h"

namespace engine {
namespace {
// Ignores case, but both names must end together: "Noto Sans" against "Noto Sans Thai" stops at i
// = 9, where b still has a space, and fails.
bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}
}  // namespace

FontLocator::FontLocator() {
    try {
        init_ = std::async(std::launch::async, [] { return FcInit() == FcTrue; });
    } catch (const std::system_error&) {
        // No thread to be had: set up here.
        checked_ = true;
        ready_ = FcInit() == FcTrue;
        if (!ready_) Debug::LogError("Text: fontconfig could not be initialised; no fonts can be found");
    }
}

FontLocator::~FontLocator() {
    // The future is no longer valid once Ready has taken its result, or when no thread could be
    // started.
    if (init_.valid()) init_.wait();
}

bool FontLocator::Ready() {
    if (!checked_) {
        checked_ = true;
        // get() empties the future, so checked_ must keep this to a single call.
        ready_ = init_.get();
        if (!ready_) Debug::LogError("Text: fontconfig could not be initialised; no fonts can be found");
    }
    return ready_;
}

std::optional<FontFile> FontLocator::Find(const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    if (auto it = found_.find(key); it != found_.end()) return it->second;
    auto result = Ready() ? Query(family, bold) : std::nullopt;
    found_.emplace(key, result);
    return result;
}

std::optional<FontFile> FontLocator::Query(const std::string& family, bool bold) const {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Matching needs both substitutions done first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &status);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<FontFile> result;
    bool familyMatches = false;
    FcChar8* name = nullptr;
    // A font can carry several family names, and one equal name is enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SameName(family, reinterpret_cast<const char*>(name))) familyMatches = true;
    FcChar8* file = nullptr;
    if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FontFile found;
        // The string copies the path, because file points into match, which is destroyed below.
        found.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.faceIndex = index;
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            found.bold = weight >= FC_WEIGHT_DEMIBOLD;
        result = found;
    }
    FcPatternDestroy(match);
    return result;
}

}  // namespace engine
