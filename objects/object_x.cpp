/*
 * Builds a scene object's mesh from two other scene members, a face profile and a style, which it
 * holds as name handles and resolves again at each use, so either can turn out to be missing. The
 * mesh comes out of groups of ports, one group per quality, made when a quality is first asked for
 * and wired to the face and style at that moment. A typical change edits a handle, the style or a
 * meshing value, then rewires the links it affects and pushes the settings to the ports. Copying
 * and assigning first settle whether face and style are shared, overwritten or duplicated, judged
 * by the mode and by whether both objects live in one scene, and only then wire the ports.
 */
#include "objects/object_x.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/name_table.h"
#include "objects/builtin_shapes.h"
#include "objects/object_file_keywords.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "scene/member_class_registry.h"
#include "scene/scene.h"
#include "scene/text_block_interface.h"

namespace object_x_detail {

// Turns a name handle into the member it stands for. A name without a member and a member of
// another class both give null, so callers test for null and need no separate class check.
template <typename T>
T* resolveAs(const NameHandle& name) {
    if (name.isEmpty()) return nullptr;
    return dynamic_cast<T*>(static_cast<SceneMember*>(name.target()));
}

}  // namespace object_x_detail

// --- construction ---

ObjectX::ObjectX(Scene* scene, const char* name)
    : Object(scene, name, OwnPorts::kPerQualityOnFirstUse) {
    // Face and style are still empty handles here; the object can exist without them until setFace
    // and setStyle are called.
    finishConstruction();
}

ObjectX::ObjectX(Scene* scene, const char* newName, const ObjectX& source)
    : Object(scene, newName, source, OwnPorts::kPerQualityOnFirstUse) {
    if (source.scene() == scene) {
        // Within one scene the copy shares the source's face and style, so a later edit of either
        // shows in both objects.
        face_ = source.face_;
        style_ = source.style_;
    } else {
        // The names go into this scene's table: handles into the source's would outlive it when
        // that scene goes first.
        if (!source.face_.isEmpty()) face_ = internName(source.face_.name());
        if (!source.style_.isEmpty()) style_ = internName(source.style_.name());
    }
    // The meshing values are copied before finishConstruction, which pushes the settings to the
    // ports.
    copyMeshingFrom(source);
    finishConstruction();
}

ObjectX::ObjectX(Scene* scene, const ObjectX& source, MergeMode mode)
    : Object(scene, source, mode, OwnPorts::kPerQualityOnFirstUse) {
    // In mode 5 between two scenes neither branch sets a handle: the copy starts without face and
    // style.
    if (mode == 5) {
        // A copy without its members: within one scene it refers to the same ones.
        if (scene == source.scene()) {
            face_ = source.face_;
            style_ = source.style_;
        }
    } else {
        face_ = carryFace(source, mode);
        style_ = carryStyle(source, mode);
    }
    copyMeshingFrom(source);
    // Needs face_ in place, because the character index is stored in the face profile and not in
    // the object.
    carryTextCharacter(source);
    finishConstruction();
}

ObjectX::~ObjectX() {
    // The record is borrowed from an ElementInterp port, which goes first.
    shadingRecord_ = nullptr;
}

// The shared tail of the three constructors, to be run once face, style and meshing values are
// set. constructed_ goes up first: until then makePortOnFirstUse answers null and newly made port
// groups are left unwired.
void ObjectX::finishConstruction() {
    constructed_ = true;
    setSubkind(2);
    registerCommands();
    clearChangeBits(~0u);
    addDirtyBits(0x7);
    rewirePorts();
    pushPortSettings();
}

// Returns the building ports of a quality, making them on the first call. ports.face doubles as
// the sign that the group exists, and since it is filled first, a call that comes back here during
// the wiring below gets the group and does not make a second one.
ObjectX::QualityPorts& ObjectX::madePorts(int quality) {
    QualityPorts& ports = qualityPorts_[slotOf(quality)];
    if (ports.face != nullptr) return ports;
    // The names are formed from the quality the slot stands for, not from the argument, so that
    // one slot has one set of port names.
    const int q = kSlotQualities[slotOf(quality)];
    ports.face = std::make_unique<FacePort>(QualityPortName(q, "Face").c_str(), this);
    ports.frontBack = std::make_unique<FrontBackGeometryPort>(
        QualityPortName(q, "FrontBackGeometry").c_str(), this);
    ports.geometry = std::make_unique<GeometryPort>(QualityPortName(q, "Geometry").c_str(), this);
    ports.dyn =
        std::make_unique<Object::ObjectDynPort>(QualityPortName(q, "DynGeometry").c_str(), this);
    // Wired and asked as they would have been all along: the requests are the object's now.
    if (constructed_) {
        rewireQuality(q);
        pushQualitySettings(q);
    }
    return ports;
}

