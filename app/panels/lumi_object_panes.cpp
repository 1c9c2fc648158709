// The Info, smoothness and Extrude and Bevel panes of the Object Controls panel: built from the
// tables below, filled from an object and applied to one object at a time by the routing.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/panels/lumi_object_controls_panel.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "text/text_block.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_twirly_pane.h"

namespace lumi_object_panes {

// One lock for all panels, on at the start. buildInfoPanes shows it on the lock button and
// applyInfoEdit obeys it when a scale field changes.
bool gScaleLocked = true;

struct FieldRow {
    int32_t id;
    const char* label;
    int x;
    int y;  // below the hard-shading row
    double value;
    double step;
    double bigStep;
};

// Pivot, position, rotation and scale: three fields and a Reset button per column.
struct TransformColumn {
    const char* caption;
    int captionX;
    const char* tooltip;
    int fieldX;
    // The X, Y and Z fields take this id and the next two, and the Reset button the one after: for
    // Position 24, 25 and 26, with Reset at 27.
    int32_t firstId;
    double value;
    double step;
    double bigStep;
    const char* resetTooltip;
};
// The ids run from 20 to 36, with 32 left out for the lock button beside Scale.
// loadTransformFields and applyInfoEdit repeat these ids as plain numbers, so a change here has to
// be made there too.
constexpr TransformColumn kColumns[] = {
    {"Pivot", 30, "The object's 3D center of rotation", 16, 20, 0, 10, 50,
     "Find the geometric center of the object or its children"},
    {"Position", 102, "The object's 3D location in space", 93, 24, 0, 10, 50,
     "Reset position values to zero"},
    {"Rotation", 178, "The 3D direction an object is facing", 170, 28, 0, 10, 45,
     "Reset rotation values to zero"},
    {"Scale %", 250, "The 3D scale of an object", 247, 33, 100, 1, 5, "Reset scale values to 100%"},
};
// The index is the axis, which is also the offset from a group's first id.
constexpr const char* kAxes[] = {"X", "Y", "Z"};

// Either text may be null, and addSlider then sets none.
struct SliderRow {
    int32_t id;
    const char* label;
    int x;
    int y;
    double minimum;
    double maximum;
    double value;
    const char* tooltip;
    const char* help;
};
constexpr SliderRow kSmoothnessSliders[] = {
    {44, "Preview", 5, 5, 0, 100, 10, "Set the smoothing for interactive previews",
     "Keeping this number low will\rcreate fewer polygons, which keeps\rthe interaction speed "
     "fast."},
    {45, "Final", 170, 5, 0, 100, 50, "Set the smoothing for final rendering",
     "Only use a high value when the objects get close to\rthe camera. You don't need a high "
     "value if objects are\rsmall or far away.\r\rChanges to this parameter won't be seen until "
     "you\rrender a preview or render the final images."},
};
// The order of the rows is the tab order, as addSlider appends each one. Of the two Bevel Scale
// rows, 47 is for the outer bevels and 53 for the holes. Both show percent while the style stores
// a factor: 150 here is 1.5 there.
constexpr SliderRow kExtrudeSliders[] = {
    {54, "Depth", 5, 15, 0, 100, 20, "Set the thickness of the object",
     "If you need a higher value than 100,\rtype it into the edit field.\r\rDepth also affects the "
     "size of the bevels.\rAs the Depth gets larger the bevels get\rfatter. If they get too fat "
     "use the Bevel\rScale to thin them down, or use the Edge\rOffset to cut into the faces of "
     "the letters."},
    {55, "SpikeBuster", 5, 53, 0, 110, 0, "Remove long spikes sticking out of objects",
     "If Spike Buster doesn't work you will\rhave to edit the vector paths in the\rObject Drawing "
     "panel to remove any kinks or\rultra-tiny spikes in the paths.\r\rTo find the bad part of the "
     "model\rview the models in wireframe then\rdrag the Depth slider back and forth\rwatching "
     "the spike grow and shrink.\r\rAs it shrinks follow the tip of the spike\rback to where it "
     "comes out of the\robject.  This is where the bad vectors\rwill be that need fixing."},
    {47, "Bevel Scale", 5, 133, -100, 200, 100, "Adjust the thickness of the bevel",
     "Bevel thickness is also influenced by the\rDepth of the object. Making the Depth\rsmaller "
     "will make the bevels thinner.\r\rYou can also use the Edge Offset to\rmake the bevels cut "
     "into the faces\rwithout scaling the bevel."},
    {48, "Edge Offset", 5, 171, -10, 10, 0, "Makes the bevel cut into the front face",
     "If you make Edge Offset too small\ryou may see spikes sticking out of\ryour 3D model.  If "
     "that happens\ryou can use the Spike Buster control\rto clip them off."},
    {53, "Bevel Scale", 170, 200, -100, 200, 100, nullptr, nullptr},
};

struct BoxRow {
    int32_t id;
    const char* text;
    int x;
    int y;
    // Set for the texts broken over two lines, which need the taller kind of checkbox.
    bool tall;
    const char* tooltip;
};
// Ids 56 to 59 must stay consecutive and in the order of kPartBits, because the bit is looked up
// by the id less 56.
constexpr BoxRow kExtrudeBoxes[] = {
    {56, "Front Face", 163, 21, false, nullptr},
    {57, "Back Face", 163, 39, false, nullptr},
    {58, "Outer Bevel", 238, 21, false, nullptr},
    {59, "Hole Bevel", 238, 39, false, nullptr},
    {49, "Use Same Profile\rfor Hole Bevels", 175, 81, true,
     "When OFF you can choose a different\rbevel for the holes in objects."},
    {51, "Use Same Materials\rfor Hole Bevels", 175, 131, true,
     "When OFF you can choose a different\rmaterial for the hole bevels"},
    {52, "Use Same Scale\rfor Hole Bevels", 175, 163, true,
     "When OFF you can choose a different\rscale for the hole bevels"},
};
// The part flag bit of boxes 56 to 59.
constexpr uint16_t kPartBits[] = {1, 2, 4, 8};

vlSlider* addSlider(vlTwirlyPane& pane, const SliderRow& row) {
    vlSlider* slider = pane.addSlider(row.x, row.y, row.id, row.label, row.minimum, row.maximum,
                                      row.value, 0, false);
    slider->setPreNotifies(true);
    if (row.tooltip != nullptr) slider->setTooltip(row.tooltip, false);
    if (row.help != nullptr) slider->setTooltipText(row.help, false);
    pane.addToTabOrder(slider);
    return slider;
}

// Null when the panel has no such control and also when the control is of another type. The
// helpers below rely on this to pass over controls that belong to panes not built for the present
// object.
template <typename T>
T* control(const LumiObjectPanel& panel, int32_t id) {
    return dynamic_cast<T*>(panel.findControl(id));
}

void setField(const LumiObjectPanel& panel, int32_t id, double value) {
    if (auto* field = control<vlCapEd>(panel, id)) field->field()->setDouble(value);
}

// The fallback is returned when the field is absent or its text is not a number. Most callers pass
// the object's present value, so unreadable text leaves the object as it was.
double fieldValue(const LumiObjectPanel& panel, int32_t id, double fallback) {
    auto* field = control<vlCapEd>(panel, id);
    if (field == nullptr) return fallback;
    return field->field()->numberValue().value_or(fallback);
}

double sliderValue(const LumiObjectPanel& panel, int32_t id, double fallback) {
    auto* slider = control<vlSlider>(panel, id);
    return slider != nullptr ? slider->currentValue() : fallback;
}

// A box that is not on the panel counts as unticked.
bool boxTicked(const LumiObjectPanel& panel, int32_t id) {
    auto* box = control<vlCheckbox>(panel, id);
    return box != nullptr && box->isChecked();
}

void setBox(const LumiObjectPanel& panel, int32_t id, bool on) {
    if (auto* box = control<vlCheckbox>(panel, id)) on ? box->check() : box->uncheck();
}

// Takes whatever findControl returned; null, or a window that is not a control, is passed over.
void setEnabled(vlWindow* window, bool on) {
    if (auto* c = dynamic_cast<vlControl*>(window)) on ? c->enable() : c->disable();
}

// The object whose placement the fields show: the first piece of a fragmented object that is not
// drawn itself.
Object* displayTarget(Object* object) {
    if (object->hasFlag(ObjectFlags::hasFragments) && !object->isDrawn() &&
        object->childCount(false) > 0) {
        // When the first child is not an Object, the fields fall back to the object itself.
        if (auto* first = dynamic_cast<Object*>(object->child(0))) return first;
    }
    return object;
}

// The text of the hard-shading field for an angle.
std::string angleText(const Object* object, double angle) {
    // A negative angle means that none was set. Primitives show AUTO for it, while other objects,
    // custom primitives among them, show FILE.
    if (angle < 0) {
        auto* primitive = dynamic_cast<const ObjectP*>(object);
        const bool isPrimitive =
            primitive != nullptr && primitive->primitiveType() != kPrimitiveCustom;
        return isPrimitive ? "AUTO" : "FILE";
    }
    char buffer[32];
    // Trailing zeros are dropped: 40.0 shows as "40" and 22.5 as "22.5".
    std::snprintf(buffer, sizeof buffer, "%g", angle);
    return buffer;
}

// The centre of the object's box in its own coordinates; with children, of the boxes of its
// children that are not nulls or groups, each brought over by the child's placement.
bool geometricCentre(Object* object, Vector3& out) {
    Box3 box;
    const int children = object->childCount(false);
    if (children == 0) {
        object->localBounds(box, 0);
    } else {
        // Only direct children are looked at. A group null among them is passed over together with
        // whatever is below it.
        for (int i = 0; i < children; ++i) {
            auto* child = dynamic_cast<Object*>(object->child(i));
            if (child == nullptr) continue;
            if (auto* primitive = dynamic_cast<ObjectP*>(child);
                primitive != nullptr && (primitive->primitiveType() == kPrimitiveNull ||
                                         primitive->primitiveType() == kPrimitiveGroupNull))
                continue;
            Box3 own;
            child->localBounds(own, 0);
            // A box with its minimum above its maximum is empty, and its corners would stretch the
            // union with points that belong to nothing.
            if (own.xMin > own.xMax) continue;
            const Matrix4 placement = child->localTransform().matrix();
            // All corners are moved, not just the lowest and highest, since a rotation can make
            // others the extremes. A square from (0,0) to (1,1) turned by 45 degrees spans about
            // -0.71 to 0.71 in x, yet the two corners named both land on x = 0.
            for (const Vector3& corner : own.corners())
                box.include(Matrix4::transformPoint(placement, corner));
        }
    }
    // Nothing with a size was found; the output is left untouched and the caller must not use it.
    if (box.xMin > box.xMax) return false;
    out = box.center();
    return true;
}

}  // namespace lumi_object_panes

