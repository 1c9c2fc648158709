// Drag moves of the drawing view that must not allocate. This program replaces the global
// operator new with one that counts the allocations of the test's own thread while a check is
// armed, so the checks see every allocation a move makes, however deep in the program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/vector_drawing_tools.h"
#include "app/views/tool_numbers.h"
#include "geometry/curve2.h"
#include "objects/object_x.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/started_program.h"
#include "text/text_block.h"
#include "toolkit/vl_event.h"

namespace anchor_drag_allocation_test {
thread_local bool counting = false;
thread_local long counted = 0;
}  // namespace anchor_drag_allocation_test

// Every form of the global new and delete is replaced, so that memory never crosses between
// ours and the sanitizer's; out of line, so that the compiler never pairs an inlined free with a
// new it sees.
namespace anchor_drag_allocation_test {
void* counted_alloc(std::size_t size, std::size_t align) noexcept {
    if (counting) ++counted;
    if (size == 0) size = 1;
    if (align <= alignof(std::max_align_t)) return std::malloc(size);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
}  // namespace anchor_drag_allocation_test

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = anchor_drag_allocation_test::counted_alloc(size, 0)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = anchor_drag_allocation_test::counted_alloc(size, static_cast<std::size_t>(align)))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return anchor_drag_allocation_test::counted_alloc(size, 0);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return anchor_drag_allocation_test::counted_alloc(size, 0);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align,
                                     const std::nothrow_t&) noexcept {
    return anchor_drag_allocation_test::counted_alloc(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align,
                                       const std::nothrow_t&) noexcept {
    return anchor_drag_allocation_test::counted_alloc(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t,
                                         const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace anchor_drag_allocation_test {

using namespace tool_numbers;

// The allocations the calls of fn make on this thread.
template <class Fn>
long allocationsOf(Fn&& fn) {
    counted = 0;
    counting = true;
    fn();
    counting = false;
    return counted;
}

// A closed polygon of n anchors on a circle.
CompositeCurve2 ring(double cx, double cy, double radius, int n) {
    CompositeCurve2 shape;
    Curve2 curve;
    curve.type = Curve2::Linear;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * M_PI * (i % n) / n;
        CurvePoint2 p;
        p.x = cx + radius * std::cos(a);
        p.y = cy + radius * std::sin(a);
        curve.points.append(p);
    }
    shape.baseCurves.append(curve);
    shape.updateLinks();
    return shape;
}

vlEvent at(int x, int y) {
    vlEvent e;
    e.point = vlPoint(x, y);
    return e;
}

// A text of 20 characters in a 400 x 400 drawing view (one unit a pixel, world (0, 0) at pixel
// (200, 200), y up): each character a letter-sized outline of two rings with automatic handles,
// on its own character object under the text's group. Letter 10 is selected.
class TextAnchorDrag : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        manager_.setScene(buildDefaultScene("Untitled", true));
        manager_.fixUpProjectScene();
        setSceneManager(&manager_);
        scene_ = manager_.scene();
        auto* camera = new CameraX(scene_, "drawCam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(400.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        auto* block = new TextBlock(scene_, "words");
        auto* group = new Group(scene_, "words-text");
        for (int i = 0; i < 20; ++i) {
            InputProfile2 outline;
            outline.autoHandle = 1;
            const double x = -190.0 + 19.0 * i;
            outline.shapes.append(ring(x, 0.0, 8.0, 24));
            outline.shapes.append(ring(x, 0.0, 4.0, 12));
            const std::string face = "words-" + std::to_string(i);
            auto* profile = new ProfileT(scene_, face.c_str(), block, i);
            profile->setOutline(outline);
            const std::string name = "words-char" + std::to_string(i);
            auto* character = new ObjectX(scene_, name.c_str());
            character->setFace(face.c_str());
            character->setStyle("defaultObjXStyle");
            character->setParentByName(group->name());
            if (i == 10) dragged_ = character;
        }
        scene_->addToSelection(dragged_, false, false, false);
        view_ =
            std::make_unique<LumiSceneViewVector>(vlRect(0, 0, 400, 400), nullptr, 7, "drawCam");
        view_->setToolHandler(kArrow, makeVectorDrawingTool(kArrow));
        view_->rebuildProfileList();
        view_->setVectorTool(kArrow, 44);
        dragged_->outlineProfile()->outline()->shapes[0].selected = 1;
        view_->rebuildSelectionLists();
    }
    void TearDown() override {
        view_.reset();
        setSceneManager(nullptr);
    }
    int undoLevels() const {
        const UndoHistory* history = scene_->existingUndoHistory();
        return history != nullptr ? history->position() : 0;
    }
    // The first anchor of the outer ring of letter 10, world (8, 0) before the drag.
    const CurvePoint2& draggedAnchor() const {
        return *dragged_->outlineProfile()->outline()->shapes[0].firstAnchor();
    }

    LumiSceneManager manager_;
    SceneX* scene_ = nullptr;
    ObjectX* dragged_ = nullptr;
    std::unique_ptr<LumiSceneViewVector> view_;
};

// The first move takes the one undo snapshot of the gesture and, the rings being straight, turns
// them into Bezier curves with new point storage (a later move that wrote through the press's
// pointers would write into freed memory); every later move recomputes the outline and its
// automatic handles from the press state into the room the first move made, and allocates
// nothing, going out and back over the same pixels.
TEST_F(TextAnchorDrag, MovesAfterTheFirstAllocateNothing) {
    const int levels = undoLevels();
    vlEvent down = at(208, 200);
    view_->onMouseDown(down);
    ASSERT_NE(view_->hit().point, nullptr);
    vlEvent first = at(214, 199);
    view_->onMouseMove(first);
    EXPECT_EQ(undoLevels(), levels + 1);
    const struct {
        int x, y;
    } steps[] = {{215, 199}, {230, 190}, {260, 170}, {209, 201}, {150, 230}, {214, 199}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.y));
        vlEvent move = at(s.x, s.y);
        EXPECT_EQ(allocationsOf([&] { view_->onMouseMove(move); }), 0);
        // The anchor follows the pointer from where it was pressed: (8, 0) plus the pointer's
        // way from the press, whatever the moves before.
        EXPECT_NEAR(draggedAnchor().x, 8.0 + (s.x - 208), 1e-6);
        EXPECT_NEAR(draggedAnchor().y, 0.0 - (s.y - 200), 1e-6);
    }
    vlEvent up = at(214, 199);
    view_->onMouseUp(up);
    EXPECT_EQ(undoLevels(), levels + 1);
}

int* volatile kept = nullptr;

// The check sees an allocation made by the thread under test.
TEST(AllocationCount, SeesAnAllocationOfThisThread) {
    EXPECT_EQ(allocationsOf([] {}), 0);
    EXPECT_EQ(allocationsOf([] { kept = std::make_unique<int>(3).get(); }), 1);
}

}  // namespace anchor_drag_allocation_test
