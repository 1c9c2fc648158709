#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// Vertex and index data kept in driver buffer objects of the context family, found by their
// bytes: data drawn again unchanged is not sent to the driver again, the same data on many
// objects (one primitive placed many times) shares one buffer, and changed data has other bytes
// and so another buffer. A buffer that none of the last kKeptPictures pictures drew from is
// deleted when a picture ends. Main thread, a context of the family current.
class GLMeshBuffers {
  public:
    enum class Kind : uint8_t { vertices, indices };
    static constexpr int kKeptPictures = 4;

    // The one set the views and renderers share.
    static GLMeshBuffers& shared();

    GLMeshBuffers() = default;
    ~GLMeshBuffers() = default;
    GLMeshBuffers(const GLMeshBuffers&) = delete;
    GLMeshBuffers& operator=(const GLMeshBuffers&) = delete;

    // Binds the buffer holding these bytes (GL_ARRAY_BUFFER for vertices,
    // GL_ELEMENT_ARRAY_BUFFER for indices), made and filled first when none is kept; pointers
    // into the data then become offsets from 0. False, with nothing bound, when there are no
    // bytes or the driver made no buffer: the caller draws from its own memory then.
    bool bind(Kind kind, const void* bytes, size_t size);
    // Leaves no buffer of the kind bound, so that later draws read the caller's memory again.
    static void unbind(Kind kind);
    // Ends a picture: buffers no picture of the last kKeptPictures used are deleted.
    void endPicture();
    // Deletes every buffer (the family's context current), as when the textures every view
    // shares are released.
    void release();

    int bufferCount() const { return static_cast<int>(kept_.size()); }
    size_t byteCount() const { return bytes_; }
    // Buffers filled since made: each fill is a sending of data to the driver.
    int64_t fillCount() const { return fills_; }

    // 64 bits of the data, every byte weighing in; equal data, equal value.
    static uint64_t fingerprint(const void* bytes, size_t size);

  private:
    struct Key {
        uint64_t fingerprint = 0;
        size_t size = 0;
        Kind kind = Kind::vertices;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return static_cast<size_t>(k.fingerprint ^ (k.size * 0x9E3779B97F4A7C15ull) ^
                                       static_cast<uint64_t>(k.kind));
        }
    };
    struct Kept {
        uint32_t name = 0;
        int64_t lastPicture = 0;
    };
    // Buffers of a family made anew died with the old one's context: forgotten, not deleted.
    void followFamily();

    std::unordered_map<Key, Kept, KeyHash> kept_;
    size_t bytes_ = 0;
    int64_t picture_ = 0;
    int64_t fills_ = 0;
    int generation_ = -1;
};