using namespace lumi_object_panes;

bool LumiObjectPanel::scaleLocked() {
    return gScaleLocked;
}

// Changes only the shared flag; the lock button of a panel already built is not touched here.
void LumiObjectPanel::setScaleLocked(bool on) {
    gScaleLocked = on;
}

// Builds the Info pane and, when asked, the smoothness pane below it, and appends them to the
// list. The numbers in the fields are only starting values; loadInfoPanes puts in those of the
// object.
void LumiObjectPanel::buildInfoPanes(PaneList& list, bool withMeshing, bool withSmoothness,
                                     bool withHardShading, bool infoOpen,
                                     const char* smoothnessTitle) {
    vlRect area = sectionArea_;
    // The hard-shading row accounts for the 22 between 128 and 150. With meshing the height is 223
    // whether or not that row is present.
    const int height = withMeshing ? 223 : withHardShading ? 150 : 128;
    area.setBottom(area.top() + height);
    auto info = std::make_unique<vlTwirlyPane>(area, this, kPaneId, "Info", false, false, 0);
    info->setOpenHeight(height);
    vlTwirlyPane& pane = *info;
    // Shifts everything under the hard-shading row: the X fields stand at 44 with the row and at
    // 22 without it.
    const int d = withHardShading ? 22 : 0;
    if (withHardShading) {
        pane.setTitleTooltip("Additional controls for the 3D objects");
        pane.setTitleTooltipBody(
            "The Position, Rotation and Scale data\rdisplayed here is an object's coordinates\rin "
            "3D space.  It is not data from the\rObject Drawing panel.\r\rMoving objects in the "
            "Object Drawing panel will\rnot change these coordinates. ");
        pane.addButton(16, 5, kStatsId, "Stats", false);
        pane.addLabel(137, 5, "Hard Shading Angle");
        vlEditField* angle = pane.addEditField(240, 5, 19, "40", 38);
        angle->setPreNotifies(true);
        angle->setTooltip("Sets where surfaces\rappear smooth or with\ran edge", false);
        pane.addToTabOrder(angle);
    }
    for (const TransformColumn& column : kColumns) {
        pane.addLabel(column.captionX, d + 5, column.caption)->setTooltip(column.tooltip, false);
        // The fields stand 23 apart, at 22, 45 and 68 below the shift, which leaves 89 for the
        // Reset button. Tabbing goes down one column before it enters the next.
        for (int axis = 0; axis < 3; ++axis) {
            vlCapEd* field =
                pane.addWideCapEd(column.fieldX, d + 22 + 23 * axis, 12, column.firstId + axis,
                                  kAxes[axis], column.value, column.step, column.bigStep);
            field->field()->setPreNotifies(true);
            pane.addToTabOrder(field->field());
        }
        pane.addButton(column.fieldX, d + 89, column.firstId + 3, "Reset", false)
            ->setTooltip(column.resetTooltip, false);
        // 33 marks the Scale column, the only one with a lock button. The button takes 32, the id
        // the columns leave free.
        if (column.firstId == 33) {
            vlPictureButton* lock = pane.addPictureButton(296, d + 5, 11, 15, 32);
            // Held down while the lock is on: the closed padlock then, the open one when off.
            lock->setPicture1(20642);
            lock->setPicture2(20641);
            lock->setTooltip("Lock Scale", false);
            lock->setTooltipText(
                "When clicked the three scale values\rare locked at their current proportions.",
                false);
            // A newly built panel shows the lock as the user last left it.
            if (gScaleLocked) lock->setDown();
        }
    }
    if (withMeshing) {
        vlCheckbox* meshing = pane.addCheckbox(12, d + 119, 37, "Meshing", false);
        meshing->setTooltip("Subdivide surfaces into smaller polygons", false);
        meshing->setTooltipText(
            "Used to keep a warped object smooth.\r\rSmaller values create more polygons.\r\rSet "
            "the Shading Mode to Wireframe to\rsee the meshing on an object.",
            false);
        // Preview takes ids 38 to 40 and Final 41 to 43. In each row the first two fields are the
        // tile resolution and the third, labelled Z, is the edge meshing.
        const struct {
            const char* caption;
            const char* tooltip;
            int y;
            int32_t firstId;
        } rows[] = {{"Preview", "Set the mesh size for interactive previews", d + 138, 38},
                    {"Final", "Set the mesh size for final rendering", d + 160, 41}};
        for (const auto& row : rows) {
            pane.addLabel(28, row.y, row.caption)->setTooltip(row.tooltip, false);
            for (int axis = 0; axis < 3; ++axis) {
                vlCapEd* field = pane.addCapEd(84 + 79 * axis, row.y, 12, row.firstId + axis,
                                               kAxes[axis], 20, 1, 5);
                field->field()->setPreNotifies(true);
                pane.addToTabOrder(field->field());
            }
        }
    }
    if (infoOpen) info->showOpen(false);
    vlRect infoBounds;
    // Read after the pane may have been opened, because the smoothness pane is placed 5 below its
    // bottom edge, and before the move, which leaves the pointer empty.
    info->bounds(&infoBounds);
    // The list owns the pane from here on. The Info pane has to go in first:
    // refreshTransformFields takes the front of the list for it.
    list.push_back(std::move(info));
    if (!withSmoothness) return;
    vlRect below = sectionArea_;
    below.setTop(infoBounds.bottom() + 5);
    below.setBottom(below.top() + 57);
    auto smooth =
        std::make_unique<vlTwirlyPane>(below, this, kPaneId, smoothnessTitle, false, false, 0);
    smooth->setOpenHeight(57);
    smooth->setTitleTooltip("Control how many short lines are\rused to make curved 3D objects");
    smooth->setTitleTooltipBody(
        "Higher values makes smoother curves.\r\rObject smoothing is not pixel smoothing.\rPixel "
        "smoothing is called Anti-aliasing\rand is controlled in the Output Panel.");
    for (const lumi_object_panes::SliderRow& row : kSmoothnessSliders)
        lumi_object_panes::addSlider(*smooth, row);
    smooth->showOpen(false);
    list.push_back(std::move(smooth));
}

