/*
 * Builds and maintains a flag object whose cloth plane, poles and caps are separate scene objects,
 * found by names made from the cluster's own. Settings and simulation live in unit_, made by a
 * maker that must be set before a flag is constructed. Changes are recorded as change bits;
 * rebuild reads the unit's layout, creates, resizes or deletes the parts, hands them materials,
 * lists them as members, and then copies the simulated cloth into the plane's mesh. setTime steps
 * the cloth between rebuilds, and leaves a pending resimulation to rebuild.
 */
#include "objects/flag_cluster.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/invariant_check.h"
#include "core/name_table.h"
#include "geometry/packed_obj_db.h"
#include "objects/object_p.h"
#include "scene/member_class_registry.h"
#include "scene/object_services.h"
#include "scene/output_port.h"
#include "scene/root.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace flag_cluster_detail {

// Returns a reference to the one static pointer, so setFlagClothMaker can assign through it. The
// maker is not owned here and must stay alive as long as flags may be made.
const FlagClothMaker*& maker() {
    static const FlagClothMaker* m = nullptr;
    return m;
}

constexpr const char* kPoleSuffix[4] = {"Pole1", "Pole2", "Pole3", "Pole4"};
constexpr const char* kCapSuffix[4] = {"Cap1", "Cap2", "Cap3", "Cap4"};
// Index 0 is unused and kind 1 means no pole, so their zeros are placeholders: placePoles removes
// a kind 1 pole before any primitive is made.
constexpr int kPrimitiveOfPole[5] = {0, 0, 6, 4, 2};  // by pole kind: Cylinder, Cube, Plane
constexpr int kSpherePrimitive = 1;

// Style 1 shows no cap and style 2 is a sphere made here. Styles below 0 or from 3 up are loaded
// through loadCapScene.
bool isNamedCap(int style) {
    return style < 0 || style >= 3;
}

// Which poles (bits 0..3) and caps (bits 4..7) a locked edge wants.
unsigned wantedMembers(int lockEdge) {
    // placePoles tests bit 1 << i and placeCaps tests 0x10 << i. For Left the mask is 0x51: bit 0
    // gives pole 1, bits 4 and 6 give caps 1 and 3.
    switch (lockEdge) {
        case 2:
            return 0x1u | 0x50u;  // Left: pole 1, caps 1 and 3
        case 3:
            return 0x2u | 0xA0u;  // Right: pole 2, caps 2 and 4
        case 4:
            return 0x4u | 0x50u;  // Top: pole 3, caps 1 and 3
        case 5:
            return 0x8u | 0xA0u;  // Bottom: pole 4, caps 2 and 4
        case 6:
            return 0x3u | 0xF0u;  // Left_Right
        case 7:
            return 0xCu | 0xF0u;  // Top_Bottom
        case 8:
            return 0xFu | 0xF0u;  // All
        default:
            return 0u;  // None, Center
    }
}

// A position in the flag's plane and a turn about z in degrees.
struct Attachment {
    double x, y, angle;
};

// Where cap i (0..3) sits for the locked edge, relative to the flag offset.
Attachment capAttachment(const FlagLayout& l, int i) {
    // Half the flag plus a pole radius reaches the pole's axis, the same distance placePoles uses.
    // With width 100, radius 1, pole length 80, nudgeX 2 and lock edge 6, cap 2 sits at x = 50 + 1
    // + 4 = 55, y = 40, the upper end of pole 2.
    const double w = l.width / 2.0 + l.poleRadius;
    const double h = l.height / 2.0 + l.poleRadius;
    const double half = l.poleLength / 2.0;
    const double ax = 2.0 * l.nudgeX;
    const double ay = 2.0 * l.nudgeY;
    switch (l.lockEdge) {
        case 2:
        case 3:
        case 6: {
            const double x = (i % 2 == 0) ? -w : w + (l.lockEdge == 6 ? ax : 0.0);
            return {x, i < 2 ? half : -half, 0.0};
        }
        case 4:
        case 5:
        case 7: {
            // On horizontal poles the even caps belong to the top edge and the odd ones to the
            // bottom. The first pair stands at the left ends and the second at the right, which is
            // why the caps are turned by 90 degrees.
            const double y = (i % 2 == 0) ? h : -h + (l.lockEdge == 7 ? ay : 0.0);
            return {i < 2 ? -half : half, y, 90.0};
        }
        case 8: {
            // With four poles the caps sit at the corners where two poles meet, in the order top
            // left, top right, bottom left, bottom right, each turned to point along its diagonal.
            static constexpr double kAngle[4] = {45.0, 315.0, 315.0, 45.0};
            return {(i % 2 == 0) ? -w : w, i < 2 ? h : -h, kAngle[i]};
        }
        default:
            return {0.0, 0.0, 0.0};
    }
}

