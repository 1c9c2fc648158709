#include "objects/object_x_style.h"

#include <cstring>
#include <memory>

#include "core/command_io.h"
#include "geometry/input_profile2.h"
#include "objects/profile.h"
#include "objects/profile_property.h"
#include "scene/material_interface.h"
#include "scene/object.h"
#include "scene/object_services.h"
#include "scene/scene.h"

void* ObjectXStyle::FlattenedProfilePort::outputPointer() {
    if (givenAway_) compute(settings());
    return &geometry;
}

void ObjectXStyle::FlattenedProfilePort::giveAway() {
    // The store keeps its storage through clear and assignment: a fresh one takes its place.
    std::destroy_at(&geometry);
    std::construct_at(&geometry);
    givenAway_ = true;
}

namespace object_x_style_ports_detail {

// Slots 0 to 5 are the ordinary material slots; higher ones only exist through explicit stacks.
constexpr int kLastOrdinarySlot = 5;
constexpr int kMaxMaterialName = 255;

}  // namespace object_x_style_ports_detail

PartMaterialStack* ObjectXStyle::defaultStackAt(MaterialSet& list, int slot) {
    if (slot < 0 || slot > object_x_style_ports_detail::kLastOrdinarySlot) return nullptr;
    while (list.count() <= slot) {
        std::unique_ptr<PartMaterialStack> stack = newMaterialStack();
        // Interned whether or not such a material exists, so the name survives a later load.
        stack->setMaterialAt(0, internName("defaultMtl"));
        list.append(std::move(stack));
    }
    return list.at(slot);
}

void ObjectXStyle::putStackAt(MaterialSet& list, int slot, const PartMaterialStack& stack) {
    // A negative slot names no position in the list.
    if (slot < 0) return;
    while (list.count() <= slot)
        list.append(newMaterialStack());
    list.set(slot, stack.clone());
}

PartMaterialStack* ObjectXStyle::materialStackForPart(int slot, bool front) {
    return defaultStackAt(mainStacks(front), slot);
}

PartMaterialStack* ObjectXStyle::drawMaterialStackForPart(int slot, bool front) {
    return defaultStackAt(drawStacks(front), slot);
}

void ObjectXStyle::setMaterialStackAt(int slot, const PartMaterialStack& stack, bool front) {
    putStackAt(mainStacks(front), slot, stack);
}

void ObjectXStyle::setDrawMaterialStackAt(int slot, const PartMaterialStack& stack, bool front) {
    putStackAt(drawStacks(front), slot, stack);
}

ProfileProperty::Entry* ObjectXStyle::perimPropertyAt(int shape) {
    return perimProperties_.entryForShape(shape);
}

ProfileProperty::Entry* ObjectXStyle::holePropertyAt(int shape) {
    return trackProperties_ ? perimProperties_.entryForShape(shape)
                            : holeProperties_.entryForShape(shape);
}

namespace object_x_style_ports_detail {

int shapeCount(Profile* profile) {
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    return outline != nullptr ? outline->shapes.count() : 0;
}

}  // namespace object_x_style_ports_detail

void ObjectXStyle::fitPerimProperties() {
    const int n = object_x_style_ports_detail::shapeCount(perimProfile());
    for (int i = perimProperties_.entries.count(); i < n; ++i)
        perimProperties_.addShape(i);
}

void ObjectXStyle::fitHoleProperties() {
    const int n = object_x_style_ports_detail::shapeCount(holeProfile());
    const int k = holeProperties_.entries.count();
    // Without an entry to continue, new shapes keep the fresh single interval.
    const ProfileProperty::Entry* last = k > 0 ? holeProperties_.entryForShape(k - 1) : nullptr;
    const DynArray<MaterialInterval> lastIntervals =
        last != nullptr ? last->intervals : DynArray<MaterialInterval>{};
    for (int i = k; i < n; ++i) {
        if (holeProperties_.addShape(i) != 0) continue;
        ProfileProperty::Entry* entry = holeProperties_.entryForShape(i);
        if (entry != nullptr && last != nullptr) entry->intervals = lastIntervals;
    }
}

int ObjectXStyle::setPropertyIntervals(ProfileProperty& property, int shape,
                                       const DynArray<MaterialInterval>& intervals) {
    int first = shape;
    int end = shape + 1;
    if (shape < 0) {
        first = 0;
        end = object_x_style_ports_detail::shapeCount(perimProfile());
    }
    for (int i = first; i < end; ++i) {
        ProfileProperty::Entry* entry = property.entryForShape(i);
        if (entry == nullptr) {
            if (property.addShape(i) != 0) return -1;
            entry = property.entryForShape(i);
            if (entry == nullptr) return -1;
        }
        entry->intervals = intervals;
    }
    return 0;
}