void LumiObjectPanel::loadTransformFields(Object* object) {
    // Field 20 stands for the whole Info pane; where it is missing there are no placement fields
    // to fill.
    if (findControl(20) == nullptr || object == nullptr) return;
    NodeTransform& transform = displayTarget(object)->localTransform();
    // Scale is kept as a factor and shown in percent, so 1.5 appears as 150.
    const Vector3 values[] = {transform.origin(), transform.translate(), transform.rotate(),
                              transform.scale() * 100.0};
    // The same first ids as in kColumns and in the same order as the values above; the step from
    // 28 to 33 passes over the rotation's Reset and the lock.
    const int32_t firstIds[] = {20, 24, 28, 33};
    for (int column = 0; column < 4; ++column) {
        setField(*this, firstIds[column], values[column].x);
        setField(*this, firstIds[column] + 1, values[column].y);
        setField(*this, firstIds[column] + 2, values[column].z);
    }
}

// Fills whichever of the Info and smoothness controls the panel has. The object must not be null
// here, although loadTransformFields alone would accept that.
void LumiObjectPanel::loadInfoPanes(Object* object) {
    if (auto* angle = dynamic_cast<vlEditField*>(findControl(19)))
        angle->setText(angleText(object, object->hardShadingAngle()).c_str());
    loadTransformFields(object);
    if (auto* extruded = dynamic_cast<ObjectX*>(object)) loadMeshingControls(extruded);
    // Sliders 44 and 45 are built together, so the second is looked for only when the first is
    // there.
    if (auto* preview = control<vlSlider>(*this, 44)) {
        preview->setCurrentValue(object->smoothnessPreview());
        if (auto* render = control<vlSlider>(*this, 45))
            render->setCurrentValue(object->smoothnessRender());
    }
}