NameTable* tableOf(Scene* scene) {
    return scene != nullptr ? scene->nameTable() : nullptr;
}

// A new stack starts with the default material in entry 0, which passMaterials and
// applyMaterialToPart treat as "nothing chosen yet".
std::unique_ptr<PartMaterialStack> defaultStack(Scene* scene) {
    std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
    if (stack != nullptr) stack->setMaterialAt(0, NameHandle(tableOf(scene), kDefaultMaterialName));
    return stack;
}

// A missing or empty stack gives an empty string rather than null, so callers can compare the
// result directly. They copy it to a std::string before changing materials, since the text may
// belong to the stack.
const char* firstMaterial(const PartMaterialStack* stack) {
    return stack != nullptr && stack->itemCount() > 0 ? stack->materialName(0) : "";
}

// The object and its descendants, the object first.
DynArray<Object*> treeOf(Object* object) {
    DynArray<Object*> list;
    if (object == nullptr) return list;
    list.append(object);
    DynArray<NameHandle> handles;
    object->collectDescendants(handles, false);
    for (const NameHandle& h : handles) {
        auto* member = static_cast<SceneMember*>(h.target());
        // Handles without a target and members that are not Objects are passed over.
        if (auto* o = member != nullptr ? dynamic_cast<Object*>(member) : nullptr) list.append(o);
    }
    return list;
}

}  // namespace flag_cluster_detail

void setFlagClothMaker(const FlagClothMaker* maker) {
    flag_cluster_detail::maker() = maker;
}
const FlagClothMaker* flagClothMaker() {
    return flag_cluster_detail::maker();
}

void deleteObjectTree(Object* object) {
    if (object == nullptr) return;
    // The list is complete before the first delete, because the tree cannot be walked once parts
    // of it are gone. Running backwards deletes the object itself last.
    DynArray<Object*> tree = flag_cluster_detail::treeOf(object);
    for (int i = tree.count() - 1; i >= 0; --i)
        delete tree[i];
}

// --- construction ---

FlagCluster::FlagCluster(Scene* scene, const char* name) : ObjectC(scene, name) {
    setUpFlag();
}

FlagCluster* FlagCluster::withFlagUnit(Scene* scene, const char* name, const FlagClothModel* unit) {
    auto* flag = new FlagCluster(scene, name);
    // The constructor has already made unit_, so only settings are taken over; a null unit leaves
    // the maker's defaults. The caller receives a bare pointer.
    if (unit != nullptr) flag->unit_->assignSettings(*unit);
    return flag;
}

FlagCluster::FlagCluster(Scene* scene, const char* newName, const FlagCluster& source)
    : ObjectC(scene, newName, source) {
    setUpFlag();
    // A copy gets a cloth unit of its own from setUpFlag and then takes the source's settings, so
    // the two flags never share a unit. setUpFlag has to come first, as it creates unit_.
    unit_->assignSettings(*source.unit_);
}

FlagCluster::FlagCluster(Scene* scene, const FlagCluster& source, MergeMode mode)
    : ObjectC(scene, source, mode) {
    setUpFlag();
    unit_->assignSettings(*source.unit_);
}

FlagCluster::~FlagCluster() = default;

void FlagCluster::setUpFlag() {
    registerCommands();
    setClusterType(kClusterFlag);
    // The member class makes flags only once the simulation library supplies their cloth.
    const FlagClothMaker* maker = flagClothMaker();
    // The maker is dereferenced on the next line, so a flag must not be constructed before
    // setFlagClothMaker has been called; the registered create function tests for this and returns
    // null instead.
    FF_CHECK_NE(maker, nullptr);
    unit_ = maker->makeCloth();
    // Passed alone on purpose: the override of addDirtyBits adds the geometry refresh only when
    // this bit comes by itself.
    addDirtyBits(kResimulateCloth);
    addDirtyBits(kRefreshFlagGeometry | kPolesCapsChanged | kClothSettingsChanged);
}

