#include "text/illustrator/ai_pdf_container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/a_file.h"

namespace ai_pdf_container_detail {

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

// Private-data keys and cross-reference entries beyond these counts cannot come from a sound
// file of the sizes this reader is meant for; they stop a damaged count from running away.
constexpr int64_t kMaxXrefEntries = 8 * 1024 * 1024;
constexpr size_t kMaxStreams = 1 << 20;
constexpr char kKey[] = "/AIPrivateData";
constexpr int32_t kKeyLength = 14;

}  // namespace ai_pdf_container_detail

struct AIPdfContainer::Inflater {
    z_stream z{};
    bool initialised = false;
};

AIPdfContainer::AIPdfContainer(AFile& file) : file_(file) {}

AIPdfContainer::~AIPdfContainer() {
    endInflate();
}

bool AIPdfContainer::loadWindow(int64_t offset, int32_t length) {
    if (offset < 0 || offset >= fileSize_ || length <= 0) return false;
    length = static_cast<int32_t>(std::min<int64_t>({length, kWindowSize, fileSize_ - offset}));
    if (windowOffset_ >= 0 && offset >= windowOffset_ &&
        offset + length <= windowOffset_ + windowLength_) {
        pos_ = static_cast<int32_t>(offset - windowOffset_);
        return true;
    }
    if (!window_) window_ = std::make_unique<uint8_t[]>(kWindowSize);
    windowOffset_ = -1;
    windowLength_ = 0;
    pos_ = 0;
    if (file_.seekFromMark(static_cast<int32_t>(offset)) != 0) return false;
    const int32_t got = file_.read(window_.get(), length);
    if (got <= 0) return false;
    windowOffset_ = offset;
    windowLength_ = got;
    return true;
}

void AIPdfContainer::ensureAhead(int32_t need) {
    if (windowLength_ - pos_ >= need) return;
    const int64_t at = readPosition();
    if (windowOffset_ + windowLength_ >= fileSize_ || at >= fileSize_) return;
    // Start the new window at the read position: the old window is dropped first so that the
    // load really reads further instead of just moving inside it.
    windowOffset_ = -1;
    loadWindow(at, kWindowSize);
}

void AIPdfContainer::skipToNextLine() {
    while (pos_ < windowLength_ && window_[pos_] != '\r' && window_[pos_] != '\n')
        ++pos_;
    while (pos_ < windowLength_ && (window_[pos_] == '\r' || window_[pos_] == '\n'))
        ++pos_;
}

void AIPdfContainer::skipBlanks() {
    using namespace ai_pdf_container_detail;
    while (pos_ < windowLength_ && isBlank(window_[pos_]))
        ++pos_;
}

bool AIPdfContainer::readInt(int64_t& out) {
    using namespace ai_pdf_container_detail;
    skipBlanks();
    bool negative = false;
    if (pos_ < windowLength_ && (window_[pos_] == '-' || window_[pos_] == '+')) {
        negative = window_[pos_] == '-';
        ++pos_;
    }
    if (pos_ >= windowLength_ || !isDigit(window_[pos_])) return false;
    int64_t value = 0;
    while (pos_ < windowLength_ && isDigit(window_[pos_])) {
        // Digits beyond what an offset can be keep the value out of range instead of wrapping.
        if (value < (int64_t{1} << 40)) value = value * 10 + (window_[pos_] - '0');
        ++pos_;
    }
    out = negative ? -value : value;
    return true;
}

bool AIPdfContainer::readReference(int32_t& number, int32_t& generation) {
    int64_t n = 0, g = 0;
    if (!readInt(n) || !readInt(g)) return false;
    if (n < 0 || n > INT32_MAX || g < 0 || g > INT32_MAX) return false;
    number = static_cast<int32_t>(n);
    generation = static_cast<int32_t>(g);
    return true;
}

int AIPdfContainer::find(const char* text, int32_t range, bool atStart, bool move) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t end =
        static_cast<int32_t>(std::min<int64_t>(int64_t{pos_} + range, windowLength_));
    for (int32_t at = pos_; at + length <= end; ++at) {
        if (std::memcmp(window_.get() + at, text, static_cast<size_t>(length)) != 0) continue;
        const int32_t answer = atStart ? at : at + length;
        if (move) pos_ = answer;
        return answer;
    }
    return -1;
}

int AIPdfContainer::loadObject(int32_t number, int32_t generation) {
    for (size_t i = 0; i < xref_.size(); ++i) {
        const XrefEntry& e = xref_[i];
        if (e.number != number || e.generation != generation) continue;
        // The object is read fresh from its own offset, not found inside an old window.
        windowOffset_ = -1;
        return loadWindow(e.offset, kObjectWindow) ? static_cast<int>(i) : -1;
    }
    return -1;
}

int AIPdfContainer::followReference(const char* key, int32_t range) {
    if (find(key, range, false, true) < 0) return -1;
    int32_t number = 0, generation = 0;
    if (!readReference(number, generation)) return -1;
    return loadObject(number, generation);
}