void LumiObjectPanel::loadMeshingControls(ObjectX* object) {
    setBox(*this, 37, object->meshingOn());
    // Listed in id order, 38 to 43: the draft x, y and edge values, then the best ones. The loop
    // below depends on that order.
    const double values[] = {object->draftTileResolution().x, object->draftTileResolution().y,
                             object->draftEdgeMeshing(),      object->bestTileResolution().x,
                             object->bestTileResolution().y,  object->bestEdgeMeshing()};
    for (int i = 0; i < 6; ++i)
        setField(*this, 38 + i, values[i]);
}

void LumiObjectPanel::refreshTransformFields(Object* object, PaneList& list) {
    // With the Info pane closed its fields are not kept up to date by this call.
    if (list.empty() || !list.front()->isOpen()) return;
    if (isTextBlockNull(object)) {
        // A text block's null shows its own placement only while the block has characters.
        SceneX* scene = objectManager() != nullptr ? objectManager()->currentScene() : nullptr;
        // The block is looked up by the name of its null. If none is found, the fields keep what
        // they show.
        auto* block =
            scene != nullptr
                ? dynamic_cast<TextBlock*>(scene->findTextBlockByOfficialName(object->name()))
                : nullptr;
        if (block == nullptr) return;
        std::vector<ObjectX*> characters;
        objectManager()->collectCharacterObjects(block, block, characters);
        if (characters.empty()) return;
    }
    loadTransformFields(object);
}

