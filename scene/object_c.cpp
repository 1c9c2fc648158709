/*
 * Implements a scene object that groups other objects by name: it saves and reloads its list as
 * text commands, renames members with itself, merges their boxes and deletes them at its end.
 * Commands reach the reader functions at the top, which call the cluster's setters, and
 * writeCommands emits matching keywords. Change bits drive the geometry side: needsRebuild tests
 * them, rebuild replaces them and raises boundsStale, and localBounds then has updateBounds
 * measure the members again. Marking, rebuild tests and box updates share the walking_ flag, which
 * must be tested before a WalkGuard takes it.
 */
#include "scene/object_c.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/root.h"
#include "scene/scene.h"

namespace object_c_detail {

// The downcast is unchecked, so these readers may only be registered for objects that really are
// an ObjectC.
ObjectC* clusterOf(CommandEnabler* self) {
    return static_cast<ObjectC*>(self);
}

// Restores the walk guard however the walk ends.
class WalkGuard {
  public:
    // The destructor writes false, not the earlier value. A second guard on the same flag would
    // therefore clear it while the outer walk still runs, which is why callers test the flag
    // before creating one.
    explicit WalkGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~WalkGuard() { flag_ = false; }
    // A copy would clear the flag when it went out of scope, ahead of the walk it was copied from.
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

  private:
    bool& flag_;
};

int readClusterType(CommandIO* io, CommandEnabler* self) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    // Exact comparison: "flag" reads as None.
    clusterOf(self)->setClusterType(std::strcmp(token, "Flag") == 0 ? kClusterFlag : kClusterNone);
    return 0;
}

int readHardShadingAngle(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    clusterOf(self)->setHardShadingAngle(value, false);
    return 0;
}

int readSelected(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    ObjectC* cluster = clusterOf(self);
    // Only a nonzero value acts: "selected 0" is read and leaves the selection as it is.
    if (value != 0 && cluster->scene() != nullptr) {
        cluster->scene()->addToSelection(cluster, true, true, true);
    }
    return 0;
}

// Expects a part index and then a material name. A name that the scene does not know leaves the
// stacks unchanged and still counts as success, so a material has to exist before the cluster that
// refers to it is read.
int readMaterial(CommandIO* io, CommandEnabler* self) {
    int part = 0;
    if (io->readOnOff(&part) != 0) return -1;
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, CommandIO::kTokenMax) != 0) return -1;
    // An object has six parts; any other index would grow the sets without bound.
    if (part < 0 || part > kMaxPartIndex) return -1;
    sanitizeMemberName(name);
    ObjectC* cluster = clusterOf(self);
    cluster->setMaterialByName(part, name, true);
    SceneMember* material =
        cluster->scene() != nullptr ? cluster->scene()->findMaterial(name) : nullptr;
    if (material != nullptr) {
        // This replaces the whole front stack of the part, including what setMaterialByName has
        // just put there. The temporary stack lives until the end of the statement, which is
        // enough because setMaterialStack stores a clone.
        cluster->setMaterialStack(part, makeSingleMaterialStack(material).get(), true);
    }
    return 0;
}

// Converts on reading and stores into the same field as smoothnessPreview, so whichever of the two
// keywords comes later wins. writeCommands emits only the smoothness form.
int readFlatPreview(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    clusterOf(self)->setSmoothnessPreview(smoothnessFromFlatness(value, 20.0));
    return 0;
}

int readFlatRender(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    clusterOf(self)->setSmoothnessRender(smoothnessFromFlatness(value, 50.0));
    return 0;
}

int readSmoothnessPreview(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    clusterOf(self)->setSmoothnessPreview(value);
    return 0;
}

int readSmoothnessRender(CommandIO* io, CommandEnabler* self) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    clusterOf(self)->setSmoothnessRender(value);
    return 0;
}

// Old mapping keywords: read and ignored.
int skipOnOff(CommandIO* io, CommandEnabler* /*self*/) {
    int value = 0;
    return io->readOnOff(&value) != 0 ? -1 : 0;
}

// The skip functions must consume exactly the arguments of their keyword. Anything left unread
// would be taken for the next keyword.
int skipToken(CommandIO* io, CommandEnabler* /*self*/) {
    char token[CommandIO::kTokenMax];
    return io->readToken(token, CommandIO::kTokenMax) != 0 ? -1 : 0;
}