bool AIPdfContainer::readXref(int64_t xrefOffset) {
    using namespace ai_pdf_container_detail;
    if (!loadWindow(xrefOffset, kWindowSize)) return false;
    if (find("xref", 5, true, true) < 0) {
        // Writers that count the offset a little short are tolerated.
        const int64_t back = std::max<int64_t>(0, xrefOffset - 64);
        windowOffset_ = -1;
        if (!loadWindow(back, kWindowSize)) return false;
        if (find("xref", static_cast<int32_t>(xrefOffset - back) + 5, true, true) < 0) return false;
    }
    skipToNextLine();
    // Every subsection "first count" with its entries, up to the trailer.
    for (;;) {
        ensureAhead(64);
        skipBlanks();
        ensureAhead(64);
        if (pos_ >= windowLength_ || !isDigit(window_[pos_])) break;
        int64_t first = 0, count = 0;
        if (!readInt(first) || !readInt(count)) return false;
        // An entry takes at least 18 bytes of the rest of the file.
        if (first < 0 || first > INT32_MAX || count < 0 ||
            count > (fileSize_ - readPosition()) / 18 ||
            static_cast<int64_t>(xref_.size()) + count > kMaxXrefEntries)
            return false;
        xref_.reserve(xref_.size() + static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            ensureAhead(64);
            skipToNextLine();
            ensureAhead(64);
            int64_t offset = 0, generation = 0;
            if (!readInt(offset) || !readInt(generation)) return false;
            skipBlanks();
            const int type = pos_ < windowLength_ ? window_[pos_] : 0;
            // Free entries name no object; their offsets point into the free list.
            if (type == 'f' || offset < 0 || offset >= fileSize_ || generation < 0 ||
                generation > INT32_MAX || first + i > INT32_MAX)
                continue;
            xref_.push_back({static_cast<int32_t>(first + i), static_cast<int32_t>(generation),
                             static_cast<int32_t>(offset)});
        }
        ensureAhead(64);
        skipToNextLine();
    }
    return !xref_.empty();
}

bool AIPdfContainer::collectStreamKeys(int64_t dictionaryOffset, int64_t limit) {
    using namespace ai_pdf_container_detail;
    // Find the first key, window by window; consecutive windows overlap by a key's length.
    int64_t at = dictionaryOffset;
    for (;;) {
        if (at >= limit) return false;
        windowOffset_ = -1;
        if (!loadWindow(at, static_cast<int32_t>(std::min<int64_t>(kWindowSize, limit - at))))
            return false;
        if (find(kKey, windowLength_, true, true) >= 0) break;
        if (windowLength_ <= kKeyLength) return false;
        at += windowLength_ - kKeyLength;
    }
    // Every "/AIPrivateData<n> obj gen R" up to the end of the dictionary.
    while (streams_.size() < kMaxStreams) {
        ensureAhead(256);
        if (pos_ >= windowLength_ || window_[pos_] == '>') break;
        if (window_[pos_] != '/' || windowLength_ - pos_ < kKeyLength ||
            std::memcmp(window_.get() + pos_, kKey, kKeyLength) != 0) {
            ++pos_;
            continue;
        }
        pos_ += kKeyLength;
        int64_t key = 0;
        if (pos_ >= windowLength_ || !isDigit(window_[pos_]) || !readInt(key)) return false;
        Stream s{};
        s.key = static_cast<int32_t>(std::min<int64_t>(key, INT32_MAX));
        if (!readReference(s.number, s.generation)) return false;
        streams_.push_back(s);
    }
    if (streams_.empty()) return false;
    // The private data is joined in the numeric order of the keys (1, 2, ..., 10), whatever
    // order the dictionary lists them in.
    std::stable_sort(streams_.begin(), streams_.end(),
                     [](const Stream& a, const Stream& b) { return a.key < b.key; });
    return true;
}

bool AIPdfContainer::measureStream(Stream& stream) {
    if (loadObject(stream.number, stream.generation) < 0) return false;
    if (find("<", kObjectWindow, true, true) < 0) return false;
    const int32_t dictionary = pos_;
    const int32_t streamAt = find("stream", kObjectWindow, true, false);
    if (streamAt < 0) return false;
    const int32_t filter = find("/Filter", streamAt - dictionary, true, false);
    stream.compressed = filter >= 0;
    if (find("Length", streamAt - dictionary, false, true) < 0) return false;
    int64_t length = 0;
    if (!readInt(length)) return false;
    // "/Length n g R" names the object that holds the length; a bare number is the length.
    int32_t lengthObject = -1, lengthGeneration = 0;
    {
        const int32_t keep = pos_;
        int64_t generation = 0;
        if (readInt(generation)) {
            skipBlanks();
            if (pos_ < windowLength_ && window_[pos_] == 'R' && length <= INT32_MAX &&
                generation <= INT32_MAX) {
                lengthObject = static_cast<int32_t>(length);
                lengthGeneration = static_cast<int32_t>(generation);
            }
        }
        pos_ = keep;
    }
    pos_ = streamAt + 6;
    // The data starts after the end of line that follows the keyword (CR LF or LF).
    if (pos_ < windowLength_ && window_[pos_] == '\r') ++pos_;
    if (pos_ < windowLength_ && window_[pos_] == '\n') ++pos_;
    stream.offset = readPosition();
    if (lengthObject >= 0) {
        if (loadObject(lengthObject, lengthGeneration) < 0) return false;
        if (find("obj", 64, false, true) < 0) return false;
        skipBlanks();
        if (!readInt(length)) return false;
    }
    if (length < 0 || stream.offset > fileSize_) return false;
    // A length running past the end of the file ends at the end of the file.
    stream.length = std::min<int64_t>(length, fileSize_ - stream.offset);
    return true;
}

