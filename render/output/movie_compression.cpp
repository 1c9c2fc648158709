#include "render/output/movie_compression.h"

#include <charconv>
#include <string>
#include <string_view>

namespace movie_compression_detail {

// The codecs a block may name, by their number in it.
constexpr plat::MovieCodec kCodecs[] = {
    plat::MovieCodec::uncompressed,
    plat::MovieCodec::motionJpeg,
    plat::MovieCodec::mpeg4,
    plat::MovieCodec::png,
};
constexpr int kCodecCount = static_cast<int>(sizeof kCodecs / sizeof kCodecs[0]);

// One "key=value" field of a block: false when the text is not exactly that with a whole number.
bool field(std::string_view text, std::string_view key, int& value) {
    if (text.size() <= key.size() + 1 || text.substr(0, key.size()) != key ||
        text[key.size()] != '=')
        return false;
    const char* first = text.data() + key.size() + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace movie_compression_detail

using namespace movie_compression_detail;

std::vector<uint8_t> encodeMovieCompression(const MovieCompression& settings) {
    const std::string text = "codec=" + std::to_string(static_cast<int>(settings.codec)) +
                             ";quality=" + std::to_string(settings.quality);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool decodeMovieCompression(const std::vector<uint8_t>& block, MovieCompression& out) {
    // Ours are short: anything long is not a block of this kind.
    if (block.empty() || block.size() > 64) return false;
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return false;
    int codec = -1;
    int quality = -1;
    if (!field(text.substr(0, semicolon), "codec", codec) ||
        !field(text.substr(semicolon + 1), "quality", quality))
        return false;
    if (codec < 0 || codec >= kCodecCount || quality < 0 || quality > 100) return false;
    out.codec = kCodecs[codec];
    out.quality = quality;
    return true;
}

bool applyMovieCompression(const std::vector<uint8_t>& block, plat::MovieVideoSettings& settings) {
    MovieCompression chosen;
    if (!decodeMovieCompression(block, chosen)) return false;
    settings.codec = chosen.codec;
    settings.quality = chosen.quality * 100;
    return true;
}