int ObjectXStyle::setPerimPropertyIntervals(int shape,
                                            const DynArray<MaterialInterval>& intervals) {
    if (setPropertyIntervals(perimProperties_, shape, intervals) != 0) return -1;
    stampPorts(0);
    pushPortSettings();
    return 0;
}

int ObjectXStyle::setHolePropertyIntervals(int shape, const DynArray<MaterialInterval>& intervals) {
    if (!trackProperties_ && setPropertyIntervals(holeProperties_, shape, intervals) != 0)
        return -1;
    stampPorts(3);
    pushPortSettings();
    return 0;
}

void ObjectXStyle::setPartMaterial(int slot, const char* materialName, bool front) {
    SceneMember* material = scene() != nullptr && materialName != nullptr
                                ? scene()->findMaterial(materialName)
                                : nullptr;
    if (material != nullptr && slot >= 0) {
        if (slot <= object_x_style_ports_detail::kLastOrdinarySlot) {
            // Ordinary slots always name the front stacks, whatever the side.
            materialStackForPart(slot, true)->setMaterialAt(0, material->nameHandle());
            drawMaterialStackForPart(slot, true)->setMaterialAt(0, material->nameHandle());
        } else {
            std::unique_ptr<PartMaterialStack> stack = makeSingleMaterialStack(material);
            setMaterialStackAt(slot, *stack, front);
            setDrawMaterialStackAt(slot, *stack, front);
        }
    }
    pushPortSettings();
}

void ObjectXStyle::resetShaderImages(int flag) {
    Scene* owner = scene();
    if (owner == nullptr) return;
    for (MaterialSet* list : {&mainFront_, &mainBack_, &drawFront_, &drawBack_}) {
        for (int s = 0; s < list->count(); ++s) {
            const PartMaterialStack* stack = list->at(s);
            if (stack == nullptr) continue;
            for (int i = 0; i < stack->itemCount(); ++i) {
                auto* material =
                    dynamic_cast<MaterialInterface*>(owner->findMaterial(stack->materialName(i)));
                if (material != nullptr) material->markMapsChanged(flag != 0);
            }
        }
    }
}

void ObjectXStyle::resetPartMaterials() {
    const int frontCount = mainFront_.count();
    const int backCount = mainBack_.count();
    for (int i = 0; i < frontCount; ++i)
        setPartMaterial(i, "defaultMtl", true);
    for (int i = 0; i < backCount; ++i)
        setPartMaterial(i, "defaultMtl", false);
    pushPortSettings();
}

DynArray<NameHandle> ObjectXStyle::collectMaterialNames(bool front) const {
    DynArray<NameHandle> names(0, 10);
    const MaterialSet& list = front ? mainFront_ : mainBack_;
    for (int i = 0; i < list.count(); ++i) {
        if (const PartMaterialStack* stack = list.at(i)) stack->collectMaterialNames(names);
    }
    return names;
}

int ObjectXStyle::readPartMaterial(CommandIO* io, CommandEnabler* self, bool front) {
    int slot = 0;
    if (io->readOnOff(&slot) != 0) return -1;
    char name[object_x_style_ports_detail::kMaxMaterialName + 1];
    if (io->readToken(name, sizeof name) != 0) return -1;
    // A negative slot names no stack: the line is skipped.
    if (slot < 0) return 0;
    auto* style = static_cast<ObjectXStyle*>(self);
    style->setPartMaterial(slot, name, front);
    SceneMember* material =
        style->scene() != nullptr ? style->scene()->findMaterial(name) : nullptr;
    if (material != nullptr)
        style->setMaterialStackAt(slot, *makeSingleMaterialStack(material), front);
    return 0;
}

int ObjectXStyle::readMaterial(CommandIO* io, CommandEnabler* self) {
    return readPartMaterial(io, self, true);
}

int ObjectXStyle::readBackMaterial(CommandIO* io, CommandEnabler* self) {
    return readPartMaterial(io, self, false);
}

// --- flattened bevel ports ---