// Adds the ports that show the mesh to those that build it, making the building group first when
// it is missing. Here ports.interp is the sign that the work is done.
ObjectX::QualityPorts& ObjectX::madeShowingPorts(int quality) {
    QualityPorts& ports = madePorts(quality);
    if (ports.interp != nullptr) return ports;
    const int q = kSlotQualities[slotOf(quality)];
    createOwnPortsOfQuality(q);
    ports.interp =
        std::make_unique<ElementInterpPort>(QualityPortName(q, "ElementInterp").c_str(), this);
    if (constructed_) rewireShowing(q);
    return ports;
}

// Makes the group that a port name belongs to and returns the port. The name is split into quality
// prefix and kind: "Preview2DBounds" leaves "Bounds" after "Preview2D", which is in kShowing, so
// the showing group of that quality is made. A name that fits no prefix and kind gives null, and
// so does one whose group already exists.
OutputPort* ObjectX::makePortOnFirstUse(const char* portName) {
    if (!constructed_) return nullptr;
    static constexpr const char* kBuilding[] = {"Face", "FrontBackGeometry", "Geometry",
                                                "DynGeometry"};
    static constexpr const char* kShowing[] = {"Bounds",      "DisplayGeometry", "WorldVertex",
                                               "WorldNormal", "Gradients",       "ElementInterp"};
    const auto named = [portName](const char* const* kinds, size_t count, size_t length) {
        for (size_t k = 0; k < count; ++k) {
            if (std::strcmp(portName + length, kinds[k]) == 0) return true;
        }
        return false;
    };
    // The longest prefix first: "Preview2D" before "Preview". A group already made lacks the
    // port for good (an object without the port factory has no factory ports).
    for (int q : {kQualityPreview2D, kQualityPreview, kQualityRender}) {
        const char* prefix = qualityPortPrefix(q);
        const size_t length = std::strlen(prefix);
        if (std::strncmp(portName, prefix, length) != 0) continue;
        const QualityPorts& ports = qualityPorts_[slotOf(q)];
        if (ports.face == nullptr && named(kBuilding, std::size(kBuilding), length)) {
            madePorts(q);
            // The group's sign is set by now, so a lookup that misses and comes back here ends in
            // null instead of making the group again.
            return findPort(portName);
        }
        if (ports.interp == nullptr && named(kShowing, std::size(kShowing), length)) {
            madeShowingPorts(q);
            return findPort(portName);
        }
    }
    return nullptr;
}

// Copies the fields without telling the ports. The constructors and takeFrom push the settings
// afterwards, and a new caller has to do the same. The values need no mending, since the source
// holds them already mended.
void ObjectX::copyMeshingFrom(const ObjectX& source) {
    legacyFaceFlag_ = source.legacyFaceFlag_;
    meshingOn_ = source.meshingOn_;
    draftTile_ = source.draftTile_;
    bestTile_ = source.bestTile_;
    draftEdge_ = source.draftEdge_;
    bestEdge_ = source.bestEdge_;
}

ObjectX* ObjectX::cloneNamed(Scene* scene, const char* name, const ObjectX& source) {
    return new ObjectX(scene, name, source);
}

ObjectX* ObjectX::copyFrom(Scene* scene, const ObjectX& source, MergeMode mode) {
    return new ObjectX(scene, source, mode);
}

// Gives a handle in this object's scene, or an empty one without a name, scene or name table. The
// name need not have a member yet: such a handle resolves to null until one takes the name.
NameHandle ObjectX::internName(const char* name) const {
    if (name == nullptr || scene() == nullptr || scene()->nameTable() == nullptr)
        return NameHandle();
    return NameHandle(scene()->nameTable(), name);
}

// An entry can exist for a name that is merely referred to. Its value is then null, so null here
// means that no member has the name, not that the name is unknown to the table.
SceneMember* ObjectX::memberNamed(const char* name) const {
    if (name == nullptr || scene() == nullptr || scene()->nameTable() == nullptr) return nullptr;
    NameEntry* entry = scene()->nameTable()->find(name);
    return entry != nullptr ? static_cast<SceneMember*>(entry->value) : nullptr;
}

