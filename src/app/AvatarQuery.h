#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/ExportChoices.h"
#include "model/RandomFill.h"

// What a request to the render service asks for, read strictly from the
// address's path and query: the avatar (a seed's random avatar or an avatar
// code), what to send (the picture or the avatar file) and the export
// choices. Anything the service does not know, given twice or out of range
// is refused, naming the parameter, before any work is done.
struct AvatarQuery {
    // Longest query accepted, in bytes as sent (before percent-decoding).
    static constexpr size_t kMaxQueryBytes = 2048;
    static constexpr int kMinSize = 16;
    static constexpr int kMaxSize = 2048;

    enum class Kind { Picture, AvatarFile };
    // How a seed's random avatar draws its colours.
    using Colours = RandomColors;

    Kind kind = Kind::Picture;
    // Exactly one of the two is set.
    std::optional<std::string> seed;
    std::optional<std::string> code;
    ExportChoices choices;
    Colours colours = Colours::Any;

    // Why a request was refused: the HTTP status, the parameter at fault
    // (empty when none is) and a sentence for the client.
    struct Error {
        int status = 400;
        std::string parameter;
        std::string message;
    };

    // Reads `path` ("/v1/avatar.png") and the raw `query` (without the "?").
    // Sets `error` and returns nothing when the request cannot be served.
    static std::optional<AvatarQuery> Parse(std::string_view path, std::string_view query, Error& error);
    // Whether `path` is one of the avatar addresses at all.
    static bool IsAvatarPath(std::string_view path);

    // The same request written one way only: every choice spelt out with its
    // default, in a fixed order, percent-encoded alike. Two addresses that
    // ask for the same bytes have the same normal form.
    std::string Normalised() const;
    // The strong entity tag of the answer, from the catalogue's version and
    // the normal form, quoted as HTTP wants it.
    std::string ETag(const std::string& catalogueVersion) const;

    // Percent-decoding of a query component ('+' is a space); nothing when an
    // escape is malformed.
    static std::optional<std::string> Decode(std::string_view text);
    // Percent-encoding of everything but the unreserved characters.
    static std::string Encode(std::string_view text);
};

// Whether an If-None-Match header's list names `etag` (or is "*"). Entity
// tags compare weakly there, as HTTP says: W/"x" matches "x".
bool MatchesIfNoneMatch(std::string_view header, std::string_view etag);

// A 64-bit FNV-1a hash, to fold texts and files into versions and tags.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 14695981039346656037ull);