int skipVector3(CommandIO* io, CommandEnabler* /*self*/) {
    double values[3] = {0.0, 0.0, 0.0};
    return io->readVector3(values) != 0 ? -1 : 0;
}

int readMemberObject(CommandIO* io, CommandEnabler* self) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    // A refused name is reported and skipped; the rest of the cluster still loads.
    ObjectC* cluster = clusterOf(self);
    // addMember has already put its own warning into commandErrorText; this one overwrites it to
    // add the byte position. Returning 0 afterwards is what lets loading go on.
    if (cluster->addMember(token) != 0) {
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Warning: Ignoring member <<%.80s>> of cluster <<%.80s>> at byte %d: it is "
                      "the cluster or lies above it.",
                      token, cluster->name(), io->bytePosition());
    }
    return 0;
}

void markSet(MaterialSet& set) {
    for (int i = 0; i < set.count(); ++i) {
        PartMaterialStack* stack = set.at(i);
        if (stack != nullptr) stack->markMaterials();
    }
}

}  // namespace object_c_detail

// Maps three ranges that do not join up. A flatness of 0.5 gives (1 / 0.5 - 1) * 2.222222 + 15 =
// 17.222222, anything from 1 up to but not including 5 gives 10, and 7 gives (10 - 7) * 1.1111111,
// about 3.33.
double smoothnessFromFlatness(double flatness, double fallback) {
    double s = 0.0;
    if (flatness < 1.0) {
        const float v = static_cast<float>(flatness);
        // A flatness of 0 would make the smoothness infinite.
        if (v == 0.0f) return fallback;
        s = static_cast<double>(1.0f / v - 1.0f) * 2.222222 + 15.0;
        // The division is done in float, so a tiny flatness such as 1e-40 overflows to infinity
        // even though it passed the zero test.
        if (!std::isfinite(s) || s < 0.0) s = fallback;
    } else if (flatness < 5.0) {
        s = 10.0;
    } else if (flatness >= 5.0) {
        // The line falls to 0 at a flatness of 10 and is negative beyond it: 12 would give about
        // -2.2, so the fallback is used. The condition is spelled out rather than left as a plain
        // else so that a NaN, which fails all three comparisons, reaches the last branch.
        s = (10.0 - flatness) * 1.1111111;
        if (s < 0.0) s = fallback;
    } else {
        s = fallback;  // not a number
    }
    return s;
}

// --- construction ---

ObjectC::ObjectC(Scene* scene, const char* name) : Object(scene, name) {
    setUpCluster();
    setHardShadingAngleField(-1.0);
    clearChangeBits(~0u);
    // With geometrySettings set, the first needsRebuild answers true, and boundsStale makes the
    // first localBounds measure the members instead of returning the empty cache.
    addDirtyBits(ObjectChange::geometrySettings | ObjectChange::boundsStale);
    std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
    NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
    stack->setMaterialAt(0, NameHandle(table, kDefaultMaterialName));
    // The clone has to be taken before the move, which leaves stack null. The front and display
    // sets each own a separate stack for part 0; the back sets start empty.
    displayFrontSet_.append(stack->clone());
    frontSet_.append(std::move(stack));
}

// The member list stays empty on purpose of ownership: a cluster deletes its members, so two
// clusters with the same list would both claim them. The cached box is not copied either, hence
// boundsStale on top of the source's bits.
ObjectC::ObjectC(Scene* scene, const char* newName, const ObjectC& source)
    : Object(scene, newName, source) {
    setUpCluster();
    clearChangeBits(~0u);
    addDirtyBits(source.changeMask() | ObjectChange::boundsStale);
    setHardShadingAngleField(source.hardShadingAngle());
    if (source.scene() == scene) {
        frontSet_ = source.frontSet_;
        backSet_ = source.backSet_;
        displayFrontSet_ = source.displayFrontSet_;
        displayBackSet_ = source.displayBackSet_;
    } else {
        // The material names go into this scene's table: handles into the source's would outlive
        // it when that scene goes first.
        copySetsFrom(source, scene, 5);
    }
}

ObjectC::ObjectC(Scene* scene, const ObjectC& source, MergeMode mode)
    : Object(scene, source, mode) {
    setUpCluster();
    clearChangeBits(~0u);
    addDirtyBits(source.changeMask() | ObjectChange::geometrySettings | ObjectChange::boundsStale);
    setHardShadingAngleField(source.hardShadingAngle());
    copySetsFrom(source, scene, mode);
}

