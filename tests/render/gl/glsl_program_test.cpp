#include "render/gl/glsl_program.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/render/gl/gl_fixture.h"

namespace {

// Runs glslangValidator (glslang-tools) on a text; its output, with the exit status in `status`.
std::string validate(const char* text, const char* stage, int& status) {
    const char* tool = "/usr/bin/glslangValidator";
    if (!std::filesystem::exists(tool)) {
        status = -1;
        return std::string("missing ") + tool + " (install glslang-tools)";
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        (std::string("ff_glsl_") +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "." + stage);
    std::ofstream(file) << text;
    const std::string command = std::string(tool) + " -S " + stage + " " + file.string() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        output += buffer.data();
    status = pipe != nullptr ? pclose(pipe) : -1;
    std::filesystem::remove(file);
    return output;
}

}  // namespace

TEST(GLSLTexts, PassTheReferenceValidator) {
    int status = 0;
    std::string output = validate(vertexShaderText(), "vert", status);
    EXPECT_EQ(status, 0) << output;
    output = validate(fragmentShaderText(), "frag", status);
    EXPECT_EQ(status, 0) << output;
}

TEST_F(GLTest, ProgramLinksOnceAndSetsItsSamplers) {
    ASSERT_TRUE(glslUsable());
    linkShaderProgram(false);
    ASSERT_TRUE(glslUsable()) << glslFailureLog();
    const GLuint program = shaderProgram();
    ASSERT_NE(program, 0u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program);
    const struct {
        const char* name;
        int unit;
    } samplers[] = {{"color_texture", 0},
                    {"bump_texture", 2},
                    {"shadow_map", 4},
                    {"color_texture2", 5},
                    {"reflection_texture2", 8}};
    for (const auto& s : samplers) {
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, s.name), &unit);
        EXPECT_EQ(unit, s.unit) << s.name;
    }
    const int live = glLiveObjectCount();
    linkShaderProgram(false);  // made once: nothing new
    EXPECT_EQ(glLiveObjectCount(), live);
    stopShaderProgram();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    deleteShaderProgram();
    EXPECT_EQ(glLiveObjectCount(), 0);
}

TEST(GLSLSwitches, ShadersFollowTheDraftAndFinalSettings) {
    GLSLSettings saved = glslSettings();
    glslSettings().draftShaders = false;
    glslSettings().finalShaders = true;
    EXPECT_FALSE(shadersEnabledFor(false));
    EXPECT_TRUE(shadersEnabledFor(true));
    glslSettings() = saved;
}

namespace {

// A 1 x 1 RGBA texture of bytes on a texture unit, sampled the same wherever it is read.
GLuint solidTexture(int unit, const unsigned char (&rgba)[4]) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    GLuint name = genTexture();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glActiveTexture(GL_TEXTURE0);
    return name;
}

}  // namespace

// An unlit surface with an edge set: the main colour plus its reflection goes past white, is held
// at white, and only then is blended with the edge colour by the angle between the surface and
// the direction to the camera (45 degrees: half and half; 60 degrees: two thirds edge). Without
// the hold the blend would start from the colour past white and come out brighter.
TEST_F(GLTest, ReflectionPastWhiteIsHeldAtWhiteBeforeTheEdgeBlend) {
    struct Case {
        double tiltDegrees;  // of the surface normal from the direction to the camera
        unsigned char main[4];
        unsigned char reflection[4];
        float reflectionAmount;
        unsigned char edge[4];
        unsigned char expected[3];
    };
    const Case cases[] = {
        // (0.8, 0.6, 0.2) + 0.6 held at (1, 1, 0.8), then halfway to (0.2, 0.2, 0.4).
        {45.0,
         {204, 153, 51, 255},
         {153, 153, 153, 255},
         1.0f,
         {51, 51, 102, 255},
         {153, 153, 153}},
        // Nothing past white: (0.2, 0.2, 0.4) + (0.2, 0.4, 0.2), halfway to (0.4, 0.2, 0.2).
        {45.0, {51, 51, 102, 255}, {51, 102, 51, 255}, 1.0f, {102, 51, 51, 255}, {102, 102, 102}},
        // 0.8 + 0.4 held at 1, a third of it with two thirds of (0.2, 0.4, 1).
        {60.0,
         {204, 204, 204, 255},
         {102, 102, 102, 255},
         1.0f,
         {51, 102, 255, 255},
         {119, 153, 255}},
        // Half of a white reflection over 0.6 held at 1, halfway to (0, 0.2, 0.6).
        {45.0,
         {153, 153, 153, 255},
         {255, 255, 255, 255},
         0.5f,
         {0, 51, 153, 255},
         {128, 153, 204}},
    };
    constexpr int kSize = 4;
    OffscreenTarget target;
    ASSERT_TRUE(target.create(kSize, kSize, 8, true, 0));
    linkShaderProgram(false);
    ASSERT_TRUE(glslUsable()) << glslFailureLog();
    const GLuint program = shaderProgram();
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiltDegrees << " degrees, main " << int{c.main[0]});
        GLuint textures[3] = {solidTexture(0, c.main), solidTexture(3, c.reflection),
                              solidTexture(5, c.edge)};
        target.begin(true);
        linkShaderProgram(false);
        // Every fragment sits at the world origin and the camera straight above it, so the
        // angle is the same over the whole picture.
        const float toOrigin[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(at("modelview_matrix"), 1, GL_FALSE, toOrigin);
        glUniformMatrix4fv(at("normal_matrix"), 1, GL_FALSE, identity);
        glUniform3f(at("camera_position"), 0.0f, 0.0f, 1.0f);
        const GLint noLights[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        glUniform1iv(at("light_types"), 8, noLights);
        glUniform1i(at("lighting_amount"), 0);
        glUniform1i(at("shad_light_index"), 0);
        glUniform1f(at("object_visibility"), 1.0f);
        glUniform1f(at("color_amount"), 1.0f);
        glUniform1f(at("opacity_amount"), 1.0f);
        glUniform1f(at("opacity_amount2"), 1.0f);
        glUniform1f(at("reflection_amount"), c.reflectionAmount);
        glUniform1f(at("reflection_amount2"), 0.0f);
        glUniform1f(at("fresnel_falloff_start"), 0.0f);
        glUniform1f(at("fresnel_falloff_end"), 1.0f);
        glUniform1f(at("fresnel_falloff_tightness"), 0.0f);
        const double tilt = c.tiltDegrees * 3.14159265358979 / 180.0;
        glNormal3d(std::sin(tilt), 0.0, std::cos(tilt));
        glBegin(GL_QUADS);
        glVertex2d(0.0, 0.0);
        glVertex2d(kSize, 0.0);
        glVertex2d(kSize, kSize);
        glVertex2d(0.0, kSize);
        glEnd();
        stopShaderProgram();
        std::vector<unsigned char> bytes(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        target.end();
        for (GLuint& t : textures)
            deleteTexture(t);
        for (size_t p = 0; p < bytes.size(); p += 4) {
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(bytes[p + k], c.expected[k], 2)
                    << "pixel " << p / 4 << " channel " << k;
            EXPECT_EQ(bytes[p + 3], 255) << "pixel " << p / 4;
        }
    }
    deleteShaderProgram();
}
