#include "render/gl/texture_functions.h"

#include <cstdlib>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"

namespace {

// Set at process exit, before the caches that hold textures and the context family go: the
// contexts then take their textures with them, and nothing is made current any more.
bool exiting = false;

void noteExit() {
    exiting = true;
}

}  // namespace

uint32_t genImageTexture() {
    if (plat::GLContext::current() == nullptr) return 0;
    static const bool registered = std::atexit(noteExit) == 0;
    (void)registered;
    return genTexture();
}

int uploadMipmappedTexture(uint32_t name, int width, int height, bool floats, const void* pixels) {
    if (pixels == nullptr || width < 1 || height < 1 || name == 0) return -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA,
                 floats ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

void deleteImageTexture(uint32_t& name, int generation) {
    if (name == 0) return;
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
