/*
 * Turns a request's path and raw query into a checked AvatarQuery or a refusal, and turns the
 * result back into one normal text. Parse decodes each name and value and stops at the first
 * fault. ETag hashes what Normalised writes, and MatchesIfNoneMatch compares such a tag with the
 * ones a client sends back. The functions keep no state between calls.
 */
#include "app/AvatarQuery.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <set>
#include <vector>

namespace {

constexpr std::string_view kPicturePath = "/v1/avatar.png";
constexpr std::string_view kAvatarFilePath = "/v1/avatar.avatar";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

// An avatar code is URL-safe base64 without padding.
bool IsCodeText(std::string_view text) {
    // The bytes are read as unsigned because isalnum is undefined for negative values, which a
    // plain char can give for bytes from 0x80 up.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return !text.empty();
}

// Fills `error` and yields the empty result in one expression, so that Parse can refuse with a
// single return.
std::optional<AvatarQuery> Refuse(AvatarQuery::Error& error, int status, std::string parameter,
                                  std::string message) {
    error = {status, std::move(parameter), std::move(message)};
    return std::nullopt;
}

}  // namespace

// Passing an earlier result as `hash` carries on from it: "a" followed by "b" gives the same as
// "ab". The product wraps modulo 2^64, which unsigned arithmetic guarantees.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool AvatarQuery::IsAvatarPath(std::string_view path) {
    return path == kPicturePath || path == kAvatarFilePath;
}

// Works byte by byte, so "%C3%A9" becomes two bytes and "%00" a real NUL; callers that mind must
// check the result.
std::optional<std::string> AvatarQuery::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%4" the index is 1 and the size 3, so 3
            // >= 3 refuses it.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%4a" gives 4 * 16 + 10 = 74, the letter J.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string AvatarQuery::Encode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // An unsigned byte keeps the shift below within 0 to 15; a negative char would index before
    // the digit table. A space becomes "%20", which Decode reads the same as '+'.
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Checks run from path to length to single parameters, and the rules between parameters come last,
// once all have been read. `error` is written only on a refusal.
std::optional<AvatarQuery> AvatarQuery::Parse(std::string_view path, std::string_view query, Error& error) {
    AvatarQuery q;
    if (path == kPicturePath)
        q.kind = Kind::Picture;
    else if (path == kAvatarFilePath)
        q.kind = Kind::AvatarFile;
    else
        return Refuse(error, 404, "", "no such address");
    if (query.size() > kMaxQueryBytes)
        return Refuse(error, 414, "",
                      "the query is longer than " + std::to_string(kMaxQueryBytes) + " bytes");

    std::set<std::string> seen;
    size_t from = 0;
    // For "a=1&b=2" the items end at 3 and 7, and `from` moves to 4 and then 8, past the size of
    // 7, which ends the loop. Splitting comes before decoding, so "%26" inside a value does not
    // start a new item.
    while (from <= query.size()) {
        const size_t amp = std::min(query.find('&', from), query.size());
        const std::string_view item = query.substr(from, amp - from);
        from = amp + 1;
        // Empty items ("a=1&&b=2", a trailing "&") carry nothing.
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // Without a "=" `eq` is npos and the whole item is taken as the name, so the refusal below
        // can still name it.
        const std::optional<std::string> name = Decode(item.substr(0, eq));
        if (!name) return Refuse(error, 400, "", "a parameter name has a malformed %-escape");
        if (eq == std::string_view::npos) return Refuse(error, 400, *name, *name + " needs a value");
        const std::optional<std::string> value = Decode(item.substr(eq + 1));
        if (!value) return Refuse(error, 400, *name, *name + " has a malformed %-escape");
        // Names are compared after decoding, so "seed=a&s%65ed=b" counts as a repeat.
        if (!seen.insert(*name).second) return Refuse(error, 400, *name, *name + " is given more than once");

        const bool picture = q.kind == Kind::Picture;
        if (*name == "seed") {
            if (value->empty()) return Refuse(error, 400, "seed", "seed must not be empty");
            if (value->find('\0') != std::string::npos)
                return Refuse(error, 400, "seed", "seed must not hold a NUL character");
            q.seed = *value;
        } else if (*name == "code") {
            if (!IsCodeText(*value)) return Refuse(error, 400, "code", "code is not an avatar code");
            q.code = *value;
        } else if (*name == "size" && picture) {
            int size = 0;
            const char* end = value->data() + value->size();
            // Overflow is reported through `ec`, and trailing text such as "512px" leaves `at`
            // short of the end. "0512" is accepted and becomes 512, so it shares its normal form
            // with "512".
            const auto [at, ec] = std::from_chars(value->data(), end, size);
            if (value->empty() || (*value)[0] == '+' || ec != std::errc() || at != end || size < kMinSize ||
                size > kMaxSize)
                return Refuse(error, 400, "size",
                              "size must be a whole number of pixels from " + std::to_string(kMinSize) +
                                  " to " + std::to_string(kMaxSize));
            q.choices.size = size;
        } else if ((*name == "transparent" || *name == "round") && picture) {
            if (*value != "0" && *value != "1") return Refuse(error, 400, *name, *name + " must be 0 or 1");
            (*name == "round" ? q.choices.round : q.choices.transparent) = *value == "1";
        } else if (*name == "colors") {
            if (*value == "any")
                q.colours = Colours::Any;
            else if (*value == "presets")
                q.colours = Colours::Presets;
            else
                return Refuse(error, 400, "colors", "colors must be any or presets");
        } else if (*name == "size" || *name == "transparent" || *name == "round") {
            // Reached only for the avatar file, since the branches above take these names for a
            // picture.
            return Refuse(error, 400, *name, *name + " applies to the picture, not to the avatar file");
        } else {
            return Refuse(error, 400, *name, "unknown parameter " + *name);
        }
    }
    if (!q.seed && !q.code) return Refuse(error, 400, "seed", "seed (or code) is required");
    if (q.seed && q.code) return Refuse(error, 400, "code", "give seed or code, not both");
    // Tested after the loop because parameters may come in any order, and through `seen` because
    // `colours` has a default that would hide whether it was given.
    if (q.code && seen.count("colors"))
        return Refuse(error, 400, "colors", "colors applies to a seed's random avatar, not to a code");
    return q;
}