void ObjectC::setUpCluster() {
    boundsCache_ = Box3();
    registerCommands();
    // Subkind 3 is what the destructor checks before it casts a member to ObjectC, so no object of
    // another class may carry this value.
    setSubkind(3);
    clusterType_ = kClusterNone;
    changeCounter_ = 1;
    localTransform().setTransformOrder("trs");
}

ObjectC::~ObjectC() {
    // Must be set before the first delete. If A lists B and B lists A, deleting A deletes B, whose
    // destructor finds A with destroying_ set and passes over it.
    destroying_ = true;
    Root* root = scene() != nullptr ? scene()->root() : nullptr;
    // The loop runs over a copy, so a change to members_ while a member is being deleted cannot
    // disturb the iteration.
    const DynArray<NameHandle> members = members_;
    for (const NameHandle& handle : members) {
        // Only member objects are owned: a cluster never deletes the Root, a material or itself,
        // nor a cluster whose destructor is already running.
        Object* member = memberObject(handle);
        if (member == nullptr) continue;
        if (member->subkind() == 3 && static_cast<ObjectC*>(member)->destroying_) continue;
        // The member is moved under the Root while it is still whole. Without a scene or a Root
        // this step is skipped and the member is deleted all the same.
        if (root != nullptr) member->setParentByName(root->name());
        delete member;
    }
}

// One table serves all clusters. It is built on the first call, and commandTable hands it out.
NameTable& ObjectC::clusterTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Adds the cluster's keywords to those of Object. A keyword that writeCommands emits has to be
// registered here or in the base, or a saved cluster could not be read back.
void ObjectC::registerCommands() {
    using namespace object_c_detail;
    Object::registerCommands();
    registerCommand("clusterType", readClusterType);
    registerCommand("hardShadingAngle", readHardShadingAngle);
    registerCommand("hasFragments", readHasFragments);
    registerCommand("isFragment", readIsFragment);
    registerCommand("animateFragments", readAnimateFragments);
    registerCommand("selected", readSelected);
    registerCommand("material", readMaterial);
    registerCommand("flatPreview", readFlatPreview);
    registerCommand("flatRender", readFlatRender);
    registerCommand("smoothnessPreview", readSmoothnessPreview);
    registerCommand("smoothnessRender", readSmoothnessRender);
    registerCommand("mapAutoFit", skipOnOff);
    registerCommand("mapType", skipToken);
    registerCommand("mapScale", skipVector3);
    registerCommand("mapPosition", skipVector3);
    registerCommand("mapRotation", skipVector3);
    registerCommand("mapRepeatX", skipOnOff);
    registerCommand("mapRepeatY", skipOnOff);
    registerCommand("mapMirrorX", skipOnOff);
    registerCommand("mapMirrorY", skipOnOff);
    registerCommand("mapProportional", skipOnOff);
    registerCommand("object", readMemberObject);
}

void ObjectC::copySetsFrom(const ObjectC& source, Scene* resolveIn, MergeMode mode) {
    const MaterialSet* from[4] = {&source.frontSet_, &source.backSet_, &source.displayFrontSet_,
                                  &source.displayBackSet_};
    // Both arrays list the sets in the same order, because the loop pairs them by index.
    MaterialSet* to[4] = {&frontSet_, &backSet_, &displayFrontSet_, &displayBackSet_};
    for (int s = 0; s < 4; ++s) {
        // Copied first, so that the source may be this cluster's own sets.
        MaterialSet fresh;
        for (int i = 0; i < from[s]->count(); ++i) {
            std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
            const PartMaterialStack* sourceStack = from[s]->at(i);
            // A missing source stack still leaves a new stack at this index, so the parts after it
            // keep their numbers.
            if (sourceStack != nullptr) stack->copyFrom(resolveIn, *sourceStack, mode);
            fresh.append(std::move(stack));
        }
        *to[s] = std::move(fresh);
    }
}

// Takes over settings, materials and change bits but not the member list, so the box has to be
// measured again from this cluster's own members. The bits are cleared after assignObject, which
// discards whatever that call may have set in favour of the other cluster's mask.
ObjectC& ObjectC::assignClusterWith(const ObjectC& other, MergeMode mode) {
    if (&other == this) return *this;
    assignObject(other);
    clusterType_ = other.clusterType_;
    clearChangeBits(~0u);
    addDirtyBits(other.changeMask() | ObjectChange::boundsStale);
    copySetsFrom(other, scene(), mode);
    setHardShadingAngleField(other.hardShadingAngle());
    advanceChangeCounter();
    return *this;
}

