/*
 * Compiles, links and binds the single GLSL program that drawing uses. linkShaderProgram drives
 * it: it creates the program object, has both shaders compiled, attaches and links them, and ties
 * each sampler to a texture unit. All steps share one ShaderState, and a failure in any of them
 * clears its usable flag. Nothing here raises that flag again, so later compile and link calls
 * return early. The GL work needs a context of the family current.
 */
#include "render/gl/glsl_program.h"

#include <string>

#include "platform/gl/gl_context.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"

namespace {

struct ShaderState {
    bool usable = true;
    GLuint program = 0;
    GLuint vertex = 0;
    GLuint fragment = 0;
    bool linked = false;
    std::string log;
};

ShaderState& state() {
    // The program may be being compiled on the thread the program's start began.
    plat::awaitGLAhead();
    static ShaderState s;
    return s;
}

// Returns the shader already in slot unless recompile is set. The old one is deleted first, which
// zeroes slot, so a failed compile leaves 0 there.
GLuint compile(GLenum kind, const char* text, GLuint& slot, bool recompile) {
    ShaderState& s = state();
    if (!s.usable) return slot;
    if (slot != 0 && !recompile) return slot;
    deleteShaderObject(slot);
    GLuint shader = createShaderObject(kind);
    if (shader == 0) {
        s.usable = false;
        return 0;
    }
    // Clears older errors so that the check below speaks for glShaderSource alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glShaderSource(shader, 1, &text, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        s.usable = false;
        deleteShaderObject(shader);
        return 0;
    }
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 1) {
        char text_[2048] = {};
        GLsizei length = 0;
        // One byte is held back so the text always ends in zero; length does not count the
        // terminator.
        glGetShaderInfoLog(shader, sizeof text_ - 1, &length, text_);
        s.log.assign(text_, static_cast<size_t>(length));
        deleteShaderObject(shader);
        s.usable = false;
        return 0;
    }
    slot = shader;
    return shader;
}

}  // namespace

GLSLSettings& glslSettings() {
    static GLSLSettings settings;
    return settings;
}

uint32_t compileVertexShader(bool recompile) {
    return compile(GL_VERTEX_SHADER, vertexShaderText(), state().vertex, recompile);
}

uint32_t compileFragmentShader(bool recompile) {
    return compile(GL_FRAGMENT_SHADER, fragmentShaderText(), state().fragment, recompile);
}

void linkShaderProgram(bool recompile) {
    ShaderState& s = state();
    if (!s.usable) return;
    if (!recompile && s.linked) {
        glUseProgram(s.program);
        return;
    }
    if (s.program == 0) s.program = createProgramObject();
    if (s.program == 0) {
        s.usable = false;
        return;
    }
    const GLuint vertex = compileVertexShader(recompile);
    const GLuint fragment = compileFragmentShader(recompile);
    // Either compile may have cleared the flag, and its 0 must not be attached.
    if (!s.usable) return;
    glAttachShader(s.program, vertex);
    glAttachShader(s.program, fragment);
    if (recompile) {
        s.linked = false;
        return;
    }
    glLinkProgram(s.program);
    GLint status = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        char text[2048] = {};
        GLsizei length = 0;
        glGetProgramInfoLog(s.program, sizeof text - 1, &length, text);
        s.log.assign(text, static_cast<size_t>(length));
        s.usable = false;
        return;
    }
    s.linked = true;
    // glUniform1i acts on the program in use, so this has to come before the samplers are set.
    glUseProgram(s.program);
    // The position in the list is the texture unit: color_texture reads unit 0, shadow_map unit 4,
    // reflection_texture2 unit 8. The program keeps these values, so they are set only after a
    // link.
    static const char* const samplers[] = {
        "color_texture",  "specular_texture",  "bump_texture",  "reflection_texture", "shadow_map",
        "color_texture2", "specular_texture2", "bump_texture2", "reflection_texture2"};
    for (int unit = 0; unit < 9; ++unit) {
        const GLint at = glGetUniformLocation(s.program, samplers[unit]);
        // The location is -1 for a sampler the linked program does not use.
        if (at >= 0) glUniform1i(at, unit);
    }
}

void stopShaderProgram() {
    glUseProgram(0);
}

// The program is unbound first, since GL puts off deleting one in use, and goes before the shaders
// attached to it. The usable flag and the log stay.
void deleteShaderProgram() {
    ShaderState& s = state();
    if (s.program != 0) glUseProgram(0);
    deleteProgramObject(s.program);
    deleteShaderObject(s.vertex);
    deleteShaderObject(s.fragment);
    s.linked = false;
}

// Makes no GL calls and leaves the live count alone; the callers in the context family reset that
// count themselves.
void forgetGLSLProgram() {
    ShaderState& s = state();
    s.program = s.vertex = s.fragment = 0;
    s.linked = false;
}

bool glslUsable() {
    return state().usable;
}

// Points into the stored string, so it holds only until another failure rewrites the log. Failures
// without a driver log leave it unchanged.
const char* glslFailureLog() {
    return state().log.c_str();
}

// A failed program overrides both settings.
bool shadersEnabledFor(bool finalRender) {
    if (!state().usable) return false;
    return finalRender ? glslSettings().finalShaders : glslSettings().draftShaders;
}

uint32_t shaderProgram() {
    return state().program;
}
