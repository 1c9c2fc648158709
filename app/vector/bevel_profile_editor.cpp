/*
 * Lets the user edit a bevel on temporary copies of its profiles, laid out side by side, while the
 * style's own profiles stay as they are until a commit. buildTempProfiles clones the profiles of
 * the selected object and moves them by the layout matrices; commitTempProfiles compares the
 * copies with the profiles and writes changes back through the inverse matrices. A press passes
 * through copyLockedBevel, which commits or offers a new bevel in place of a locked one.
 * Rebuilding discards the copies, so edits worth keeping must be committed first. A lathe has no
 * copies: its face profile is shown and edited directly.
 */
#include "app/vector/bevel_profile_editor.h"

#include <cstring>
#include <vector>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "app/views/tool_numbers.h"
#include "core/name_table.h"
#include "geometry/input_profile2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_m.h"
#include "objects/profile_t.h"
#include "platform/cursor.h"
#include "project/object_scrap.h"
#include "project/project_prefs.h"
#include "project/user_bevel_libraries.h"
#include "scene/current_scene_source.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "toolkit/vl_loop.h"

namespace bevel_profile_editor_detail {

// Roll to Pick move the camera or pick objects; they never change a bevel.
constexpr int kFirstNavigationTool = 5;
constexpr int kLastNavigationTool = 12;

// The drawing view's own tool rules decide which tools edit points and which pick shapes.
using vector_tools::isCurveSelectTool;
using vector_tools::isEditTool;

// A quarter turn clockwise about z, built exactly so that a copy taken out and back compares
// equal to the outline it came from.
Matrix4 quarterTurnClockwise() {
    Matrix4 m = Matrix4::identity();
    // Points multiply as rows from the left, so (1, 0) goes to (0, -1). In the products in layout
    // the first factor therefore applies first.
    m(0, 0) = 0.0;
    m(0, 1) = -1.0;
    m(1, 0) = 1.0;
    m(1, 1) = 0.0;
    return m;
}

SceneMember* memberOf(const NameHandle& handle) {
    // An unchecked cast: the handles passed in are taken from scene objects and profiles only. The
    // accessors that need a particular type add a dynamic_cast and so return null when the target
    // is missing or of another type.
    return static_cast<SceneMember*>(handle.target());
}

// The outline of the profile moved out of the layout and made upward, as the style keeps it.
InputProfile2 outlineInProfileSpace(Profile* copy, const Matrix4& inverse) {
    // Works on a duplicate, so comparing a copy neither moves it nor changes the orientation of
    // what the view shows.
    InputProfile2 outline(*copy->outline());
    outline.transform(inverse, false, false);
    outline.orientShapesUpward();
    return outline;
}

void setOutline(Profile* profile, const InputProfile2& outline) {
    if (profile == nullptr || profile->profilePort() == nullptr) return;
    profile->profilePort()->setOutline(outline);
}

// A name the user typed becomes a profile's file name and layer: nothing that reads as a path.
bool isSafeBevelName(const std::string& name) {
    // Two dots in a row are refused anywhere, so "a..b" fails while "v1.2" passes. The empty name
    // is refused too, which askCopyName relies on.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool nameIsLive(Scene* scene, const char* name) {
    return scene != nullptr && scene->nameTable()->contains(name, false, true);
}

std::string uniqueName(SceneX* scene, SceneX* drawn, const std::string& wanted) {
    char buffer[Scene::kNameBufferSize] = {};
    // Cut to the stored length before the lookup, because two long names that differ only past the
    // limit would be the same name once stored.
    NameTable::cutName(wanted.c_str(), buffer);
    if (nameIsLive(scene, buffer) || nameIsLive(drawn, buffer))
        scene->makeUniqueName(drawn, buffer);
    return buffer;
}

}  // namespace bevel_profile_editor_detail

using namespace bevel_profile_editor_detail;

BevelProfileEditor::BevelProfileEditor() {
    // The matrices must be ready before the first copy is placed by them.
    layout();
}

BevelProfileEditor::~BevelProfileEditor() {
    deleteCopies();
}

SceneX* BevelProfileEditor::scene() const {
    // Looked up on every call, so without a scene of its own the editor follows the program's
    // current one.
    return scene_ != nullptr ? scene_ : currentProgramScene();
}

void BevelProfileEditor::setHost(BevelEditorHost* host) {
    host_ = host;
}

BevelEditorHost& BevelProfileEditor::host() const {
    return host_ != nullptr ? *host_ : defaultBevelEditorHost();
}

