#pragma once

// Private to render/gl's .cpp files: the GL declarations. GL 1.0-4.5 entry points come from the
// vendor-neutral libOpenGL (which dispatches to the context current through platform/gl); the
// ARB assembly-program entries it does not export are fetched by name when the context family
// loads (GLExtensionEntries). Never included by a header that others include.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The assembly-program entries, null when the driver lacks them.
struct GLExtensionEntries {
    PFNGLGENPROGRAMSARBPROC genProgramsARB = nullptr;
    PFNGLBINDPROGRAMARBPROC bindProgramARB = nullptr;
    PFNGLDELETEPROGRAMSARBPROC deleteProgramsARB = nullptr;
    PFNGLPROGRAMSTRINGARBPROC programStringARB = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FARBPROC programLocalParameter4fARB = nullptr;
};
const GLExtensionEntries& glEntries();

// GL objects made and deleted through these are counted (glLiveObjectCount), so that a test can
// see every road release what it made.
GLuint genTexture();
GLuint genFramebuffer();
GLuint genRenderbuffer();
GLuint genProgramARB();
GLuint genBuffer();
GLuint createShaderObject(GLenum kind);
GLuint createProgramObject();
// Each deletes a nonzero name and sets it to 0.
void deleteTexture(GLuint& name);
void deleteFramebuffer(GLuint& name);
void deleteRenderbuffer(GLuint& name);
void deleteProgramARB(GLuint& name);
void deleteBuffer(GLuint& name);
void deleteShaderObject(GLuint& name);
void deleteProgramObject(GLuint& name);