namespace object_x_detail {

// Copies through the registry by class name, so the member's actual class is kept. The handle is
// taken from the copy and not from the source, as the copy may have got another name; a failed
// copy gives an empty handle.
NameHandle copyMember(SceneMember* source, Scene* target, MergeMode mode) {
    SceneMember* copy =
        MemberClassRegistry::instance().copyFrom(source->className(), target, source, mode);
    return copy != nullptr ? copy->nameHandle() : NameHandle();
}

// Compares the exact class: a derived class does not count as the same, which matters because
// assignProfile runs the assignment of the source's class on the target.
bool sameClass(const SceneMember* a, const SceneMember* b) {
    return std::strcmp(a->className(), b->className()) == 0;
}

// Whether an extruded object of the profile's scene has it as its face.
bool isFaceOfAnObject(SceneMember* profile) {
    // The profile has to belong to a scene. Every object of that scene is looked at, so the cost
    // grows with the scene.
    Scene* scene = profile->scene();
    for (int i = 0; i < scene->objectCount(); ++i) {
        auto* object = dynamic_cast<ObjectX*>(scene->object(i));
        if (object != nullptr && object->faceProfile() == profile) return true;
    }
    return false;
}

// The profile takes the other's outline and settings by its class's own assignment.
void assignProfile(SceneMember* target, Profile* source) {
    // Callers check sameClass first, since the assignment is picked by the source's class name
    // alone. The automatic handles are worked out again afterwards from the new outline.
    MemberClassRegistry::instance().assign(source->className(), target, source, 0);
    if (auto* profile = dynamic_cast<Profile*>(target)) profile->updateAutoHandles();
}

}  // namespace object_x_detail

// Chooses the face of a copy made by merging. Modes 2 and 3 duplicate the profile in any case, and
// so does any mode when the name has no member here. Otherwise mode 0 shares it within one scene
// or overwrites the profile of that name in another, and the remaining modes refer to the existing
// name, except for a text character's profile, which is not shared.
NameHandle ObjectX::carryFace(const ObjectX& source, MergeMode mode) {
    using namespace object_x_detail;
    Profile* profile = source.faceProfile();
    if (profile == nullptr || scene() == nullptr) return NameHandle();
    const bool sameScene = scene() == source.scene();
    SceneMember* existing = memberNamed(profile->name());
    if (mode == 2 || mode == 3) return copyMember(profile, scene(), mode);
    if (mode == 0) {
        if (existing == nullptr) return copyMember(profile, scene(), 0);
        if (sameScene) return source.face_;
        if (!sameClass(existing, profile)) return copyMember(profile, scene(), 0);
        // Overwrites the profile this scene already has under the name, so other objects here that
        // use it change with it.
        assignProfile(existing, profile);
        return existing->nameHandle();
    }
    if (existing == nullptr) return copyMember(profile, scene(), mode);
    // Binds by name whatever the class of the member found. If that member is not a profile,
    // faceProfile() answers null.
    if (profile->kind() != kProfileT) return internName(profile->name());
    // A restore (mode 4) brings a character back with the outline it had: a same-named outline
    // that no object uses any more is that character's own, left behind when it was deleted.
    if (mode == 4 && sameClass(existing, profile) && !isFaceOfAnObject(existing)) {
        assignProfile(existing, profile);
        return existing->nameHandle();
    }
    // A character profile belongs to its own character: the copy gets a name free here and in
    // the source's scene. It is made as a new member (mode 1): in mode 4 it would take over the
    // name of the outline that stays with its object.
    char name[SceneMember::kMaxName + 1];
    std::snprintf(name, sizeof name, "%s", profile->name());
    scene()->makeUniqueNameInPlace(name);
    if (source.scene() != nullptr) source.scene()->makeUniqueNameInPlace(name);
    NameHandle copy = copyMember(profile, scene(), 1);
    auto* member = static_cast<SceneMember*>(copy.target());
    if (member == nullptr) return NameHandle();
    // The handle is asked for again after the rename, because `copy` was taken under the earlier
    // name.
    member->setName(name);
    return member->nameHandle();
}

// Chooses the style of a copy, much as carryFace does for the face. Without a member of that name
// here the style is copied; otherwise modes 1, 3 and 4 refer to the existing name, while mode 0
// shares the handle within a scene or overwrites the style of that name in another.
NameHandle ObjectX::carryStyle(const ObjectX& source, MergeMode mode) {
    using namespace object_x_detail;
    ObjectXStyle* s = source.style();
    if (s == nullptr || scene() == nullptr) return NameHandle();
    SceneMember* existing = memberNamed(s->name());
    // Lathe and noodle styles hold the object's own cross-section: never shared by a copy.
    const bool ownStyle = s->isLathe() || s->isNoodle();
    // Within one scene the name finds the source's own style, so a lathe or noodle object copied
    // there ends up with a style of its own, whatever the mode.
    if (mode == 2 || (ownStyle && existing != nullptr)) return copyMember(s, scene(), 2);
    // A copy into a scene that lacks the style (an undo snapshot, the clipboard, a restore) takes
    // the style as it is, under its own name, with the materials and bevels it names: each once,
    // and the scene's own of that name when it has one. Its own materials (mode 2) would turn one
    // material named by several parts into as many numbered copies, and a material another
    // member brought along first into a numbered copy of it (a lathe's style is copied whole
    // there too: no other object shares it).
    if (existing == nullptr) return copyMember(s, scene(), mode == 3 || mode == 4 ? 3 : 2);
    if (mode != 0) return internName(s->name());
    if (scene() == source.scene()) return source.style_;
    auto* target = dynamic_cast<ObjectXStyle*>(existing);
    if (target == nullptr) return copyMember(s, scene(), 2);
    // Writes into the style that is already here, so every object using it takes on the new
    // values.
    target->assignFrom(*s, 0);
    return target->nameHandle();
}