NameTable& FlagCluster::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void FlagCluster::registerCommands() {
    ObjectC::registerCommands();
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

void FlagCluster::assignFrom(const FlagCluster& source) {
    assignCluster(source);
    unit_->assignSettings(*source.unit_);
    // The cloth held so far was made for the old settings. Once it is dropped, hasCloth is false
    // and the next rebuild prepares a new one.
    unit_->dropCloth();
    clearChangeBits(~0u);
    // The base version is called so that the source's bits are taken over exactly, without the
    // extra refresh bit this class's override may add. Materials are marked changed in any case.
    ObjectC::addDirtyBits(source.changeMask() | ObjectChange::materials);
    advanceChangeCounter();
}

// --- file form ---

int FlagCluster::writeCommands(CommandIO* io) {
    const int result = ObjectC::writeCommands(io);
    if (result != 0) return result;
    io->printLine("begin FlagUnit\n");
    // The unit's settings form a nested block after the cluster's own commands; readBegin
    // recognises its "FlagUnit" token when the file is read back.
    unit_->settings().writeCommands(io);
    io->printLine("end FlagUnit\n");
    return 0;
}

int FlagCluster::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* flag = static_cast<FlagCluster*>(self);
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "FlagUnit") == 0) {
        // Pushing the settings makes them the receiver of the commands that follow, until the
        // block's end.
        io->pushObject(&flag->unit_->settings());
        return 0;
    }
    if (std::strcmp(token, "MaterialStack") != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    int index = -1;
    // A part index from the file is used to size the set: only the six parts exist.
    if (io->readOnOff(&index) != 0 || index < 0 || index > kMaxPartIndex) return -1;
    MaterialSet& set = flag->materialSet(true);
    // Fills the gap up to the index: for index 2 in an empty set, stacks 0, 1 and 2 are appended.
    // The entry at the index is then replaced, so a block read twice starts from an empty stack
    // instead of adding to the old one.
    while (set.count() <= index)
        set.append(newMaterialStack());
    set.set(index, newMaterialStack());
    io->pushObject(set.at(index));
    return 0;
}

int FlagCluster::readEnd(CommandIO* io, CommandEnabler* self) {
    auto* flag = static_cast<FlagCluster*>(self);
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, flag->className()) != 0) return -1;
    io->popObject();
    flag->addDirtyBits(0x1403u);
    NameTable* table = flag_cluster_detail::tableOf(flag->scene());
    MaterialSet& set = flag->materialSet(true);
    for (int i = 0; i < set.count(); ++i) {
        PartMaterialStack* stack = set.at(i);
        if (stack == nullptr) continue;
        for (int k = 0; k < stack->itemCount(); ++k) {
            // Each name is set again through a handle on this scene's name table. It is copied
            // first because setMaterialAt overwrites the entry it was read from.
            const std::string name = stack->materialName(k);
            if (!name.empty()) stack->setMaterialAt(k, NameHandle(table, name.c_str()));
        }
    }
    return 0;
}

// --- change bits ---

void FlagCluster::addDirtyBits(uint32_t bits) {
    ObjectC::addDirtyBits(bits);
    // needsRebuild does not look at kResimulateCloth, so a resimulation requested alone also
    // raises the refresh bit; otherwise nothing here would start the rebuild that carries it out.
    if (bits == kResimulateCloth) ObjectC::addDirtyBits(kRefreshFlagGeometry);
}

bool FlagCluster::needsRebuild(int quality) {
    return ObjectC::needsRebuild(quality) ||
           hasChangeBits(kRefreshFlagGeometry | kClothSettingsChanged | kPolesCapsChanged);
}