// Carries the edit of one control over to one object. Edits of pivot, position, rotation and scale
// run on to placeAtPose at the end; the angle, meshing and smoothness branches return before it. A
// value other than zero matters only to the scale fields, where it renews the scales the lock
// works from.
void LumiObjectPanel::applyInfoEdit(int32_t id, int32_t value, Object* object) {
    NodeTransform& transform = object->localTransform();
    auto* extruded = dynamic_cast<ObjectX*>(object);
    if (id == 19) {
        auto* field = control<vlEditField>(*this, 19);
        if (field == nullptr) return;
        // The field's begin-edit notification took the one undo level of this edit.
        const std::string text = field->getText();
        // Reads leading digits only: "22.5" gives 22, which is then written back to the field, and
        // "FILE" gives 0.
        const int angle = std::atoi(text.c_str());
        if (angle > 0 && text != "FILE" && text != "AUTO") {
            object->setHardShadingAngle(angle, true);
            field->setText(std::to_string(angle).c_str());
        } else {
            // Zero, negative numbers and words all clear the angle; -1 is the unset value that
            // angleText looks for.
            object->setHardShadingAngle(-1, true);
            field->setText("AUTO");
        }
        return;
    }
    if (id >= 20 && id <= 22) {
        // Only the edited axis comes from the panel: id 21 less 20 is index 1, the y. The other
        // two stay the object's own, even where the fields show something else.
        Vector3 origin = transform.origin();
        (&origin.x)[id - 20] = fieldValue(*this, id, (&origin.x)[id - 20]);
        transform.setOrigin(origin.x, origin.y, origin.z);
    } else if (id == 23) {
        Vector3 centre;
        // An object without a measurable box keeps its pivot, and the fields keep their numbers.
        if (!geometricCentre(object, centre)) return;
        transform.setOrigin(centre.x, centre.y, centre.z);
        // The edit came from the button, so the fields have to be brought in line by hand. The
        // other Reset branches do the same.
        setField(*this, 20, centre.x);
        setField(*this, 21, centre.y);
        setField(*this, 22, centre.z);
    } else if (id >= 24 && id <= 26) {
        Vector3 t = transform.translate();
        (&t.x)[id - 24] = fieldValue(*this, id, (&t.x)[id - 24]);
        transform.setTranslate(t.x, t.y, t.z);
    } else if (id == 27) {
        transform.setTranslate(0, 0, 0);
        for (int32_t field = 24; field <= 26; ++field)
            setField(*this, field, 0);
    } else if (id >= 28 && id <= 30) {
        Vector3 r = transform.rotate();
        (&r.x)[id - 28] = fieldValue(*this, id, (&r.x)[id - 28]);
        transform.setRotate(r.x, r.y, r.z);
    } else if (id == 31) {
        transform.setRotate(0, 0, 0);
        for (int32_t field = 28; field <= 30; ++field)
            setField(*this, field, 0);
    } else if (id >= 33 && id <= 35) {
        const Vector3 current = transform.scale();
        double scale[3] = {current.x, current.y, current.z};
        // The starting scales are saved before the new number is read, so the lock has the
        // proportions as they were before this edit.
        if (value != 0) {
            for (int i = 0; i < 3; ++i)
                scaleAtDragStart_[i] = scale[i];
        }
        const int axis = id - 33;
        // Percent back to a factor; the fallback is multiplied by 100 first, so that an unreadable
        // field returns the present scale.
        scale[axis] = fieldValue(*this, id, scale[axis] * 100.0) / 100.0;
        // The other axes are worked out from the saved starting scales, not from the last step, so
        // a long drag does not wear down the proportions. Starting at (1, 2, 0.5), typing 150 for
        // X gives a ratio of 1.5 and scales of (1.5, 3, 0.75), shown as 150, 300 and 75.
        if (gScaleLocked) {
            const double reference = scaleAtDragStart_[axis];
            // A starting scale of zero has no ratio. It counts as 1, which leaves the other axes
            // at their starting scales.
            const double ratio =
                reference == 0 || reference == scale[axis] ? 1.0 : scale[axis] / reference;
            for (int other = 0; other < 3; ++other) {
                if (other == axis) continue;
                scale[other] = scaleAtDragStart_[other] * ratio;
                setField(*this, 33 + other, scale[other] * 100.0);
            }
        }
        transform.setScale(scale[0], scale[1], scale[2]);
    } else if (id == 36) {
        // All three become equal, so the lock plays no part here.
        transform.setScale(1, 1, 1);
        for (int32_t field = 33; field <= 35; ++field)
            setField(*this, field, 100);
    } else if (id == 37) {
        // Only an ObjectX has meshing. Its placement is unchanged, so this branch returns before
        // placeAtPose.
        if (extruded != nullptr) extruded->setMeshingOn(boxTicked(*this, 37));
        return;
    } else if (id >= 38 && id <= 43) {
        if (extruded == nullptr) return;
        // The resolution setters take both components at once, so the one not being edited is read
        // first and handed back unchanged.
        const Vector2 draft = extruded->draftTileResolution();
        const Vector2 best = extruded->bestTileResolution();
        // The fallback is 20, the number these fields are built with, not the object's present
        // value.
        const double v = fieldValue(*this, id, 20);
        if (id == 38) extruded->setDraftTileResolution(v, draft.y);
        if (id == 39) extruded->setDraftTileResolution(draft.x, v);
        if (id == 40) extruded->setDraftEdgeMeshing(v);
        if (id == 41) extruded->setBestTileResolution(v, best.y);
        if (id == 42) extruded->setBestTileResolution(best.x, v);
        if (id == 43) extruded->setBestEdgeMeshing(v);
        return;
    } else if (id == 44) {
        object->setSmoothnessPreview(sliderValue(*this, 44, object->smoothnessPreview()));
        return;
    } else if (id == 45) {
        object->setSmoothnessRender(sliderValue(*this, 45, object->smoothnessRender()));
        return;
    } else {
        // Other ids, such as the lock button's 32, change nothing on the object.
        return;
    }
    placeAtPose(object);
}

