/*
 * Shows the settings of the primary selected object and applies an edited setting to the selected
 * objects it suits. showSelection works out the object's kind, fills the header and has
 * showPaneList stack the panes of that kind; currentPanes_ then points at the list that
 * findControl, relayoutPanes and onAnimationChanged work on. onCommand takes the control reports:
 * low ids act once through handlePanelCommand, higher ids are looked up in kRoutes, which names
 * the undo checkpoint to take and the kind of object that receives the value. The checkpoint has
 * to precede the edit, and editBegun_ remembers the control whose edit already has one.
 */
#include "app/panels/lumi_object_controls_panel.h"

#include <algorithm>

#include "anim/anim_track.h"
#include "app/dialogs/lumi_stats_window.h"
#include "core/alert_message.h"
#include "core/vl_color.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "objects/profile_m.h"
#include "objects/profile_t.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/flag_cap_names.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_object_controls_panel {

constexpr const char* kDescription =
    "This is where you find the settings to\rchange the shape of your object";
constexpr const char* kHint =
    "The controls in this panel will change based\ron which object is the primary selection.\r\r"
    "The primary selection is the object with\rthe red bounding box.  Secondary\rselections have "
    "green bounding boxes.\r\rThe settings for only the primary selection\rare shown in this "
    "panel; but if you\rchange a setting, all selected objects\rare changed.\r\rFor example if you "
    "select several objects,\reach with a different bevel, and change only\rthe Depth setting, "
    "all selected objects will\rreceive the new Depth but their bevels\rwill remain different.";
constexpr const char* kReloadHelp =
    "Finds the original Adobe Illustrator file and\rreloads the vector paths for all selected "
    "objects\rbased on their original layer names.\r\rFor this feature to work, the Open By\r"
    "Layers option must have been used when\rfirst opening the Illustrator file.\r\rExample:\r- "
    "Create an Illustrator file with each object\r  on a separate layer.\r- Open the Illustrator "
    "file with Open By Layers\r  turned on.\r- The program creates a 3D model for each layer.\r- "
    "Change the Illustrator file. Resave.\r- Click Reload to update the 3D model with the\r  "
    "changes made in the Illustrator file.\r\rMultiple objects can be selected and reloaded\rat "
    "one time.\r\rThe position of the paths on the Illustrator page\ris important.  If you move "
    "the paths in Illustrator\ryou will also move your 3D objects.";
constexpr const char* kReplaceHelp =
    "Lets you swap an entire Adobe Illustrator file\rfor one of your 3D vector objects.\r\rYou "
    "can only replace one 3D object at a time.\r\rMake sure the replacement file contains the\r"
    "paths for only one vector object.  Everything\rin the Illustrator file will become one "
    "single\rvector object.";
constexpr const char* kSupportAddress = "support@facetforge.invalid";

using Checkpoint = LumiObjectPanel::Checkpoint;
using Receiver = LumiObjectPanel::Receiver;