ObjectX* BevelProfileEditor::editedObject() const {
    return dynamic_cast<ObjectX*>(memberOf(edited_));
}

Profile* BevelProfileEditor::perimCopy() const {
    return dynamic_cast<Profile*>(memberOf(perimCopy_));
}

Profile* BevelProfileEditor::holeCopy() const {
    return dynamic_cast<Profile*>(memberOf(holeCopy_));
}

void BevelProfileEditor::setProfileFlag(bool upright) {
    if (upright == upright_) return;
    upright_ = upright;
    // The matrices change first, then the copies are rebuilt by force: the object is still the
    // same, and an unforced call would keep the copies in the old layout.
    layout();
    buildTempProfiles(true);
}

// Places the perimeter mirrored on one side of the origin and the hole on the other. With a gap g
// the profile point (2, 3) lands upright at (-2 - g, 3) for the perimeter and (2 + g, 3) for the
// hole; lying down it lands at (3, 2 + g) and (3, -2 - g). copyLockedBevel tells the sides apart
// by these signs, so a change here must be matched there.
void BevelProfileEditor::layout() {
    const Matrix4 mirror = Matrix4::scaling(-1.0, 1.0, 1.0);
    if (upright_) {
        perimMatrix_ = Matrix4::multiply(mirror, Matrix4::translationMatrix(-kLayoutGap, 0.0, 0.0));
        holeMatrix_ = Matrix4::translationMatrix(kLayoutGap, 0.0, 0.0);
    } else {
        const Matrix4 turn = quarterTurnClockwise();
        perimMatrix_ = Matrix4::multiply(Matrix4::multiply(mirror, turn),
                                         Matrix4::translationMatrix(0.0, kLayoutGap, 0.0));
        holeMatrix_ = Matrix4::multiply(turn, Matrix4::translationMatrix(0.0, -kLayoutGap, 0.0));
    }
    // Kept in step with the matrices above, as the way back into profile space uses them for both
    // comparing and writing.
    perimInverse_ = Matrix4::inverseOf(perimMatrix_);
    holeInverse_ = Matrix4::inverseOf(holeMatrix_);
}

// Takes the first selected object that is visible to the editor; later ones in the selection are
// not edited here, though adoptCopy does give them the new bevel.
ObjectX* BevelProfileEditor::findEditableObject() const {
    SceneX* s = scene();
    if (s == nullptr) return nullptr;
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* object = dynamic_cast<ObjectX*>(s->selected(i));
        if (object != nullptr && object->isEditorVisible(true)) return object;
    }
    return nullptr;
}

ObjectXStyle* BevelProfileEditor::editedStyle() const {
    ObjectX* object = editedObject();
    return object != nullptr ? object->style() : nullptr;
}

// True only when the object has a style, which is why commitTempProfiles and isEditingLockedBevel
// use editedStyle() without a null check after it.
bool BevelProfileEditor::editedIsExtrusion() const {
    ObjectX* object = editedObject();
    return object != nullptr && object->style() != nullptr && !object->isLathe();
}

void BevelProfileEditor::deleteCopies() {
    for (NameHandle* handle : {&perimCopy_, &holeCopy_}) {
        // For a lathe perimCopy_ refers to the object's real face profile. The owned flags keep
        // that one from being deleted; its handle is merely released.
        const bool owned = handle == &perimCopy_ ? perimOwned_ : holeOwned_;
        SceneMember* copy = memberOf(*handle);
        if (owned && copy != nullptr) {
            copy->setAlwaysMark(0);
            delete copy;
        }
        handle->release();
    }
    perimOwned_ = false;
    holeOwned_ = false;
}

Profile* BevelProfileEditor::makeCopy(Profile* source, const char* name, const Matrix4& matrix) {
    SceneX* s = scene();
    Profile* copy = nullptr;
    if (auto* i = dynamic_cast<ProfileI*>(source)) copy = ProfileI::cloneNamed(s, name, *i);
    if (auto* l = dynamic_cast<ProfileL*>(source)) copy = ProfileL::cloneNamed(s, name, *l);
    if (auto* m = dynamic_cast<ProfileM*>(source)) copy = ProfileM::cloneNamed(s, name, *m);
    if (auto* t = dynamic_cast<ProfileT*>(source)) copy = ProfileT::cloneNamed(s, name, *t);
    // A source of none of the four classes gives no copy, and that side of the layout stays empty.
    if (copy == nullptr) return nullptr;
    copy->setAlwaysMark(1);
    // Oriented while still in profile space: the perimeter's matrix mirrors the outline and so
    // reverses its direction.
    if (InputProfile2* outline = copy->outline()) outline->orientBevel();
    copy->transform(matrix);
    return copy;
}

