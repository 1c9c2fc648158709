#pragma once

#include <cstdint>

// The one GLSL program that lights objects per pixel: up to eight GL lights with light 0 for
// the ambient term only, colour, specular, bump and reflection textures with a second set
// blended in at the edges, one mapped shadow, never-premultiplied output. Compiled and linked at
// most once per context family; any failure switches the program off for good and drawing falls
// back to fixed-function lighting.
struct GLSLSettings {
    bool draftShaders = true;         // DraftGLShaders
    bool finalShaders = true;         // FinalGLShaders
    bool draftShaderShadows = false;  // DraftGLShaderShadows
    bool finalShaderShadows = true;   // FinalGLShaderShadows
    float shadowOffset = 10.0f;       // GLSLShadowOffset
};
GLSLSettings& glslSettings();

// The two program texts.
const char* vertexShaderText();
const char* fragmentShaderText();

// The shader handles, compiled on first use in the current context (recompile replaces them).
uint32_t compileVertexShader(bool recompile);
uint32_t compileFragmentShader(bool recompile);
// Makes the program current, building and linking it when missing, and sets its nine samplers
// to texture units 0-8.
void linkShaderProgram(bool recompile);
void stopShaderProgram();
void deleteShaderProgram();
// Drops the handles without deleting (their context is gone).
void forgetGLSLProgram();
bool glslUsable();
// The compile log of the last failure, for diagnostics.
const char* glslFailureLog();
// Whether objects are lit by the program in a final render or an interactive view.
bool shadersEnabledFor(bool finalRender);
uint32_t shaderProgram();