void ObjectX::carryTextCharacter(const ObjectX& source) {
    SceneMember* fromBlock = nullptr;
    SceneMember* toBlock = nullptr;
    // A character face may be without a block, so both the answer and the block are tested. The
    // index is taken over when source and copy each have a block and lie in different scenes.
    if (!source.textCharacterBlock(&fromBlock) || fromBlock == nullptr) return;
    // Within one scene the character itself would be duplicated in its block; that needs the
    // text block's own copy, so the copy keeps the index its face was made with.
    if (scene() == source.scene()) return;
    if (!textCharacterBlock(&toBlock) || toBlock == nullptr) return;
    setTextCharIndex(source.textCharIndex());
}

ObjectX& ObjectX::assignFrom(const ObjectX& source) {
    return takeFrom(source, false);
}

ObjectX& ObjectX::mergeFrom(const ObjectX& source) {
    return takeFrom(source, true);
}

// The common body of assigning and merging. A source without a face or style leaves this object's
// own in place. For a name this scene lacks, the member is copied; for one it has, merging refers
// to that name, while assigning shares the handle within a scene and overwrites or copies across
// scenes.
ObjectX& ObjectX::takeFrom(const ObjectX& source, bool merge) {
    using namespace object_x_detail;
    // Taking from itself would run the profile and style assignments with one object on both
    // sides.
    if (&source == this) return *this;
    Object::assignObject(source);
    const bool sameScene = scene() == source.scene();
    if (Profile* profile = source.faceProfile(); profile != nullptr && scene() != nullptr) {
        SceneMember* existing = memberNamed(profile->name());
        if (existing == nullptr) {
            face_ = copyMember(profile, scene(), merge ? 1 : 0);
            auto* copy = static_cast<SceneMember*>(face_.target());
            // References waiting for the name find the copy under exactly that name.
            if (merge && copy != nullptr && std::strcmp(copy->name(), profile->name()) != 0 &&
                memberNamed(profile->name()) == nullptr &&
                scene()->nameTable()->find(profile->name()) != nullptr) {
                copy->setName(profile->name());
                face_ = copy->nameHandle();
            }
        } else if (merge) {
            // A handle that already leads to the member is kept. Within one scene `existing` is
            // normally the source's profile itself, and the next test then keeps it from being
            // assigned to itself.
            if (existing != faceProfile()) face_ = internName(profile->name());
            if (existing != profile && sameClass(existing, profile))
                assignProfile(existing, profile);
        } else if (sameScene) {
            face_ = source.face_;
        } else if (sameClass(existing, profile)) {
            assignProfile(existing, profile);
            face_ = existing->nameHandle();
        } else {
            face_ = copyMember(profile, scene(), 0);
        }
    }
    if (ObjectXStyle* s = source.style(); s != nullptr && scene() != nullptr) {
        SceneMember* existing = memberNamed(s->name());
        auto* target = dynamic_cast<ObjectXStyle*>(existing);
        if (existing == nullptr) {
            style_ = copyMember(s, scene(), merge ? 1 : 0);
        } else if (merge) {
            // Merging takes the style that is here as it stands: unlike the face above, its
            // contents are not overwritten by the source's.
            style_ = internName(s->name());
        } else if (sameScene) {
            style_ = source.style_;
        } else if (target != nullptr) {
            target->assignFrom(*s, 0);
            style_ = target->nameHandle();
        } else {
            style_ = copyMember(s, scene(), 0);
        }
    }
    copyMeshingFrom(source);
    // Both handles may have changed, so the links are renewed before the settings are pushed
    // through them.
    rewirePorts();
    pushPortSettings();
    return *this;
}

// --- face and style ---

int ObjectX::setFace(const char* name) {
    // A name that finds no profile is still stored, and faceProfile() then answers null until a
    // profile of that name appears.
    face_ = internName(name != nullptr ? name : "");
    if (Profile* profile = faceProfile()) {
        if (InputProfile2* outline = profile->outline()) outline->normalizeCurves();
    }
    // Only the face inputs read the face; the rest of the wiring stands.
    for (int q : kSlotQualities) {
        // Qualities without ports are passed over, as madePorts wires them to the current face
        // when it makes them.
        if (hasPortsOf(q)) connectFaceInput(q);
    }
    return 0;
}

int ObjectX::setStyle(const char* name) {
    NameHandle wanted = internName(name != nullptr ? name : "");
    // Compares the members and not the names, so choosing the style already in use keeps the built
    // faces.
    if (object_x_detail::resolveAs<ObjectXStyle>(wanted) != style() || style_.isEmpty()) {
        style_ = wanted;
        invalidateFaces();
    }
    // A name that leads to no style falls back to the default one. That can be absent from the
    // scene too, which is why the methods here still test style() for null.
    if (style() == nullptr) style_ = internName("defaultObjXStyle");
    // The links among the object's own ports stand; those to the face and style follow.
    rewireStyleLinks();
    pushPortSettings();
    return 0;
}