void FlagCluster::setTime(double frame, bool simulationOn) {
    // The resimulation places the cloth afresh at the first frame, pre-rolls it and steps it to
    // the scene's frame: steps run before it are thrown away. (A new flag was stepped to the frame
    // shown, and through the motion paths' frames, before its pre-roll.)
    if (!resimulating_ && hasChangeBits(kResimulateCloth) && unit_->preRollsOnTrack(*this)) {
        // The refresh bit makes sure a rebuild follows, which then runs the simulation. While
        // rebuild itself pre-rolls, resimulating_ is set and this branch is skipped, so the steps
        // are really taken.
        addDirtyBits(kRefreshFlagGeometry);
        return;
    }
    if (unit_->setTime(frame, simulationOn)) addDirtyBits(kRefreshFlagGeometry);
}

// --- members ---

std::string FlagCluster::memberName(const char* suffix) const {
    // A cluster named "Flag1" has its first pole under "Flag1|Pole1". Parts are looked up by this
    // name on each use and no pointer to them is kept between calls.
    return std::string(name()) + "|" + suffix;
}

Object* FlagCluster::findMember(const char* suffix) const {
    Scene* s = scene();
    return s != nullptr ? s->findObject(memberName(suffix).c_str()) : nullptr;
}

int FlagCluster::clusterPartOf(Object* member, int part) {
    using namespace flag_cluster_detail;
    if (member == nullptr) return part;
    // Part numbers are 0 for the flag's front, 1 for its back, 2 for poles and 3 for caps. The
    // flag keeps a request for 1 and turns any other into 0; an object that is none of the parts
    // returns the number it came with.
    if (member == findMember("Flag")) return part == 1 ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        if (member == findMember(kPoleSuffix[i])) return 2;
        if (member == findMember(kCapSuffix[i])) return 3;
    }
    return part;
}

PartMaterialStack* FlagCluster::flagMaterialStack(int part, bool front, bool checkCaps) {
    using namespace flag_cluster_detail;
    if (part < 0 || part > kMaxPartIndex) return nullptr;
    MaterialSet& set = materialSet(front);
    // Missing stacks are created on demand up to the requested part, so asking for one can enlarge
    // the set.
    while (set.count() <= part)
        set.append(defaultStack(scene()));
    if (set.at(part) == nullptr) set.set(part, defaultStack(scene()));
    if (part == 3 && checkCaps) {
        const std::string wanted = firstMaterial(materialSet(true).at(3));
        // Caps may carry materials of their own. If a cap or one of its descendants shows a name
        // other than the cluster's cap material, no single stack describes them and null is
        // returned; slots without a name do not count.
        for (const char* suffix : kCapSuffix) {
            for (Object* o : treeOf(findMember(suffix))) {
                for (int p = 0; p <= kMaxPartIndex; ++p) {
                    const char* shown = firstMaterial(o->materialSet(true).at(p));
                    if (shown[0] != '\0' && wanted != shown) return nullptr;
                }
            }
        }
    }
    return set.at(part);
}

void FlagCluster::applyMaterialToPart(int part, const char* name, bool front) {
    using namespace flag_cluster_detail;
    // Parts outside 1 to 3 are treated as the flag's front.
    const int own = part >= 1 && part <= 3 ? part : 0;
    Object* flag = findMember("Flag");
    if (own == 0 && flag != nullptr && front) {
        // Read before the front changes: a back that follows the front goes on following it.
        const std::string back = firstMaterial(flag->materialSet(true).at(1));
        const std::string frontName = firstMaterial(flag->materialSet(true).at(0));
        // The back follows the front while it has no material, the default one, or the front's.
        // With front "Red" and back "Red", applying "Blue" changes both; with back "Gold" only the
        // front changes.
        if (back.empty() || back == kDefaultMaterialName || back == frontName) {
            ObjectC::setMaterialByName(1, name, true);
            flag->setMaterialByName(1, name, true);
        }
    }
    ObjectC::setMaterialByName(own, name, true);
    switch (own) {
        case 1:
            if (flag != nullptr) flag->setMaterialByName(1, name, true);
            break;
        case 2:
            for (const char* suffix : kPoleSuffix) {
                if (Object* pole = findMember(suffix))
                    for (int p = 0; p <= kMaxPartIndex; ++p)
                        pole->setMaterialByName(p, name, front);
            }
            break;
        case 3:
            for (const char* suffix : kCapSuffix) {
                for (Object* o : treeOf(findMember(suffix)))
                    for (int p = 0; p <= kMaxPartIndex; ++p)
                        o->setMaterialByName(p, name, front);
            }
            break;
        default:
            if (flag != nullptr) flag->setMaterialByName(0, name, front);
            break;
    }
}

