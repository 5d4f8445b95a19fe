// Feeds arbitrary bytes to the avatar document reader on the small editor of
// FuzzEditor.h.
//
// Any crash, hang or memory error is a bug. A document refused as a whole
// must leave the avatar exactly as it was, which is checked after every input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEditor.h"
#include "files/AvatarFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzeditor::Make();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Layers& layers = *fuzzeditor::editor->scene->layers;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A manual load clears first, so every input starts from about the same avatar.
    layers.ClearAvatar();
    const std::string before = AvatarFile::BuildDocument(layers);
    const bool applied = AvatarFile::ApplyDocument(layers, text, "fuzz", /*manual=*/true);
    if (!applied && AvatarFile::BuildDocument(layers) != before) __builtin_trap();
    // Destroyed image elements go at the end of a frame; the log would grow without end.
    fuzzeditor::editor->host->Step();
    engine::Debug::ClearLines();
    return 0;
}