Profile* ObjectX::faceProfile() const {
    return object_x_detail::resolveAs<Profile>(face_);
}

ObjectXStyle* ObjectX::style() const {
    return object_x_detail::resolveAs<ObjectXStyle>(style_);
}

bool ObjectX::isLathe() const {
    const ObjectXStyle* s = style();
    return s != nullptr && s->isLathe();
}

bool ObjectX::isNoodle() const {
    const ObjectXStyle* s = style();
    return s != nullptr && s->isNoodle();
}

// The profile a user edits as the object's outline: the style's perimeter for a lathe, the face
// for everything else, noodles included. A true isLathe() guarantees that style() is not null.
Profile* ObjectX::outlineProfile() const {
    if (isLathe()) return style()->perimProfile();
    return faceProfile();
}

// Marks the faces as out of date and also drops their stored output at once. Qualities that have
// no ports yet have nothing to drop.
int ObjectX::invalidateFaces() {
    for (QualityPorts& ports : qualityPorts_) {
        if (ports.face == nullptr) continue;
        ports.face->markDirty();
        ports.face->releaseOutput();
    }
    return 0;
}

// The kind is stored in the style, so objects sharing that style get it as well.
void ObjectX::setExtrusionStyle(int32_t kind) {
    if (ObjectXStyle* s = style()) s->setExtrusionStyle(kind);
    invalidateFaces();
}

void ObjectX::setLegacyFaceFlag(bool on) {
    legacyFaceFlag_ = on;
    invalidateFaces();
}

// --- text characters and conversion ---

bool ObjectX::isTextCharacter() const {
    const Profile* profile = faceProfile();
    return profile != nullptr && profile->kind() == kProfileT;
}

bool ObjectX::isEditable() const {
    return !isTextCharacter() && outlineProfile() != nullptr;
}

// The return value tells whether the face is a character profile, and blockOut tells which block
// it has. True with a null block is possible, so a caller that needs the block tests both.
bool ObjectX::textCharacterBlock(SceneMember** blockOut) const {
    const auto* face = dynamic_cast<const ProfileT*>(faceProfile());
    if (blockOut != nullptr) *blockOut = face != nullptr ? face->textBlock() : nullptr;
    return face != nullptr;
}

int ObjectX::textCharIndex() const {
    const auto* face = dynamic_cast<const ProfileT*>(faceProfile());
    return face != nullptr ? face->charIndex() : -1;
}

void ObjectX::setTextCharIndex(int index) {
    if (auto* face = dynamic_cast<ProfileT*>(faceProfile())) face->setCharIndex(index);
}

Profile* ObjectX::newOutlineProfile(const std::string& wanted) {
    if (scene() == nullptr) return nullptr;
    char name[SceneMember::kMaxName + 1];
    std::snprintf(name, sizeof name, "%s", wanted.c_str());
    // An entry without a member counts as taken too, so the new profile does not answer references
    // waiting for that name. The final name can differ from the wanted one, also by being cut to
    // kMaxName, so callers read it back from the profile.
    if (scene()->nameTable() != nullptr && scene()->nameTable()->find(name) != nullptr)
        scene()->makeUniqueNameInPlace(name);
    return new ProfileI(scene(), name);
}

void ObjectX::convertFaceToProfile() {
    if (!isTextCharacter() || scene() == nullptr) return;
    // The glyph's outline belongs to the old face, so it is copied into the new profile before
    // setFace lets go of that face.
    InputProfile2* glyph = faceProfile()->outline();
    // Built from the object's name before the rename below. An object "A" gives a profile
    // "Converted A" if that name is free, and the object then becomes a numbered variant of the
    // same text.
    const std::string wanted = std::string("Converted ") + name();
    Profile* profile = newOutlineProfile(wanted);
    if (glyph != nullptr && profile->profilePort() != nullptr)
        profile->profilePort()->setOutline(*glyph);
    setFace(profile->name());
    // The profile holds the plain name now, so the object takes a numbered variant.
    char renamed[SceneMember::kMaxName + 1];
    std::snprintf(renamed, sizeof renamed, "%s", wanted.c_str());
    scene()->makeUniqueNameInPlace(renamed);
    setName(renamed);
}

