// A noodle object as the object command makes it: saved and read back with its style, and drawn
// by the software renderer. The noodle extrusion builds no sides and no caps of any kind, so its
// mesh stays empty, before and after the round trip, with or without a path for its face.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/curve_point2.h"
#include "geometry/packed_obj_db.h"
#include "geometry/poly_shape2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "render/images/raster_image.h"
#include "render/software/software_renderer.h"
#include "scene/default_scene.h"
#include "scene/render_view.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace noodle_object_test {

using namespace curve_builders;

class NoodleObjectTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

// Two open paths for a noodle to follow: one of three points, and one of two that only a noodle
// keeps.
const std::vector<Vector2> kBend = {{-30, -20}, {0, 25}, {30, -20}};
const std::vector<Vector2> kStroke = {{-30, -40}, {30, -40}};

double distanceToPaths(const Vector2& p) {
    double best = 1e30;
    for (const std::vector<Vector2>* path : {&kBend, &kStroke}) {
        for (size_t i = 0; i + 1 < path->size(); ++i) {
            Vector2 closest;
            best = std::min(best, distanceToSegment2D(p, (*path)[i], (*path)[i + 1], &closest));
        }
    }
    return best;
}

// Everything the noodle's geometry ports give at each quality. The face follows the paths as
// drawn (when there are paths): every point drawn is in it and none lies off the paths. No mesh
// has a polygon; only the 2D quality holds two loose points, the corners of the paths' box.
void expectOpen(ObjectX* noodle, bool withPath) {
    for (int quality : {kQualityPreview, kQualityRender, kQualityPreview2D}) {
        SCOPED_TRACE(quality);
        PackedObjDB* mesh = noodle->dynGeometry(quality, nullptr);
        if (!withPath) {
            if (mesh != nullptr) {
                EXPECT_EQ(mesh->vertexCount(), 0);
                EXPECT_EQ(mesh->elementCount(), 0);
            }
            continue;
        }
        ASSERT_NE(mesh, nullptr);
        const std::vector<PolyShape2>& faces = noodle->facePort(quality).faces();
        ASSERT_FALSE(faces.empty());
        const DynArray<Vector2>& points = faces.front().vertices;
        for (const std::vector<Vector2>* path : {&kBend, &kStroke}) {
            for (const Vector2& drawn : *path) {
                bool found = false;
                for (const Vector2& v : points)
                    found = found || v == drawn;
                EXPECT_TRUE(found) << drawn.x << ", " << drawn.y;
            }
        }
        for (const Vector2& v : points)
            EXPECT_LT(distanceToPaths(v), 1e-9) << v.x << ", " << v.y;

        EXPECT_EQ(mesh->elementCount(), 0);
        if (quality != kQualityPreview2D) {
            EXPECT_EQ(mesh->vertexCount(), 0);
            continue;
        }
        ASSERT_EQ(mesh->vertexCount(), 2);
        EXPECT_EQ(mesh->vertices()[0].x, -30.0f);
        EXPECT_EQ(mesh->vertices()[0].y, -40.0f);
        EXPECT_EQ(mesh->vertices()[1].x, 30.0f);
        EXPECT_EQ(mesh->vertices()[1].y, 25.0f);
    }
}

TEST_F(NoodleObjectTest, SavedReadBackAndRenderedOpen) {
    for (bool withPath : {false, true}) {
        SCOPED_TRACE(withPath ? "with a path" : "as made");
        SetUp();
        ASSERT_EQ(manager_.createNoodleObject(nullptr, true, false), 0);
        auto* noodle = dynamic_cast<ObjectX*>(scene_->findObject("Noodle.1"));
        ASSERT_NE(noodle, nullptr);
        ASSERT_TRUE(noodle->isNoodle());
        if (withPath) {
            auto* path = new ProfileI(scene_.get(), "Noodle.1-path");
            path->profilePort()->setOutline(
                outlineOf({shapeOf({linear(kBend)}), shapeOf({linear(kStroke)})}));
            noodle->setFace("Noodle.1-path");
            noodle->pushPortSettings();
        }
        expectOpen(noodle, withPath);

        const std::string file = write(*scene_, "noodle.vlscene");
        SceneX back;
        ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
        auto* read = dynamic_cast<ObjectX*>(back.findObject("Noodle.1"));
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->style(), nullptr);
        EXPECT_STREQ(read->style()->name(), "Noodle.1-style");
        EXPECT_EQ(read->style()->extrusionStyle(), kExtrusionNoodle);
        EXPECT_EQ(read->faceProfile() != nullptr, withPath);
        read->pushPortSettings();
        expectOpen(read, withPath);
        // The file read back writes the same file again.
        EXPECT_EQ(readAll(write(back, "again.vlscene")), readAll(file));

        // Nothing of the noodle is drawn: the frame stays empty.
        RasterImage image(32, 32, RasterImage::kFloat);
        RenderView view;
        SoftwareRenderOptions options;
        options.threads = 2;
        ASSERT_EQ(renderSoftwareFrame(image, back, view, options), 0);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                float rgba[4];
                image.getPixel(x, y, rgba);
                ASSERT_EQ(rgba[3], 0.0f) << x << ", " << y;
            }
        }
    }
}

}  // namespace noodle_object_test