namespace object_x_style_ports_detail {

const char* const kPortNames[ObjectXStyle::kPortCount] = {
    "Preview2DFlattenedPerimeterProfile", "PreviewFlattenedPerimeterProfile",
    "RenderFlattenedPerimeterProfile",    "Preview2DFlattenedHoleProfile",
    "PreviewFlattenedHoleProfile",        "RenderFlattenedHoleProfile",
};

}  // namespace object_x_style_ports_detail

bool ObjectXStyle::FlattenedProfileSettings::differs(const Settings& other) const {
    const auto* o = dynamic_cast<const FlattenedProfileSettings*>(&other);
    if (o == nullptr) return true;
    // Written as != so that a NaN on either side differs.
    return !(tolerance == o->tolerance) || !(cornerAngle == o->cornerAngle) ||
           applyPointModification != o->applyPointModification || applyMirror != o->applyMirror ||
           orientUpward != o->orientUpward;
}

std::unique_ptr<Settings> ObjectXStyle::FlattenedProfileSettings::clone() const {
    return std::make_unique<FlattenedProfileSettings>(*this);
}

namespace object_x_style_ports_detail {

// For each port of a style, the one of any style that last flattened its bevel or took a
// flattening over. The letters of a text each have a copy of one style and read one bevel under
// one request: the first flattens it and the others copy that flattening.
ObjectXStyle::FlattenedProfilePort* sharedFlattening[ObjectXStyle::kPortCount] = {};

}  // namespace object_x_style_ports_detail

ObjectXStyle::FlattenedProfilePort::~FlattenedProfilePort() {
    for (FlattenedProfilePort*& shared : object_x_style_ports_detail::sharedFlattening) {
        if (shared == this) shared = nullptr;
    }
}

void ObjectXStyle::FlattenedProfilePort::forgetShared() {
    for (FlattenedProfilePort*& shared : object_x_style_ports_detail::sharedFlattening)
        shared = nullptr;
}

bool ObjectXStyle::FlattenedProfilePort::holdsCurrent(const OutputPort* from,
                                                      const Settings& request) const {
    return !givenAway_ && !dirty() && profileInput.sourcePort() == from && settings() != nullptr &&
           !settings()->differs(request) && timestamp() > from->timestamp();
}

bool ObjectXStyle::FlattenedProfilePort::compute(Settings* settings) {
    const FlattenedProfileSettings defaults;
    const auto* request = dynamic_cast<const FlattenedProfileSettings*>(settings);
    if (request == nullptr) request = &defaults;

    givenAway_ = false;
    const auto* source = static_cast<const InputProfile2*>(profileInput.pull());
    if (source == nullptr) {
        // The profile may have been renamed or created since the last wiring: linked now, it
        // serves this very pull.
        style_->rewirePorts();
        if (profileInput.sourcePort() != nullptr)
            source = static_cast<const InputProfile2*>(profileInput.pull());
        if (source == nullptr) return false;
    }
    // A port that read the same profile under the same request, and holds that flattening as a
    // pull would judge it, holds the very one this would make: a hole bevel that follows the
    // perimeter's takes the perimeter's, and a style takes the one another style made last.
    const OutputPort* from = profileInput.sourcePort();
    int slot = 0;
    while (slot < kPortCount - 1 && style_->ports_[slot].get() != this)
        ++slot;
    const FlattenedProfilePort* twin = slot >= 3 ? style_->ports_[slot - 3].get() : nullptr;
    FlattenedProfilePort*& shared = object_x_style_ports_detail::sharedFlattening[slot];
    for (const FlattenedProfilePort* held :
         {twin, static_cast<const FlattenedProfilePort*>(shared)}) {
        if (held != nullptr && held != this && from != nullptr &&
            held->holdsCurrent(from, *request)) {
            geometry = held->geometry;
            shared = this;
            return true;
        }
    }
    // The profile's own outline is never changed here.
    InputProfile2 work(*source);
    if (request->orientUpward) work.orientShapesUpward();
    geometry.clear();
    const int result = work.flatten(request->applyPointModification, request->applyMirror,
                                    request->tolerance, request->cornerAngle, &geometry);
    if (result != 0) return false;
    for (int i = 0; i < geometry.numContours(); ++i)
        geometry.computeContourLength(i);
    shared = this;
    return true;
}

