// libFuzzer target for the terminal key decoder. Whatever the input, the
// decoder stays within its bound, and an arrow key sent after it is seen.
#include "terminal_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::InputDecoder decoder;
    for (size_t i = 0; i < size; ++i) {
        decodeByte(decoder, data[i]);
        if (decoder.length < 0 || decoder.length > platform::maxSequence) {
            std::abort();
        }
    }
    const unsigned char up[] = {0x1b, '[', 'A'};
    int seen = 0;
    for (const unsigned char byte : up) {
        const platform::Input input = decodeByte(decoder, byte);
        if (input.kind != platform::InputKind::None) {
            if (input.kind != platform::InputKind::Press || input.arrow != platform::Arrow::Up) {
                std::abort();
            }
            ++seen;
        }
    }
    if (seen != 1) {
        std::abort();
    }
    return 0;
}