// Builds the one pane whose controls loadExtrudePanes fills and applyExtrudeEdit reads, and
// appends it to the list, which then owns it.
void LumiObjectPanel::buildExtrudePanes(PaneList& list) {
    vlRect area = sectionArea_;
    area.setBottom(area.top() + 246);
    auto pane = std::make_unique<vlTwirlyPane>(area, this, kPaneId, "Extrude and Bevel Settings",
                                               false, false, 0);
    pane->setOpenHeight(246);
    for (const lumi_object_panes::SliderRow& row : kExtrudeSliders) {
        vlSlider* slider = lumi_object_panes::addSlider(*pane, row);
        if (row.id == 54) slider->setCurve(true, 20);
    }
    pane->addLabel(5, 91, "Outer Bevels");
    pane->addMenu(5, 108, 46, 150)->setTooltip("Assign a bevel to a vector object", false);
    pane->addVerticalDivider(160, 5, 219);
    pane->addLabel(170, 5, "Object Parts")->setTooltip("Turn parts of the object off", false);
    pane->addLabel(170, 69, "Hole Bevels")
        ->setTooltip(
            "Controls the bevels created\rinside of holes. Like the holes\rin an A, B or O.",
            false);
    // The hole bevel's menu, id 50. It can be used only while the holes do not share the outer
    // profile.
    pane->addMenu(170, 116, 50, 150);
    for (const BoxRow& row : kExtrudeBoxes) {
        vlCheckbox* box = row.tall ? pane->addTallCheckbox(row.x, row.y, row.id, row.text, false)
                                   : pane->addCheckbox(row.x, row.y, row.id, row.text, false);
        if (row.tooltip != nullptr) box->setTooltip(row.tooltip, false);
    }
    pane->showOpen(false);
    list.push_back(std::move(pane));
}