// Relies on Parse having set exactly one of seed and code. "seed=a+b" and "seed=a%20b" both come
// out starting "seed=a%20b". The order of the parts is fixed because ETag hashes this text:
// changing it changes the tags.
std::string AvatarQuery::Normalised() const {
    std::string out = seed ? "seed=" + Encode(*seed) : "code=" + Encode(code.value_or(""));
    if (kind == Kind::Picture) {
        out += "&size=" + std::to_string(choices.size);
        out += std::string("&transparent=") + (choices.transparent ? "1" : "0");
        out += std::string("&round=") + (choices.round ? "1" : "0");
    }
    if (seed) out += std::string("&colors=") + (colours == Colours::Presets ? "presets" : "any");
    return out;
}

std::string AvatarQuery::ETag(const std::string& catalogueVersion) const {
    // The prefix sets the two kinds apart in the hashed text.
    const std::string what = (kind == Kind::Picture ? "png?" : "avatar?") + Normalised();
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%s-%016llx\"", catalogueVersion.c_str(),
                  static_cast<unsigned long long>(Fnv1a(what)));
    return tag;
}

bool MatchesIfNoneMatch(std::string_view header, std::string_view etag) {
    // The opaque part of our own tag, without its quotes.
    const std::string_view want = etag.size() >= 2 ? etag.substr(1, etag.size() - 2) : etag;
    size_t i = 0;
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t' || header[i] == ',')) ++i;
        if (i >= header.size()) break;
        // A star counts only at the start of an item; one inside quotes is part of a tag.
        if (header[i] == '*') return true;
        if (header.compare(i, 2, "W/") == 0) i += 2;
        if (i >= header.size() || header[i] != '"') {
            // Not an entity tag: skip to the next item.
            while (i < header.size() && header[i] != ',') ++i;
            continue;
        }
        // Searching for the closing quote rather than the next comma keeps a tag such as "a,b"
        // whole.
        const size_t close = header.find('"', i + 1);
        // With the quote left open, the rest of the header cannot be split into tags, so nothing
        // more is compared.
        if (close == std::string_view::npos) return false;
        if (header.substr(i + 1, close - i - 1) == want) return true;
        i = close + 1;
    }
    return false;
}
