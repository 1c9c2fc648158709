/*
 * Keeps an editable outline in one source port and derives flattened geometry and bounds from it,
 * with a separate pair of derived ports for each of three quality slots. Data runs from the
 * outline port to a flattened port and on to the bounds port of the same slot, linked by port name
 * through the profile's name handle. createPorts has to run first; until then the lookups give
 * null, zero or empty results and the edits do nothing. Derived ports are made when first asked
 * for, while in-place edits of the shape stamp the outline port.
 */
#include "objects/profile.h"

#include <cstring>

#include "scene/port_input.h"

namespace profile_detail {

// Port names in creation order, by slot (0 Preview2D, 1 Preview, 2 Render).
const char* const kFlattenedNames[3] = {"Preview2DFlattenedProfile", "PreviewFlattenedProfile",
                                        "RenderFlattenedProfile"};
// The index must agree with kFlattenedNames and slotOf, since one slot number picks both names and
// both ports.
const char* const kBoundsNames[3] = {"Preview2DBounds", "PreviewBounds", "RenderBounds"};

}  // namespace profile_detail

Profile::Profile(Scene* scene, const char* name) : SceneMember(scene, kMemberProfile, name) {}

// Only paintMode is taken from the source here. The new profile starts without its outline port,
// so the shape has to be brought over separately, as copyOutlineFrom does once createPorts has
// run.
Profile::Profile(Scene* scene, const Profile& source, MergeMode mode)
    : SceneMember(scene, kMemberProfile, source, mode), paintMode(source.paintMode) {}

Profile::~Profile() = default;

void Profile::createPorts() {
    profilePort_ = std::make_unique<ProfilePort>("Profile", this);
}

// Returns the slot's port, making and linking it on the first call; later calls return the same
// object, which the profile owns. slot must be 0 to 2, as it indexes the arrays unchecked.
Profile::FlattenedProfilePort* Profile::madeFlattenedPort(int slot) {
    if (profilePort_ == nullptr) return nullptr;
    std::unique_ptr<FlattenedProfilePort>& port = flattenedPorts_[slot];
    if (port == nullptr) {
        port = std::make_unique<FlattenedProfilePort>(profile_detail::kFlattenedNames[slot], this);
        // A port made after setOutlineFlatteningDefaults picks the defaults up here; that method
        // itself updates only ports that already exist. Together they make the order of the two
        // calls irrelevant.
        if (outlineDefaults_) {
            FlattenedProfileSettings request;
            outlineDefaultsOf(slot, request);
            port->setSettings(&request);
        }
        port->profileInput.connect(nameHandle(), "Profile");
    }
    return port.get();
}

Profile::BoundsPort* Profile::madeBoundsPort(int slot) {
    if (profilePort_ == nullptr) return nullptr;
    std::unique_ptr<BoundsPort>& port = boundsPorts_[slot];
    if (port == nullptr) {
        port = std::make_unique<BoundsPort>(profile_detail::kBoundsNames[slot], this);
        // The link names the flattened port without making it. That port may not exist yet;
        // makePortOnFirstUse can create it from this same name.
        port->flattenedInput.connect(nameHandle(), profile_detail::kFlattenedNames[slot]);
    }
    return port.get();
}

// Maps a port name to its slot and makes the port if needed. A name outside the two tables,
// "Profile" included, gives null.
OutputPort* Profile::makePortOnFirstUse(const char* portName) {
    for (int slot = 0; slot < 3; ++slot) {
        if (std::strcmp(portName, profile_detail::kFlattenedNames[slot]) == 0)
            return madeFlattenedPort(slot);
        if (std::strcmp(portName, profile_detail::kBoundsNames[slot]) == 0)
            return madeBoundsPort(slot);
    }
    return nullptr;
}

void Profile::registerProfileCommands() {
    SceneMember::registerCommands();
}

