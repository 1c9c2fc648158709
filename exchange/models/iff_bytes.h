#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Big-endian building blocks of the IFF-style model files (LightWave, FACT): numbers, chunk
// headers whose lengths are patched once the chunk is complete, and the even-padded strings.
class IffBytes {
  public:
    std::vector<uint8_t>& bytes() { return out_; }
    const std::vector<uint8_t>& bytes() const { return out_; }
    size_t size() const { return out_.size(); }

    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v & 0xFF)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void f32(double value) {
        const auto f = static_cast<float>(value);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void id(const char* four) { out_.insert(out_.end(), four, four + 4); }
    // Characters, a zero byte, and one more when needed to make the length even.
    void s0(const std::string& text) {
        out_.insert(out_.end(), text.begin(), text.end());
        u8(0);
        if ((text.size() + 1) % 2 != 0) u8(0);
    }
    // A point or polygon index: two bytes below 0xFF00, else four with the top byte 0xFF.
    void vx(uint32_t index) {
        if (index < 0xFF00)
            u16(index);
        else
            u32(index | 0xFF000000u);
    }
    // Starts a chunk with a 32-bit length (16-bit with shortLength); the offset of its length.
    size_t begin(const char* four, bool shortLength = false) {
        id(four);
        const size_t at = out_.size();
        if (shortLength)
            u16(0);
        else
            u32(0);
        return at;
    }
    // Writes the bytes after the length field as the chunk's length.
    void patch(size_t at, bool shortLength = false) {
        const size_t field = shortLength ? 2 : 4;
        const auto length = static_cast<uint32_t>(out_.size() - at - field);
        for (size_t k = 0; k < field; ++k)
            out_[at + k] = static_cast<uint8_t>(length >> (8 * (field - 1 - k)) & 0xFF);
    }
    void append(const std::vector<uint8_t>& more) {
        out_.insert(out_.end(), more.begin(), more.end());
    }

  private:
    std::vector<uint8_t> out_;
};