void BevelProfileEditor::buildTempProfiles(bool force) {
    ObjectX* object = findEditableObject();
    // copiesBuilt_ is set even when no object was found, so with nothing selected null equals null
    // here and repeated calls do no work.
    if (!force && copiesBuilt_ && object == editedObject()) return;

    dropCopies();
    copiesBuilt_ = true;
    if (object == nullptr) return;
    edited_ = object->nameHandle();
    objectFound_ = true;

    ObjectXStyle* style = object->style();
    // An object without a style takes this path as well. perimOwned_ stays false, so the face
    // outlives the editor's hold on it.
    if (object->isLathe() || style == nullptr) {
        // A lathe is edited through its face profile itself: no copies.
        if (Profile* face = object->faceProfile()) {
            perimCopy_ = face->nameHandle();
            shown_.append(face);
        }
        return;
    }
    if (Profile* perim = style->perimProfile()) {
        if (Profile* copy = makeCopy(perim, kPerimCopyName, perimMatrix_)) {
            perimCopy_ = copy->nameHandle();
            perimOwned_ = true;
        }
    }
    copiesMade_ = true;
    if (Profile* hole = style->holeProfile()) {
        if (Profile* copy = makeCopy(hole, kHoleCopyName, holeMatrix_)) {
            holeCopy_ = copy->nameHandle();
            holeOwned_ = true;
        }
    }
    // When the hole tracks the perimeter its copy is still shown, but it is not compared or
    // written by itself; commitTempProfiles redraws it from the perimeter.
    holeEditable_ = !style->trackProfile();
    if (Profile* p = perimCopy()) shown_.append(p);
    if (Profile* h = holeCopy()) shown_.append(h);
}

void BevelProfileEditor::beforeDrawingEdits(bool now) {
    // The commit has to come before the rebuild, which throws the copies away if the selection has
    // moved to another object.
    if (now) commitTempProfiles(false);
    buildTempProfiles(false);
}

void BevelProfileEditor::dropCopies() {
    deleteCopies();
    copiesBuilt_ = false;
    objectFound_ = false;
    copiesMade_ = false;
    holeEditable_ = false;
    // shown_ holds bare pointers, which dangle once deleteCopies has run, so it is emptied before
    // anything walks it again.
    shown_.setCount(0);
    edited_.release();
}

void BevelProfileEditor::reloadTempProfiles() {
    buildTempProfiles(true);
    if (copiesMade_ && holeEditable_) {
        if (Profile* hole = holeCopy()) hole->deselectAll();
    }
}

bool BevelProfileEditor::copyDiffers(Profile* copy, const Matrix4& inverse,
                                     Profile* profile) const {
    // A missing copy or outline counts as unchanged, so callers can pass either side without
    // checking it first.
    if (copy == nullptr || profile == nullptr || copy->outline() == nullptr ||
        profile->outline() == nullptr)
        return false;
    // Selecting points in the view is no edit of the bevel.
    InputProfile2 edited = outlineInProfileSpace(copy, inverse);
    InputProfile2 kept(*profile->outline());
    for (InputProfile2* outline : {&edited, &kept}) {
        for (CompositeCurve2& shape : outline->shapes)
            shape.deselectAll();
    }
    return !(edited == kept);
}

// Brings the copy's outline back into profile space and stores it in target. Orientation,
// selection and automatic handles are then put right on target itself, so the copy in the view
// keeps its selection.
void BevelProfileEditor::writeBack(Profile* copy, const Matrix4& inverse, Profile* target) {
    if (copy == nullptr || target == nullptr || target->outline() == nullptr) return;
    InputProfile2 outline(*copy->outline());
    outline.transform(inverse, false, false);
    setOutline(target, outline);
    target->orientShapesUpward();
    target->deselectAll();
    target->updateAutoHandles();
    target->outline()->orientBevel();
    // The user-drawn bevel of that name keeps the same outline.
    SceneX* drawn = userBevelLibraries().userDrawnBevels();
    auto* library =
        drawn != nullptr ? dynamic_cast<Profile*>(drawn->findProfile(target->name())) : nullptr;
    // The target can be the library's own profile, which then already has the new outline.
    if (library != nullptr && library != target) {
        setOutline(library, *target->outline());
        library->updateAutoHandles();
    }
}