// Switches the style between standard and lathe and moves the outline along, so the drawn shape
// survives the change. Going to lathe, the old face becomes perimeter and hole profile and the
// object gets a new face; going back, a copy of the perimeter becomes the face and defaultBevel
// fills both profile places. Noodles are left alone.
void ObjectX::convertExtrusionKind(const char* defaultBevel) {
    ObjectXStyle* s = style();
    if (s == nullptr || s->isNoodle()) return;
    const std::string faceName = std::string(name()) + "-faceProfile";
    if (s->isStandard()) {
        Profile* face = faceProfile();
        // The name is taken while the face is still the old one; setFace below replaces it.
        const std::string crossSection = face != nullptr ? face->name() : "";
        setExtrusionStyle(kExtrusionLathe);
        s->setBuildAxis(kBuildAxisY);
        s->setPerimProfile(crossSection.c_str());
        s->setHoleProfile(crossSection.c_str());
        // The old face is changed in place, mirror included, because the style now refers to that
        // same profile by name.
        if (InputProfile2* outline = face != nullptr ? face->outline() : nullptr) {
            outline->mirror = 1;
            outline->makeAllCustom();
            face->updateAutoHandles();
        }
        Profile* circle = newOutlineProfile(faceName);
        setFace(circle->name());
        makeBuiltinShape(circle, 6, 50, 50);
    } else {
        Profile* perimeter = s->perimProfile();
        Profile* face = newOutlineProfile(faceName);
        InputProfile2* from = perimeter != nullptr ? perimeter->outline() : nullptr;
        if (from != nullptr && face->profilePort() != nullptr) {
            // Works on a local copy, so the perimeter profile keeps its own mirror setting and
            // points for whoever else uses it.
            InputProfile2 copy;
            copy.assign(*from);
            copy.mirror = 0;
            copy.makeAllCustom();
            face->profilePort()->setOutline(copy);
        }
        setFace(face->name());
        setExtrusionStyle(kExtrusionStandard);
        s->setBuildAxis(kBuildAxisZ);
        s->setPerimProfile(defaultBevel != nullptr ? defaultBevel : "");
        s->setHoleProfile(defaultBevel != nullptr ? defaultBevel : "");
    }
    rewirePorts();
    pushPortSettings();
}

// Looks at the first curve of the first shape and no further. A missing profile or outline counts
// as empty, but a blank text character does not, since having nothing to draw is normal for it.
bool ObjectX::hasEmptyOutline() {
    if (isTextCharacter() && memberTextCharIsBlank(this)) return false;
    Profile* profile = outlineProfile();
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    if (outline == nullptr || outline->shapes.count() == 0) return true;
    const CompositeCurve2& first = outline->shapes[0];
    return first.baseCurves.count() == 0 || first.baseCurves[0].points.count() == 0;
}

// Gives a text character a box based on the metrics of its text block instead of its mesh alone.
// Plain requests, objects that are not characters and characters without metrics go to the base
// class.
void ObjectX::boundsAroundPivot(Box3& out, Vector3& centreOut, bool plain) {
    SceneMember* block = nullptr;
    double width = 0.0;
    double baseY = 0.0;
    double shift = 0.0;
    const TextBlockInterface* text =
        !plain && textCharacterBlock(&block) ? asTextBlock(block) : nullptr;
    if (text == nullptr || !text->charMetrics(textCharIndex(), width, baseY, shift)) {
        Object::boundsAroundPivot(out, centreOut, plain);
        return;
    }
    // The preview mesh is measured whatever quality is on show, so the box does not depend on it.
    Box3 b;
    localBounds(b, kQualityPreview);
    // A character without a mesh measures as the point 0, as a blank one's flat box does.
    if (b.xMin > b.xMax || b.yMin > b.yMax || b.zMin > b.zMax) b = Box3{0, 0, 0, 0, 0, 0};
    centreOut = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, (b.zMin + b.zMax) / 2};
    // Without a width there is nothing to lay out, so a fixed box half a unit high stands in. The
    // centre stays the one of the mesh computed above.
    if (width == 0.0) {
        out = Box3{-0.5, 0.5, 0.0, 0.5, -0.5, 0.5};
        return;
    }
    // The box starts half the mesh width left of the pivot but is as wide as the metrics say. A
    // mesh from x 2 to 6 with width 5 gives x0 = -2 and a box from -2 to 3, so the extra space
    // lies on the right.
    const double x0 = -(b.xMax - b.xMin) / 2;
    const double halfDepth = (b.zMax - b.zMin) / 2;
    // A flat mesh has no height to measure and reaches from 0 to shift. Otherwise the base line is
    // taken off and shift is added to the top alone: y from 1 to 9 with baseY 1 and shift 2 gives
    // 0 to 10.
    if (b.yMin == 0.0 && b.yMax == 0.0)
        out = Box3{x0, x0 + width, 0.0, shift, -halfDepth, halfDepth};
    else
        out = Box3{x0, x0 + width, b.yMin - baseY, b.yMax - baseY + shift, -halfDepth, halfDepth};
    // Replaces the mesh centre set above. With y from 1 to 9 and shift 2 the centre lies at 2 + 4
    // = 6, and x and z are 0 because the character is centred on the pivot there.
    centreOut = {0.0, shift + (b.yMax - b.yMin) / 2, 0.0};
}

