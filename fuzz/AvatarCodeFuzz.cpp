// Feeds arbitrary bytes to the avatar code reader on the small editor of
// FuzzEditor.h, as codes or as a code's content (see AvatarCodeCheck.h).
// Any crash, hang or memory error is a bug, and so is a code that is
// accepted but does not load, or loads an avatar whose own code loads
// another. Start from the kept corpus:
//   build-fuzz/fuzz/AvatarCodeFuzz fuzz/corpus/code
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AvatarCodeCheck.h"
#include "FuzzEditor.h"

namespace {

std::vector<uint8_t> head;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzeditor::Make();
    head = codecheck::Head(*fuzzeditor::editor->scene->layers);
    if (head.empty()) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Layers& layers = *fuzzeditor::editor->scene->layers;
    bool decoded = false;
    const std::string broken = codecheck::Check(layers, codecheck::CodeOf({data, size}, head), decoded);
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        __builtin_trap();
    }
    // Destroyed image elements go at the end of a frame; the log would grow without end.
    fuzzeditor::editor->host->Step();
    engine::Debug::ClearLines();
    return 0;
}
