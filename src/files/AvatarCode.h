#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class EditorAvatar;

// The avatar code: a short text that stands for an avatar, to copy, paste
// and send around (URL-safe base64 without padding, well under 200
// characters for the packaged catalogue). It holds what loading the avatar
// file would do, in a few bytes:
//
//   version (1), the catalogue's mark (2 bytes: the layer titles' hash), then
//   for every top-level layer in document order a count (0: nothing to load,
//   1 + n: an entry with n parts) and its part numbers + 1 (0: the user's picture),
//   then the colours: how many, and for each its key (a colour tag, a part
//   picture's name, or the key spelt out) with red, green and blue (and alpha
//   when it is not 1) in 16 bits each, and last a CRC-32 of all of it.
//
// Numbers are unsigned LEB128 varints, 16-bit values big-endian. Colours keep
// 1/65535 of precision (a byte colour such as a swatch's comes back exactly);
// colour keys that a load would not use (parts not shown) are left out. The
// user's background picture itself cannot travel in a code: pasted where a
// picture of the user's is shown, the code keeps it; elsewhere the background
// takes its first part.
//
// A code made for another catalogue, cut short, mistyped or with a character
// changed is refused as a whole: the checksum and the catalogue's mark catch
// it before anything is applied.
class AvatarCode {
  public:
    static constexpr uint8_t kVersion = 1;

    // Why a text was not taken as a code, in the terms the user is told.
    enum class Refusal {
        NotACode,        // no code at all: other text, or letters a code never has
        Damaged,         // cut short, mistyped, a character changed
        OtherVersion,    // written by another version of the app
        OtherCatalogue,  // made for other layers and parts
    };

    static std::string Encode(const EditorAvatar& layers);
    // The avatar document the code stands for, in the editor's catalogue, for
    // AvatarFile::ApplyDocument; nothing (and why, for the log and the user)
    // when the code is damaged or made for another catalogue.
    static std::optional<std::string> Decode(const EditorAvatar& layers, std::string_view code,
                                             std::string* why = nullptr, Refusal* refusal = nullptr);
    // Whether a text has the look of a code (spaces around it aside): only the
    // code's letters, and long enough to hold one. It may still be damaged.
    static bool LooksLikeCode(std::string_view text);

    // The pieces, public for tests.
    static std::string Base64Url(const std::vector<uint8_t>& bytes);
    static std::optional<std::vector<uint8_t>> FromBase64Url(std::string_view text);
    static uint32_t Crc32(const uint8_t* data, size_t size);
};