// --- meshing values ---

double ObjectX::mendSmoothness(double value) {
    // NaN has to be caught first, since it would pass the comparison below. Positive infinity ends
    // at kMaxSmoothness, while negative values go through unchanged.
    if (std::isnan(value)) return 0.0;
    return value > kMaxSmoothness ? kMaxSmoothness : value;
}

// Keeps a mesh spacing finite and at or above kMinMeshingSize: zero and negative sizes rise to
// that minimum, and NaN or an infinity takes the fallback. There is no upper limit.
double ObjectX::mendMeshingSize(double value, double fallback) {
    if (!std::isfinite(value)) return fallback;
    return value < kMinMeshingSize ? kMinMeshingSize : value;
}

void ObjectX::setMeshingOn(bool on) {
    meshingOn_ = on;
    pushPortSettings();
}

void ObjectX::setDraftTileResolution(double x, double y) {
    // Each axis is mended by itself, so one bad value does not discard the other.
    draftTile_ = {mendMeshingSize(x, 25.0), mendMeshingSize(y, 25.0)};
    pushPortSettings();
}

void ObjectX::setBestTileResolution(double x, double y) {
    bestTile_ = {mendMeshingSize(x, 15.0), mendMeshingSize(y, 15.0)};
    pushPortSettings();
}

void ObjectX::setDraftEdgeMeshing(double value) {
    draftEdge_ = mendMeshingSize(value, 10.0);
    pushPortSettings();
}

void ObjectX::setBestEdgeMeshing(double value) {
    bestEdge_ = mendMeshingSize(value, 5.0);
    pushPortSettings();
}

void ObjectX::forceMeshingForWarps() {
    // With meshing already on, the user's sizes stand even when they are coarser than the limits
    // below.
    if (meshingOn_ || warpInstances().isEmpty()) return;
    // Warps bend the mesh, so flat faces need vertices to bend at. The lowered values stay with
    // the object (and its file) after the warps go, as the meshing controls then show them.
    meshingOn_ = true;
    // Sizes are lowered but not raised: a draft tile of 25 becomes 10, one of 8 stays 8. This
    // method changes the fields alone and pushes nothing to the ports.
    draftTile_ = {std::fmin(draftTile_.x, 10.0), std::fmin(draftTile_.y, 10.0)};
    bestTile_ = {std::fmin(bestTile_.x, 5.0), std::fmin(bestTile_.y, 5.0)};
    draftEdge_ = std::fmin(draftEdge_, 5.0);
    bestEdge_ = std::fmin(bestEdge_, 2.0);
}

ObjectX::Meshing ObjectX::meshing() const {
    return {meshingOn_, draftTile_, bestTile_, draftEdge_, bestEdge_};
}

void ObjectX::setSmoothness(double v) {
    Object::setSmoothness(mendSmoothness(v));
}

void ObjectX::setSmoothnessPreview(double v) {
    Object::setSmoothnessPreview(mendSmoothness(v));
}

void ObjectX::setSmoothnessRender(double v) {
    Object::setSmoothnessRender(mendSmoothness(v));
}

// Stores the angle and hands it to the ports. No mesh is computed here, so the result is null and
// a caller that wants one asks dynGeometry.
PackedObjDB* ObjectX::setHardShadingAngle(double angle, bool /*recomputeNow*/) {
    setHardShadingAngleField(angle);
    pushPortSettings();
    return nullptr;
}

double ObjectX::smoothnessFromFlatness(double flatness, bool render) {
    // A flatness of 0 (or below the float range) stands for an endless smoothness.
    return mendSmoothness(::smoothnessFromFlatness(flatness, render));
}

// --- members and materials ---

void ObjectX::markWithDependencies() {
    setMarked(1);
    if (Profile* profile = faceProfile()) profile->markWithDependencies();
    if (ObjectXStyle* s = style()) s->markWithDependencies();
}

void ObjectX::collectMaterialNames(DynArray<NameHandle>& list, bool front) {
    // Emptied first, so an object without a style reports no names instead of what the caller's
    // list held before.
    list.setCount(0);
    if (const ObjectXStyle* s = style()) list = s->collectMaterialNames(front);
}

// Mode 0 compares the face handles; mode 1 compares the styles, where one shared style settles it
// without a look at the materials. Two objects that both lack a style do not count as the same,
// and neither does any other mode.
bool ObjectX::hasSameMaterials(int mode, Object* other) {
    auto* x = dynamic_cast<ObjectX*>(other);
    if (x == nullptr) return false;
    if (mode == 0) return face_ == x->face_;
    if (mode != 1) return false;
    ObjectXStyle* mine = style();
    ObjectXStyle* theirs = x->style();
    if (mine != nullptr && mine == theirs) return true;
    return mine != nullptr && theirs != nullptr && mine->compareAspect(kAspectMaterials, *theirs);
}