// Writes at most one side per call, the perimeter first: when it is forced or changed, the hole's
// own change is not looked at. With force the perimeter is written even if it compares equal. A
// lathe, or an object without a style, has nothing to commit.
bool BevelProfileEditor::commitTempProfiles(bool force) {
    if (!editedIsExtrusion()) return true;
    ObjectXStyle* style = editedStyle();
    Profile* perim = style->perimProfile();
    Profile* hole = style->holeProfile();
    Profile* perimC = perimCopy();
    Profile* holeC = holeCopy();

    bool perimChanged = copyDiffers(perimC, perimInverse_, perim);
    const bool holeChanged = copiesMade_ && holeEditable_ && copyDiffers(holeC, holeInverse_, hole);
    // The freehand and shape tools add shapes that may compare equal while being drawn.
    if (tool_ == tool_numbers::kPencil || tool_ == tool_numbers::kShape) perimChanged = true;

    Profile* written = nullptr;
    if (force || perimChanged) {
        writeBack(perimC, perimInverse_, perim);
        written = perim;
        // The hole's copy must follow in two cases: the hole tracks the perimeter, or both sides
        // of the style use the very same profile. In the second case a stale copy would look like
        // an edit of the hole at the next commit.
        const bool holeFollows = !holeEditable_ || perim == hole;
        if (copiesMade_ && holeFollows && perimC != nullptr && holeC != nullptr &&
            holeC->outline() != nullptr) {
            InputProfile2 outline(*perimC->outline());
            // Out of the perimeter's place and into the hole's in one step: upright, (-2 - g, 3)
            // goes to (2, 3) and on to (2 + g, 3).
            outline.transform(Matrix4::multiply(perimInverse_, holeMatrix_), false, false);
            setOutline(holeC, outline);
            holeC->deselectAll();
        }
    } else if (holeChanged) {
        writeBack(holeC, holeInverse_, hole);
        written = hole;
        // Without this the old perimeter copy would differ from the shared profile at the next
        // commit, and as the perimeter goes first it would overwrite the hole's edit.
        if (perim == hole && perimC != nullptr && perimC->outline() != nullptr) {
            InputProfile2 outline(*holeC->outline());
            outline.transform(Matrix4::multiply(holeInverse_, perimMatrix_), false, false);
            setOutline(perimC, outline);
            perimC->deselectAll();
        }
    }
    if (written != nullptr) written->updateAutoHandles();
    return true;
}

// Decides by class whether a profile may be edited in place. ProfileM and ProfileT are always
// locked, ProfileL when it has a library index of 0 or more, and ProfileI when its name is found
// among the user edge styles. Null and other classes count as unlocked.
bool BevelProfileEditor::isLockedProfile(const Profile* profile) {
    if (profile == nullptr) return false;
    if (dynamic_cast<const ProfileM*>(profile) != nullptr) return true;
    if (dynamic_cast<const ProfileT*>(profile) != nullptr) return true;
    if (auto* l = dynamic_cast<const ProfileL*>(profile)) return l->libIdx() >= 0;
    if (dynamic_cast<const ProfileI*>(profile) != nullptr) {
        // Matched by name, so a scene's own profile is locked as soon as an edge style bears the
        // same name.
        SceneX* edges = userBevelLibraries().userEdgeStyles();
        return edges != nullptr && edges->findProfile(profile->name()) != nullptr;
    }
    return false;
}

bool BevelProfileEditor::isEditingLockedBevel() {
    const bool outlineTool = tool_ == tool_numbers::kArrow || isEditTool(tool_, subTool_) ||
                             isCurveSelectTool(tool_, subTool_);
    if (!outlineTool || !editedIsExtrusion()) return false;
    ObjectXStyle* style = editedStyle();
    Profile* perim = style->perimProfile();
    const bool drawing = tool_ == tool_numbers::kPencil || tool_ == tool_numbers::kShape;
    if (Profile* copy = perimCopy()) {
        // Merely having a locked bevel in the editor is not enough: its copy must differ, or a
        // drawing tool must be in use.
        if ((drawing || copyDiffers(copy, perimInverse_, perim)) && isLockedProfile(perim))
            return true;
    }
    if (copiesMade_ && holeEditable_) {
        Profile* hole = style->holeProfile();
        if (Profile* copy = holeCopy()) {
            if ((drawing || copyDiffers(copy, holeInverse_, hole)) && isLockedProfile(hole))
                return true;
        }
    }
    return false;
}

