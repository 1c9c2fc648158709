#pragma once

#include <cstdint>
#include <vector>

#include "platform/movie/movie.h"

// The compression a queued movie is written with, kept in the queue entry as an opaque block:
// "codec=<n>;quality=<0..100>" in ASCII, n the codec's place in plat::MovieCodec.
struct MovieCompression {
    plat::MovieCodec codec = plat::MovieCodec::mpeg4;
    int quality = 75;  // percent
};
std::vector<uint8_t> encodeMovieCompression(const MovieCompression& settings);
// False, with out left as it was, for a block that is not one of ours: unknown keys, a codec
// outside the list, a quality outside 0 to 100, anything cut short.
bool decodeMovieCompression(const std::vector<uint8_t>& block, MovieCompression& out);
// The movie's codec and quality (percent to 0 .. 10000) from an entry's block; false, with the
// settings left as they were, when the block is empty or not ours.
bool applyMovieCompression(const std::vector<uint8_t>& block, plat::MovieVideoSettings& settings);
