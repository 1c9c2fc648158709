#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AFile;

// The private-data streams of a PDF-based artwork file (the keys AIPrivateData1, 2, ... of the
// private dictionary the page refers to), found through the cross-reference table and handed
// out as one continuous text, the compressed ones inflated. Nothing of the PDF content itself
// is interpreted.
class AIPdfContainer {
  public:
    // The file stays the caller's and must be open for reading with its mark at offset 0.
    explicit AIPdfContainer(AFile& file);
    ~AIPdfContainer();
    AIPdfContainer(const AIPdfContainer&) = delete;
    AIPdfContainer& operator=(const AIPdfContainer&) = delete;

    // Walks trailer, catalog, pages, first page and private dictionary to the streams and starts
    // the first one; false when a landmark is missing or a window cannot be read.
    bool open();
    // Up to n bytes of the joined streams: the number copied, 0 at the end, -1 once a stream
    // turned out damaged (a broken or truncated compressed stream).
    int32_t read(uint8_t* destination, int32_t n);
    int streamCount() const { return static_cast<int>(streams_.size()); }

  private:
    struct XrefEntry {
        int32_t number;
        int32_t generation;
        int32_t offset;
    };
    struct Stream {
        int32_t key;  // the number after "AIPrivateData"
        int32_t number;
        int32_t generation;
        bool compressed;
        int64_t offset;  // of the stream data
        int64_t length;
    };

    static constexpr int32_t kWindowSize = 20480;
    static constexpr int32_t kObjectWindow = 2048;
    static constexpr int32_t kInputSize = 10240;

    bool loadWindow(int64_t offset, int32_t length);
    // Reloads the window from the read position when fewer than need bytes remain in it.
    void ensureAhead(int32_t need);
    int64_t readPosition() const { return windowOffset_ + pos_; }
    void skipToNextLine();
    void skipBlanks();
    // A decimal integer at the read position (blanks skipped first).
    bool readInt(int64_t& out);
    bool readReference(int32_t& number, int32_t& generation);
    int loadObject(int32_t number, int32_t generation);
    int followReference(const char* key, int32_t range);
    int find(const char* text, int32_t range, bool atStart, bool move);
    bool readXref(int64_t xrefOffset);
    bool collectStreamKeys(int64_t dictionaryOffset, int64_t limit);
    bool measureStream(Stream& stream);
    bool startNextStream();
    void endInflate();

    AFile& file_;
    int64_t fileSize_ = 0;
    std::unique_ptr<uint8_t[]> window_;
    int64_t windowOffset_ = -1;
    int32_t pos_ = 0;
    int32_t windowLength_ = 0;

    std::vector<XrefEntry> xref_;
    std::vector<Stream> streams_;
    size_t nextStream_ = 0;

    bool active_ = false;  // a stream is being read
    bool compressed_ = false;
    int64_t remaining_ = 0;
    bool damaged_ = false;
    std::unique_ptr<uint8_t[]> input_;
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
};
