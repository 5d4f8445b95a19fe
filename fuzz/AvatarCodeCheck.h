#pragma once

// What every avatar code must hold, checked by the code fuzzer on every input
// and by the test that replays the kept corpus.
//
// An input's first byte chooses what the rest is:
//   even: the code as the user pastes it;
//   odd:  the code's content after its version and catalogue mark, to which
//         the editor's version and mark and the checksum are added, so that
//         inputs reach the layers and colours past those checks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/AvatarCode.h"
#include "files/AvatarFile.h"
#include "platform/engine/Texture.h"

namespace codecheck {

// The version and catalogue mark that open every code of this editor.
inline std::vector<uint8_t> Head(const EditorAvatar& layers) {
    const auto bytes = AvatarCode::FromBase64Url(AvatarCode::Encode(layers));
    if (!bytes || bytes->size() < 3) return {};
    return {bytes->begin(), bytes->begin() + 3};
}

// The code an input stands for (see above).
inline std::string CodeOf(std::span<const uint8_t> input, const std::vector<uint8_t>& head) {
    if (input.empty()) return {};
    if (input[0] % 2 == 0) return std::string(input.begin() + 1, input.end());
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), input.begin() + 1, input.end());
    const uint32_t crc = AvatarCode::Crc32(bytes.data(), bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(crc >> shift));
    return AvatarCode::Base64Url(bytes);
}

// Pastes a code as the editor does. A code that is accepted must load as an
// avatar, and the avatar it loads must give a code that loads the same avatar
// again (the code of an avatar is its own fixed point). Empty when all holds,
// else what broke; `decoded` says whether the code was accepted.
inline std::string Check(EditorAvatar& layers, const std::string& code, bool& decoded) {
    // A code carries no picture of the user's: the background takes its first part.
    const engine::TexturePtr none;
    auto paste = [&](const std::string& text, std::string& broken) {
        const std::optional<std::string> document = AvatarCode::Decode(layers, text);
        if (!document) return false;
        if (!AvatarFile::ApplyOpenedDocument(layers, *document, "code", &none))
            broken = "an accepted code gives no avatar document:\n" + *document;
        return true;
    };
    std::string broken;
    decoded = paste(code, broken);
    if (!decoded || !broken.empty()) return broken;
    const std::string again = AvatarCode::Encode(layers);
    if (!paste(again, broken)) return "the code of a pasted avatar is refused: " + again;
    if (!broken.empty()) return broken;
    if (AvatarCode::Encode(layers) != again) return "the code of a pasted avatar loads another avatar";
    return {};
}

}  // namespace codecheck