Object* FlagCluster::loadCapScene(bool top, const char* memberName) {
    // Whatever already has the name is deleted first, because the loaded cap takes that name and
    // findMember must find the new one.
    if (scene() != nullptr) deleteObjectTree(scene()->findObject(memberName));
    return unit_->loadCap(*this, top, memberName);
}

void FlagCluster::removeCaps(bool top) {
    using namespace flag_cluster_detail;
    // Caps 1 and 2 use the top style, caps 3 and 4 the bottom style. placeCaps keeps an existing
    // cap for a named style, so the slots must be emptied here before a different cap can be
    // loaded.
    const int first = top ? 0 : 2;
    for (int i = first; i < first + 2; ++i)
        deleteObjectTree(findMember(kCapSuffix[i]));
}

// --- rebuild ---

void FlagCluster::placePoles(const FlagLayout& l, double x, double y, Object* poles[4]) {
    using namespace flag_cluster_detail;
    const unsigned wanted = l.showPole ? wantedMembers(l.lockEdge) : 0u;
    const int kind = l.poleType >= 1 && l.poleType <= 4 ? l.poleType : 1;
    const double r = l.poleRadius;
    // A cylinder is sized by its radius, a cube or plane by its full width, so the same pole
    // radius 1 gives 1 for the cylinder and 2 for the others.
    const double t = (kind == 3 || kind == 4) ? 2.0 * r : r;
    for (int i = 0; i < 4; ++i) {
        if ((wanted & (1u << i)) == 0) continue;
        auto* pole = dynamic_cast<ObjectP*>(poles[i]);
        // A pole of another primitive cannot be resized into the wanted one and is deleted. Both
        // pointers are cleared, so the code below creates a new pole; for kind 1 it creates none
        // and the slot stays empty.
        if (poles[i] != nullptr &&
            (kind == 1 || pole == nullptr || pole->primitiveType() != kPrimitiveOfPole[kind])) {
            delete poles[i];
            poles[i] = pole = nullptr;
        }
        double length = l.poleLength;
        if (l.lockEdge == 8) length = 2.0 * t + (i < 2 ? l.height : l.width);
        const std::string name = memberName(kPoleSuffix[i]);
        if (pole == nullptr) {
            if (kind == 2) pole = ObjectP::createCylinder(scene(), name.c_str(), t, length);
            if (kind == 3) pole = ObjectP::createCube(scene(), name.c_str(), t, length, t);
            if (kind == 4) pole = ObjectP::createPlane(scene(), name.c_str(), t, length, 0);
            poles[i] = pole;
            if (pole == nullptr) continue;
        } else {
            pole->setPrimVal1(t);
            pole->setPrimVal2(length);
            pole->setPrimVal3(t);
        }
        NodeTransform placed;
        // When opposite edges are locked, the second pole moves by twice the nudge, the same shift
        // capAttachment gives its caps, so pole and caps stay together.
        const double a = (i == 1 && l.lockEdge == 6) ? 2.0 * l.nudgeX : 0.0;
        const double b = (i == 3 && l.lockEdge == 7) ? 2.0 * l.nudgeY : 0.0;
        if (i == 0) placed.setTranslate(x - l.width / 2.0 - r, y, 0.0);
        if (i == 1) placed.setTranslate(x + l.width / 2.0 + r + a, y, 0.0);
        if (i == 2) placed.setTranslate(x, y + l.height / 2.0 + r, 0.0);
        if (i == 3) placed.setTranslate(x, y - l.height / 2.0 - r + b, 0.0);
        // Poles are built upright; the top and bottom ones are laid on their side.
        if (i >= 2) placed.setRotate(0.0, 0.0, 90.0);
        pole->localTransform() = placed;
    }
    // Poles the current lock edge does not want, or every pole when poles are hidden, are deleted
    // here. The array entries are cleared because rebuild goes on using them.
    for (int i = 0; i < 4; ++i) {
        if ((wanted & (1u << i)) != 0 || poles[i] == nullptr) continue;
        delete poles[i];
        poles[i] = nullptr;
    }
}

