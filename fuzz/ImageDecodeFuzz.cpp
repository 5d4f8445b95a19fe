// Feeds arbitrary bytes to the picture decoder that reads gallery pictures,
// downloads and packaged sprites. Any crash, hang or memory error is a bug;
// refusing the input with an error text is the expected outcome.
#include <cstddef>
#include <cstdint>

#include "platform/services/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoded = engine::ImageCodec::DecodeImage({data, size});
    if (decoded) {
        // Touch every decoded byte so that the sanitizer checks the whole buffer.
        uint8_t sum = 0;
        for (size_t i = 0; i < decoded.texture->byteSize(); ++i) sum ^= decoded.texture->data()[i];
        volatile uint8_t sink = sum;
        (void)sink;
    } else if (decoded.error.empty()) {
        __builtin_trap();  // a failure must always say why
    }
    return 0;
}
