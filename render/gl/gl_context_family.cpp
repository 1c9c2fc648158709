/*
 * Makes, replaces and tears down two sharing OpenGL contexts and counts the objects created in
 * them. Everything hangs on one Family object, reached through family(). loadGLExtensions fills it
 * in a fixed order: the query context, the master sharing with it, then the entry points and
 * feature probes while the query context is current. Each teardown raises the generation, by which
 * holders of object names learn that those names are dead. The gen and create functions raise the
 * live count, and the delete functions lower it.
 */
#include "render/gl/gl_context_family.h"

#include <cstring>
#include <memory>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_calls.h"
#include "render/gl/glsl_program.h"

namespace {

// The master is made from the query context, so it is declared after it and reset before it.
struct Family {
    std::unique_ptr<plat::GLContext> query;
    std::unique_ptr<plat::GLContext> master;
    GLFeatures features;
    GLExtensionEntries entries;
    // Raised by teardown, not by making: the first family lives under 0, the one after a loss or a
    // destroy under 1.
    int generation = 0;
    int liveObjects = 0;
};

// The wait runs on every call, before the object is touched, so all access has to come through
// here.
Family& family() {
    // The family may be being made on the thread the program's start began.
    plat::awaitGLAhead();
    static Family f;
    return f;
}

// T is deduced from the field passed in, so the field's declared type decides the signature the
// address is cast to.
template <typename T>
void fetch(T& entry, const char* name) {
    entry = reinterpret_cast<T>(plat::glProcAddress(name));
}

// Makes no GL delete calls: the objects are written off by setting the count to 0, while the
// generation moves on instead of being reset.
void forgetFamily(Family& f) {
    f.master.reset();
    f.query.reset();
    f.features = GLFeatures();
    f.entries = GLExtensionEntries();
    f.liveObjects = 0;
    ++f.generation;
}

}  // namespace

GLFeatures& glFeatures() {
    return family().features;
}

const GLExtensionEntries& glEntries() {
    return family().entries;
}

int glLiveObjectCount() {
    return family().liveObjects;
}

int glFamilyGeneration() {
    return family().generation;
}

bool glFamilyMade() {
    return family().master != nullptr;
}

// Compares whole words, so a name that is only the beginning of a listed extension does not match.
// Needs a current context.
bool hasGLExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list != nullptr) {
        const size_t length = std::strlen(name);
        for (const char* p = list; *p != '\0';) {
            // After trailing spaces the word found is empty; it fails the length test and the loop
            // ends at the terminator.
            while (*p == ' ')
                ++p;
            const char* end = p;
            while (*end != '\0' && *end != ' ')
                ++end;
            if (static_cast<size_t>(end - p) == length && std::strncmp(p, name, length) == 0)
                return true;
            p = end;
        }
        // A list that could be read settles the answer; the indexed query below serves contexts
        // that return null for the single string.
        return false;
    }
    // A core-profile style list, one name at a time.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* word = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (word != nullptr && std::strcmp(word, name) == 0) return true;
    }
    return false;
}

bool probeFramebufferObjects() {
    GLFeatures& features = glFeatures();
    features.multisampleBlitAvailable = hasGLExtension("GL_EXT_framebuffer_blit");
    if (hasGLExtension("GL_EXT_framebuffer_object")) return true;
    // Errors left from earlier calls, the extension query included, would otherwise be blamed on
    // the probe.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The error is read before the delete, and the counted pair of calls leaves the live count as
    // it was.
    GLuint probe = genFramebuffer();
    const bool works = glGetError() == GL_NO_ERROR && probe != 0;
    deleteFramebuffer(probe);
    return works;
}

// Returns at once while both contexts are alive, so it can be called before any use. Whatever the
// outcome, the family's contexts are not left current for the caller; makeSharedCurrent does that.
bool loadGLExtensions(std::string* why) {
    Family& f = family();
    if (f.master != nullptr && !f.master->isLost() && !f.query->isLost()) return true;
    if (f.master != nullptr) {
        // A lost family took its objects with it: start again.
        forgetGLSLProgram();
        forgetFamily(f);
    }
    std::string error;
    // Taken before the new contexts are made, so that both the failing and the succeeding path can
    // put it back.
    plat::GLContext* previous = plat::GLContext::current();
    f.query = plat::GLContext::create(nullptr, error);
    if (f.query != nullptr) {
        f.master = plat::GLContext::create(f.query.get(), error);
        if (f.master == nullptr) f.features.contextSharingWorks = false;
    }
    // A master exists only if the query context does, so the second test never reaches a null
    // query. Failing here drops both contexts, which makes the next call try again.
    if (f.master == nullptr || !f.query->makeCurrent()) {
        f.master.reset();
        f.query.reset();
        // makeCurrent hands back no text, so an empty error gets a general reason.
        if (why != nullptr) *why = error.empty() ? "the OpenGL context is lost" : error;
        if (previous != nullptr) previous->makeCurrent();
        return false;
    }
    // Entries are fetched and features probed while the query context is current, and the results
    // then serve the whole family.
    fetch(f.entries.genProgramsARB, "glGenProgramsARB");
    fetch(f.entries.bindProgramARB, "glBindProgramARB");
    fetch(f.entries.deleteProgramsARB, "glDeleteProgramsARB");
    fetch(f.entries.programStringARB, "glProgramStringARB");
    fetch(f.entries.programLocalParameter4fARB, "glProgramLocalParameter4fARB");
    const GLExtensionEntries& e = f.entries;
    // The extension word alone is not enough: all five entries must have been found too.
    f.features.assemblyProgramsUsable =
        hasGLExtension("GL_ARB_fragment_program") && e.genProgramsARB != nullptr &&
        e.bindProgramARB != nullptr && e.deleteProgramsARB != nullptr &&
        e.programStringARB != nullptr && e.programLocalParameter4fARB != nullptr;
    f.features.pbufferUsable = false;
    f.features.framebufferObjectsUsable = probeFramebufferObjects();
    if (previous != nullptr && previous != f.query.get())
        previous->makeCurrent();
    else
        plat::GLContext::clearCurrent();
    return true;
}