ObjectC& ObjectC::assignCluster(const ObjectC& other) {
    return assignClusterWith(other, 0);
}

ObjectC& ObjectC::assignClusterShared(const ObjectC& other) {
    return assignClusterWith(other, 1);
}

void ObjectC::advanceChangeCounter() {
    // Unsigned addition would wrap from the maximum to 0, so the step after the maximum goes to 1.
    changeCounter_ =
        changeCounter_ == std::numeric_limits<uint64_t>::max() ? 1 : changeCounter_ + 1;
}

// --- members ---

Object* ObjectC::memberObject(const NameHandle& handle) const {
    // Filtering out the cluster itself keeps the destructor, needsRebuild and updateBounds from
    // acting on this object as its own member.
    Object* object = asObject(static_cast<SceneMember*>(handle.target()));
    return object == this ? nullptr : object;
}

// Looks the name up through a handle, refuses the cluster and the nodes above it, and appends the
// rest. A name without a target yet can only be compared with the cluster's own name; if that
// object later turns out to lead back here, the walking_ flag stops the walks.
int ObjectC::addMember(const char* name) {
    if (name == nullptr) return -1;
    NameTable* table = scene() != nullptr ? scene()->nameTable() : nullptr;
    NameHandle handle(table, name);
    auto* target = static_cast<SceneMember*>(handle.target());
    const bool self = std::strcmp(handle.name(), this->name()) == 0;
    // The cast to DAGNode is valid only for these four kinds. Other members, such as a material,
    // give a null node and skip the ancestor test.
    DAGNode* node =
        target != nullptr &&
                (target->typeId() == kMemberObject || target->typeId() == kMemberGroup ||
                 target->typeId() == kMemberRoot || target->typeId() == kMemberNode)
            ? static_cast<DAGNode*>(target)
            : nullptr;
    // Owning itself or a node above it would make the cluster delete itself.
    if (self || (node != nullptr && node->isSelfOrAncestorOf(this))) {
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Warning: Ignoring member <<%.80s>> of cluster <<%.80s>>: it is the cluster "
                      "or lies above it.",
                      handle.name(), this->name());
        return -1;
    }
    members_.append(handle);
    return 0;
}

void ObjectC::memberPointers(DynArray<SceneMember*>& list) const {
    // Entries without a target are kept as null, so position i in the result matches position i of
    // memberList. Unlike memberObject, this does not filter by kind.
    list.setCount(0);
    for (const NameHandle& handle : members_)
        list.append(static_cast<SceneMember*>(handle.target()));
}

// --- writing and renaming ---

int ObjectC::writeCommands(CommandIO* io) {
    const int result = Object::writeCommands(io);
    if (result != 0) return result;
    // The spelling must match what readClusterType compares against, including the capital letter.
    io->printLine("clusterType \"%s\"\n", clusterType_ == kClusterFlag ? "Flag" : "None");
    io->printLine("selected %d\n", isSelected() ? 1 : 0);
    io->printLine("smoothnessPreview %f\n", smoothnessPreview());
    io->printLine("smoothnessRender %f\n", smoothnessRender());
    // Only the front set is written here. A null stack is left out, but the others keep their own
    // index i.
    for (int i = 0; i < frontSet_.count(); ++i) {
        PartMaterialStack* stack = frontSet_.at(i);
        if (stack != nullptr) stack->writeIndexedObject(io, i);
    }
    for (const NameHandle& handle : members_)
        io->printLine("object %s\n", CommandIO::quoted(handle.name()).c_str());
    return 0;
}