void FlagCluster::placeCaps(const FlagLayout& l, double x, double y, Object* caps[4]) {
    using namespace flag_cluster_detail;
    const unsigned wanted = l.showCap ? wantedMembers(l.lockEdge) : 0u;
    for (int i = 0; i < 4; ++i) {
        const bool top = i < 2;
        const int style = top ? l.topCapStyle : l.bottomCapStyle;
        if ((wanted & (0x10u << i)) == 0 || style == 1) continue;
        const double s = l.poleRadius * (top ? l.topCapScale : l.bottomCapScale);
        const bool named = isNamedCap(style);
        auto* ball = dynamic_cast<ObjectP*>(caps[i]);
        // For style 2 only a sphere is kept. For style 0 an existing cap is removed and nothing
        // replaces it.
        if (caps[i] != nullptr && !named &&
            (style != 2 || ball == nullptr || ball->primitiveType() != kSpherePrimitive)) {
            deleteObjectTree(caps[i]);
            caps[i] = ball = nullptr;
        }
        if (caps[i] == nullptr && style == 2)
            caps[i] = ball =
                ObjectP::createSphere(scene(), memberName(kCapSuffix[i]).c_str(), 2 * s);
        if (caps[i] == nullptr && named)
            caps[i] = loadCapScene(top, memberName(kCapSuffix[i]).c_str());
        Object* cap = caps[i];
        if (cap == nullptr) continue;
        NodeTransform& t = cap->localTransform();
        if (named && style >= 3) t.setScale(s, s, s);
        if (!named && ball != nullptr) ball->setPrimVal1(2.0 * s);
        const Attachment at = capAttachment(l, i);
        // The cap's own origin is subtracted so that this point, not the model's zero, lands on
        // the attachment. With flag offset (51, 0), attachment (-51, 40) and origin (0, 2, 1), the
        // translation is (0, 38, -1).
        const Vector3 o = t.origin();
        // 0 - z rather than -z: a cap without a pivot depth stands at 0, not at -0, which a
        // save would write as "-0.000000".
        t.setTranslate(x + at.x - o.x, y + at.y - o.y, 0.0 - o.z);
        t.setRotate(0.0, 0.0, at.angle);
    }
    for (int i = 0; i < 4; ++i) {
        const int style = i < 2 ? l.topCapStyle : l.bottomCapStyle;
        if (((wanted & (0x10u << i)) != 0 && style != 1) || caps[i] == nullptr) continue;
        deleteObjectTree(caps[i]);
        caps[i] = nullptr;
    }
}

void FlagCluster::passMaterials(Object* flag, Object* const poles[4], Object* const caps[4]) {
    using namespace flag_cluster_detail;
    // The parts were placed relative to an unmoved cluster, so its transform is cleared before
    // they are attached. rebuild holds the real transform and puts it back.
    localTransform() = NodeTransform();
    PartMaterialStack* stacks[4];
    for (int k = 0; k < 4; ++k)
        stacks[k] = flagMaterialStack(k, true, false);
    const uint32_t unitFlags = ObjectFlags::selectionOwner | ObjectFlags::materialOwner;
    // A part made afresh stands at the root with its place under the cluster as its own: it keeps
    // that place as it joins, whatever the cluster's parents place the cluster at (under a group
    // an animation had moved, a duplicated flag's parts came in displaced and turned).
    const auto join = [this](Object& part) {
        const NodeTransform placed = part.localTransform();
        part.reparent(nameHandle());
        part.localTransform() = placed;
    };
    if (flag != nullptr) {
        join(*flag);
        flag->setFlag(unitFlags, false);
        flag->setMaterialStack(0, stacks[0], true);
        flag->setMaterialStack(1, stacks[1], true);
        flag->commitMaterials();
    }
    for (int i = 0; i < 4; ++i) {
        if (poles[i] == nullptr) continue;
        join(*poles[i]);
        poles[i]->setFlag(unitFlags, false);
        for (int p = 0; p <= kMaxPartIndex; ++p)
            poles[i]->setMaterialStack(p, stacks[2], true);
        poles[i]->commitMaterials();
    }
    const std::string capsMaterial = firstMaterial(stacks[3]);
    for (int i = 0; i < 4; ++i) {
        if (caps[i] == nullptr) continue;
        join(*caps[i]);
        // Parts showing a material of their own (a cap from a cap file may) keep it.
        for (Object* o : treeOf(caps[i])) {
            o->setFlag(ObjectFlags::selectionOwner, false);
            bool received = false;
            for (int p = 0; p <= kMaxPartIndex; ++p) {
                const std::string shown = firstMaterial(o->materialSet(true).at(p));
                // A slot showing the caps' material, the default or none takes the cluster's cap
                // stack. With caps material "Red", a slot showing "Gold" stays gold. The name was
                // copied before the loop because the stacks change within it.
                if (shown == capsMaterial || shown == kDefaultMaterialName || shown.empty()) {
                    o->setMaterialStack(p, stacks[3], true);
                    received = true;
                }
            }
            if (received) o->commitMaterials();
        }
    }
}