// Asks until the name is acceptable and free in both the scene and the user-drawn bevels. Accepted
// names are never empty, so an empty result means only that the user cancelled.
std::string BevelProfileEditor::askCopyName(const char* lockedName) {
    SceneX* s = scene();
    SceneX* drawn = userBevelLibraries().userDrawnBevels();
    std::string name = uniqueName(s, drawn, std::string("Based on ") + lockedName);
    for (;;) {
        if (!host().askBevelName(name)) return "";
        // Names are kept to the length the scenes store.
        char stored[Scene::kNameBufferSize] = {};
        NameTable::cutName(name.c_str(), stored);
        name = stored;
        if (!isSafeBevelName(name)) {
            host().tellUser(kNameRefused);
            continue;
        }
        if (!nameIsLive(s, name.c_str()) && !nameIsLive(drawn, name.c_str())) return name;
        host().tellUser(kNameTaken);
        // The next prompt opens with a free variant of the typed name, whereas a refused name is
        // offered again as it was entered.
        name = uniqueName(s, drawn, name);
    }
}

void BevelProfileEditor::adoptCopy(const std::string& name, Profile* locked, bool perimeterSide) {
    SceneX* s = scene();
    SceneX* drawn = userBevelLibraries().userDrawnBevels();
    // The profiles are created before any style is changed, because the styles below refer to the
    // new bevel by name. The user-drawn scene may be absent and is then skipped.
    for (SceneX* target : {s, drawn}) {
        if (target == nullptr) continue;
        auto* copy = new ProfileI(target, name.c_str());
        if (locked->outline() != nullptr) copy->profilePort()->setOutline(*locked->outline());
        copy->setFilename(name.c_str());
        copy->setLayer(name.c_str());
    }
    // Every selected object with a style gets the new bevel on the pressed side, whichever bevel
    // it had there before.
    for (int i = 0; i < s->selectionCount(); ++i) {
        auto* object = dynamic_cast<ObjectX*>(s->selected(i));
        ObjectXStyle* style = object != nullptr ? object->style() : nullptr;
        if (style == nullptr) continue;
        if (perimeterSide) {
            style->setPerimProfile(name.c_str());
            // A tracking hole has to be given the same name, or the two sides would part.
            if (style->trackProfile()) style->setHoleProfile(name.c_str());
        } else {
            style->setHoleProfile(name.c_str());
        }
    }
}

// Returns true when nothing had to be asked, and false once the question was put, whatever the
// answer. In the false cases the copies have been rebuilt, so profile pointers a caller took
// before the call no longer hold.
bool BevelProfileEditor::copyLockedBevel(const Vector3& world) {
    ObjectX* object = editedObject();
    if (object == nullptr || object->style() == nullptr) return true;
    if (object->isLathe()) {
        commitTempProfiles(false);
        return true;
    }
    ObjectXStyle* style = object->style();
    Profile* pressed = nullptr;
    bool perimeterSide = true;
    // The perimeter lies left of the hole when upright and above it when lying.
    const bool onPerimeter = upright_ ? world.x < 0.0 : world.y > 0.0;
    if (onPerimeter) {
        if (perimCopy() != nullptr) pressed = style->perimProfile();
    } else if (copiesMade_ && holeEditable_) {
        pressed = style->holeProfile();
        perimeterSide = false;
    } else {
        // A press on a hole that cannot be edited by itself counts as one on the perimeter:
        // upright at x = 4 with a tracking hole, perimeterSide stays true and the perimeter's
        // bevel is the one offered for copying.
        pressed = style->perimProfile();
    }
    if (pressed == nullptr) return true;
    if (!isLockedProfile(pressed)) {
        commitTempProfiles(false);
        return true;
    }
    for (Profile* p : shown_)
        p->deselectAll();
    if (!host().askCopyLockedBevel(kLockedQuestion)) {
        // Declining puts the copies back to the style's outlines; changes not yet committed are
        // dropped.
        buildTempProfiles(true);
        return false;
    }
    const std::string name = askCopyName(pressed->name());
    if (name.empty()) {
        buildTempProfiles(true);
        return false;
    }
    adoptCopy(name, pressed, perimeterSide);
    // The style now names the new profile, so the copies are taken afresh from it. The commit
    // below then compares them with that profile and not with the locked one.
    buildTempProfiles(true);
    host().reloadEdgeStyles();
    userBevelLibraries().writeUserBevelSettings();
    commitTempProfiles(false);
    return false;
}