namespace object_x_style_ports_detail {

// Bevel outlines are drawn to end on the front (0, 0) and the back (0, 100) of the bevel frame;
// the caps sit exactly there, so ends drawn a hair off them would leave the first and last rings
// of the sides off the caps, with open seams between. Such ends are moved onto the frame's ends
// when the style takes the profile; the profile hears of it only when a point moved.
bool nearBevelEnd(const CurvePoint2& p) {
    constexpr double kSnap = InputProfile2::kBevelSnap;
    constexpr double kTop = InputProfile2::kBevelTop;
    if (p.x < -kSnap || p.x > kSnap) return false;
    const bool nearFront = p.y >= -kSnap && p.y <= kSnap;
    const bool nearBack = p.y >= kTop - kSnap && p.y <= kTop + kSnap;
    if (!nearFront && !nearBack) return false;
    return p.x != 0.0 || p.y != (nearFront ? 0.0 : kTop);
}

void snapBevelEnds(Profile* profile) {
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    if (outline == nullptr) return;
    bool off = false;
    for (const CompositeCurve2& s : outline->shapes) {
        for (const Curve2& c : s.baseCurves) {
            for (const CurvePoint2& p : c.points)
                off = off || nearBevelEnd(p);
        }
    }
    if (!off) return;
    outline->snapBevelEndpoints();
    profile->updateAutoHandles();
}

}  // namespace object_x_style_ports_detail

ObjectXStyle::FlattenedProfilePort* ObjectXStyle::madePort(int i) {
    if (!ports_[i]) {
        ports_[i] = std::make_unique<FlattenedProfilePort>(
            object_x_style_ports_detail::kPortNames[i], this);
        connectPortInput(i);
    }
    return ports_[i].get();
}

OutputPort* ObjectXStyle::makePortOnFirstUse(const char* portName) {
    for (int i = 0; i < kPortCount; ++i) {
        if (!ports_[i] && std::strcmp(portName, object_x_style_ports_detail::kPortNames[i]) == 0)
            return madePort(i);
    }
    return nullptr;
}

void ObjectXStyle::connectPortInput(int i) {
    if (!ports_[i]) return;
    const NameHandle& hole = trackProfile_ ? perimName_ : holeName_;
    ports_[i]->profileInput.connect(i < 3 ? perimName_ : hole, "Profile");
}

void ObjectXStyle::connectPortInputs() {
    // Render, Preview, Preview2D: perimeter first, then hole.
    for (int i : {2, 1, 0, 5, 4, 3})
        connectPortInput(i);
}

void ObjectXStyle::rewirePorts() {
    ++rewireCount_;
    // Rewiring may move a profile's points in place (its bevel ends snapped, a lathe's mirror
    // set), which no timestamp shows: no port takes over a flattening made before.
    FlattenedProfilePort::forgetShared();
    connectPortInputs();
    const NameHandle& hole = trackProfile_ ? perimName_ : holeName_;
    if (extrusionStyle_ == kExtrusionLathe) {
        if (Profile* perim = resolveProfile(perimName_)) {
            if (InputProfile2* outline = perim->outline()) outline->mirror = 1;
        }
    }
    object_x_style_ports_detail::snapBevelEnds(resolveProfile(perimName_));
    if (!(hole == perimName_)) object_x_style_ports_detail::snapBevelEnds(resolveProfile(hole));
}

void ObjectXStyle::stampPorts(int firstPort) {
    // Each port its own new stamp, so every mesh built from them is rebuilt.
    for (int i = firstPort; i < firstPort + 3; ++i) {
        if (ports_[i]) ports_[i]->stamp();
    }
}

ProfileGeometry* ObjectXStyle::flattenedFor(int firstPort, double tolerance, double cornerAngle) {
    FlattenedProfileSettings request;
    request.tolerance = tolerance;
    request.cornerAngle = cornerAngle;
    request.applyPointModification = true;
    request.applyMirror = false;
    request.orientUpward = true;
    // Preview, Render, Preview2D.
    const int order[3] = {firstPort + 1, firstPort + 2, firstPort};
    for (int i : order) {
        FlattenedProfilePort* port = ports_[i].get();
        if (port != nullptr && port->settings() != nullptr && !port->settings()->differs(request))
            return static_cast<ProfileGeometry*>(port->getOutput());
    }
    return static_cast<ProfileGeometry*>(madePort(firstPort + 1)->evaluate(&request));
}

ProfileGeometry* ObjectXStyle::flattenedPerimeterFor(double tolerance, double cornerAngle) {
    return flattenedFor(0, tolerance, cornerAngle);
}

ProfileGeometry* ObjectXStyle::flattenedHoleFor(double tolerance, double cornerAngle) {
    return flattenedFor(3, tolerance, cornerAngle);
}