// Swaps the prefix of the member names and then renames the cluster. Going from "Sim" to "Cape"
// turns a member "Sim Flag" into "Cape Flag": n is 3, and the text from position 3 on is kept.
// Without a name table or an own name entry, the base class does the work and members are left
// alone.
void ObjectC::setName(const char* newName) {
    NameTable* table = scene() != nullptr ? scene()->nameTable() : nullptr;
    if (table == nullptr || nameHandle().isEmpty()) {
        Object::setName(newName);
        return;
    }
    char fresh[NameEntry::kMaxName + 1];
    NameTable::cutName(newName != nullptr ? newName : "", fresh);
    sanitizeMemberName(fresh);
    // A copy of the old name, since the loop needs its text throughout. The comparison below uses
    // the cut and sanitized new name, so a request that ends up as the current name changes
    // nothing.
    const std::string old = name();
    if (old == fresh) return;
    const size_t n = old.size();
    for (const NameHandle& handle : members_) {
        SceneMember* member = scene()->findObject(handle.name());
        if (member == nullptr || member == this) continue;
        const char* memberName = member->name();
        // A member whose name lacks the old prefix is reported and keeps its name; the remaining
        // members and the cluster are still renamed.
        if (std::strncmp(memberName, old.c_str(), n) != 0) {
            std::string alert = "\rSerious error during object rename:\r\rCurr: '";
            alert += memberName;
            alert += "'\rNew Prefix: '";
            alert += fresh;
            alert += "'";
            alertMessage(alert.c_str());
            continue;
        }
        char composed[NameEntry::kMaxName + 1];
        NameTable::cutName((std::string(fresh) + (memberName + n)).c_str(), composed);
        // The composed name may belong to another member already (or be cut into one): a name entry
        // must never hold two members.
        auto heldByOther = [&] {
            // The lambda reads composed by reference, so the second call below tests the name that
            // makeUniqueNameInPlace has put there.
            NameEntry* existing = table->find(composed);
            return existing != nullptr && existing->value != nullptr && existing->value != member;
        };
        if (heldByOther()) scene()->makeUniqueNameInPlace(composed);
        if (heldByOther()) continue;  // internal names are never renumbered: keep the old name
        // Has to come before the rename, while memberName still gives the name being freed.
        scene()->noteNameFreed(memberName);
        table->rename(member->nameHandle().entry(), composed);
    }
    scene()->noteNameFreed(name());
    table->rename(nameHandle().entry(), fresh);
    nameHandle().resolve();
}

// --- marking, bounds and rebuilds ---

void ObjectC::markWithDependencies() {
    // The cluster and its four material sets are marked before the walking_ test, so re-entry
    // through a member only cuts off the walk over the members.
    setMarked(1);
    object_c_detail::markSet(frontSet_);
    object_c_detail::markSet(backSet_);
    object_c_detail::markSet(displayFrontSet_);
    object_c_detail::markSet(displayBackSet_);
    if (walking_) return;
    object_c_detail::WalkGuard guard(walking_);
    for (const NameHandle& handle : members_) {
        auto* member = static_cast<SceneMember*>(handle.target());
        // This uses the raw target rather than memberObject, so members that are not objects are
        // marked too.
        if (member != nullptr && member != this) member->markWithDependencies();
    }
}

void ObjectC::localBounds(Box3& out, int quality) {
    // The quality matters only when the box is stale; otherwise the one cached box is returned for
    // any quality.
    if (hasChangeBits(ObjectChange::boundsStale)) updateBounds(quality);
    out = boundsCache_;
}

void ObjectC::boundsAtQuality(Box3& out, int quality) {
    localBounds(out, quality);
}

// Prefers the requested quality, then the other one if that is up to date. When both need a
// rebuild the answer is Preview, so the result does not promise that the geometry is current.
int ObjectC::availableQuality(int quality) {
    if (!needsRebuild(quality)) return quality;
    const int alternative = quality != kQualityRender ? kQualityRender : kQualityPreview;
    return !needsRebuild(alternative) ? alternative : kQualityPreview;
}

// The return value is null on success as well as on failure. The difference shows in stampOut,
// which is written only after a successful or unneeded rebuild.
PackedObjDB* ObjectC::geometryAt(int quality, uint64_t* stampOut) {
    if (needsRebuild(quality) && rebuild(quality) != 0) return nullptr;
    if (stampOut != nullptr) *stampOut = changeCounter_;
    return nullptr;
}

bool ObjectC::needsRebuild(int quality) {
    // The cluster's own bits and handles are checked before walking_, so they count even when a
    // member asks back during a walk.
    if (hasChangeBits(ObjectChange::geometrySettings)) return true;
    if (qualityMismatch(quality, changeMask())) return true;
    for (const NameHandle& handle : members_) {
        // A handle without a target counts as stale. rebuild does not touch the handles, so this
        // stays true until the name has a target.
        if (handle.target() == nullptr) return true;
    }
    if (walking_) return false;
    object_c_detail::WalkGuard guard(walking_);
    for (const NameHandle& handle : members_) {
        Object* member = memberObject(handle);
        if (member != nullptr && member->needsRebuild(quality)) return true;
    }
    return false;
}