bool BevelProfileEditor::paste(bool offset) {
    if (editedObject() == nullptr) return false;
    if (isEditingLockedBevel()) commitTempProfiles(true);
    ObjectScrap* scrap = objectScrap();
    const std::vector<CompositeCurve2> shapes =
        scrap != nullptr ? scrap->curveScrap() : std::vector<CompositeCurve2>();
    // An empty scrap still counts as handled; false is returned only when there is no object to
    // paste into.
    if (shapes.empty()) {
        plat::beep();
        return true;
    }
    // Recorded before the outline is touched, so that undo has the state before the paste.
    checkpointMember(editedObject(), false);
    Profile* perim = perimCopy();
    if (perim == nullptr || perim->outline() == nullptr) return true;
    InputProfile2& outline = *perim->outline();
    const Vector3 step = offset ? projectPrefs().duplicationOffset : Vector3{0.0, 0.0, 0.0};
    for (const CompositeCurve2& shape : shapes) {
        // The shapes go into the perimeter's copy in layout coordinates; the commit at the end
        // carries them into profile space.
        outline.shapes.append(shape);
        CompositeCurve2& added = outline.shapes[outline.shapes.count() - 1];
        if (offset) added.translate(step.x, step.y);
        added.chainCurves();
        added.updateLinks();
    }
    // A pasted shape made of separate pieces becomes one shape per piece; degenerate end
    // pieces left by the cut go.
    perim->splitAtBreaks();
    perim->removeDegenerateEndCurves();
    // Splitting and trimming change the shapes after their links were set in the loop above, so
    // the links are renewed for the whole outline.
    for (CompositeCurve2& shape : outline.shapes)
        shape.updateLinks();
    perim->updateAutoHandles();
    commitTempProfiles(true);
    host().bevelEdited();
    return true;
}

void BevelProfileEditor::snapshotForUndo() {
    // Pending edits are written first, so the checkpoint holds the bevel as the view shows it.
    // What gets recorded are the style's own profiles, since the copies are replaced at every
    // rebuild.
    commitTempProfiles(true);
    ObjectX* object = editedObject();
    if (object == nullptr || object->style() == nullptr || !copiesBuilt_) return;
    ObjectXStyle* style = object->style();
    DynArray<SceneMember*> members;
    if (perimCopy() != nullptr && style->perimProfile() != nullptr)
        members.append(style->perimProfile());
    if (copiesMade_ && holeEditable_ && style->holeProfile() != nullptr)
        members.append(style->holeProfile());
    if (object->faceProfile() != nullptr) members.append(object->faceProfile());
    checkpointMemberList(members, false);
}

bool BevelProfileEditor::beginPress(const Vector3& world) {
    // Arms snapshotSelectionOnce, so a press yields at most one checkpoint however many moves
    // follow it.
    undoPending_ = true;
    const bool navigation = tool_ >= kFirstNavigationTool && tool_ <= kLastNavigationTool;
    // Camera and picking tools, and any tool while space is held, go ahead without the locked
    // bevel question.
    if (navigation || isSpaceDown()) return true;
    return copyLockedBevel(world);
}

void BevelProfileEditor::snapshotSelectionOnce() {
    if (!undoPending_) return;
    // Cleared before the snapshot, so later calls within the same press return at once.
    undoPending_ = false;
    snapshotForUndo();
}

void BevelProfileEditor::afterToolRelease() {
    if (tool_ != tool_numbers::kPencil) return;
    // commitTempProfiles treats the perimeter as changed while the pencil is the tool, so the
    // stroke is written even where the outlines compare equal.
    commitTempProfiles(false);
    host().bevelEdited();
}

void BevelProfileEditor::deleteSelectedPoints() {
    for (Profile* profile : shown_)
        profile->deleteSelectedPoints(nullptr, true);
    // For a lathe the points went straight out of its face profile and this returns without
    // writing; for an extrusion it carries the deletion from the copies to the style.
    commitTempProfiles(false);
    host().bevelEdited();
}

void BevelProfileEditor::framePoints(DynArray<Vector3>& points) const {
    // The two points span the inner edges of both copies at x = g and x = -g and the bevel's
    // height. Without copies only the origin is added. Points already in the list are kept.
    if (copiesMade_) {
        points.append(Vector3{kLayoutGap, 0.0, 0.0});
        points.append(Vector3{-kLayoutGap, InputProfile2::kBevelTop, 0.0});
    } else {
        points.append(Vector3{0.0, 0.0, 0.0});
    }
}
