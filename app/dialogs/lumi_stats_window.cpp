#include "app/dialogs/lumi_stats_window.h"

#include <cmath>

#include "core/dyn_array.h"
#include "core/invariant_check.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "platform/window/native_window.h"
#include "project/panel_registry.h"
#include "scene/object.h"
#include "scene/scene_utils.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_stats_window_detail {

constexpr int kPrimitiveKind = 1;
constexpr int kExtrudedKind = 2;
// The narrow window leaves out the meshing columns.
constexpr int kMeshingColumnsWidth = 104;
// Placement differences up to this are no move worth recording in the animation.
constexpr double kPoseTolerance = 0.0001;
constexpr int kRowTops[3] = {54, 78, 102};
constexpr const char* kLetters[3] = {"X", "Y", "Z"};

ObjectX* extrudedOf(Object* object) {
    return object != nullptr && object->subkind() == kExtrudedKind ? dynamic_cast<ObjectX*>(object)
                                                                   : nullptr;
}

// Angles below 0 are unset: generated primitives make their own, the rest take the file's.
const char* unsetAngleText(Object* object) {
    auto* primitive = dynamic_cast<ObjectP*>(object);
    if (object->subkind() == kPrimitiveKind && primitive != nullptr &&
        primitive->primitiveType() != 0)
        return "AUTO";
    return "FILE";
}

bool sameAngle(double a, double b) {
    const bool unsetA = !(a >= 0.0);
    const bool unsetB = !(b >= 0.0);
    return unsetA || unsetB ? unsetA == unsetB : a == b;
}

}  // namespace lumi_stats_window_detail

LumiStatsWindow::LumiStatsWindow(const vlRect& bounds, const char* title)
    : LumiDialog(bounds, title) {
    using namespace lumi_stats_window_detail;
    LumiObjectManager* objects = objectManager();
    Object* first = objects != nullptr ? objects->firstSelectedObject() : nullptr;
    if (first == nullptr) return;
    vlRect r = bounds;
    if (first->subkind() == kExtrudedKind) {
        isExtruded_ = true;
    } else {
        r.setRight(r.right() - kMeshingColumnsWidth);
        setBounds(r);
    }
    create();

    objects->currentObjectTransform(openingTransform_);
    if (isExtruded_) {
        objects->currentObjectMeshing(true, draftTile_, draftEdge_, meshingOn_);
        objects->currentObjectMeshing(false, bestTile_, bestEdge_, meshingOn_);
    }
    hardShading_ = -1.0;
    objects->currentObjectHardShadingAngle(hardShading_);
    applied_ = false;
    takeSnapshots();
    const Vector3 origin = worldOrigin(first);
    openingTransform_.setTranslate(origin.x, origin.y, origin.z);
    build(r);

    if (hardShading_ >= 0.0)
        field(kHardShadingId)->setDouble(hardShading_);
    else
        field(kHardShadingId)->setText(unsetAngleText(first));
    show();
    takeFocus(this);
    field(kPositionXId)->focus();
}

LumiStatsWindow::~LumiStatsWindow() {
    // The controls go with the members; the pointer is the arrow again.
    setCursorById(-1);
}

void LumiStatsWindow::resetFields() {
    LumiDialog::resetFields();
    isExtruded_ = false;
}

void LumiStatsWindow::addCaption(int x, int y, int w, int h, const char* text, bool centred) {
    captions_.push_back(std::make_unique<vlCaption>(vlRect(x, y, x + w, y + h), this, text, 0,
                                                    centred ? vlCaption::kCenterX : 1, nullptr,
                                                    false, 0, 0, nullptr, 0));
}

vlEditField* LumiStatsWindow::addField(int32_t id, int x, int y, int w, int h) {
    FF_CHECK_LT(static_cast<size_t>(id - kPositionXId), fields_.size());
    auto made = std::make_unique<vlEditField>(vlRect(x, y, x + w, y + h), this, id, false, false,
                                              false, false, false, false, false, false, true);
    vlEditField* f = made.get();
    addToTabOrder(f);
    fields_[static_cast<size_t>(id - kPositionXId)] = std::move(made);
    return f;
}

void LumiStatsWindow::showRow(int32_t firstId, double x, double y, double z) {
    field(firstId)->setDouble(x);
    field(firstId + 1)->setDouble(y);
    field(firstId + 2)->setDouble(z);
}

