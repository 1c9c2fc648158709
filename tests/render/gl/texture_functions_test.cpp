#include "render/gl/texture_functions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/gl/gl_calls.h"
#include "tests/render/gl/gl_fixture.h"

namespace {

// Every level of the bound 2D texture below the first, as the driver holds them.
std::vector<std::vector<unsigned char>> readLevels(int width, int height) {
    std::vector<std::vector<unsigned char>> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int k = 1; width > 1 || height > 1; ++k) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glGetTexImage(GL_TEXTURE_2D, k, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        levels.push_back(std::move(pixels));
    }
    return levels;
}

using TextureFunctions = GLTest;

// The levels made by halving are the bytes the driver's own mipmap generation makes from the
// same noise, for square, flat and one-pixel-wide pictures; a picture past 256 x 256 or of a size
// that is not a power of two is left to the driver and still has every level.
TEST_F(TextureFunctions, HalvedLevelsAreTheDriversOwn) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{256, 256}, {8, 8},  {64, 32}, {2, 128},
                          {1, 8},     {16, 1}, {1, 1},   {512, 256}};
    std::mt19937 noise(7);
    for (const Case& c : cases) {
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * 4);
        for (unsigned char& p : pixels)
            p = static_cast<unsigned char>(noise() & 255);
        GLuint driver = genTexture();
        glBindTexture(GL_TEXTURE_2D, driver);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        const auto expected = readLevels(c.width, c.height);
        GLuint ours = genTexture();
        glBindTexture(GL_TEXTURE_2D, ours);
        uploadRgba8WithMipmaps(GL_RGBA8, c.width, c.height, pixels.data());
        EXPECT_EQ(readLevels(c.width, c.height), expected) << c.width << " x " << c.height;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        deleteTexture(driver);
        deleteTexture(ours);
    }

    // 3 x 5: the driver's levels 1 x 2 and 1 x 1.
    std::vector<unsigned char> odd(3 * 5 * 4, 200);
    GLuint name = genTexture();
    glBindTexture(GL_TEXTURE_2D, name);
    uploadRgba8WithMipmaps(GL_RGBA8, 3, 5, odd.data());
    const auto levels = readLevels(3, 5);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1], std::vector<unsigned char>(4, 200));
    deleteTexture(name);
}

}  // namespace
