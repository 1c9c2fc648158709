#include "render/gl/glsl_program.h"

#include <gtest/gtest.h>
#include "render/gl/gl_calls.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