int FlagCluster::rebuild(int quality) {
    using namespace flag_cluster_detail;
    // This call and handToManager at the end enclose the whole rebuild; there is no return between
    // them, and an early one added later would skip the hand-over.
    unit_->releaseCurrent();
    const bool newCloth = hasChangeBits(kClothSettingsChanged) || !unit_->hasCloth();
    if (newCloth) addDirtyBits(kResimulateCloth);

    // Members are built with the cluster at the origin. The real placement is kept here, restored
    // for the simulation and again at the end.
    const NodeTransform saved = localTransform();
    localTransform() = NodeTransform();
    const FlagLayout l = unit_->layout();
    Object* flag = findMember("Flag");
    Object* poles[4];
    Object* caps[4];
    Root* root = scene() != nullptr ? scene()->root() : nullptr;
    for (int i = 0; i < 4; ++i) {
        poles[i] = findMember(kPoleSuffix[i]);
        caps[i] = findMember(kCapSuffix[i]);
        if (caps[i] != nullptr && root != nullptr &&
            caps[i]->parent() == static_cast<DAGNode*>(root))
            caps[i]->localTransform() = NodeTransform();
    }

    double x = 0.0;
    double y = 0.0;
    const double w = l.width / 2.0 + l.poleRadius;
    const double h = l.height / 2.0 + l.poleRadius;
    // Moves the flag so that the pole of a single locked edge passes through the cluster's origin.
    // For Left with width 100 and radius 1, x is 51 and pole 1 lands at 51 - 50 - 1 = 0. pivotY
    // slides the flag along the locked edge.
    switch (l.lockEdge) {
        case 2:
            x = w, y = l.pivotY;
            break;
        case 3:
            x = -w, y = l.pivotY;
            break;
        case 4:
            x = l.pivotY, y = -h;
            break;
        case 5:
            x = l.pivotY, y = h;
            break;
        case 6:
            y = l.pivotY;
            break;
        case 7:
            x = l.pivotY;
            break;
        default:
            break;
    }

    auto* plane = dynamic_cast<ObjectP*>(flag);
    // The mesh type is fixed when the plane is created, so a different one needs a new plane.
    // Clearing both pointers sends the code into the creating branch.
    if (flag != nullptr && (plane == nullptr || plane->meshType() != l.meshType)) {
        delete flag;
        flag = plane = nullptr;
    }
    const std::string flagName = memberName("Flag");
    if (plane == nullptr) {
        flag = plane =
            ObjectP::createPlane(scene(), flagName.c_str(), l.width, l.height, l.meshType);
    } else {
        // A plane that stays takes the size a new one would be made with, as a pole does: the
        // flag read back makes its plane anew (its mesh type is not saved), at the flag's size.
        plane->setPrimVal1(l.width);
        plane->setPrimVal2(l.height);
        plane->setPrimVal3(l.width);
    }
    const bool built = unit_->prepareCloth(newCloth);
    // The plane carries one vertex per particle of the cloth.
    if (plane != nullptr && (newCloth || built || plane->subdivisionsX() != l.nu - 1 ||
                             plane->subdivisionsY() != l.nv - 1)) {
        plane->setSubdivisions(l.nu - 1, l.nv - 1);
        plane->setFlipV(true);
        plane->pushPortSettings();
    }
    if (flag != nullptr) {
        NodeTransform placed;
        placed.setTranslate(x, y, 0.0);
        flag->localTransform() = placed;
    }
    placePoles(l, x, y, poles);
    placeCaps(l, x, y, caps);
    passMaterials(flag, poles, caps);

    // The member list is made anew from the parts that now exist, so no name of a deleted part
    // remains. Its order is flag, poles, then each cap with its descendants, and the scene
    // reordering below follows it.
    clearMembers();
    if (flag != nullptr) {
        flag->setFlag(ObjectFlags::backMaterial, true);
        addMember(flag->name());
    }
    for (Object* pole : poles)
        if (pole != nullptr) addMember(pole->name());
    for (Object* cap : caps)
        for (Object* o : treeOf(cap))
            addMember(o->name());
    // Cleared before the members rebuild. kResimulateCloth is left standing, as it is tested
    // further down.
    clearChangeBits(kClothSettingsChanged | kRefreshFlagGeometry | kPolesCapsChanged);

    if (auto* sx = dynamic_cast<SceneX*>(scene())) {
        const int p = sx->indexOfObjectByName(name());
        DynArray<SceneMember*> members;
        memberPointers(members);
        for (int i = 0; i < members.count(); ++i) {
            auto* member = dynamic_cast<Object*>(members[i]);
            if (member == nullptr) continue;
            if (member->needsRebuild(quality)) member->rebuild(quality);
            // When the cluster is not in the scene's list there is no position to move members to;
            // they are still rebuilt.
            if (p < 0) continue;
            Object* detached = sx->detachObject(member->name());
            if (detached != nullptr) sx->insertObject(detached, p + i);
        }
    }
    ObjectC::rebuild(quality);

    if (hasChangeBits(kResimulateCloth)) {
        // The cloth is placed where the flag stands at each frame: a track that does not move
        // the flag leaves it at its own placement, not at the origin the members were built at.
        localTransform() = saved;
        // The bit kResimulateCloth is still set during the pre-roll, and without this mark setTime
        // could return early and leave the cloth unstepped.
        resimulating_ = true;
        unit_->recordAndPreRoll(*this);
        resimulating_ = false;
        clearChangeBits(kResimulateCloth);
    }
    if (plane != nullptr) {
        // The cloth is copied after the plane's own rebuild, which would otherwise overwrite it.
        // Normals follow from the new positions, and the port is stamped last, when the mesh is
        // complete.
        if (PackedObjDB* mesh = plane->dynGeometry(quality, nullptr)) {
            unit_->copyInto(*mesh, saved.copy().matrix());
            mesh->computeNormals(180.0, false);
            if (OutputPort* port = plane->dynGeometryPort(quality)) port->stamp();
        }
        clearChangeBits(kResimulateCloth);
        ObjectC::addDirtyBits(ObjectChange::boundsStale);
        plane->advanceChangeCounter();
    }
    // Needed even after the restore above, which happens only when the cloth is resimulated.
    localTransform() = saved;
    advanceChangeCounter();
    unit_->handToManager();
    return 0;
}

// --- member class ---

void registerFlagClusterClass() {
    MemberClass c;
    c.create = [](Scene* scene, const char* name) -> SceneMember* {
        // Returning null without a maker keeps the constructor's check from failing.
        return flagClothMaker() != nullptr ? new FlagCluster(scene, name) : nullptr;
    };
    c.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        auto* from = dynamic_cast<FlagCluster*>(source);
        return from != nullptr ? new FlagCluster(scene, newName, *from) : nullptr;
    };
    c.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        auto* from = dynamic_cast<FlagCluster*>(source);
        return from != nullptr ? new FlagCluster(scene, *from, mode) : nullptr;
    };
    c.assign = [](SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
        auto* to = dynamic_cast<FlagCluster*>(target);
        auto* from = dynamic_cast<FlagCluster*>(source);
        // Both sides must be flags; otherwise nothing is changed and -1 is returned. The merge
        // mode plays no part in an assignment.
        if (to == nullptr || from == nullptr) return -1;
        to->assignFrom(*from);
        return 0;
    };
    MemberClassRegistry::instance().registerClass(kFlagClusterToken, c);
}