// Copies the style into the controls and sets which of them can be used. An object without a style
// leaves the pane as it was.
void LumiObjectPanel::loadExtrudePanes(ObjectX* object) {
    ObjectXStyle* style = object->style();
    if (style == nullptr) return;
    if (auto* slider = control<vlSlider>(*this, 54)) slider->setCurrentValue(style->depth());
    if (auto* slider = control<vlSlider>(*this, 55)) slider->setCurrentValue(style->spikeAngle());
    if (auto* slider = control<vlSlider>(*this, 47))
        slider->setCurrentValue(style->perimXScale() * 100.0);
    if (auto* slider = control<vlSlider>(*this, 48))
        slider->setCurrentValue(style->frontFaceOffset());
    setBox(*this, 49, style->trackProfile());
    // Boxes 49 and 51 depend on each other: holes with the outer profile need no menu of their
    // own, and sharing the materials is offered only while the profile is shared. applyExtrudeEdit
    // keeps the same rule when box 49 changes.
    setEnabled(findControl(50), !style->trackProfile());
    setEnabled(findControl(51), style->trackProfile());
    setBox(*this, 51, style->trackProperties());
    setBox(*this, 52, style->trackXScale());
    // While the holes share the outer scale, their own slider is disabled.
    setEnabled(findControl(53), !style->trackXScale());
    if (auto* slider = control<vlSlider>(*this, 53))
        slider->setCurrentValue(style->holeXScale() * 100.0);
    // Each box tests one bit: part flags of 5, which is 1 + 4, tick Front Face and Outer Bevel.
    for (int i = 0; i < 4; ++i)
        setBox(*this, 56 + i, (style->partFlags() & kPartBits[i]) != 0);
    showBevelNames(*style);
}

