#pragma once

#include <string>

namespace plat {
class GLContext;
}

// The process's family of OpenGL contexts: a query context that decides which features may be
// used and a master context that every off-screen target and the renderer's objects live in.
// All contexts share textures and programs. Switches only ever go from usable to unusable,
// except framebufferObjectsUsable, which the renderer probes afresh. Main thread only.
struct GLFeatures {
    // The pixel-buffer road: there are no pixel buffers on a surfaceless display.
    bool pbufferUsable = false;
    bool contextSharingWorks = true;
    bool framebufferObjectsUsable = false;
    bool multisampleBlitAvailable = false;
    bool assemblyProgramsUsable = false;
};

GLFeatures& glFeatures();

// Makes the family when it is missing (or lost): true with the query context's features probed.
// False when OpenGL cannot start; `why` then says why, and nothing else is left made.
bool loadGLExtensions(std::string* why = nullptr);
// The master context, made current; none when the family cannot be made.
plat::GLContext* makeSharedCurrent(int which = 0);
// Deletes the shader program, the process-wide textures and both contexts; the next use builds
// the family again.
void destroyGLContexts();

// True when `name` is one of the words of the current context's extension list.
bool hasGLExtension(const char* name);
// Whether frame-buffer objects work: listed, or generating one raises no error. Sets
// multisampleBlitAvailable from the blit extension.
bool probeFramebufferObjects();

// GL objects (textures, frame, render and data buffers, programs, shaders) made and not yet
// deleted.
int glLiveObjectCount();

// Keeps the context that was current when made and makes it current again when it ends.
class GLContextScope {
  public:
    GLContextScope();
    ~GLContextScope();
    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

  private:
    plat::GLContext* saved_;
};

// Rises each time the family is made anew: objects made under an older number died with their
// context and are forgotten, not deleted.
int glFamilyGeneration();
// Whether the family is made (and not destroyed since); asking makes nothing.
bool glFamilyMade();
