/*
 * Finds driver buffers by a hash of the data they hold, so that bind sends only bytes it has no
 * buffer for. Each bind stamps its buffer with the current picture number, and endPicture advances
 * that number and deletes buffers whose stamp is too old. Every path that uses the kept names
 * first calls followFamily, since names from a dead context must not reach GL.
 */
#include "render/gl/gl_mesh_buffers.h"

#include <cstring>
#include <iterator>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

// bits must lie between 1 and 63, as a shift by 64 is undefined; the callers pass constants from 1
// to 31.
uint64_t rotateLeft(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

// Copied rather than read through a cast pointer, because the data need not be aligned to 8 bytes.
uint64_t word(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

uint64_t round(uint64_t lane, uint64_t w) {
    return rotateLeft(lane + w * kPrime2, 31) * kPrime1;
}

GLenum target(GLMeshBuffers::Kind kind) {
    return kind == GLMeshBuffers::Kind::vertices ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
}

}  // namespace

GLMeshBuffers& GLMeshBuffers::shared() {
    static GLMeshBuffers buffers;
    return buffers;
}

// Four independent lanes of 8-byte words keep the multiplier busy: a whole scene's meshes are
// read for every picture, so this runs at memory speed rather than one multiply chain's.
uint64_t GLMeshBuffers::fingerprint(const void* bytes, size_t size) {
    // The data is eaten in blocks of 32, then words of 8, then single bytes: 45 bytes make one
    // block, one word and five bytes.
    const auto* p = static_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + size;
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    for (; end - p >= 32; p += 32)
        for (int k = 0; k < 4; ++k)
            lanes[k] = round(lanes[k], word(p + 8 * k));
    uint64_t h = rotateLeft(lanes[0], 1) + rotateLeft(lanes[1], 7) + rotateLeft(lanes[2], 12) +
                 rotateLeft(lanes[3], 18);
    h += static_cast<uint64_t>(size);
    for (; end - p >= 8; p += 8)
        h = rotateLeft(h ^ round(0, word(p)), 27) * kPrime1 + kPrime3;
    for (; p < end; ++p)
        h = rotateLeft(h ^ (*p * kPrime3), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

// generation_ starts at -1 and the family's number at 0, so the first call always takes the number
// over. The picture and fill counters carry on.
void GLMeshBuffers::followFamily() {
    const int generation = glFamilyGeneration();
    if (generation == generation_) return;
    kept_.clear();
    bytes_ = 0;
    generation_ = generation;
}

bool GLMeshBuffers::bind(Kind kind, const void* bytes, size_t size) {
    if (bytes == nullptr || size == 0) return false;
    followFamily();
    // Kind is part of the key, so the same bytes used as vertices and as indices get two buffers.
    const Key key{fingerprint(bytes, size), size, kind};
    const auto found = kept_.find(key);
    if (found != kept_.end()) {
        found->second.lastPicture = picture_;
        glBindBuffer(target(kind), found->second.name);
        return true;
    }
    GLuint name = genBuffer();
    if (name == 0) return false;
    glBindBuffer(target(kind), name);
    // Drawn many times, filled once: the driver may keep it where drawing reads fastest.
    glBufferData(target(kind), static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
    // A driver out of memory shows up only here. The binding goes back to 0 because the caller's
    // pointers would otherwise be read as offsets.
    if (glGetError() != GL_NO_ERROR) {
        glBindBuffer(target(kind), 0);
        deleteBuffer(name);
        return false;
    }
    kept_.emplace(key, Kept{name, picture_});
    bytes_ += size;
    ++fills_;
    return true;
}

void GLMeshBuffers::unbind(Kind kind) {
    glBindBuffer(target(kind), 0);
}

void GLMeshBuffers::endPicture() {
    followFamily();
    ++picture_;
    for (auto it = kept_.begin(); it != kept_.end();) {
        // A buffer last bound in picture 10 is kept when picture 13 ends (14 - 10 = 4) and deleted
        // when picture 14 ends (15 - 10 = 5).
        if (picture_ - it->second.lastPicture <= kKeptPictures) {
            ++it;
            continue;
        }
        GLuint name = it->second.name;
        deleteBuffer(name);
        // The size is read from the key, so this comes before the erase.
        bytes_ -= it->first.size;
        it = kept_.erase(it);
    }
}

void GLMeshBuffers::release() {
    followFamily();
    for (auto& [key, kept] : kept_) {
        GLuint name = kept.name;
        deleteBuffer(name);
    }
    kept_.clear();
    bytes_ = 0;
}