// Any value other than the two preview qualities lands in the render slot, so the result is always
// a valid index.
int Profile::slotOf(int quality) {
    if (quality == kProfilePreview2D) return 0;
    if (quality == kProfilePreview) return 1;
    return 2;
}

// Making a port on first use is a cache of the profile, not a change a reader could tell.
Profile::FlattenedProfilePort* Profile::flattenedPort(int quality) const {
    return const_cast<Profile*>(this)->madeFlattenedPort(slotOf(quality));
}

Profile::BoundsPort* Profile::boundsPort(int quality) const {
    return const_cast<Profile*>(this)->madeBoundsPort(slotOf(quality));
}

// Links the existing derived ports again by the current name handle. Slots still empty are skipped
// because they get their link when they are made.
void Profile::connectPorts() {
    if (profilePort_ == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        if (flattenedPorts_[i] != nullptr)
            flattenedPorts_[i]->profileInput.connect(nameHandle(), "Profile");
        if (boundsPorts_[i] != nullptr)
            boundsPorts_[i]->flattenedInput.connect(nameHandle(),
                                                    profile_detail::kFlattenedNames[i]);
    }
}

uint64_t Profile::outlineStamp() {
    return profilePort_ != nullptr ? profilePort_->timestamp() : 0;
}

void Profile::copyOutlineFrom(SceneMember& source) {
    auto* from = dynamic_cast<Profile*>(&source);
    // A source that is not a Profile, or is this very profile, leaves the outline as it was.
    if (from == nullptr || from == this) return;
    const InputProfile2* shape = from->outline();
    if (shape == nullptr || profilePort() == nullptr) return;
    profilePort()->setOutline(*shape);
}

bool Profile::updateAutoHandles() {
    if (profilePort_ == nullptr) return false;
    InputProfile2& shape = profilePort_->outline;
    return shape.computeAutoHandles();
}

InputProfile2* Profile::outline() {
    if (profilePort_ == nullptr) return nullptr;
    return static_cast<InputProfile2*>(profilePort_->getOutput());
}

// Evaluates the preview port with a request built for this call rather than the settings stored on
// the port. When the ports are not made yet it returns null and leaves stamp unwritten, so callers
// should initialise it.
ProfileGeometry* Profile::flattened(bool applyPointModification, bool applyMirror,
                                    bool orientUpward, double tolerance, double shadingAngle,
                                    uint64_t* stamp) {
    FlattenedProfilePort* port = flattenedPort(kProfilePreview);
    if (port == nullptr) return nullptr;
    FlattenedProfileSettings request;
    request.tolerance = tolerance;
    request.shadingAngle = shadingAngle;
    request.applyPointModification = applyPointModification;
    request.applyMirror = applyMirror;
    request.orientUpward = orientUpward;
    request.minContourArea = 0.0;
    request.fixedSteps = false;
    request.stepCount = 20;
    request.keepJointPoints = false;
    request.addBoundsPoints = false;
    void* result = port->evaluate(&request);
    // Read after evaluate, so that the stamp goes with the result being returned.
    if (stamp != nullptr) *stamp = port->timestamp();
    return static_cast<ProfileGeometry*>(result);
}

// Works like flattened on the same preview port, but asks for a fixed step count: the caller gives
// stepCount, while tolerance stays at 1.5 and upward orientation is off.
ProfileGeometry* Profile::flattenedFixed(bool applyPointModification, bool applyMirror,
                                         int stepCount, double shadingAngle, bool keepJointPoints,
                                         uint64_t* stamp) {
    FlattenedProfilePort* port = flattenedPort(kProfilePreview);
    if (port == nullptr) return nullptr;
    FlattenedProfileSettings request;
    request.tolerance = 1.5;
    request.shadingAngle = shadingAngle;
    request.applyPointModification = applyPointModification;
    request.applyMirror = applyMirror;
    request.orientUpward = false;
    request.minContourArea = 0.0;
    request.fixedSteps = true;
    request.stepCount = stepCount;
    request.keepJointPoints = keepJointPoints;
    request.addBoundsPoints = false;
    void* result = port->evaluate(&request);
    if (stamp != nullptr) *stamp = port->timestamp();
    return static_cast<ProfileGeometry*>(result);
}