// Measures nothing itself: it drops geometrySettings, records in renderBuild whether the build was
// for a nonzero quality, and sets boundsStale so that the next localBounds does the work.
int ObjectC::rebuild(int quality) {
    uint32_t mask = changeMask() & ~ObjectChange::geometrySettings;
    mask |= ObjectChange::boundsStale | ObjectChange::worldMatrix;
    if (quality != 0) {
        mask |= ObjectChange::renderBuild;
    } else {
        mask &= ~ObjectChange::renderBuild;
    }
    // The bits are cleared first because addDirtyBits adds to the mask and could not remove
    // geometrySettings or renderBuild.
    clearChangeBits(~0u);
    addDirtyBits(mask);
    advanceChangeCounter();
    return 0;
}

int ObjectC::updateBounds(int quality) {
    if (walking_) return 0;
    // Runs before the guard is taken: with walking_ already set, needsRebuild would return before
    // asking the members. If an overriding rebuild fails, the old box and its stale bit both stay.
    if (needsRebuild(quality) && rebuild(quality) != 0) return 0;
    object_c_detail::WalkGuard guard(walking_);
    Box3 box;
    for (const NameHandle& handle : members_) {
        Object* member = memberObject(handle);
        if (member == nullptr) continue;
        // The member's box is refreshed before it is read. A member cluster that leads back here
        // gets the box of the last completed update, because boundsCache_ is replaced only after
        // the loop.
        member->updateBounds(quality);
        Box3 memberBox;
        member->localBounds(memberBox, quality);
        growByCorners(box, memberBox, member->localTransform().matrix());
    }
    boundsCache_ = box;
    clearChangeBits(ObjectChange::boundsStale);
    return 0;
}

// --- materials ---

void ObjectC::collectMaterialNames(DynArray<NameHandle>& list, bool front) {
    list = DynArray<NameHandle>(0, 10);
    MaterialSet& set = materialSet(front);
    for (int i = 0; i < set.count(); ++i) {
        const PartMaterialStack* stack = set.at(i);
        if (stack != nullptr) stack->collectMaterialNames(list);
    }
}

bool ObjectC::hasSameMaterials(int mode, Object* other) {
    if (mode != 1 || other == nullptr || other->subkind() != 3) return false;
    for (bool front : {true, false}) {
        MaterialSet& mine = materialSet(front);
        MaterialSet& theirs = other->materialSet(front);
        // Compares up to the longer set. With 1 part against 3, parts 1 and 2 exist on one side
        // only and must hold the default material for the clusters to match.
        const int n = mine.count() > theirs.count() ? mine.count() : theirs.count();
        for (int i = 0; i < n; ++i) {
            const PartMaterialStack* a = mine.at(i);
            const PartMaterialStack* b = theirs.at(i);
            if (a != nullptr && b != nullptr) {
                if (!a->equals(*b)) return false;
            } else {
                const PartMaterialStack* only = a != nullptr ? a : b;
                if (only != nullptr && !only->isDefaultMaterial()) return false;
            }
        }
    }
    return true;
}

void ObjectC::resetMaterials() {
    for (int i = 0; i < frontSet_.count(); ++i)
        setMaterialByName(i, kDefaultMaterialName, true);
    for (int i = 0; i < backSet_.count(); ++i)
        setMaterialByName(i, kDefaultMaterialName, false);
}

// An unknown or null name leaves the stacks as they are, yet connectPorts and updateSettings still
// run.
void ObjectC::setMaterialByName(int part, const char* name, bool front) {
    SceneMember* material =
        scene() != nullptr && name != nullptr ? scene()->findMaterial(name) : nullptr;
    if (material != nullptr) {
        PartMaterialStack* existing = existingMaterialStack(part, true);
        if (existing != nullptr) {
            existing->setMaterialAt(0, material->nameHandle());
        } else {
            setMaterialStack(part, makeSingleMaterialStack(material).get(), front);
        }
    }
    connectPorts();
    updateSettings();
}

PartMaterialStack* ObjectC::materialStackOfElement(int element, bool front, int quality) {
    MaterialSet& set = materialSet(front);
    if (set.isEmpty()) return nullptr;
    // This class maps every element to part 0, but elementPart is virtual, so a derived cluster
    // can pick another part here.
    const int index = elementPart(element, front, effectiveQuality(quality));
    return set.at(index);
}