void ObjectX::resetMaterials() {
    if (ObjectXStyle* s = style()) s->resetPartMaterials();
}

void ObjectX::setMaterialByName(int part, const char* name, bool front) {
    // The material is set in the style and so reaches the other objects that share it.
    if (ObjectXStyle* s = style()) s->setPartMaterial(part, name, front);
    addDirtyBits(kChangeForceRebuild);
    rewirePorts();
    pushPortSettings();
}

// Without a style the object's own noMaterials_ is returned, as in materialSet, so callers have a
// valid reference in either case. It stands for "no materials" for both sides and should not be
// filled.
MaterialSet& ObjectX::displayMaterialSet(bool front) {
    ObjectXStyle* s = style();
    return s != nullptr ? s->drawStacks(front) : noMaterials_;
}

MaterialSet& ObjectX::materialSet(bool front) {
    ObjectXStyle* s = style();
    return s != nullptr ? s->mainStacks(front) : noMaterials_;
}

// Answers part 0 when there is no mesh or no such element. Asking can build the mesh of that
// quality, since it goes through dynGeometry.
int ObjectX::elementPart(int element, bool forceFront, int quality) {
    const PackedObjDB* mesh = dynGeometry(quality, nullptr);
    const PackedElement* record = mesh != nullptr ? mesh->elementRecord(element) : nullptr;
    if (record == nullptr) return 0;
    if (hasFlag(ObjectFlags::backMaterial) && !forceFront) return record->secondMaterial;
    return record->material;
}

PartMaterialStack* ObjectX::materialStackOfElement(int element, bool front, int quality) {
    // The front set serves both sides: `front` merely decides which of the element's two part
    // numbers is looked up in it.
    MaterialSet& list = materialSet(true);
    if (list.isEmpty()) return nullptr;
    const int index = elementPart(element, front, quality);
    // The part number comes from the mesh and may not fit the current material set, so it is
    // checked before use.
    return index >= 0 && index < list.count() ? list.at(index) : nullptr;
}

Vector3 ObjectX::elementNormal(int element, int quality) {
    const PackedObjDB* mesh = dynGeometry(quality, nullptr);
    const PackedElement* record = mesh != nullptr ? mesh->elementRecord(element) : nullptr;
    // A record whose first index or vertex lies outside the mesh answers as a missing one.
    if (record == nullptr || record->count <= 0 || record->first < 0 ||
        record->first >= mesh->indexList().count())
        return {0.0, 0.0, 1.0};
    // The answer is the stored normal of the element's first vertex, not one computed from its
    // plane, so on a smoothly shaded surface it can lean away from the flat one.
    const int vertex = mesh->indexList()[record->first];
    if (vertex < 0 || vertex >= mesh->vertexCount()) return {0.0, 0.0, 1.0};
    return mesh->normal(vertex);
}

void ObjectX::selectOutline() {
    if (Profile* profile = faceProfile()) profile->selectShapes(nullptr, false);
}

// --- geometry access ---

PackedObjDB* ObjectX::dynGeometry(int quality, uint64_t* stampOut) {
    // Links are refreshed before the port is asked, so that the mesh is built from the current
    // face and style.
    refreshStaleLinks();
    Object::ObjectDynPort& port = dynPort(quality);
    auto* mesh = static_cast<PackedObjDB*>(port.getOutput());
    // Read after getOutput, because a rebuild there can change the stamp; read earlier, it could
    // belong to the previous mesh.
    if (stampOut != nullptr) *stampOut = port.timestamp();
    return mesh;
}

void* ObjectX::gradients(int quality) {
    OutputPort* port = findPort(QualityPortName(quality, "Gradients").c_str());
    return port != nullptr ? port->getOutput() : nullptr;
}

bool ObjectX::needsRebuild(int quality) {
    // Ports not made yet have built nothing.
    return !hasPortsOf(quality) || !dynPort(quality).isUpToDate();
}

// Prefers a mesh that is already built: the quality asked for, then the render one. With a stale
// preview and a current render mesh it answers render. If neither is current it names preview,
// even though that may still have to be built.
int ObjectX::availableQuality(int quality) {
    if (!needsRebuild(quality)) return quality;
    if (quality != kQualityRender && !needsRebuild(kQualityRender)) return kQualityRender;
    return kQualityPreview;
}

void ObjectX::boundsAtQuality(Box3& out, int quality) {
    out = Box3();
    OutputPort* port = findPort(QualityPortName(quality, "Bounds").c_str());
    const auto* box = port != nullptr ? static_cast<const Box3*>(port->getOutput()) : nullptr;
    if (box != nullptr) {
        out = *box;
        return;
    }
    // Without bounds from the port the box shrinks to the object's local position, so callers get
    // a point to work with and not an empty box.
    const Vector3 t = localTransform().translate();
    out.include(t);
}