void Profile::bounds(ProfileBounds& out) {
    BoundsPort* port = boundsPort(kProfilePreview);
    const auto* result = port != nullptr ? static_cast<ProfileBounds*>(port->getOutput()) : nullptr;
    // out is always overwritten, with a default ProfileBounds when there is no port or no result.
    out = result != nullptr ? *result : ProfileBounds{};
}

// Unlike flattened, this passes no request, so the result follows the settings the port already
// holds, such as the outline defaults.
ProfileGeometry* Profile::flattenedProfile(int quality) {
    FlattenedProfilePort* port = flattenedPort(quality);
    return port != nullptr ? static_cast<ProfileGeometry*>(port->getOutput()) : nullptr;
}

Box2& Profile::outlineBounds(Box2& out, bool anchorsOnly) {
    out = Box2{};
    if (profilePort_ != nullptr) outlineAnchorBounds(profilePort_->outline, anchorsOnly, out);
    return out;
}

// With anchorsOnly, points of other types are skipped. For anchors at (0, 0) and (10, 0) and
// another point at (5, 8), the box spans y 0 to 0 with the flag and 0 to 8 without it. If no point
// qualifies, out stays a default Box2.
void outlineAnchorBounds(const InputProfile2& outline, bool anchorsOnly, Box2& out) {
    out = Box2{};
    // The stored outline as it is: base curves, not oriented, modified or mirrored.
    for (const CompositeCurve2& shape : outline.shapes) {
        for (const Curve2& curve : shape.baseCurves) {
            for (const CurvePoint2& p : curve.points) {
                if (anchorsOnly && p.pType != CurvePoint2::ANCHOR) continue;
                out.include(p.x, p.y);
            }
        }
    }
}

void Profile::transform(const Matrix4& matrix) {
    if (profilePort_ == nullptr) return;
    profilePort_->outline.transform(matrix, false, false);
    // The outline was edited in place, behind the port's interface, so the stamp has to follow the
    // edit to mark the shape as changed.
    profilePort_->stamp();
}

void Profile::orientShapesUpward() {
    if (profilePort_ == nullptr) return;
    profilePort_->outline.orientShapesUpward();
    profilePort_->stamp();
}

// Takes no stamp, unlike transform, so clearing the selection is not marked as a change of the
// outline.
void Profile::deselectAll() {
    if (profilePort_ == nullptr) return;
    for (CompositeCurve2& shape : profilePort_->outline.shapes)
        shape.deselectAll();
}

void Profile::outlineDefaultsOf(int slot, FlattenedProfileSettings& request) {
    // Slot 0 gets tolerance 0.1 and added bounds points; slots 1 and 2 get 1.5 and none. The other
    // values are the same for all three.
    const bool preview2D = slot == slotOf(kProfilePreview2D);
    request.tolerance = preview2D ? 0.1 : 1.5;
    request.shadingAngle = 30.0;
    request.applyPointModification = true;
    request.applyMirror = false;
    request.orientUpward = false;
    request.minContourArea = 0.0;
    request.fixedSteps = false;
    request.stepCount = 0;
    request.keepJointPoints = false;
    request.addBoundsPoints = preview2D;
}

void Profile::setOutlineFlatteningDefaults() {
    // Set before the loop and kept, so that slots skipped below as empty receive the defaults when
    // madeFlattenedPort fills them.
    outlineDefaults_ = true;
    for (int slot = 0; slot < 3; ++slot) {
        if (flattenedPorts_[slot] == nullptr) continue;
        FlattenedProfileSettings request;
        outlineDefaultsOf(slot, request);
        flattenedPorts_[slot]->setSettings(&request);
    }
}