void LumiStatsWindow::build(const vlRect& bounds) {
    using namespace lumi_stats_window_detail;
    std::string name;
    if (LumiObjectManager* objects = objectManager()) objects->firstSelectedObjectName(name);
    // Caption size 1 is the interface's font style 2 (Arial 14).
    title_ = std::make_unique<vlCaption>(vlRect(23, 10, 23 + 282, 10 + 16), this, name.c_str(), 1,
                                         1, nullptr, false, 0, 0, nullptr, 0);
    addCaption(11, 40, 65, 14, "Position", true);
    addCaption(77, 40, 65, 14, "Rotation", true);
    addCaption(143, 40, 65, 14, "Scale", true);
    if (isExtruded_) {
        addCaption(241, 40, 65, 14, "Preview", true);
        addCaption(288, 40, 65, 14, "Final", true);
        meshingBox_ =
            std::make_unique<vlCheckbox>(vlRect(267, 24, 267 + 66, 24 + 16), this, "Meshing",
                                         kMeshingId, true, false, nullptr, false);
        if (meshingOn_) meshingBox_->check();
    }
    const int letterColumns[4] = {8, 74, 140, 238};
    for (int column = 0; column < (isExtruded_ ? 4 : 3); ++column)
        for (int row = 0; row < 3; ++row)
            addCaption(letterColumns[column], kRowTops[row] + 2, 14, 14, kLetters[row], true);

    const int fieldColumns[3] = {23, 89, 155};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            addField(kPositionXId + 3 * column + row, fieldColumns[column], kRowTops[row], 41, 18);
    const Vector3 t = openingTransform_.translate();
    const Vector3 a = openingTransform_.rotate();
    const Vector3 s = openingTransform_.scale();
    showRow(kPositionXId, t.x, t.y, t.z);
    showRow(kRotationXId, a.x, a.y, a.z);
    showRow(kScaleXId, s.x, s.y, s.z);
    if (isExtruded_) {
        for (int row = 0; row < 3; ++row)
            addField(kPreviewXId + row, 252, kRowTops[row], 41, 18);
        for (int row = 0; row < 3; ++row)
            addField(kFinalXId + row, 300, kRowTops[row], 41, 18);
        // Fractions stay fractions: a resolution of 0.5 is not 0.
        showRow(kPreviewXId, draftTile_[0], draftTile_[1], draftEdge_);
        showRow(kFinalXId, bestTile_[0], bestTile_[1], bestEdge_);
    }
    const int32_t resetIds[3] = {kPositionResetId, kRotationResetId, kScaleResetId};
    for (int column = 0; column < 3; ++column) {
        const int x = fieldColumns[column];
        resets_[static_cast<size_t>(column)] = std::make_unique<vlButton>(
            vlRect(x, 124, x + 40, 124 + 16), this, "Reset", resetIds[column], false, nullptr);
    }
    addField(kHardShadingId, 23, 154, 40, 16);
    addCaption(73, 154, 100, 16, "Hard Shading Angle", false);

    const int x0 = bounds.left() + bounds.width() / 2 - 105;
    applyButton_ = std::make_unique<vlButton>(vlRect(x0, 185, x0 + 62, 185 + 20), this, "Apply",
                                              kApplyId, false, nullptr);
    cancelButton_ = std::make_unique<vlButton>(vlRect(x0 + 70, 185, x0 + 132, 185 + 20), this,
                                               "Cancel", kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(x0 + 140, 185, x0 + 202, 185 + 20), this, "OK",
                                           kOkId, false, nullptr);
}

void LumiStatsWindow::takeSnapshots() {
    using namespace lumi_stats_window_detail;
    LumiObjectManager* objects = objectManager();
    int cursor = 0;
    while (Object* object = objects->nextSelectedObject(&cursor)) {
        Snapshot snap;
        snap.object = object;
        snap.transform = object->localTransform();
        snap.hardShading = object->hardShadingAngle();
        if (ObjectX* extruded = extrudedOf(object)) {
            snap.extruded = true;
            snap.draftTile[0] = extruded->draftTileResolution().x;
            snap.draftTile[1] = extruded->draftTileResolution().y;
            snap.bestTile[0] = extruded->bestTileResolution().x;
            snap.bestTile[1] = extruded->bestTileResolution().y;
            snap.draftEdge = extruded->draftEdgeMeshing();
            snap.bestEdge = extruded->bestEdgeMeshing();
            snap.meshingOn = extruded->meshingOn();
        }
        snapshots_.push_back(snap);
    }
}

vlEditField* LumiStatsWindow::field(int32_t id) const {
    const int32_t k = id - kPositionXId;
    if (k < 0 || k >= static_cast<int32_t>(fields_.size())) return nullptr;
    return fields_[static_cast<size_t>(k)].get();
}

vlButton* LumiStatsWindow::button(int32_t id) const {
    switch (id) {
        case kOkId:
            return okButton_.get();
        case kCancelId:
            return cancelButton_.get();
        case kApplyId:
            return applyButton_.get();
        case kPositionResetId:
        case kRotationResetId:
        case kScaleResetId:
            return resets_[static_cast<size_t>(id - kPositionResetId)].get();
        default:
            return nullptr;
    }
}

double LumiStatsWindow::typedHardShading() const {
    const std::string text = field(kHardShadingId)->getText();
    if (text == "FILE" || text == "AUTO") return -1.0;
    return field(kHardShadingId)->doubleValue();
}