// Takes the new value from the control with this id and writes it to the object's style. Where one
// setting governs another, the dependent controls are brought along in the same step.
void LumiObjectPanel::applyExtrudeEdit(int32_t id, ObjectX* object) {
    ObjectXStyle* style = object->style();
    if (style == nullptr) return;
    switch (id) {
        case 47:
            style->setPerimXScale(sliderValue(*this, 47, style->perimXScale() * 100.0) / 100.0);
            // With the shared scale on, the hole slider is moved only to show the outer value; the
            // hole scale in the style is not written.
            if (boxTicked(*this, 52)) {
                if (auto* hole = control<vlSlider>(*this, 53))
                    hole->setCurrentValue(style->perimXScale() * 100.0);
            }
            break;
        case 48:
            style->setFrontFaceOffset(sliderValue(*this, 48, style->frontFaceOffset()));
            break;
        case 49: {
            const bool on = boxTicked(*this, 49);
            if (on) {
                style->setTrackProfile(true);
                // The holes are given the outer profile by name right away. Without an outer
                // profile they keep the one they have.
                if (Profile* perimeter = style->perimProfile())
                    style->setHoleProfile(perimeter->name());
            } else {
                style->setTrackProfile(false);
                // Shared materials go off together with the shared profile. This must come before
                // box 51 is read below, so that the style gets the cleared state.
                setBox(*this, 51, false);
            }
            setEnabled(findControl(50), !on);
            setEnabled(findControl(51), on);
            style->setTrackProperties(boxTicked(*this, 51));
            break;
        }
        case 51:
            style->setTrackProperties(boxTicked(*this, 51));
            break;
        case 52: {
            const bool on = boxTicked(*this, 52);
            style->setTrackXScale(on);
            // Turning the box off frees the hole slider at the position it last showed.
            setEnabled(findControl(53), !on);
            if (on) {
                if (auto* hole = control<vlSlider>(*this, 53))
                    hole->setCurrentValue(style->perimXScale() * 100.0);
            }
            break;
        }
        case 53:
            style->setHoleXScale(sliderValue(*this, 53, style->holeXScale() * 100.0) / 100.0);
            break;
        case 54:
            style->setDepth(sliderValue(*this, 54, style->depth()));
            break;
        case 55:
            style->setSpikeAngle(sliderValue(*this, 55, style->spikeAngle()));
            break;
        case 56:
        case 57:
        case 58:
        case 59:
            // Box 58 less 56 is index 2, which is bit 4, the outer bevel; the other part bits are
            // not passed.
            style->setPartFlag(boxTicked(*this, id), kPartBits[id - 56]);
            break;
        default:
            break;
    }
}
