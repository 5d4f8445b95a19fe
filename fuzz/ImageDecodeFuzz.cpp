// Feeds arbitrary bytes to the picture decoder that reads gallery pictures,
// downloads and packaged sprites. Any crash, hang or memory error is a bug;
// refusing the input with an error text is the expected outcome. Where the
// codec's own PNG reader decodes a picture, libpng must decode the same
// pixels, and every decoded picture must come back whole from an encode and
// decode (see ImageDecodeCheck.h). Start from the kept corpus:
//   build-fuzz/fuzz/ImageDecodeFuzz fuzz/corpus/image
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ImageDecodeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool decoded = false;
    const std::string broken = imagecheck::Check({data, size}, decoded);
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
