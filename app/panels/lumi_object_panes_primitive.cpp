// The Primitive Settings pane of the Object Controls panel: type, three sizes and the faces of a
// primitive, with the sizes carried over when the type changes.

#include <array>
#include <memory>

#include "app/panels/lumi_object_controls_panel.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace lumi_object_panes_primitive {

// Type codes start at 1, so the name at index i belongs to type i + 1. The order must match
// kLayouts, which is read at type - 1.
constexpr const char* kTypeNames[] = {"Sphere",      "Plane (Wall)", "Plane (Floor)", "Cube",
                                      "Slab",        "Cylinder",     "Cone",          "Torus",
                                      "Pyramid (3)", "Pyramid (4)"};

// Pairs a checkbox label with the object's own face number, because the boxes are not shown in
// face order.
struct FaceBox {
    const char* label;
    int face;
};

// What a type shows: a label per size (none: hidden), the third size's range and shaping, and
// its face boxes in order.
struct TypeLayout {
    std::array<const char*, 3> sizes;
    double thirdMaximum;
    double thirdShaping;
    std::array<FaceBox, 6> faces;
    int faceCount;
};

// One row per type, in the order of kTypeNames. The torus row alone narrows the third slider, to a
// maximum of 100. Face numbers have meaning only within a type: Bottom is 4 on a cube, 2 on a
// cylinder and 1 on a cone.
constexpr TypeLayout kLayouts[] = {
    {{"Radius", nullptr, nullptr}, 1000, 200, {}, 0},
    {{"Width", "Height", nullptr}, 1000, 200, {}, 0},
    {{"Width", "Depth", nullptr}, 1000, 200, {}, 0},
    {{"Width", "Height", "Depth"},
     1000,
     200,
     {{{"Front", 0}, {"Back", 3}, {"Top", 1}, {"Bottom", 4}, {"Right", 5}, {"Left", 2}}},
     6},
    {{"Width", "Height", "Depth"},
     1000,
     200,
     {{{"Front", 0}, {"Back", 3}, {"Top", 1}, {"Bottom", 4}, {"Right", 5}, {"Left", 2}}},
     6},
    {{"Radius", "Height", nullptr}, 1000, 200, {{{"Sides", 0}, {"Top", 1}, {"Bottom", 2}}}, 3},
    {{"Radius", "Height", nullptr}, 1000, 200, {{{"Sides", 0}, {"Bottom", 1}}}, 2},
    {{"Width", "Depth", "Radius"}, 100, 10, {}, 0},
    {{"Width", "Height", nullptr},
     1000,
     200,
     {{{"Right", 0}, {"Left", 1}, {"Back", 2}, {"Bottom", 3}}},
     4},
    {{"Width", "Height", nullptr},
     1000,
     200,
     {{{"Front", 0}, {"Back", 1}, {"Right", 2}, {"Left", 3}, {"Bottom", 4}}},
     5},
};

bool isPlane(int type) {
    return type == kPrimitivePlane || type == kPrimitiveFloor;
}
bool isPyramid(int type) {
    return type == kPrimitivePyramid3 || type == kPrimitivePyramid4;
}
bool isRound(int type) {
    return type == kPrimitiveCylinder || type == kPrimitiveCone;
}

// The sizes a cube takes over from another type.
void toCube(int old, double s[3]) {
    // The radius is doubled first and then copied, so 50 gives 100 on every side.
    if (old == kPrimitiveSphere) {
        s[0] = 2 * s[0];
        s[1] = s[0];
        s[2] = s[0];
    } else if (isPlane(old) || isPyramid(old)) {
        // The first two sizes stay and the width doubles as depth: 200 by 100 becomes 200, 100,
        // 200.
        s[2] = s[0];
    } else if (old == kPrimitiveSlab) {
        // The slab's height gives way to its width, so 100, 5, 80 becomes 100, 100, 80.
        s[1] = s[0];
    } else if (isRound(old)) {
        // The height stays and the diameter fills width and depth: radius 50 and height 120 become
        // 100, 120, 100.
        s[0] = 2 * s[0];
        s[2] = s[0];
    } else if (old == kPrimitiveTorus) {
        s[0] = 2 * s[0];
        // The depth must be taken from s[1] before the next line overwrites it: 60, 40, 15 becomes
        // 120, 120, 80.
        s[2] = 2 * s[1];
        s[1] = s[0];
    }
}

}  // namespace lumi_object_panes_primitive

using namespace lumi_object_panes_primitive;

