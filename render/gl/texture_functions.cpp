/*
 * Creates, fills and deletes OpenGL textures and switches the fixed-function texture targets.
 * Uploads go through uploadMipmappedTexture, which leaves float pictures to the driver's mipmap
 * generation and passes byte pictures to uploadRgba8WithMipmaps, where small power-of-two ones are
 * halved level by level on the CPU. Creation and deletion share the exit flag: the first texture
 * made registers the handler that sets it, after which deletion merely clears the name.
 */
#include "render/gl/texture_functions.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"

namespace {

// Set at process exit, before the caches that hold textures and the context family go: the
// contexts then take their textures with them, and nothing is made current any more.
bool exiting = false;

// The largest picture, in pixels, whose mipmap levels are made by halving.
constexpr int kHalvedMipmapsUpTo = 256 * 256;

void noteExit() {
    exiting = true;
}

}  // namespace

uint32_t genImageTexture() {
    if (plat::GLContext::current() == nullptr) return 0;
    // Registered once, on the first call with a context. Exit handlers and static destructors run
    // in reverse order, so the flag is set before statics constructed earlier are destroyed.
    static const bool registered = std::atexit(noteExit) == 0;
    (void)registered;
    return genTexture();
}

int uploadMipmappedTexture(uint32_t name, int width, int height, bool floats, const void* pixels) {
    if (pixels == nullptr || width < 1 || height < 1 || name == 0) return -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (floats) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_FLOAT, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        uploadRgba8WithMipmaps(GL_RGBA, width, height, static_cast<const unsigned char*>(pixels));
    }
    // Empties the error queue so that a later check does not blame its own calls for this upload;
    // the 0 returned therefore says nothing about GL errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

void halveRgba8(int width, int height, const unsigned char* in, std::vector<unsigned char>& out) {
    const int w = std::max(width / 2, 1);
    const int h = std::max(height / 2, 1);
    const size_t stride = static_cast<size_t>(width) * 4;
    // A side of one pixel has no neighbour, so the step is 0 and the pixel is averaged with
    // itself, unchanged. An odd side loses its last column or row: width 5 gives 2.
    const size_t across = width > 1 ? 4 : 0;
    const size_t down = height > 1 ? stride : 0;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    unsigned char* o = out.data();
    for (int y = 0; y < h; ++y) {
        const unsigned char* top = in + static_cast<size_t>(height > 1 ? 2 * y : y) * stride;
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = top + static_cast<size_t>(width > 1 ? 2 * x : x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Both averages round up at a half: 10, 11 over 20, 20 gives 11 and 20, then 16.
                const int upper = (p[c] + p[c + across] + 1) >> 1;
                const int lower = (p[c + down] + p[c + down + across] + 1) >> 1;
                *o++ = static_cast<unsigned char>((upper + lower + 1) >> 1);
            }
        }
    }
}

void uploadRgba8WithMipmaps(uint32_t internalFormat, int width, int height,
                            const unsigned char* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    const auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    // Past 256 x 256 pixels the driver's threads make the levels faster, once its program for
    // that size is compiled.
    if (!powerOfTwo(width) || !powerOfTwo(height) || width * height > kHalvedMipmapsUpTo) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    // Each level is halved from the one before; the first from the caller's pixels, uncopied.
    const unsigned char* level = pixels;
    std::vector<unsigned char> halved;
    std::vector<unsigned char> next;
    // GL needs levels down to 1 x 1 for a complete texture: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1.
    for (int k = 1; width > 1 || height > 1; ++k) {
        halveRgba8(width, height, level, next);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, k, static_cast<GLint>(internalFormat), width, height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // The swap keeps source and target apart, as halveRgba8 must not write into the level it
        // reads.
        halved.swap(next);
        level = halved.data();
    }
}

void deleteImageTexture(uint32_t& name, int generation) {
    if (name == 0) return;
    // A name from another generation is forgotten without a GL call. Clearing it below makes a
    // second call harmless.
    if (!exiting && generation == glFamilyGeneration()) {
        GLContextScope scope;
        if (makeSharedCurrent() != nullptr) {
            GLuint n = name;
            deleteTexture(n);
        }
    }
    name = 0;
}

void disableTexturing() {
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
}

// Modes outside 0 to 2 change nothing. The other targets go off because fixed-function GL samples
// one target per unit, rectangle before 2D before 1D.
void enableTextureTarget(int mode) {
    constexpr GLenum targets[3] = {GL_TEXTURE_RECTANGLE, GL_TEXTURE_1D, GL_TEXTURE_2D};
    if (mode < 0 || mode > 2) return;
    for (int i = 0; i < 3; ++i) {
        if (i == mode)
            glEnable(targets[i]);
        else
            glDisable(targets[i]);
    }
}