NodeTransform LumiStatsWindow::applyToSelection() {
    using namespace lumi_stats_window_detail;
    NodeTransform t("trs", "xyz");
    if (field(kPositionXId) == nullptr) return t;
    auto value = [this](int32_t id) { return field(id)->doubleValue(); };
    t.setTranslate(value(kPositionXId), value(kPositionXId + 1), value(kPositionXId + 2));
    t.setRotate(value(kRotationXId), value(kRotationXId + 1), value(kRotationXId + 2));
    t.setScale(value(kScaleXId), value(kScaleXId + 1), value(kScaleXId + 2));
    LumiObjectManager* objects = objectManager();
    if (objects == nullptr) return t;
    objects->applyTransform(t, nullptr);
    if (isExtruded_) {
        const bool on = meshingBox_->isChecked();
        const double draft[2] = {value(kPreviewXId), value(kPreviewXId + 1)};
        objects->setMeshingForSelection(true, draft, value(kPreviewXId + 2), on);
        const double best[2] = {value(kFinalXId), value(kFinalXId + 1)};
        objects->setMeshingForSelection(false, best, value(kFinalXId + 2), on);
    }
    // Only a changed angle goes to the selection: the others keep their own.
    const double angle = typedHardShading();
    double current = -1.0;
    if (objects->currentObjectHardShadingAngle(current) && !sameAngle(angle, current))
        objects->setHardShadingForSelection(angle);
    applied_ = true;
    return t;
}

void LumiStatsWindow::revertSelection() {
    using namespace lumi_stats_window_detail;
    DynArray<SceneMember*> members(0, 16);
    for (const Snapshot& snap : snapshots_)
        members.append(snap.object);
    if (members.isEmpty()) return;
    checkpointMemberList(members, false);
    for (const Snapshot& snap : snapshots_) {
        Object* object = snap.object;
        if (!object->localTransform().isEqual(snap.transform, true, 0.0))
            object->localTransform() = snap.transform;
        if (!sameAngle(object->hardShadingAngle(), snap.hardShading))
            object->setHardShadingAngle(snap.hardShading, true);
        ObjectX* extruded = snap.extruded ? extrudedOf(object) : nullptr;
        if (extruded == nullptr) continue;
        extruded->setDraftTileResolution(snap.draftTile[0], snap.draftTile[1]);
        extruded->setBestTileResolution(snap.bestTile[0], snap.bestTile[1]);
        extruded->setDraftEdgeMeshing(snap.draftEdge);
        extruded->setBestEdgeMeshing(snap.bestEdge);
        extruded->setMeshingOn(snap.meshingOn);
        extruded->pushPortSettings();
    }
}

bool LumiStatsWindow::onCommand(vlEvent& event) {
    using namespace lumi_stats_window_detail;
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    switch (event.id) {
        case kOkId: {
            const NodeTransform t = applyToSelection();
            LumiObjectManager* objects = objectManager();
            LumiTrackManager* tracks = objects != nullptr ? objects->trackManager() : nullptr;
            if (tracks != nullptr && !t.isEqual(openingTransform_, false, kPoseTolerance))
                tracks->adjustAtPose(true, true, true, nullptr, nullptr, true);
            finish(true);
            break;
        }
        case kCancelId:
            if (applied_) revertSelection();
            finish(false);
            break;
        case kApplyId:
            applyToSelection();
            if (ProjectPanel* preview = projectPanel(kPreviewPanel))
                preview->run(PanelStep::refresh, 0);
            break;
        case kPositionResetId:
            showRow(kPositionXId, 0, 0, 0);
            break;
        case kRotationResetId:
            showRow(kRotationXId, 0, 0, 0);
            break;
        case kScaleResetId:
            showRow(kScaleXId, 1, 1, 1);
            break;
        default:
            break;
    }
    return false;
}

bool LumiStatsWindow::onKeyDown(vlEvent& event) {
    if (event.key == 13 || event.key == 3) {
        sendCommand(kOkId, 0, kEventOther);
        return true;
    }
    return LumiDialog::onKeyDown(event);
}

bool LumiStatsWindow::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool openStatsWindow(vlWindow* owner) {
    if (owner != nullptr && !plat::isWindowEnabled(owner->handle())) return false;
    LumiObjectManager* objects = objectManager();
    NodeTransform probe;
    if (objects == nullptr || !objects->currentObjectTransform(probe)) {
        alertDialog(owner, "\rYou must have a selection", "Cancel", nullptr, nullptr, 0, "");
        return false;
    }
    {
        LumiStatsWindow window(vlRect(0, 0, LumiStatsWindow::kWidth, LumiStatsWindow::kHeight),
                               "Object Stats");
        window.runModal();
    }
    if (ProjectPanel* timeline = projectPanel(kTimelinePanel))
        timeline->run(PanelStep::showFrame, 0);
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, 0);
    return true;
}