// Rewrites the sizes in place, mostly trading radii for widths, and leaves alone what the new type
// can use as it is. Pairs without a branch, such as cube to plane, keep their numbers, as do an
// unchanged type and an old type outside the known range. Sizes that merely repeat the first one
// are set later by applyPrimitiveEdit.
void LumiObjectPanel::convertPrimitiveSizes(int newType, int oldType, double s[3]) {
    if (newType == oldType || oldType < kPrimitiveSphere || oldType > kPrimitivePyramid4) return;
    if (newType == kPrimitiveSphere) {
        // A width of 100 becomes a radius of 50. Cylinder, cone and torus are left out because
        // their first size is kept as the radius.
        if (isPlane(oldType) || oldType == kPrimitiveCube || oldType == kPrimitiveSlab ||
            isPyramid(oldType))
            s[0] = s[0] / 2;
    } else if (isPlane(newType)) {
        if (oldType == kPrimitiveSphere) {
            s[0] = 2 * s[0];
            s[1] = s[0];
        } else if (oldType == kPrimitiveSlab) {
            s[1] = s[0];
        } else if (isRound(oldType)) {
            s[0] = 2 * s[0];
        } else if (oldType == kPrimitiveTorus) {
            // Both torus sizes count as half extents, so 60 and 40 give a plane of 120 by 80.
            s[0] = 2 * s[0];
            s[1] = 2 * s[1];
        }
    } else if (newType == kPrimitiveCube) {
        toCube(oldType, s);
    } else if (newType == kPrimitiveSlab) {
        if (oldType == kPrimitiveCube) {
            // The height is 5 percent of the cube's width, not of its height: a width of 100 gives
            // 5.
            s[1] = 0.05 * s[0];
        } else {
            // Other types pass through the cube sizes and keep 5 percent of that height. A sphere
            // of radius 50 becomes 100, 100, 100 and then 100, 5, 100.
            toCube(oldType, s);
            s[1] = 0.05 * s[1];
        }
    } else if (isRound(newType)) {
        if (oldType == kPrimitiveSphere || oldType == kPrimitiveTorus) {
            // The height becomes the diameter, so a radius of 50 gives 100.
            s[1] = 2 * s[0];
        } else if (isPlane(oldType) || isPyramid(oldType)) {
            s[0] = s[0] / 2;
        } else if (oldType == kPrimitiveCube) {
            // The radius comes from the depth, not the width, and the cube's height is kept.
            s[0] = s[2] / 2;
        } else if (oldType == kPrimitiveSlab) {
            s[0] = s[2] / 2;
            // The slab's own height is dropped for the new diameter: 100, 5, 80 gives radius 40
            // and height 80.
            s[1] = 2 * s[0];
        }
    } else if (newType == kPrimitiveTorus) {
        if (oldType == kPrimitiveSphere || isRound(oldType)) {
            s[1] = s[0];
            // The third size is a quarter of the first, so a radius of 40 gives 40, 40, 10.
            s[2] = s[0] / 4;
        } else if (isPlane(oldType)) {
            s[0] = s[0] / 2;
            s[1] = s[1] / 2;
            // By now s[0] is already halved, so a plane of 200 by 100 becomes 100, 50, 25.
            s[2] = s[0] / 4;
        } else if (oldType == kPrimitiveCube || oldType == kPrimitiveSlab) {
            s[0] = s[0] / 2;
            // The depth has to be read before the next line replaces it: 100, 100, 80 becomes 50,
            // 40, 12.5.
            s[1] = s[2] / 2;
            s[2] = s[0] / 4;
        } else if (isPyramid(oldType)) {
            s[0] = s[0] / 2;
            s[1] = s[0];
            s[2] = s[0] / 4;
        }
    } else if (isPyramid(newType)) {
        // The old height is not carried over: a cylinder of radius 50 and height 120 becomes a
        // pyramid of 100 by 100.
        if (oldType == kPrimitiveSphere || isRound(oldType) || oldType == kPrimitiveTorus) {
            s[0] = 2 * s[0];
            s[1] = s[0];
        } else if (oldType == kPrimitiveSlab) {
            s[1] = s[0];
        }
    }
}

// Creates every slider and box that a type could need under neutral names; loadPrimitivePane then
// renames, shows or hides them for the object's type.
void LumiObjectPanel::buildPrimitivePanes(PaneList& list) {
    buildInfoPanes(list, false, true, true, false, "Object Smoothness");
    vlRect area = sectionArea_;
    area.setBottom(area.top() + 150);
    auto pane =
        std::make_unique<vlTwirlyPane>(area, this, kPaneId, "Primitive Settings", false, false, 0);
    pane->setOpenHeight(150);
    vlMenu* type = pane->addMenu(12, 5, 301, 135);
    for (int i = 0; i < 10; ++i)
        type->addItem(kTypeNames[i], i + 1);
    // The ids run from 302 to 304 in the order of the three stored sizes, an order that loading
    // and applying both count on.
    for (int i = 0; i < 3; ++i) {
        vlSlider* size = pane->addSlider(5, 27 + 36 * i, 302 + i, "Size", 1, 1000, 100, 0, false);
        size->setPreNotifies(true);
        pane->addToTabOrder(size);
    }
    pane->addVerticalDivider(160, 5, 123);
    // Six is the largest face count in kLayouts, and matches the size of its faces array.
    for (int i = 0; i < 6; ++i)
        pane->addCheckbox(175, 5 + 20 * i, 305 + i, "Face", true);
    pane->showOpen(false);
    list.push_back(std::move(pane));
}

