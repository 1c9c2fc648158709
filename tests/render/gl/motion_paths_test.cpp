#include "render/gl/motion_paths.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"

TEST_F(GLTest, PathTypesDrawDotsLinesBothOrNothing) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 16, 8, true, 0));
    // Three recorded positions along y = 8.5; a dot at each, a line between them.
    const std::vector<Vector3> positions = {{4.5, 8.5, 0}, {32.5, 8.5, 0}, {60.5, 8.5, 0}};
    struct Case {
        int type;
        bool dot;
        bool line;
    };
    const Case cases[] = {
        {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}, {5, true, true}};
    for (const Case& c : cases) {
        RenderView view;
        view.displayPathType = c.type;
        target.begin(true);
        drawMotionPath(view, positions, false);
        target.end();
        std::vector<unsigned char> bytes(64 * 16 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 16, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const auto alpha = [&](int x) {
            return bytes[(8u * 64u + static_cast<size_t>(x)) * 4 + 3];
        };
        // Dots are opaque (RGB only); the line, drawn after them, keeps its colour's alpha of 0.5.
        EXPECT_EQ(alpha(32) > 0, c.dot || c.line) << c.type;
        if (!c.line) {
            EXPECT_EQ(alpha(32) == 255, c.dot) << c.type;
        }
        EXPECT_EQ(alpha(18) > 0, c.line) << c.type;
    }
}
