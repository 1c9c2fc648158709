// Feeds arbitrary bytes to the reader of a queue entry's movie compression block (the block
// comes from the queue file). A block it takes must write back to the same settings.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/output/movie_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    MovieCompression read;
    if (!decodeMovieCompression(block, read)) return 0;
    if (read.quality < 0 || read.quality > 100) std::abort();
    MovieCompression again;
    if (!decodeMovieCompression(encodeMovieCompression(read), again)) std::abort();
    if (again.codec != read.codec || again.quality != read.quality) std::abort();
    return 0;
}