// For a type outside the known range the sliders still receive their values, but labels, ranges
// and face boxes stay as they were, since kLayouts has no row for it.
void LumiObjectPanel::loadPrimitivePane(ObjectP* object) {
    const int type = object->primitiveType();
    if (auto* menu = dynamic_cast<vlMenu*>(findControl(301))) menu->selectId(type);
    const double sizes[3] = {object->primVal1(), object->primVal2(), object->primVal3()};
    const bool known = type >= kPrimitiveSphere && type <= kPrimitivePyramid4;
    for (int i = 0; i < 3; ++i) {
        auto* slider = dynamic_cast<vlSlider*>(findControl(302 + i));
        if (slider == nullptr) continue;
        if (known) {
            const TypeLayout& layout = kLayouts[type - 1];
            // The curve is off while the range changes and comes back with the type's own shaping.
            // The value is set after both, so that it meets the range of the new type.
            slider->setCurve(false, 0);
            if (layout.sizes[static_cast<size_t>(i)] == nullptr) {
                slider->hide();
            } else {
                slider->setName(layout.sizes[static_cast<size_t>(i)]);
                const bool third = i == 2;
                slider->setRange(1, third ? layout.thirdMaximum : 1000, 0);
                slider->setCurve(true, third ? layout.thirdShaping : 200);
                slider->show();
            }
        }
        slider->setCurrentValue(sizes[i]);
    }
    if (!known) return;
    const TypeLayout& layout = kLayouts[type - 1];
    for (int i = 0; i < 6; ++i) {
        auto* box = dynamic_cast<vlCheckbox*>(findControl(305 + i));
        if (box == nullptr) continue;
        if (i >= layout.faceCount) {
            box->hide();
            continue;
        }
        const FaceBox& face = layout.faces[static_cast<size_t>(i)];
        box->setText(face.label);
        object->faceOn(face.face) ? box->check() : box->uncheck();
        box->show();
    }
}

void LumiObjectPanel::applyPrimitiveEdit(int32_t id, ObjectP* object) {
    // Read before any change, because the conversion needs the old type after setPrimitiveType has
    // put the new one in place.
    const int type = object->primitiveType();
    if (id == 301) {
        auto* menu = dynamic_cast<vlMenu*>(findControl(301));
        if (menu == nullptr) return;
        const int chosen = menu->selectedId(nullptr);
        if (chosen < kPrimitiveSphere || chosen > kPrimitivePyramid4) return;
        // The sizes are copied out before the type changes, converted in the copy and then written
        // back together.
        double s[3] = {object->primVal1(), object->primVal2(), object->primVal3()};
        object->setPrimitiveType(chosen);
        convertPrimitiveSizes(chosen, type, s);
        object->setPrimVal1(s[0]);
        object->setPrimVal2(s[1]);
        object->setPrimVal3(s[2]);
    } else if (id >= 302 && id <= 304) {
        auto* slider = dynamic_cast<vlSlider*>(findControl(id));
        if (slider == nullptr) return;
        if (id == 302) object->setPrimVal1(slider->currentValue());
        if (id == 303) object->setPrimVal2(slider->currentValue());
        if (id == 304) object->setPrimVal3(slider->currentValue());
    } else if (id >= 305 && id <= 310) {
        auto* box = dynamic_cast<vlCheckbox*>(findControl(id));
        if (box == nullptr || type < kPrimitiveSphere || type > kPrimitivePyramid4) return;
        const TypeLayout& layout = kLayouts[type - 1];
        // A box's position is turned into a face number through the layout: box 306 has index 1,
        // which is face 3 on a cube but face 1 on a cylinder.
        const int index = id - 305;
        if (index >= layout.faceCount) return;
        object->setFaceOn(layout.faces[static_cast<size_t>(index)].face, box->isChecked());
    }
    // Sizes that follow from the first one, then the mesh rebuilt on its next request.
    object->addDirtyBits(1);
    // Read again because a type edit may just have replaced the one held above.
    const int now = object->primitiveType();
    if (now == kPrimitiveSphere) {
        object->setPrimVal2(object->primVal1());
        object->setPrimVal3(object->primVal1());
    } else if (isRound(now) || isPyramid(now)) {
        // These types show no slider for the third size, so it is kept equal to the first after
        // any edit.
        object->setPrimVal3(object->primVal1());
    }
    object->pushPortSettings();
}