// One row per id range of the panes; the begin-edit checkpoint is the styles one only for the
// extrusion sliders and the lathe's two.
constexpr LumiObjectPanel::Route kRoutes[] = {
    {19, 19, Checkpoint::none, Checkpoint::objects, Receiver::anyObject},
    {20, 22, Checkpoint::none, Checkpoint::objects, Receiver::transform},
    {23, 23, Checkpoint::objects, Checkpoint::objects, Receiver::transform},
    {24, 26, Checkpoint::none, Checkpoint::objects, Receiver::transform},
    {27, 27, Checkpoint::objects, Checkpoint::objects, Receiver::transform},
    {28, 30, Checkpoint::none, Checkpoint::objects, Receiver::transform},
    {31, 31, Checkpoint::objects, Checkpoint::objects, Receiver::transform},
    {32, 32, Checkpoint::objects, Checkpoint::objects, Receiver::panel},
    {33, 35, Checkpoint::none, Checkpoint::objects, Receiver::transform},
    {36, 36, Checkpoint::objects, Checkpoint::objects, Receiver::transform},
    {37, 37, Checkpoint::objects, Checkpoint::objects, Receiver::extruded},
    {38, 43, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
    {44, 45, Checkpoint::none, Checkpoint::objects, Receiver::anyObject},
    // A bevel chosen from a menu sends no begin-edit: the styles are kept before it applies.
    {46, 46, Checkpoint::bevelStyles, Checkpoint::objects, Receiver::extruded},
    {47, 48, Checkpoint::none, Checkpoint::styles, Receiver::extruded},
    {49, 49, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {50, 50, Checkpoint::bevelStyles, Checkpoint::objects, Receiver::extruded},
    {51, 52, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {53, 55, Checkpoint::none, Checkpoint::styles, Receiver::extruded},
    {56, 59, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {200, 202, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
    // The check box and the two menus, which send no begin-edit.
    {203, 205, Checkpoint::objects, Checkpoint::objects, Receiver::extruded},
    {206, 207, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
    {300, 300, Checkpoint::none, Checkpoint::objects, Receiver::primitive},
    // The type menu sends no begin-edit.
    {301, 301, Checkpoint::objects, Checkpoint::objects, Receiver::primitive},
    {302, 304, Checkpoint::none, Checkpoint::objects, Receiver::primitive},
    {305, 310, Checkpoint::objects, Checkpoint::objects, Receiver::primitive},
    {311, 311, Checkpoint::none, Checkpoint::objects, Receiver::primitive},
    {600, 642, Checkpoint::none, Checkpoint::objects, Receiver::flag},
    // The lathe's menus send no begin-edit either.
    {700, 700, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
    {701, 701, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {702, 702, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
    {703, 703, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {704, 704, Checkpoint::none, Checkpoint::styles, Receiver::extruded},
    {705, 705, Checkpoint::styles, Checkpoint::objects, Receiver::extruded},
    {706, 706, Checkpoint::none, Checkpoint::styles, Receiver::extruded},
    {707, 707, Checkpoint::none, Checkpoint::objects, Receiver::extruded},
};

// The flag ids that take the objects checkpoint before their value is applied: among them every
// menu, which sends no begin-edit.
constexpr int32_t kFlagObjectIds[] = {603, 606, 607, 608, 612, 613, 617, 618, 620, 622,
                                      632, 633, 635, 636, 637, 638, 639, 640, 641};

// The flags share a single row, 600 to 642, although their controls differ, so for them the id
// list decides and the row's own value is not read. Id 603 is in the list and gives objects; id
// 604 is not and gives none, which leaves its checkpoint to the beginning of the edit.
Checkpoint checkpointBefore(const LumiObjectPanel::Route& route, int32_t id) {
    if (route.receiver == Receiver::flag)
        return std::find(std::begin(kFlagObjectIds), std::end(kFlagObjectIds), id) !=
                       std::end(kFlagObjectIds)
                   ? Checkpoint::objects
                   : Checkpoint::none;
    return route.before;
}

// Checkpoint::none matches no test and does nothing, so callers can pass a row's value on without
// looking at it. The two style kinds go to the same manager call and differ in its flag.
void takeCheckpoint(Checkpoint kind) {
    LumiObjectManager* manager = objectManager();
    if (manager == nullptr) return;
    if (kind == Checkpoint::objects) manager->checkpointSelectionAndTracks();
    if (kind == Checkpoint::styles) manager->checkpointSelectedStyles(false);
    if (kind == Checkpoint::bevelStyles) manager->checkpointSelectedStyles(true);
}

// The candidate of the primary selection: the first selected member, or a group's first child.
SceneMember* primaryCandidate(SceneX* scene) {
    // The scene also stands in for a check of the manager, which is used unchecked on the next
    // line: the callers get the scene from objectManager(), so a scene means there is a manager.
    if (scene == nullptr) return nullptr;
    const std::vector<SceneMember*> selected = objectManager()->selectionList();
    if (selected.empty()) return nullptr;
    SceneMember* candidate = selected.front();
    // An empty group gives no candidate, and showSelection then clears the header as if nothing
    // were selected.
    if (candidate != nullptr && candidate->typeId() == kMemberGroup) {
        auto* group = dynamic_cast<DAGNode*>(candidate);
        candidate = group != nullptr && group->childCount(false) > 0 ? group->child(0) : nullptr;
    }
    return candidate;
}

// The track named after a direct child of the root, which carries it (a camera's, a light's or a
// warp's node, or a top-level object's); none otherwise.
AnimTrack* trackOfTopLevel(SceneX* scene, Object* object) {
    if (scene == nullptr || object->parent() == nullptr || !isRootMember(object->parent()))
        return nullptr;
    // The track is found by the object's present name plus the suffix, so a rename has to look it
    // up before the object's name changes. The cast gives null both when no member has that name
    // and when the member is not a track.
    const std::string name = std::string(object->name()) + AnimTrack::kTrackNameSuffix;
    return dynamic_cast<AnimTrack*>(scene->findMember(name.c_str()));
}

// Covers the plain null and the group null; showSelection gives both the short null panes, and
// renamePrimary uses this to recognise the Set.
bool isNullType(const ObjectP* object) {
    return object->primitiveType() == kPrimitiveNull ||
           object->primitiveType() == kPrimitiveGroupNull;
}

// A selected parent and child move once: the child is left out of transform edits.
bool skippedForTransforms(Object* object) {
    // Walks up from the object to the root and answers true when a selected ancestor already
    // carries the move. With a selected null A and its selected child B, B finds A on the way up
    // and is skipped, while A finds no selected ancestor and is moved.
    const bool holdsFragments = object->hasFlag(ObjectFlags::hasFragments);
    DAGNode* node = object->parent();
    // A fragment starts from its grandparent, so its direct parent being selected does not leave
    // it out.
    if (object->hasFlag(ObjectFlags::isFragment) && node != nullptr) node = node->parent();
    for (; node != nullptr && !isRootMember(node); node = node->parent()) {
        auto* ancestor = dynamic_cast<Object*>(node);
        // An object that holds fragments is left out as soon as it has an ancestor below the root,
        // selected or not. Directly under the root the loop body does not run, and the object is
        // edited.
        if (holdsFragments) return true;
        // An ancestor that holds fragments is passed over even when it is selected; the walk goes
        // on with its parent.
        if (ancestor != nullptr && ancestor->hasFlag(ObjectFlags::hasFragments)) continue;
        if (node->isSelected()) return true;
    }
    return false;
}

}  // namespace lumi_object_controls_panel

using namespace lumi_object_controls_panel;

std::span<const LumiObjectPanel::Route> LumiObjectPanel::routes() {
    return kRoutes;
}

// Both ends of a row's range count and the rows do not overlap, so their order does not matter. Id
// 58 falls in the row 56 to 59; id 100 falls in none and gives null, for which onCommand edits no
// object. The pointer refers to the static table and stays valid.
const LumiObjectPanel::Route* LumiObjectPanel::routeOf(int32_t id) {
    for (const Route& route : kRoutes) {
        if (id >= route.first && id <= route.last) return &route;
    }
    return nullptr;
}

// Builds the header controls and the panes of every kind once, then hides the panes. Changing the
// selection later only shows, hides and fills what was made here, so a new kind of object needs
// its own list built here and included in lists_.
LumiObjectPanel::LumiObjectPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiObjectPanel", true, false, false, false, false) {
    create();
    // A flag's cloth waits for the idle moment after a slider drag, wherever the focus is then.
    requestIdle(this, true);
    setDescription(kDescription);
    setHint(kHint);
    // The flags read from files took their cap ids from these same lists.
    flagpoleTopCaps_ = flagCapNames(true);
    flagpoleBottomCaps_ = flagCapNames(false);
    const vlColor rule(7);
    const vlColor title(8);
    titleTopRule_ = std::make_unique<vlFill>(vlRect(0, 9, 340, 10), this, rule, false);
    typeCaption_ = std::make_unique<vlCaption>(vlRect(0, 10, 340, 30), this, "Vector Object", 6, 1,
                                               &title, true, 0, 0, nullptr, 0);
    titleBottomRule_ = std::make_unique<vlFill>(vlRect(0, 30, 340, 31), this, rule, false);
    nameField_ = std::make_unique<vlEditField>(vlRect(10, 35, 194, 55), this, kNameId, false, false,
                                               false, false, false, false, false, true, true);
    addToTabOrder(nameField_.get());
    selectChildrenButton_ = std::make_unique<vlPictureButton>(vlRect(197, 35, 217, 55), this,
                                                              kSelectChildrenId, 0, 0, 0, 20, 20);
    selectChildrenButton_->setKind(2);
    selectChildrenButton_->setPicture1(20805);
    selectChildrenButton_->setPicture2(20805);
    selectChildrenButton_->setPicture3(20806);
    selectChildrenButton_->setPreNotifies(true);
    selectChildrenButton_->setTooltip("Select All Children", false);
    selectChildrenButton_->hide();
    reloadButton_ = std::make_unique<vlButton>(vlRect(220, 35, 276, 55), this, "Reload", kReloadId,
                                               false, nullptr);
    reloadButton_->setTooltip("Reload Layer", false);
    reloadButton_->setTooltipText(kReloadHelp, false);
    replaceButton_ = std::make_unique<vlButton>(vlRect(281, 35, 337, 55), this, "Replace",
                                                kReplaceId, false, nullptr);
    replaceButton_->setTooltip("Replace Object", false);
    replaceButton_->setTooltipText(kReplaceHelp, false);
    // Lies over the same strip, 220 to 337, as Reload and Replace together, and as Convert to
    // Outlines. They must not be visible at once: showObjectHeader hides them all, and
    // showSelection shows those of one kind.
    editTextButton_ = std::make_unique<vlButton>(vlRect(220, 35, 337, 55), this, "Edit Text",
                                                 kEditTextId, false, nullptr);
    editTextButton_->setTooltip("Open the 3D Text window", false);
    editTextButton_->setTooltipText(
        "You can also open the 3D Text window by\rdouble clicking on some text in either the\r"
        "Object Drawing panel or the 3D Preview panel.",
        false);
    editTextButton_->hide();
    convertOutlinesButton_ = std::make_unique<vlButton>(
        vlRect(220, 35, 337, 55), this, "Convert to Outlines", kConvertOutlinesId, false, nullptr);
    convertOutlinesButton_->setTooltip("Convert this text block to regular extruded objects.",
                                       false);
    convertOutlinesButton_->setTooltipText(
        "Once converted, the text cannot be edited,\rbut the objects can be moved to other tracks.",
        false);
    convertOutlinesButton_->hide();
    fileLabel_ = std::make_unique<vlCaption>(vlRect(26, 58, 81, 73), this, "Filename:", 0, 0,
                                             nullptr, false, 0, 0, nullptr, 0);
    fileLabel_->setTooltip("The vector paths came from this file", false);
    // The text given here is a filler; showObjectHeader empties the caption the first time it
    // runs.
    fileNameCaption_ = std::make_unique<vlCaption>(
        vlRect(81, 58, 331, 73), this, "Big fancy file.ai", 0, 0, nullptr, false, 0, 0, nullptr, 0);
    headerBottomRule_ = std::make_unique<vlFill>(vlRect(15, 73, 341, 74), this, rule, false);

    sectionArea_ = vlRect(15, 78, 341, 79);
    // Replaces the right edge given above with one taken from the panel's width. With left at 15
    // the margin term is 2 * (10 - 15) = -10, so a panel 350 wide gives 15 + 350 - 10 = 355, an
    // area 340 wide.
    sectionArea_.setRight(sectionArea_.left() + bounds.width() + 2 * (10 - sectionArea_.left()));

    // The panes of the kinds whose own settings live elsewhere start with the shared Info and
    // smoothness panes.
    buildPrimitivePanes(primitivePanes_);
    // showPaneList stacks a list from its front downwards, so the order of the build calls for one
    // list is the order of its panes on screen. The shared panes therefore come before the
    // extrusion or lathe panes.
    buildInfoPanes(nullPanes_, false, false, false, true, "Object Smoothness");
    buildInfoPanes(importedPanes_, false, false, true, true, "Object Smoothness");
    buildInfoPanes(textPanes_, true, true, true, false, "Object Smoothness");
    buildExtrudePanes(textPanes_);
    buildInfoPanes(vectorPanes_, true, true, true, false, "Object Smoothness");
    buildExtrudePanes(vectorPanes_);
    buildInfoPanes(lathePanes_, true, true, true, false, "Object Smoothness");
    buildLathePanes(lathePanes_);
    buildLayerCyclingPanes(layerCyclePanes_);
    buildFlagPanes(flagPolePanes_);
    for (PaneList* list : lists_)
        hidePaneList(*list);
}

// The lists are emptied in the destructor's body, so the panes are destroyed while the panel's
// other members and its base class still exist.
LumiObjectPanel::~LumiObjectPanel() {
    for (PaneList* list : lists_)
        deletePaneList(*list);
}

// A resize moves nothing: the header has fixed coordinates, and sectionArea_ was measured from the
// bounds given to the constructor.
bool LumiObjectPanel::onSize(vlEvent&) {
    return true;
}

void LumiObjectPanel::refresh(int32_t) {
    showSelection();
}

// Decides by class first, extruded object, then primitive, then flag cluster, and within a class
// by the more special cases first. Each section goes through showObjectHeader, which hides the
// optional buttons, so the buttons of a kind are shown after its section and not before.
void LumiObjectPanel::showSelection() {
    LumiObjectManager* manager = objectManager();
    // Without a manager the scene is null, the candidate is null and the first test below returns,
    // so the later uses of manager and scene need no check.
    SceneX* scene = manager != nullptr ? manager->currentScene() : nullptr;
    SceneMember* candidate = primaryCandidate(scene);
    auto* object = dynamic_cast<Object*>(candidate);
    if (object == nullptr || !isObjectMember(candidate)) {
        // With nothing usable selected the name field is emptied and disabled, and
        // showObjectHeader leaves no pane list current, so there is no control left through which
        // to edit.
        nameField_->setText("");
        nameField_->disable();
        showObjectHeader(nullptr, nullptr);
        return;
    }
    nameField_->enable();
    if (auto* extruded = dynamic_cast<ObjectX*>(object)) {
        if (extruded->faceProfile() == nullptr) return;
        ObjectXStyle* style = extruded->style();
        // The face profile's class separates the extruded kinds. The layer cycling and text
        // profiles are tested before isLathe, and whatever remains is treated as a vector object.
        if (dynamic_cast<ProfileM*>(extruded->faceProfile()) != nullptr) {
            showLayerCyclingSection(extruded);
            return;
        }
        if (dynamic_cast<ProfileT*>(extruded->faceProfile()) != nullptr) {
            showSection(textPanes_, object, "3D Text");
            editTextButton_->show();
        } else if (extruded->isLathe()) {
            showSection(lathePanes_, object, "3D Lathe Object");
            loadLathePanes(extruded);
        } else {
            showSection(vectorPanes_, object, "Vector Object");
            reloadButton_->show();
            replaceButton_->show();
            fileLabel_->show();
            // showSection has just emptied the file name, so a vector object whose profile is not
            // a ProfileI keeps an empty caption beside the label.
            if (auto* artwork = dynamic_cast<ProfileI*>(extruded->faceProfile()))
                fileNameCaption_->setName(fileNamePart(artwork->filename().c_str()).c_str());
        }
        if (object->childCount(false) > 0) selectChildrenButton_->show();
        // findControl looks in the list that showSection has just made current, so this asks
        // whether the shown panes have the bevel menu at all. The test of id 54 below does the
        // same for the extrusion controls.
        if (findControl(46) != nullptr) rebuildBevelMenus(false, false);
        if (style != nullptr && findControl(54) != nullptr) loadExtrudePanes(extruded);
        return;
    }
    if (auto* primitive = dynamic_cast<ObjectP*>(object)) {
        // Tested before the primitive's own type, so an object that carries a camera, light or
        // warp track gets the header with its name but no panes, and currentPanes_ stays null.
        if (AnimTrack* track = trackOfTopLevel(scene, primitive)) {
            const int type = track->trackType();
            if (type == AnimTrack::kCameraTrack || type == AnimTrack::kLightTrack ||
                type == AnimTrack::kWarpTrack) {
                showObjectHeader(primitive, type == AnimTrack::kCameraTrack  ? "Camera Track"
                                            : type == AnimTrack::kLightTrack ? "Light Track"
                                                                             : "");
                return;
            }
        }
        if (primitive->primitiveType() == kPrimitiveCustom) {
            showSection(importedPanes_, object, "Imported Object");
            reloadButton_->show();
            replaceButton_->show();
            fileLabel_->show();
            // The model file's own name, without its folders.
            fileNameCaption_->setName(fileNamePart(primitive->filename().c_str()).c_str());
            if (primitive->childCount(false) > 0) selectChildrenButton_->show();
            return;
        }
        // Comes before the isNullType test, so a text block gets the full text panes instead of
        // the short panes of a null.
        if (isTextBlockNull(primitive)) {
            showSection(textPanes_, object, "Text Block Object");
            convertOutlinesButton_->show();
            if (primitive->childCount(false) > 0) selectChildrenButton_->show();
            rebuildBevelMenus(false, false);
            // The block's settings are those of its first character; its null has no meshing,
            // and the block's meshing edits reach its characters.
            if (auto* character = dynamic_cast<ObjectX*>(manager->representativeObject(object))) {
                loadExtrudePanes(character);
                loadMeshingControls(character);
            }
            // Only a linked block's children are selected together.
            if (auto* block =
                    dynamic_cast<TextBlock*>(scene->findTextBlockByOfficialName(object->name()))) {
                block->isLinked() == 2 ? selectChildrenButton_->enable()
                                       : selectChildrenButton_->disable();
            }
            return;
        }
        if (isNullType(primitive)) {
            // Being top level wins over the null's type: a top-level group null is titled as the
            // Set, not as a group.
            const char* title = primitive->isTopLevel() ? "Lumenbright Set"
                                : primitive->primitiveType() == kPrimitiveGroupNull ? "Group Object"
                                                                                    : "Null Object";
            showSection(nullPanes_, object, title);
        } else {
            showSection(primitivePanes_, object, "3D Primitive");
            // Only the branch for real primitives loads the geometry controls; the null panes are
            // filled by the loadInfoPanes call inside showSection.
            loadPrimitivePane(primitive);
        }
        if (primitive->childCount(false) > 0) selectChildrenButton_->show();
        return;
    }
    // Flags are the last known kind. Another cluster type, or another class of object, falls
    // through to the alert and leaves the panes as they were.
    auto* cluster = dynamic_cast<ObjectC*>(object);
    if (cluster != nullptr && cluster->clusterType() == kClusterFlag) {
        showFlagSection(cluster);
        return;
    }
    const std::string message = std::string("Unknown object type. Please alert ") + kSupportAddress;
    alertMessage(message.c_str(), this);
}

// Gives the part after the last slash: "/art/logos/star.ai" becomes "star.ai". A path without a
// slash is returned whole, a path ending in a slash or a null path gives an empty string, and a
// name longer than 259 bytes is cut to its first 259.
std::string LumiObjectPanel::fileNamePart(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.size() > 259) name.resize(259);
    return name;
}

// The header goes first because showObjectHeader hides every list and sets currentPanes_ to null;
// showPaneList then makes the wanted list current. Callers that show header buttons or look up
// controls must do so after this call.
void LumiObjectPanel::showSection(PaneList& list, Object* object, const char* caption) {
    showObjectHeader(object, caption);
    for (PaneList* other : lists_) {
        if (other != &list) hidePaneList(*other);
    }
    showPaneList(list);
    loadInfoPanes(object);
}

// Refreshes the transform fields in place, without choosing the section again or moving the panes.
// With no current list, as when nothing is selected or a camera's track is shown, there are no
// fields to refresh.
void LumiObjectPanel::onAnimationChanged() {
    if (currentPanes_ == nullptr || objectManager() == nullptr) return;
    auto* object = dynamic_cast<Object*>(primaryCandidate(objectManager()->currentScene()));
    if (object != nullptr) refreshTransformFields(object, *currentPanes_);
}

// The first pane keeps its place and each later one is put 5 below the one before. With a first
// top of 78 and heights 100 and 50, the second pane goes to 183 and the content height becomes
// 238. The heights are read on every call, which is why relayoutPanes can simply call this again
// after a pane changes size.
void LumiObjectPanel::showPaneList(PaneList& list) {
    // An empty list has no front pane to measure from; the return also leaves currentPanes_ as it
    // was.
    if (list.empty()) return;
    vlRect first;
    list.front()->bounds(&first);
    int y = first.top();
    for (size_t i = 0; i < list.size(); ++i) {
        vlTwirlyPane* pane = list[i].get();
        if (i > 0) pane->moveToY(y);
        vlRect r;
        pane->bounds(&r);
        y += r.height() + 5;
        pane->show();
    }
    setContentHeight(y, true);
    currentPanes_ = &list;
}

// Leaves currentPanes_ alone, so a caller that hides the current list has to reset it or show
// another one.
void LumiObjectPanel::hidePaneList(PaneList& list) {
    for (auto& pane : list) {
        if (pane) pane->hide();
    }
}

void LumiObjectPanel::deletePaneList(PaneList& list) {
    list.clear();
}

// Searches the current list and no other, because several lists are built by the same functions:
// the text and the vector panes both come from buildExtrudePanes, and a search through all lists
// could return a control of a hidden pane. Callers must expect null, both when no list is current
// and when the shown kind lacks the control.
vlWindow* LumiObjectPanel::findControl(int32_t id) const {
    if (currentPanes_ == nullptr) return nullptr;
    for (const auto& pane : *currentPanes_) {
        if (vlWindow* found = pane->findItem(id)) return found;
    }
    return nullptr;
}

// Runs when a pane reports through kPaneId. The panes below it move to their new places, and the
// repaint clears what they covered before.
void LumiObjectPanel::relayoutPanes() {
    if (currentPanes_ == nullptr) return;
    showPaneList(*currentPanes_);
    invalidate();
}

// Brings the panel back to a bare header: name and caption set, every optional button and every
// pane hidden, the file name emptied. Null arguments give empty texts. showSelection and
// showSection build up from this state, so a new optional control has to be hidden here too, or it
// stays visible for the next kind of object.
void LumiObjectPanel::showObjectHeader(SceneMember* member, const char* caption) {
    nameField_->setText(member != nullptr ? member->name() : "");
    typeCaption_->setName(caption != nullptr ? caption : "");
    selectChildrenButton_->hide();
    reloadButton_->hide();
    replaceButton_->hide();
    editTextButton_->hide();
    convertOutlinesButton_->hide();
    fileLabel_->hide();
    fileNameCaption_->setName("");
    for (PaneList* list : lists_)
        hidePaneList(*list);
    // From here until showPaneList runs, findControl finds nothing, and relayoutPanes and
    // onAnimationChanged return at once.
    currentPanes_ = nullptr;
}

void LumiObjectPanel::placeAtPose(Object* object) {
    LumiObjectManager* manager = objectManager();
    LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    if (tracks == nullptr) return;
    // adjustAtPose is given a list with this one object, where handlePanelCommand passes null for
    // the whole selection.
    const std::vector<Object*> objects{object};
    tracks->adjustAtPose(false, true, false, &objects, nullptr, false);
}

void LumiObjectPanel::refreshOtherPanels() {
    // An edit may change the objects' extent: the Object List's preview refits under Auto-Fit.
    if (ProjectPanel* list = projectPanel(kObjectListPanel)) {
        // The refit comes before the refresh, so the list panel is refreshed with the preview
        // already fitted.
        list->run(PanelStep::refitPreview, 0);
        list->run(PanelStep::refresh, 1);
    }
    // Panels are looked up by number each time, and one that projectPanel does not return is
    // passed over.
    for (int number : {kPreviewPanel, kObjectDrawingPanel, kMaterialDocksPanel,
                       kMaterialSplitsPanel, kAnimationControlsPanel}) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::refresh, 0);
    }
}

// Handles a report in stages: the statistics button, the base class, then either a header command
// or an edit of the selected objects, and last the track and panel updates. A report that merely
// begins an edit takes its checkpoint and returns true before anything is applied; a value report
// goes on to the end and returns false.
bool LumiObjectPanel::onCommand(vlEvent& event) {
    if (event.id == 0) return false;
    // Acts on the value report and not on the beginning of the click, so a button that sends both
    // opens the window once. It stands before the manager check, as it does not use the manager
    // here.
    if (event.id == kStatsId) {
        if (event.value != vlControl::kChangeBegins) openStatsWindow(this);
        return false;
    }
    if (vlTabbedWindow::onCommand(event)) return true;
    LumiObjectManager* manager = objectManager();
    if (manager == nullptr) return false;
    // Fetched for handlePanelCommand alone. A command such as delete may end the object's life, so
    // it must not be used after that call.
    Object* primary = manager->firstSelectedObject();
    bool refreshPanels = true;
    bool selectionDirty = false;
    // Ids up to kConvertOutlinesId are the panel's own commands and act once; the higher ones are
    // settings applied to each selected object in turn.
    const bool perObject = event.id > kConvertOutlinesId;
    if (!perObject) {
        handlePanelCommand(event, primary, refreshPanels, selectionDirty);
        // The selection and panel updates below wait for the value report that follows a
        // beginning.
        if (event.value == vlControl::kChangeBegins) return true;
    } else {
        // Reloading the edges and deleting a drawn bevel act once and change no style.
        if (handleBevelMenuCommand(event.id, event.value)) return true;
        const Route* route = routeOf(event.id);
        // A check box, field or slider that takes its level before each value reports the
        // beginning of its edit first: the level is taken there, of the kind the value would
        // take, once for the whole edit (a click, a commit, a drag), which lasts until another
        // control reports. Buttons and menus report no beginning and take it before the value.
        const Checkpoint before =
            route != nullptr ? checkpointBefore(*route, event.id) : Checkpoint::none;
        // Take the field with id 49, whose row asks for styles before the value. Its beginning
        // report takes the styles checkpoint further down and sets editBegun_ to 49; the value
        // reports that follow find begun true and take none. A new beginning from the same field
        // takes a new checkpoint, and a menu, which sends no beginning, takes one for each value.
        const bool begun = before != Checkpoint::none && editBegun_ == event.id;
        // Has to follow the line above, and clears the mark when another control reports, so a
        // later value of the first control counts as a new edit.
        if (event.id != editBegun_) editBegun_ = 0;
        if (event.value != vlControl::kChangeBegins && !begun) takeCheckpoint(before);
        // The scale lock is a state of the panel and not of an object: its row has
        // Receiver::panel, for which the loop below does nothing. The button is found in the
        // current list, as the panes of other kinds have locks of their own.
        if (event.id == 32) {
            setScaleLocked(!scaleLocked());
            if (auto* lock = dynamic_cast<vlPictureButton*>(findControl(32)))
                scaleLocked() ? lock->setDown() : lock->setUp();
        }
        if (event.value == vlControl::kChangeBegins) {
            if (before != Checkpoint::none) {
                takeCheckpoint(before);
                editBegun_ = event.id;
            } else if (route != nullptr) {
                // A row's onBeginEdit is used here and only when nothing is taken before the
                // value. Slider 47 takes the styles here at the start of a drag, and its values
                // then take nothing; for id 49 the column is not read.
                takeCheckpoint(route->onBeginEdit);
            }
            return true;
        }
        // A style shared by many selected objects is edited once per command.
        std::vector<ObjectXStyle*> editedStyles;
        ObjectP* lastPrimitive = nullptr;
        int cursor = 0;
        // The cursor starts at 0 and is advanced by the manager until it returns null. Each object
        // gets the value through the row's receiver, and an object of an unsuitable class is
        // passed over without a message.
        while (Object* object = manager->nextSelectedObject(&cursor)) {
            // An id without a row edits nothing, but the track and panel updates after the loop
            // still run.
            if (route == nullptr) break;
            const bool skipped = skippedForTransforms(object);
            auto* extruded = dynamic_cast<ObjectX*>(object);
            switch (route->receiver) {
                case Receiver::panel:
                    break;
                case Receiver::transform:
                    // The skipped result counts for transforms alone; the other receivers edit a
                    // selected child as well as its selected parent.
                    if (!skipped) applyInfoEdit(event.id, event.value, object);
                    break;
                case Receiver::anyObject:
                    applyInfoEdit(event.id, event.value, object);
                    break;
                case Receiver::extruded:
                    if (extruded == nullptr) break;
                    // The order of these tests matters. Ids 37 to 45 are Info settings; 46 and 50,
                    // the bevel choices, are taken out before the general test up to 59, so they
                    // apply to each object without the shared style check.
                    if (event.id <= 45) {
                        applyInfoEdit(event.id, event.value, object);
                    } else if (event.id == 46 || event.id == 50) {
                        applyBevelChoice(event.id, event.value, extruded);
                    } else if (event.id >= 200 && event.id <= 207) {
                        applyLayerCyclingEdit(event.id, event.value, extruded);
                    } else if (event.id >= 700) {
                        applyLatheEdit(event.id, event.value, extruded);
                    } else if (event.id <= 59) {
                        ObjectXStyle* style = extruded->style();
                        // If two selected objects share a style, the first applies the edit and
                        // the second finds the style in the list. The break leaves the switch and
                        // not the loop, so the objects after it are still handled.
                        if (std::find(editedStyles.begin(), editedStyles.end(), style) !=
                            editedStyles.end())
                            break;
                        editedStyles.push_back(style);
                        applyExtrudeEdit(event.id, extruded);
                    }
                    break;
                case Receiver::primitive:
                    // Nulls, groups and text blocks keep their geometry.
                    if (auto* primitive = dynamic_cast<ObjectP*>(object);
                        primitive != nullptr && primitive->primitiveType() >= kPrimitiveSphere &&
                        primitive->primitiveType() <= kPrimitivePyramid4) {
                        applyPrimitiveEdit(event.id, primitive);
                        // Remembered so that the panes are rebuilt once after the loop and not
                        // once per edited primitive.
                        lastPrimitive = primitive;
                    }
                    break;
                case Receiver::flag:
                    if (auto* flag = dynamic_cast<ObjectC*>(object);
                        flag != nullptr && flag->clusterType() == kClusterFlag)
                        applyFlagEdit(event.id, event.value, flag);
                    break;
            }
        }
        // Shows the section again and reads the values back from the last primitive edited, which
        // need not be the primary selection when several are selected.
        if (lastPrimitive != nullptr) {
            showSection(primitivePanes_, lastPrimitive, "3D Primitive");
            loadPrimitivePane(lastPrimitive);
        }
    }
    // Only header commands set this flag; an edit of settings leaves the selection as it was.
    if (selectionDirty) {
        manager->selectionChanged(false);
        if (ProjectPanel* drawing = projectPanel(kObjectDrawingPanel))
            drawing->run(PanelStep::refresh, 3);
    }
    // A report with the value 1 skips the track recomputation but still refreshes the panels
    // below.
    if (event.value != 1 && refreshPanels) {
        if (LumiTrackManager* tracks = manager->trackManager()) {
            std::vector<Object*> objects;
            // The selection is walked again from the start, since a header command may have
            // created, deleted or deselected objects since the beginning of this call.
            int cursor = 0;
            while (Object* object = manager->nextSelectedObject(&cursor))
                objects.push_back(object);
            tracks->recomputeTracksOfObjects(objects);
        }
    }
    if (refreshPanels) refreshOtherPanels();
    return false;
}

// Runs one header command and tells onCommand what to do next through the two flags: refreshPanels
// is cleared when other panels need no update, and selectionDirty is set when the selection or the
// set of objects may have changed. The manager is used unchecked because onCommand has already
// tested it; primary may be null. The result is true for every id, and onCommand does not read it.
bool LumiObjectPanel::handlePanelCommand(vlEvent& event, Object* primary, bool& refreshPanels,
                                         bool& selectionDirty) {
    LumiObjectManager* manager = objectManager();
    LumiTrackManager* tracks = manager->trackManager();
    // Placement edits of the whole selection go into the pose at the current frame.
    const auto placeSelection = [tracks] {
        if (tracks != nullptr) tracks->adjustAtPose(false, true, false, nullptr, nullptr, false);
    };
    switch (event.id) {
        // A pane that opens or closes changes only the layout of this panel, so neither the tracks
        // nor the other panels are touched.
        case kPaneId:
            relayoutPanes();
            refreshPanels = false;
            break;
        // For the three menu values refreshPanels is cleared, which skips the track recomputation
        // and the general refresh; selectionDirty still makes onCommand report the new selection
        // and refresh the drawing panel.
        case kSelectId:
            if (event.value == 1001) manager->selectAll(true, false);
            if (event.value == 1002) manager->deselectAll();
            if (event.value == 1003) manager->selectAll(false, false);
            if (event.value >= 1001 && event.value <= 1003) refreshPanels = false;
            selectionDirty = true;
            break;
        case kCreateId:
            createObject(event.value);
            selectionDirty = true;
            break;
        case kClearObjectsId:
            // Result 1 is the first button, "Yes". With another answer nothing is deleted and
            // selectionDirty stays false.
            if (alertDialog(this, "Are you sure you want to delete all objects in the scene?",
                            "Yes", "No", nullptr, 0, "") == 1) {
                if (LumiSceneManager* scenes = sceneManager()) scenes->deleteAllObjects();
                selectionDirty = true;
            }
            break;
        case kResetTransformId:
            // The reset comes first, so the pose takes the new placement. The move to the centre
            // below keeps the same order.
            manager->resetSelectedTransforms();
            placeSelection();
            break;
        case kDeleteId:
            manager->deleteSelectedObjects(true, true, true);
            selectionDirty = true;
            break;
        case kMoveToCentreId:
            manager->moveSelectionToCenter(false);
            placeSelection();
            break;
        case kNameId:
            // The name is applied for the value 0 alone; other reports from the field leave the
            // object as it is.
            if (event.value == 0 && primary != nullptr) renamePrimary(primary);
            break;
        case kSelectChildrenId:
            // The constructor turned on early reports for this button, so one click arrives twice.
            // Without this test the children would be selected on both reports.
            if (event.value == vlControl::kChangeBegins) break;
            if (Object* cached = manager->currentObject()) {
                manager->selectDescendants(cached, true);
                manager->selectionChanged(false);
            }
            break;
        case kReloadId:
            // A result other than 0 means the reload was refused, and the current object decides
            // which message is shown.
            if (manager->reloadSourceFiles() != 0) reportReloadRefused(manager->currentObject());
            selectionDirty = true;
            break;
        case kReplaceId: {
            // This start value stands when the primary selection is missing or is neither extruded
            // nor a primitive, a flag for instance, so such a selection is answered with the
            // message about the wrong kind.
            int result = LumiObjectManager::kReplaceWrongKind;
            if (dynamic_cast<ObjectX*>(primary) != nullptr)
                result = manager->replaceIllustratorSource();
            else if (dynamic_cast<ObjectP*>(primary) != nullptr)
                result = manager->replaceModelSource();
            reportReplaceRefused(result);
            selectionDirty = true;
            break;
        }
        case kEditTextId:
            if (primary != nullptr) manager->editTextObject(manager->representativeObject(primary));
            break;
        case kConvertOutlinesId:
            convertToOutlines(primary);
            break;
        default:
            break;
    }
    return true;
}

// The cast fails for null as well, so without a current object the message about layers is shown.
void LumiObjectPanel::reportReloadRefused(Object* cached) {
    if (dynamic_cast<ObjectP*>(cached) != nullptr)
        alertMessage("Unable to reload the selected object(s).", this);
    else
        alertMessage(
            "You can only \"Reload\" object(s) that have been created with the \"Open "
            "as Layers\" option turned on.",
            this);
}

void LumiObjectPanel::reportReplaceRefused(int result) {
    switch (result) {
        case LumiObjectManager::kReplaceOneAtATime:
            alertMessage("You can only replace a single object at a time.", this);
            break;
        case LumiObjectManager::kReplaceNothingSelected:
            alertMessage("Select an object to be replaced.", this);
            break;
        case LumiObjectManager::kReplaceWrongKind:
            alertMessage("Selected type of object cannot be replaced.", this);
            break;
        // Results without a message of their own, a success among them, pass silently, which lets
        // the caller hand over the result untested.
        default:
            break;
    }
}

// Turns a code from the create menu into a manager call. Codes without a branch, such as 2 or 16,
// create nothing, although the caller marks the selection as changed all the same.
void LumiObjectPanel::createObject(int32_t code) {
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager->currentScene();
    if (code == 1) {
        manager->createIllustratorObject(true, false, true);
    } else if (code == 3) {
        manager->createTextObject(nullptr, nullptr, false, nullptr, false);
    } else if (code == 4) {
        manager->createPrimitiveObject(scene, true, kPrimitiveSphere, true, true);
    } else if (code >= 5 && code <= 14) {
        // The menu codes run 4 ahead of the primitive types: code 5 creates type 1 and code 14
        // creates type 10. A change to the order of either has to keep this offset.
        manager->createPrimitiveObject(scene, true, code - 4, true, true);
    } else if (code == 15) {
        manager->importModelObject(nullptr, nullptr, nullptr, true);
    } else if (code == 19) {
        manager->createExtrudedObject(true, scene, true, nullptr, true, true, true, false, 0, 0);
    } else if (code == 20) {
        manager->createPrimitiveObject(scene, true, kPrimitiveNull, true, true);
    }
}

// Turns the characters of a text block into ordinary extruded objects and removes the block. The
// tests and the question come first, so a refusal or a "No" leaves the scene untouched and adds no
// undo checkpoint.
void LumiObjectPanel::convertToOutlines(Object* primary) {
    if (primary == nullptr || !isTextBlockNull(primary)) {
        alertMessage(
            "Only text objects can be converted.\r\rPlease select a text object or a text "
            "block and try again.",
            this);
        return;
    }
    if (alertDialog(this,
                    "The text in this block will no longer be editable as text and the Text "
                    "Block Object will be removed.\r\rWould you like to proceed?",
                    "Yes", "No", nullptr, 0, "") != 1)
        return;
    LumiObjectManager* manager = objectManager();
    SceneX* scene = manager->currentScene();
    auto* block =
        scene != nullptr
            ? dynamic_cast<TextBlock*>(scene->findTextBlockByOfficialName(primary->name()))
            : nullptr;
    // Reached without a scene as well as when no block has the object's name. Past this point both
    // scene and block are valid.
    if (block == nullptr) {
        alertMessage(
            "An error occurred. This operation has been cancelled. Please contact "
            "Velloran Support.",
            this);
        return;
    }
    // Taken after the last early return and before the first change, so undo goes back to the text
    // while it is still editable.
    checkpointSelection(scene);
    std::vector<ObjectX*> characters;
    // The characters are collected by way of the block and converted while it exists; both steps
    // have to come before the delete below.
    manager->collectCharacterObjects(block, block, characters);
    for (ObjectX* character : characters)
        character->convertFaceToProfile();
    delete block;
    // The object that stood for the block is not deleted; only its null type changes.
    if (auto* null = dynamic_cast<ObjectP*>(primary)) null->setNullType(0);
    scene->purgeUnused(1 | 2 | 4, false);
    manager->finishObjectCreation(true, true);
    if (LumiTrackManager* tracks = manager->trackManager())
        tracks->updateAnimation(-1, true, 0, true);
}

// Checks the typed name and applies it, or puts the old name back in the field with a message. The
// tests run from the cleaned text through the Set, an unchanged name and the length to names
// already in use, and the first one that fails ends the call before a checkpoint is taken.
void LumiObjectPanel::renamePrimary(Object* primary) {
    // The whole text is read: a name that does not fit is refused, never cut.
    std::string wanted = nameField_->getText();
    keepMemberNameSaved(wanted);
    // The cleaning may have altered the text, and the field then shows the name that will really
    // be used. The tests below work on the cleaned text.
    if (wanted != nameField_->getText()) nameField_->setText(wanted.c_str());
    SceneX* scene = objectManager()->currentScene();
    if (scene == nullptr) return;
    // A warp's node keeps the name its track gives it.
    if (AnimTrack* track = trackOfTopLevel(scene, primary);
        track != nullptr && track->trackType() == AnimTrack::kWarpTrack)
        return;
    auto* asPrimitive = dynamic_cast<ObjectP*>(primary);
    // The Set is a null at the top level. An unchanged name does not count as an attempt to rename
    // it and goes on to the quiet return below.
    if (wanted != primary->name() && asPrimitive != nullptr && isNullType(asPrimitive) &&
        primary->isTopLevel()) {
        nameField_->setText(primary->name());
        alertMessage("You cannot change the name of the Set.", this);
        return;
    }
    // Leaving the field without a change ends here, so it adds no undo checkpoint and gives no
    // message.
    if (wanted == primary->name()) return;
    // size() counts bytes, so a name with characters stored in several bytes reaches the limit
    // sooner than its length on screen suggests.
    if (wanted.empty() || wanted.size() > static_cast<size_t>(SceneMember::kMaxName)) {
        nameField_->setText(primary->name());
        const std::string message = "Names must be 1 to " + std::to_string(SceneMember::kMaxName) +
                                    " characters long. Please choose another.";
        alertMessage(message.c_str(), this);
        return;
    }
    // Must follow the test for an unchanged name, since the object's own name would be found here
    // too and reported as taken.
    if (scene->findMember(wanted.c_str()) != nullptr) {
        nameField_->setText(primary->name());
        alertMessage("That name already exists. Please choose another.", this);
        return;
    }
    // Both names go into the checkpoint, so it has to be taken while primary still has the old
    // one. The track lookup that follows depends on the old name as well, and when there is a
    // track the new name is given to it and setName is not called here.
    checkpointRename(scene, primary->name(), wanted.c_str());
    // A top-level object's track follows its name.
    if (AnimTrack* track = trackOfTopLevel(scene, primary))
        track->rename(wanted.c_str());
    else
        primary->setName(wanted.c_str());
    objectManager()->finishObjectCreation(true, true);
    objectManager()->selectionChanged(false);
}