// 0 picks the master and any other value the query context. The previous context is not restored;
// a caller that needs it back holds a GLContextScope around the call.
plat::GLContext* makeSharedCurrent(int which) {
    if (!loadGLExtensions()) return nullptr;
    Family& f = family();
    plat::GLContext* context = which == 0 ? f.master.get() : f.query.get();
    if (!context->makeCurrent()) return nullptr;
    return context;
}

void destroyGLContexts() {
    Family& f = family();
    if (f.master == nullptr) return;
    // Deleting GL objects needs their context current. If that fails, the call below still clears
    // the stored names.
    if (f.master->makeCurrent()) deleteShaderProgram();
    forgetGLSLProgram();
    plat::GLContext::clearCurrent();
    f.master.reset();
    f.query.reset();
    f.features = GLFeatures();
    f.entries = GLExtensionEntries();
    // The contexts' deletion frees whatever was left in them.
    f.liveObjects = 0;
    // GLMeshBuffers compares this number with its own and drops names from the old family.
    ++f.generation;
}

GLContextScope::GLContextScope() : saved_(plat::GLContext::current()) {}

// When the saved context is null or refuses, nothing stays current, so later GL calls cannot land
// in a context picked inside the scope.
GLContextScope::~GLContextScope() {
    if (saved_ == plat::GLContext::current()) return;
    if (saved_ == nullptr || !saved_->makeCurrent()) plat::GLContext::clearCurrent();
}

// A zero name is not counted, matching the delete functions, which ignore 0. The same holds for
// each maker below.
GLuint genTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name != 0) ++family().liveObjects;
    return name;
}

GLuint genFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    if (name != 0) ++family().liveObjects;
    return name;
}

GLuint genRenderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    if (name != 0) ++family().liveObjects;
    return name;
}

// Without the entry the name stays 0, which callers see as failure.
GLuint genProgramARB() {
    GLuint name = 0;
    if (glEntries().genProgramsARB != nullptr) glEntries().genProgramsARB(1, &name);
    if (name != 0) ++family().liveObjects;
    return name;
}

GLuint genBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name != 0) ++family().liveObjects;
    return name;
}

GLuint createShaderObject(GLenum kind) {
    const GLuint name = glCreateShader(kind);
    if (name != 0) ++family().liveObjects;
    return name;
}

GLuint createProgramObject() {
    const GLuint name = glCreateProgram();
    if (name != 0) ++family().liveObjects;
    return name;
}

namespace {

// Callers have already ruled out 0; otherwise the count would sink below the real number. Clearing
// the name makes a second delete do nothing.
void dropCount(GLuint& name) {
    name = 0;
    --family().liveObjects;
}

}  // namespace

void deleteTexture(GLuint& name) {
    if (name == 0) return;
    glDeleteTextures(1, &name);
    dropCount(name);
}

void deleteFramebuffer(GLuint& name) {
    if (name == 0) return;
    glDeleteFramebuffers(1, &name);
    dropCount(name);
}

void deleteRenderbuffer(GLuint& name) {
    if (name == 0) return;
    glDeleteRenderbuffers(1, &name);
    dropCount(name);
}

void deleteProgramARB(GLuint& name) {
    if (name == 0) return;
    if (glEntries().deleteProgramsARB != nullptr) glEntries().deleteProgramsARB(1, &name);
    dropCount(name);
}

void deleteBuffer(GLuint& name) {
    if (name == 0) return;
    glDeleteBuffers(1, &name);
    dropCount(name);
}

// GL only marks a shader that is still attached to a program; it goes once the program lets go of
// it.
void deleteShaderObject(GLuint& name) {
    if (name == 0) return;
    glDeleteShader(name);
    dropCount(name);
}

void deleteProgramObject(GLuint& name) {
    if (name == 0) return;
    glDeleteProgram(name);
    dropCount(name);
}