bool AIPdfContainer::open() {
    fileSize_ = file_.size();
    if (fileSize_ <= 0) return false;
    // The trailer's "startxref" and the offset of the cross-reference table.
    if (!loadWindow(std::max<int64_t>(0, fileSize_ - kWindowSize), kWindowSize)) return false;
    if (!loadWindow(std::max<int64_t>(0, fileSize_ - 32), 32)) return false;
    if (find("startxref", 32, false, true) < 0) return false;
    skipToNextLine();
    int64_t xrefOffset = 0;
    if (!readInt(xrefOffset) || xrefOffset < 0 || xrefOffset >= fileSize_) return false;
    if (!readXref(xrefOffset)) return false;

    // Trailer -> catalog -> page tree -> first page -> its artwork data -> private dictionary.
    ensureAhead(kObjectWindow);
    if (followReference("Root", windowLength_ - pos_) < 0) return false;
    if (followReference("Pages", 256) < 0) return false;
    const int32_t pagesAt = pos_;
    if (followReference("Kids [", 256) < 0) {
        pos_ = pagesAt;
        if (followReference("Kids[", 256) < 0) return false;
    }
    if (followReference("Illustrator", kObjectWindow) < 0) return false;
    if (followReference("Private", 1024) < 0) return false;
    const int64_t dictionaryOffset = windowOffset_ + pos_;
    const int64_t limit = xrefOffset > dictionaryOffset ? xrefOffset : fileSize_;
    if (!collectStreamKeys(dictionaryOffset, limit)) return false;
    for (Stream& s : streams_)
        if (!measureStream(s)) return false;
    xref_.clear();
    xref_.shrink_to_fit();
    window_.reset();
    windowOffset_ = -1;
    return startNextStream();
}

void AIPdfContainer::endInflate() {
    if (inflater_ && inflater_->initialised) {
        inflateEnd(&inflater_->z);
        inflater_->initialised = false;
    }
}

bool AIPdfContainer::startNextStream() {
    endInflate();
    active_ = false;
    if (nextStream_ >= streams_.size()) return false;
    const Stream& s = streams_[nextStream_++];
    compressed_ = s.compressed;
    remaining_ = s.length;
    if (file_.seekFromMark(static_cast<int32_t>(s.offset)) != 0) return false;
    if (compressed_) {
        if (!input_) input_ = std::make_unique<uint8_t[]>(kInputSize);
        if (!inflater_) inflater_ = std::make_unique<Inflater>();
        inflater_->z = z_stream{};
        inflater_->z.next_in = input_.get();
        inflater_->z.avail_in = 0;
        if (inflateInit(&inflater_->z) != Z_OK) return false;
        inflater_->initialised = true;
    }
    active_ = true;
    return true;
}

int32_t AIPdfContainer::read(uint8_t* destination, int32_t n) {
    if (damaged_) return -1;
    if (n <= 0) return 0;
    for (;;) {
        if (!active_) {
            if (nextStream_ >= streams_.size()) return 0;
            if (!startNextStream()) {
                damaged_ = true;
                return -1;
            }
        }
        if (!compressed_) {
            if (remaining_ <= 0) {
                active_ = false;
                continue;
            }
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(n, remaining_));
            const int32_t got = file_.read(destination, want);
            if (got <= 0) {
                // The file ended before the stream's length: what was there is all there is.
                remaining_ = 0;
                continue;
            }
            remaining_ -= got;
            return got;
        }
        z_stream& z = inflater_->z;
        if (z.avail_in == 0 && remaining_ > 0) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(kInputSize, remaining_));
            const int32_t got = file_.read(input_.get(), want);
            remaining_ = got > 0 ? remaining_ - got : 0;
            z.next_in = input_.get();
            z.avail_in = got > 0 ? static_cast<uInt>(got) : 0;
        }
        z.next_out = destination;
        z.avail_out = static_cast<uInt>(n);
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const int32_t produced = n - static_cast<int32_t>(z.avail_out);
        if (result == Z_STREAM_END) {
            endInflate();
            active_ = false;
            if (produced > 0) return produced;
            continue;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            damaged_ = true;
            return -1;
        }
        if (produced > 0) return produced;
        if (z.avail_in == 0 && remaining_ <= 0) {
            // The stream's bytes ran out before its end marker.
            damaged_ = true;
            return -1;
        }
    }
}
