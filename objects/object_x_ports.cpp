/*
 * Builds an extruded object's mesh through a chain of ports and answers shading queries on the
 * result. Style and smoothness values become one request per port and quality, and a port's
 * differs test decides whether a new request calls for new work. The face outline feeds the flat
 * caps, and face and caps feed the whole mesh, which adds sides and shaped ends. Gathering reads
 * shared objects and building uses what was gathered, so builds can run on worker threads. Links
 * must be wired before requests are pushed, and prepareShading must run before hits are shaded.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "core/box2.h"
#include "geometry/diagnostic_print.h"
#include "geometry/profile_geometry.h"
#include "objects/bevel_sampling.h"
#include "objects/bevelled_sides.h"
#include "objects/extrusion_caps.h"
#include "objects/face_outline.h"
#include "objects/head_tail_caps.h"
#include "objects/hit_corners.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"

namespace object_x_ports_detail {

// Higher smoothness gives a finer tolerance: 5 gives 2.0 and 100 gives 0.1. Zero, a negative
// number and NaN fail the test and give 10, which also avoids the division by zero.
double toleranceOf(double smoothness) {
    return smoothness > 0.0 ? 10.0 / smoothness : 10.0;
}

int stepsOf(double smoothness) {
    // Written as a negation so that NaN takes this branch too. The upper limit is applied before
    // the cast, since converting a double too large for int is undefined. In between the fraction
    // is dropped: 4.7 gives 4.
    if (!(smoothness >= 1.0)) return 1;
    if (smoothness > ObjectX::kMaxSmoothness) return static_cast<int>(ObjectX::kMaxSmoothness);
    return static_cast<int>(smoothness);
}

bool tilesDiffer(const Vector2& a, const Vector2& b) {
    // Sizes closer than a millionth count as equal, so rounding does not cause a rebuild: 1.0 and
    // 1.0000005 are the same tile. The negated form makes NaN count as different.
    return !(std::fabs(a.x - b.x) < 0.000001) || !(std::fabs(a.y - b.y) < 0.000001);
}

// A bevel of plain straight sides, used while a style names no bevel profile; the style itself
// is left as the user saved it.
BevelCrossSection flatSides() {
    // Both points have x = 0, so the section runs straight from 0 to 1 with no sideways step.
    BevelCrossSection section;
    section.append({0.0, 0.0}, 1.0, 0);
    section.append({0.0, 1.0}, 0.0, 0);
    return section;
}

// The request both flattened bevel inputs carry.
ObjectXStyle::FlattenedProfileSettings bevelRequest(const ObjectX::GeometrySettings& r) {
    // Tolerance and corner angle come from the mesh's own request, so a change in either reaches
    // the bevels as well. The bevels are turned upward and not mirrored, unlike the face outline's
    // request in pushQualitySettings.
    ObjectXStyle::FlattenedProfileSettings request;
    request.tolerance = r.tolerance;
    request.cornerAngle = r.shadingAngle;
    request.applyPointModification = true;
    request.applyMirror = false;
    request.orientUpward = true;
    return request;
}

using hit_corners::cornersInside;
using hit_corners::fillBase;
using hit_corners::singlePrecision;
using hit_corners::toVector;

}  // namespace object_x_ports_detail

// --- requests ---

bool ObjectX::FaceSettings::differs(const Settings& other) const {
    const auto* o = dynamic_cast<const FaceSettings*>(&other);
    // A request of another type counts as different. The numbers are compared as a negated
    // equality, so a NaN differs even from itself and leads to a rebuild instead of a stale face.
    if (o == nullptr) return true;
    return !(shadingAngle == o->shadingAngle) || !(tolerance == o->tolerance) ||
           !(spikeAngle == o->spikeAngle) || !(pullBackDistance == o->pullBackDistance) ||
           !(frontFaceOffset == o->frontFaceOffset) || faceMode != o->faceMode ||
           noodle != o->noodle || steps != o->steps || legacyFaceFlag != o->legacyFaceFlag;
}

std::unique_ptr<Settings> ObjectX::FaceSettings::clone() const {
    return std::make_unique<FaceSettings>(*this);
}

// Compares only what the requested caps use, so that a change to an unused value does not rebuild
// them. Bit 1 of parts is the front cap and bit 2 the back cap; higher bits are masked off, so
// parts 1 and 5 are the same request here.
bool ObjectX::FrontBackGeometrySettings::differs(const Settings& other) const {
    const auto* o = dynamic_cast<const FrontBackGeometrySettings*>(&other);
    if (o == nullptr) return true;
    if (legacyFaceFlag != o->legacyFaceFlag) return true;
    if ((parts & 3) != (o->parts & 3)) return true;
    if ((parts & 3) != 0 && (meshingOn != o->meshingOn ||
                             object_x_ports_detail::tilesDiffer(tileResolution, o->tileResolution)))
        return true;
    if ((parts & 1) != 0 && (frontMtlIdx != o->frontMtlIdx || !(frontOffset == o->frontOffset)))
        return true;
    // Depth matters only to the back cap: with parts 1, depths 5 and 10 are equal requests.
    if ((parts & 2) != 0 && (backMtlIdx != o->backMtlIdx || hasDepth != o->hasDepth ||
                             !(depth == o->depth) || !(backOffset == o->backOffset)))
        return true;
    // The build axis and angles are compared whichever caps are asked for, even none.
    return !(buildAngleStart == o->buildAngleStart) || !(buildAngleEnd == o->buildAngleEnd) ||
           buildAxis != o->buildAxis;
}

std::unique_ptr<Settings> ObjectX::FrontBackGeometrySettings::clone() const {
    return std::make_unique<FrontBackGeometrySettings>(*this);
}

bool ObjectX::GeometrySettings::differs(const Settings& other) const {
    const auto* o = dynamic_cast<const GeometrySettings*>(&other);
    // A forced rebuild on either side makes the requests differ, even if all values match.
    // GeometryPort::build clears the flag in the request it is given, so the force does not last
    // beyond that build.
    if (o == nullptr || forceRebuild || o->forceRebuild) return true;
    if (object_x_ports_detail::tilesDiffer(tileResolution, o->tileResolution)) return true;
    return !(edgeMeshing == o->edgeMeshing) || meshingOn != o->meshingOn ||
           faceMode != o->faceMode || !(shadingAngle == o->shadingAngle) || parts != o->parts ||
           flat2D != o->flat2D || hasDepth != o->hasDepth || !(depth == o->depth) ||
           !(perimXScale == o->perimXScale) || !(holeXScale == o->holeXScale) ||
           mitreMethod != o->mitreMethod || !(tolerance == o->tolerance) ||
           headCapType != o->headCapType || !(headCapScale == o->headCapScale) ||
           !(headCapOffset == o->headCapOffset) || tailCapType != o->tailCapType ||
           !(tailCapScale == o->tailCapScale) || !(tailCapOffset == o->tailCapOffset) ||
           legacyFaceFlag != o->legacyFaceFlag || closedFace != o->closedFace ||
           buildAxis != o->buildAxis || !(buildAngleStart == o->buildAngleStart) ||
           !(buildAngleEnd == o->buildAngleEnd) || frontMtlIdx != o->frontMtlIdx ||
           backMtlIdx != o->backMtlIdx;
}

std::unique_ptr<Settings> ObjectX::GeometrySettings::clone() const {
    return std::make_unique<GeometrySettings>(*this);
}

// --- face ---

ObjectX::FacePort::FacePort(const char* name, ObjectX* owner)
    : OutputPort(name, owner), object_(owner) {}

// Links are refreshed before the pull, because a profile that has turned up since the last wiring
// would otherwise not be connected and the face would come out empty.
bool ObjectX::FacePort::compute(Settings* settings) {
    object_->refreshStaleLinks();
    return build(settings, static_cast<const Geo2Interface*>(flattenedProfileInput.pull()));
}

void* ObjectX::FacePort::outputPointer() {
    // Still current but given away: built again alike, on the calling (main) thread.
    if (givenAway_) {
        // The rebuilt faces equal the ones given away, so the count is put back and the rebuild
        // does not show as a new result. build clears givenAway_, and the next ask returns at
        // once.
        const int computed = computeCount_;
        compute(settings());
        computeCount_ = computed;
    }
    return &faces_;
}

void ObjectX::FacePort::giveAway() {
    // Swapping with an empty vector frees the storage, which clear() would keep. The port is not
    // marked dirty: outputPointer rebuilds the faces when someone asks.
    std::vector<PolyShape2>().swap(faces_);
    givenAway_ = true;
}

// Leaves exactly one shape in faces_, whatever the input. Without a profile that shape is empty
// and the build still succeeds, so readers may use the first face after a build without a count
// check.
bool ObjectX::FacePort::build(const Settings* settings, const Geo2Interface* geometry) {
    ++computeCount_;
    givenAway_ = false;
    faces_.assign(1, PolyShape2());
    if (geometry == nullptr) return true;
    const FaceSettings defaults;
    // Only a face request is read as one; anything else the port was handed counts as none.
    const auto* request = dynamic_cast<const FaceSettings*>(settings);
    if (request == nullptr) request = &defaults;
    FaceLoopRequest face;
    face.shadingAngle = request->shadingAngle;
    face.spikeAngle = request->spikeAngle;
    face.pullBackDistance = request->pullBackDistance;
    face.frontFaceOffset = request->frontFaceOffset;
    // Noodle is asked of the object, not taken from the request. The request's tolerance and steps
    // are not read here either: they act through the flattened profile's request, and stand in
    // this one so that a change to them marks the face as different.
    face.noodle = object_->isNoodle();
    buildFaceLoops(geometry, face, faces_.front());
    return true;
}

// --- caps ---

ObjectX::FrontBackGeometryPort::FrontBackGeometryPort(const char* name, ObjectX* owner)
    : OutputPort(name, owner), object_(owner) {}

// The part of the cap build that reads the style and its profile, kept apart so that build needs
// only the gathered values and can run on a worker. End points are collected just for a lathe with
// depth; otherwise both lists stay as they were.
void ObjectX::FrontBackGeometryPort::gather(const FrontBackGeometrySettings& r, Inputs& in) const {
    const ObjectXStyle* style = object_->style();
    in.extrusionStyle = style != nullptr ? style->extrusionStyle() : 0;
    if (in.extrusionStyle == kExtrusionLathe && r.hasDepth) {
        Profile* perimeter = style->perimProfile();
        if (InputProfile2* outline = perimeter != nullptr ? perimeter->outline() : nullptr)
            outline->bevelEndPoints(in.latheStarts, in.latheEnds);
    }
}

bool ObjectX::FrontBackGeometryPort::compute(Settings* settings) {
    const FrontBackGeometrySettings defaults;
    const auto* r =
        settings != nullptr ? static_cast<const FrontBackGeometrySettings*>(settings) : &defaults;
    // With no flat cap requested the face is not pulled at all, and build leaves an empty mesh and
    // reports success.
    if ((r->parts & 3) == 0) return build(settings, Inputs(), nullptr);
    const auto* faces = static_cast<const std::vector<PolyShape2>*>(faceInput.pull());
    Inputs in;
    if (faces != nullptr && !faces->empty()) gather(*r, in);
    return build(settings, in, faces);
}

void* ObjectX::FrontBackGeometryPort::outputPointer() {
    // Still current but given away: built again alike, on the calling (main) thread.
    if (givenAway_) {
        // As for the face, the count is restored because the same caps are built again.
        const int computed = computeCount_;
        compute(settings());
        computeCount_ = computed;
    }
    return &mesh_.get();
}

void ObjectX::FrontBackGeometryPort::giveAway() {
    mesh_.reset();
    givenAway_ = true;
}

void ObjectX::FrontBackGeometryPort::giveAwayInto(PackedObjDB& whole) {
    // The move hands over the storage without copying vertices and replaces what the target held.
    // It has to come before giveAway, which resets the mesh and records that the caps must be
    // rebuilt when next asked for.
    whole = std::move(mesh_.get());
    // A copy would leave the building scratch behind; the caps are built directly and have none.
    whole.clearBuildingScratch();
    giveAway();
}

bool ObjectX::FrontBackGeometryPort::build(const Settings* settings, const Inputs& in,
                                           const std::vector<PolyShape2>* faces) {
    ++computeCount_;
    givenAway_ = false;
    mesh_.clear();
    const FrontBackGeometrySettings defaults;
    const auto* r =
        settings != nullptr ? static_cast<const FrontBackGeometrySettings*>(settings) : &defaults;
    // This test comes before the one for faces: a request without caps is complete with an empty
    // mesh, and compute passes null faces in that case. With caps requested, a missing face is a
    // failure.
    if ((r->parts & 3) == 0) return true;
    if (faces == nullptr || faces->empty()) return false;

    CapRequest caps;
    caps.meshingOn = r->meshingOn;
    // The tile size is worked out from the first face and serves both caps.
    caps.tile = effectiveTileSize(faces->front(), r->tileResolution);
    caps.caps = r->parts;
    caps.hasDepth = r->hasDepth;
    caps.depth = r->depth;
    caps.frontMtlIdx = r->frontMtlIdx;
    caps.backMtlIdx = r->backMtlIdx;
    caps.extrusionStyle = in.extrusionStyle;
    caps.buildAngleStart = r->buildAngleStart;
    caps.buildAngleEnd = r->buildAngleEnd;
    caps.buildAxis = r->buildAxis;
    caps.latheStarts = in.latheStarts;
    caps.latheEnds = in.latheEnds;
    // Both caps close the one face: it is prepared and triangulated once.
    PolyShape2 front;
    prepareCapFace(faces->front(), caps, front);
    PackedObjDB& mesh = mesh_.get();
    // FacePort yields one face, so both caps share one prepared shape. A longer list would use its
    // first face for the front and its last for the back.
    if (faces->size() == 1) {
        buildCapMesh(caps, front, front, mesh);
    } else {
        PolyShape2 back;
        prepareCapFace(faces->back(), caps, back);
        buildCapMesh(caps, front, back, mesh);
    }
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return true;
}

// --- the whole extrusion ---

ObjectX::GeometryPort::GeometryPort(const char* name, ObjectX* owner)
    : OutputPort(name, owner), object_(owner) {}

// Pulls the face and the caps, gathers what the sides need, then builds. Texture coordinates are
// projected last, as they need the finished mesh, and are skipped when build returns false for
// want of an input.
bool ObjectX::GeometryPort::compute(Settings* settings) {
    GeometrySettings defaults;
    auto* r = settings != nullptr ? static_cast<GeometrySettings*>(settings) : &defaults;
    const auto* faces = static_cast<const std::vector<PolyShape2>*>(faceInput.pull());
    const auto* caps = static_cast<const PackedObjDB*>(frontBackGeometryInput.pull());
    object_->clearChangeBits(kChangeForceRebuild);
    Inputs in;
    if (faces != nullptr && caps != nullptr) gather(*r, !faces->empty(), true, in);
    // The whole mesh holds the caps once built: their own copy goes until they are asked for
    // again, so the whole mesh takes it.
    auto* own = dynamic_cast<FrontBackGeometryPort*>(frontBackGeometryInput.sourcePort());
    // The caps' storage may be taken only when the pulled mesh is the port's own, so the addresses
    // are compared. In any other case build copies the caps.
    const bool ownCaps = own != nullptr && caps != nullptr && caps == &own->mesh();
    if (!build(*r, in, faces, caps, ownCaps ? own : nullptr)) return false;
    object_->projectTextureCoordinates(mesh_.get());
    if (own != nullptr) own->giveAway();
    return true;
}

// Reads everything the sides need from the style and its profiles, so that build touches neither.
// With sides false only the outline box is collected. With sizesNow true, build asks the object
// for image sizes as it goes; with false they are looked up here and stored, as a build on a
// worker needs.
void ObjectX::GeometryPort::gather(const GeometrySettings& r, bool sides, bool sizesNow,
                                   Inputs& in) {
    using namespace object_x_ports_detail;
    // The box is collected before the early returns below, so a flat preview has it even when
    // there is no face or no style.
    if (r.flat2D) {
        Profile* profile = object_->outlineProfile();
        const InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline != nullptr) {
            in.hasOutlineBox = true;
            outlineAnchorBounds(*outline, true, in.outlineBox);
        }
    }
    if (!sides) return;
    ObjectXStyle* style = object_->style();
    in.hasStyle = style != nullptr;
    if (style == nullptr) return;
    in.extrusionStyle = style->extrusionStyle();
    const ObjectXStyle::FlattenedProfileSettings request = bevelRequest(r);
    const ProfileGeometry* perimGeometry = nullptr;
    const ProfileGeometry* holeGeometry = nullptr;
    if (style->perimProfile() != nullptr) {
        // The request is set before the pull because the pull answers the request the input
        // carries. An input whose style has no such profile is neither given a request nor pulled.
        flattenedPerimeterProfileInput.setSettings(&request);
        perimGeometry = static_cast<const ProfileGeometry*>(flattenedPerimeterProfileInput.pull());
    }
    if (style->holeProfile() != nullptr) {
        flattenedHoleProfileInput.setSettings(&request);
        holeGeometry = static_cast<const ProfileGeometry*>(flattenedHoleProfileInput.pull());
    }
    const bool lathe = style->isLathe();
    Profile* perimeterProfile = style->perimProfile();
    InputProfile2* perimOutline =
        perimeterProfile != nullptr ? perimeterProfile->outline() : nullptr;
    // The end points are taken before the test for side parts, so a lathe still gets its shaped
    // ends when no sides are requested.
    if (r.hasDepth && lathe && perimOutline != nullptr) {
        in.latheEnds = true;
        perimOutline->bevelEndPoints(in.lower, in.upper);
    }
    // 12 is 4 + 8, the side bits: parts 3 asks for caps alone and stops here. In that case, and
    // for a noodle, in.sides keeps its initial value and build adds no sides.
    if ((r.parts & 12) == 0 || style->isNoodle()) return;

    BevelSamplingRequest sampling;
    sampling.depth = r.depth;
    sampling.meshingOn = r.meshingOn;
    sampling.edgeMeshing = r.edgeMeshing;
    sampling.isLathe = lathe;

    DynArray<BevelCrossSection>& perimeter = in.perimeter;
    // Three cases: no bevel profile gives plain sides, though a lathe gets no section at all; a
    // flattened profile gives one section for each contour; a profile whose flattened form is
    // missing still gives one section, sampled from null.
    if (style->perimProfile() == nullptr) {
        if (!lathe) perimeter.append(flatSides());
    } else if (perimGeometry != nullptr) {
        sampling.xScale = r.perimXScale;
        for (int i = 0; i < perimGeometry->numContours(); ++i) {
            // append returns the new index, so the section is filled in place in the list instead
            // of being copied in afterwards.
            BevelCrossSection& section = perimeter[perimeter.append(BevelCrossSection())];
            // A shape that cannot be sampled builds only the rings sampled before the failure.
            sampleBevelCrossSection(perimGeometry, i, style->perimPropertyAt(i), sampling, section);
        }
    } else {
        sampleBevelCrossSection(nullptr, 0, nullptr, sampling, perimeter[perimeter.append({})]);
    }

    DynArray<BevelCrossSection>& hole = in.hole;
    if (!lathe && (r.parts & 8) != 0) {
        if (style->holeProfile() == nullptr) {
            hole.append(flatSides());
        } else {
            // The sampling request is shared with the perimeter, so its scale is replaced before
            // the holes are sampled. A missing flattened form still counts as one shape.
            sampling.xScale = r.holeXScale;
            const int shapes = holeGeometry != nullptr ? holeGeometry->numContours() : 1;
            for (int i = 0; i < shapes; ++i) {
                BevelCrossSection& section = hole[hole.append(BevelCrossSection())];
                if (sampleBevelCrossSection(holeGeometry, i, style->holePropertyAt(i), sampling,
                                            section) != 0) {
                    diagnosticPrint("bad hole path.\n");
                    // A hole that cannot be sampled gives up all the sides, the perimeter's too:
                    // build sees this state and marks the mesh incomplete. A failed perimeter
                    // section, in contrast, is kept as far as it got.
                    in.sides = Inputs::kBadHole;
                    return;
                }
            }
        }
    }
    in.sides = Inputs::kBuildSides;

    ObjectX* object = object_;
    if (sizesNow) {
        in.imageSize = [object](int part, int& w, int& h) {
            return object->imageSizeForPart(part, w, h, false);
        };
        return;
    }
    // The sides ask only for the parts their bands show: look each up once, here.
    for (const DynArray<BevelCrossSection>* sections : {&in.perimeter, &in.hole}) {
        for (const BevelCrossSection& section : *sections) {
            for (int part : section.materials) {
                // Each part is stored once however many bands show it: materials 2, 2, 5 give two
                // entries.
                bool known = false;
                for (const Inputs::Image& image : in.images)
                    known = known || image.part == part;
                if (known) continue;
                Inputs::Image image;
                image.part = part;
                image.shown = object->imageSizeForPart(part, image.width, image.height, false);
                in.images.push_back(image);
            }
        }
    }
}

// Puts the mesh together as caps, then sides, then a lathe's shaped ends. False means only that
// faces or caps were missing. A mesh whose sides or ends failed still returns true, with
// lastBuildComplete_ false, so a caller that needs a whole mesh must look at that flag.
bool ObjectX::GeometryPort::build(GeometrySettings& r, const Inputs& in,
                                  const std::vector<PolyShape2>* faceList, const PackedObjDB* caps,
                                  FrontBackGeometryPort* capsPort) {
    ++computeCount_;
    // Cleared before the check for missing input, so the forced rebuild is used up even if this
    // build returns false.
    r.forceRebuild = false;
    PackedObjDB& mesh = mesh_.get();
    mesh.clear();
    lastBuildComplete_ = true;
    if (faceList == nullptr || caps == nullptr) return false;
    const std::vector<PolyShape2>& faces = *faceList;
    // The caps have to go in first, since both ways replace the contents of the mesh, while the
    // sides and ends are added to it. With a port given its storage is moved; without one the caps
    // are copied.
    if (capsPort != nullptr)
        capsPort->giveAwayInto(mesh);
    else
        mesh.assign(*caps);
    if (!faces.empty() && in.hasStyle) {
        if (in.sides == Inputs::kBadHole) {
            lastBuildComplete_ = false;
        } else if (in.sides == Inputs::kBuildSides) {
            const PolyShape2& face = faces.front();
            SideRequest sides;
            sides.meshingOn = r.meshingOn;
            sides.tile = effectiveTileSize(face, r.tileResolution);
            sides.parts = r.parts;
            sides.depth = r.depth;
            sides.perimXScale = r.perimXScale;
            sides.holeXScale = r.holeXScale;
            sides.mitreMethod = r.mitreMethod;
            sides.extrusionStyle = in.extrusionStyle;
            sides.buildAxis = r.buildAxis;
            sides.buildAngleStart = r.buildAngleStart;
            sides.buildAngleEnd = r.buildAngleEnd;
            if (in.imageSize) {
                sides.imageSize = in.imageSize;
            } else {
                // The callback reads the sizes stored by gather and does not touch the object. It
                // holds a pointer into the gathered inputs, which outlive this call.
                const std::vector<Inputs::Image>* images = &in.images;
                sides.imageSize = [images](int part, int& w, int& h) {
                    for (const Inputs::Image& image : *images) {
                        if (image.part != part) continue;
                        w = image.width;
                        h = image.height;
                        return image.shown;
                    }
                    // A part that was not gathered gets a size of 1 by 1 and counts as not shown,
                    // so the caller is never left with unset sizes.
                    w = 1;
                    h = 1;
                    return false;
                };
            }
            lastBuildComplete_ =
                buildBevelledSides(sides, face, in.perimeter, in.hole, mesh) == kSidesBuilt;
        }
    }
    // A lathe closes the ends of each of its profile's shapes with shaped caps.
    if (lastBuildComplete_ && !faces.empty() && in.latheEnds) {
        SideRequest ends;
        ends.meshingOn = r.meshingOn;
        ends.tile = effectiveTileSize(faces.front(), r.tileResolution);
        ends.parts = r.parts;
        ends.perimXScale = r.perimXScale;
        ends.holeXScale = r.holeXScale;
        ends.extrusionStyle = in.extrusionStyle;
        ends.buildAxis = r.buildAxis;
        ends.buildAngleStart = r.buildAngleStart;
        ends.buildAngleEnd = r.buildAngleEnd;
        // Start and end points are used in pairs, so 3 lower and 2 upper points give two rounds.
        // The first failure stops the loop, and a failed head skips its tail.
        for (int k = 0; k < in.lower.count() && k < in.upper.count() && lastBuildComplete_; ++k) {
            const HeadTailCap head{false,           r.headCapType, r.headCapScale,
                                   r.headCapOffset, r.frontMtlIdx, in.lower[k]};
            const HeadTailCap tail{true,         r.tailCapType, r.tailCapScale, r.tailCapOffset,
                                   r.backMtlIdx, in.upper[k]};
            lastBuildComplete_ = buildHeadTailCap(ends, faces.front(), head, mesh) &&
                                 buildHeadTailCap(ends, faces.back(), tail, mesh);
        }
    }
    if (!lastBuildComplete_)
        diagnosticPrint("%s of %s: the extrusion mesh is incomplete.\n", name().c_str(),
                        object_->name());
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);

    // Two loose vertices at the corners of the outline's box widen the bounds of a flat preview;
    // no element is added for them. A box without width or height is padded by 2 on all sides: x 0
    // to 10 with y 5 to 5 gives (-2, 3) and (12, 7). An inverted box, with a minimum above its
    // maximum, adds nothing.
    if (r.flat2D && in.hasOutlineBox) {
        const Box2& box = in.outlineBox;
        if (box.xMin <= box.xMax && box.yMin <= box.yMax) {
            const bool thin = box.xMax - box.xMin == 0.0 || box.yMax - box.yMin == 0.0;
            const double pad = thin ? 2.0 : 0.0;
            mesh.addPackedVertex(static_cast<float>(box.xMin - pad),
                                 static_cast<float>(box.yMin - pad), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f);
            mesh.addPackedVertex(static_cast<float>(box.xMax + pad),
                                 static_cast<float>(box.yMax + pad), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f);
        }
    }
    // Runs last so that the bounds cover the caps, sides, ends and the two corner vertices alike.
    for (const PackedVertex& v : mesh.vertices())
        mesh.includeInBounds({v.x, v.y, v.z});
    return true;
}

// --- shading ---

void ObjectX::prepareShading(int quality) {
    // Vertices and normals get the same request, so both are in the same world space. The record
    // is kept in shadingRecord_ for materialStackForHit and shadeHit, so this must be called again
    // when the quality or the world matrix changes.
    Object::WorldCoordinateSettings request;
    request.worldMatrix = worldMatrix();
    request.hardShadingAngle = hardShadingAngle();
    ElementInterpPort& port = interpPort(quality);
    port.worldVerticesInput.setSettings(&request);
    port.worldNormalsInput.setSettings(&request);
    shadingRecord_ = static_cast<const ElementInterpResult*>(port.getOutput());
}

PartMaterialStack* ObjectX::materialStackForHit(int element, bool front, bool draw) const {
    ObjectXStyle* s = style();
    if (s == nullptr) return nullptr;
    MaterialSet* list = draw ? &s->drawStacks(front) : &s->mainStacks(front);
    // A back side without materials of its own borrows the front's list. The index is still looked
    // up for the side that was hit.
    if (!front && list->isEmpty()) list = draw ? &s->drawStacks(true) : &s->mainStacks(true);
    if (list->isEmpty()) return nullptr;
    const ElementInterpResult* record = shadingRecord_;
    const PackedObjDB* mesh = record != nullptr ? record->geometry : nullptr;
    // Without a record, a mesh or a known element the first material is used. An index outside the
    // list gives null instead of another part's material.
    const int index = mesh != nullptr && mesh->elementRecord(element) != nullptr
                          ? record->elementMaterial(element, front)
                          : 0;
    return index >= 0 && index < list->count() ? list->at(index) : nullptr;
}

int ObjectX::shadeHit(RayHit& hit, HitShadingData& data) const {
    using namespace object_x_ports_detail;
    const ElementInterpResult* record = shadingRecord_;
    if (record == nullptr || record->geometry == nullptr) return -1;
    const PackedObjDB& mesh = *record->geometry;

    // The fan triangle (0, k + 1, k + 2) of the element; every index checked, as a hit may
    // come from a mesh that changed since.
    const PackedElement* element = mesh.elementRecord(hit.element);
    const DynArray<int32_t>& indices = mesh.indexList();
    // An element of 5 corners has triangles 0 to 2: triangle 2 uses corners 0, 3 and 4, while
    // triangle 3 would need corner 5 and is refused. The second line checks the same reach against
    // the mesh's index list.
    if (element == nullptr || hit.triangle < 0 || hit.triangle + 2 >= element->count ||
        element->first < 0 || element->first + hit.triangle + 2 >= indices.count())
        return -1;
    const int corner[3] = {indices[element->first], indices[element->first + hit.triangle + 1],
                           indices[element->first + hit.triangle + 2]};
    for (int c : corner) {
        if (c < 0 || c >= mesh.vertexCount()) return -1;
    }

    // These fields are filled before the world vertices are checked, so data may be partly written
    // when -1 is returned below.
    data.object = record->object;
    data.back = hit.back;
    data.materialStack = materialStackForHit(hit.element, !hit.back, true);
    data.requestFlags = hit.requestFlags;

    const DynArray<Vector3f>* world = record->worldVertices;
    // The world arrays are separate from the mesh and may differ in length, so the corners are
    // checked against them again. Missing vertices end the call; missing normals fall back to the
    // triangle's own.
    if (world == nullptr || !cornersInside(corner, world->count())) return -1;
    fillBase(data.worldPosition, toVector((*world)[corner[0]]), toVector((*world)[corner[1]]),
             toVector((*world)[corner[2]]));
    fillBase(data.objectPosition, singlePrecision(mesh.vertex(corner[0])),
             singlePrecision(mesh.vertex(corner[1])), singlePrecision(mesh.vertex(corner[2])));

    const DynArray<Vector3f>* normals = record->worldNormals;
    if ((mesh.flags() & PackedObjDB::kHasNormals) != 0 && normals != nullptr &&
        cornersInside(corner, normals->count())) {
        fillBase(data.worldNormal, toVector((*normals)[corner[0]]), toVector((*normals)[corner[1]]),
                 toVector((*normals)[corner[2]]));
        fillBase(data.objectNormal, mesh.normal(corner[0]), mesh.normal(corner[1]),
                 mesh.normal(corner[2]));
    } else {
        // The unit normal of the world triangle in all three vectors; the object normals stay.
        Vector3 n = Vector3::cross(data.worldPosition[0], data.worldPosition[1]);
        const double length = n.length();
        // A triangle without area has a cross product of length zero; it keeps the zero vector, as
        // dividing by that length would give NaN.
        if (length > 0.0) n = n * (1.0 / length);
        for (Vector3& v : data.worldNormal)
            v = n;
    }
    // Only the world normals are turned round for a hit on the back; the object normals keep the
    // direction they have in the mesh.
    if (hit.back) {
        for (Vector3& v : data.worldNormal)
            v = -v;
    }

    hit_corners::fillSurfaceCoordinates(mesh, record->uGradients, record->vGradients, corner, data);
    return 0;
}

// --- wiring and requests ---

void ObjectX::connectFaceInput(int q) {
    using namespace object_x_ports_detail;
    // The flat preview of a lathe shows the profile that is turned, not the face, so its input
    // goes to the style's perimeter profile. All other cases read the object's face.
    const ObjectXStyle* s = style();
    if (q == kQualityPreview2D && s != nullptr && s->isLathe())
        facePort(q).flattenedProfileInput.connect(s->perimName(), "Preview2DFlattenedProfile");
    else
        facePort(q).flattenedProfileInput.connect(face_,
                                                  QualityPortName(q, "FlattenedProfile").c_str());
}

// Finds links that no longer fit what the names resolve to, for example when a profile was loaded
// after the object that uses it. Every quality with ports is checked first, and a single stale
// link then rewires them all once at the end.
void ObjectX::refreshStaleLinks() {
    using namespace object_x_ports_detail;
    if (!constructed_) return;
    const ObjectXStyle* s = style();
    const bool perimResolves = s != nullptr && s->perimProfile() != nullptr;
    const bool holeResolves = s != nullptr && s->holeProfile() != nullptr;
    bool stale = false;
    for (int q : kSlotQualities) {
        if (!hasPortsOf(q)) continue;
        const bool latheOutline = q == kQualityPreview2D && s != nullptr && s->isLathe();
        // This choice has to match the one in connectFaceInput, or the test would look at another
        // source than the one that gets connected.
        const NameHandle& wanted = latheOutline ? s->perimName() : face_;
        const QualityPortName port(latheOutline ? kQualityPreview2D : q, "FlattenedProfile");
        const auto* source =
            static_cast<SceneMember*>(wanted.isEmpty() ? nullptr : wanted.target());
        // Stale only if the input has no source and the wanted port now exists. A name that still
        // resolves to nothing is left alone, so it does not cause rewiring on every pull.
        if (facePort(q).flattenedProfileInput.sourcePort() == nullptr && source != nullptr &&
            source->findPort(port.c_str()) != nullptr)
            stale = true;
        // The bevel inputs follow the face while the style names no bevel that resolves.
        GeometryPort& geometry = geometryPort(q);
        // Without this test an empty style handle could compare equal to an input that has no
        // source member, and the input would pass for connected to a style.
        const bool onStyle = !style_.isEmpty();
        const bool perimOnStyle =
            onStyle && geometry.flattenedPerimeterProfileInput.sourceMember() == style_;
        const bool holeOnStyle =
            onStyle && geometry.flattenedHoleProfileInput.sourceMember() == style_;
        // Stale in both directions: a bevel that now resolves while its input follows the face,
        // and an input still on the style after its bevel has gone.
        if (perimOnStyle != perimResolves || holeOnStyle != holeResolves) stale = true;
    }
    if (stale) rewirePorts();
}

void ObjectX::rewirePorts() {
    if (!constructed_) return;
    for (int q : kSlotQualities) {
        if (hasPortsOf(q)) rewireQuality(q);
    }
}

// Connects the stages of one quality by port name: face to caps, face and caps to the whole mesh,
// and that to the dyn port. The links that depend on the style come last.
void ObjectX::rewireQuality(int q) {
    using namespace object_x_ports_detail;
    const NameHandle& self = nameHandle();
    dynPort(q).geometryInput().connect(self, QualityPortName(q, "Geometry").c_str());
    frontBackPort(q).faceInput.connect(self, QualityPortName(q, "Face").c_str());
    GeometryPort& geometry = geometryPort(q);
    geometry.frontBackGeometryInput.connect(self, QualityPortName(q, "FrontBackGeometry").c_str());
    geometry.faceInput.connect(self, QualityPortName(q, "Face").c_str());
    // The ports for showing are wired only if they have been made, so an object that is only
    // meshed does without them.
    if (qualityPorts_[slotOf(q)].interp != nullptr) rewireShowing(q);
    rewireStyleLinksOf(q);
}

void ObjectX::rewireShowing(int q) {
    using namespace object_x_ports_detail;
    const NameHandle& self = nameHandle();
    for (const char* kind :
         {"Bounds", "DisplayGeometry", "WorldVertex", "WorldNormal", "Gradients"}) {
        // Ports are looked up by name, and one that is missing or has no such input is passed
        // over.
        if (PortInput* input =
                namedInput(findPort(QualityPortName(q, kind).c_str()), "GeometryInput"))
            input->connect(self, QualityPortName(q, "DynGeometry").c_str());
    }
    ElementInterpPort& interp = interpPort(q);
    interp.geometryInput.connect(self, QualityPortName(q, "DynGeometry").c_str());
    interp.worldVerticesInput.connect(self, QualityPortName(q, "WorldVertex").c_str());
    interp.worldNormalsInput.connect(self, QualityPortName(q, "WorldNormal").c_str());
    interp.gradientsInput.connect(self, QualityPortName(q, "Gradients").c_str());
}

void ObjectX::rewireStyleLinks() {
    if (!constructed_) return;
    for (int q : kSlotQualities) {
        if (hasPortsOf(q)) rewireStyleLinksOf(q);
    }
}

void ObjectX::rewireStyleLinksOf(int q) {
    using namespace object_x_ports_detail;
    const NameHandle& self = nameHandle();
    const ObjectXStyle* s = style();
    // The face link is renewed along with the bevels because it depends on the style as well: a
    // lathe's flat preview reads the style's perimeter.
    connectFaceInput(q);
    GeometryPort& geometry = geometryPort(q);
    // A style without a bevel profile builds plain sides without reading the input; the
    // input then follows the face, which is always current, so that the unresolved bevel
    // does not make the mesh look stale on every pull. The bevel request it kept from a style
    // that had one goes: the face never holds it, and the mesh would be built on every ask.
    if (s != nullptr && s->perimProfile() != nullptr) {
        geometry.flattenedPerimeterProfileInput.connect(
            style_, QualityPortName(q, "FlattenedPerimeterProfile").c_str());
    } else {
        geometry.flattenedPerimeterProfileInput.connect(self, QualityPortName(q, "Face").c_str());
        geometry.flattenedPerimeterProfileInput.clearSettings();
    }
    // Decided apart from the perimeter: a style may have a bevel for one and not for the other.
    if (s != nullptr && s->holeProfile() != nullptr) {
        geometry.flattenedHoleProfileInput.connect(
            style_, QualityPortName(q, "FlattenedHoleProfile").c_str());
    } else {
        geometry.flattenedHoleProfileInput.connect(self, QualityPortName(q, "Face").c_str());
        geometry.flattenedHoleProfileInput.clearSettings();
    }
}

void ObjectX::pushPortSettings() {
    if (!constructed_) return;
    if (style() == nullptr) return;
    // Order matters: a request set on an input should go to the source it will be pulled from, so
    // links are refreshed first. Meshing for warps is settled next, because pushQualitySettings
    // reads the meshing values for every quality.
    refreshStaleLinks();
    forceMeshingForWarps();
    for (int q : kSlotQualities) {
        if (hasPortsOf(q)) pushQualitySettings(q);
    }
}

// Turns the style's and the object's values into one request for each stage of a quality. A value
// that several stages use, such as tolerance or tile size, is given to each of them alike, so that
// the stages agree on what they build.
void ObjectX::pushQualitySettings(int q) {
    using namespace object_x_ports_detail;
    const ObjectXStyle* s = style();
    if (s == nullptr) return;
    const Meshing meshing = this->meshing();
    const double smoothness = q == kQualityRender ? smoothnessRender() : smoothnessPreview();
    const bool lathe = s->isLathe();
    // A lathe or a noodle counts as having depth even when the style's depth is 0.
    const bool hasDepth = lathe || s->isNoodle() || s->depth() > 0.0;
    // The style saves its build axis and angles only for a lathe, so only a lathe uses them.
    const double angleStart = lathe ? s->buildAngleStart() : 0.0;
    const double angleEnd = lathe ? s->buildAngleEnd() : 360.0;
    const int32_t axis = lathe ? s->buildAxis() : kBuildAxisZ;
    const bool flat2D = q == kQualityPreview2D;

    FaceSettings face;
    face.shadingAngle = hardShadingAngle();
    // The flat preview has a fixed tolerance of 0.1, what toleranceOf gives for smoothness 100, so
    // it does not change with the smoothness setting.
    face.tolerance = flat2D ? 0.1 : toleranceOf(smoothness);
    face.spikeAngle = s->spikeAngle();
    face.pullBackDistance = s->pullBackDistance();
    face.frontFaceOffset = flat2D ? 0.0 : s->frontFaceOffset();
    face.noodle = s->isNoodle();
    face.steps = stepsOf(smoothness);
    face.legacyFaceFlag = legacyFaceFlag_;
    facePort(q).setSettings(&face);

    Profile::FlattenedProfileSettings flattened;
    flattened.tolerance = flat2D ? 0.1 : toleranceOf(smoothness);
    flattened.shadingAngle = hardShadingAngle();
    flattened.applyPointModification = true;
    // The outline is mirrored only when the flat preview shows a lathe's perimeter, the case
    // connectFaceInput links to the style.
    flattened.applyMirror = flat2D && lathe;
    flattened.orientUpward = false;
    flattened.minContourArea = 0.0;
    flattened.fixedSteps = s->isNoodle();
    flattened.stepCount = stepsOf(smoothness);
    flattened.keepJointPoints = false;
    flattened.addBoundsPoints = false;
    facePort(q).flattenedProfileInput.setSettings(&flattened);

    // The mask keeps a flat cap only where the cap type is flat; shaped ends are added by the
    // whole mesh's build. With part flags 15, a flat tail and a shaped head, the mask is 1 and 15
    // & 1 leaves 1.
    const int capMask =
        (s->tailCapType() == kCapFlat ? 1 : 0) | (s->headCapType() == kCapFlat ? 2 : 0);
    FrontBackGeometrySettings caps;
    caps.meshingOn = meshing.on;
    caps.tileResolution = q == kQualityRender ? meshing.bestTile : meshing.draftTile;
    caps.parts = flat2D ? 1 : (s->partFlags() & capMask);
    caps.hasDepth = !flat2D && hasDepth;
    caps.depth = flat2D ? 0.0 : s->depth();
    caps.frontMtlIdx = s->frontMtlIdx();
    caps.backMtlIdx = s->backMtlIdx();
    caps.frontOffset = s->headCapOffset();
    caps.backOffset = s->tailCapOffset();
    caps.legacyFaceFlag = legacyFaceFlag_;
    caps.buildAngleStart = flat2D ? 0.0 : angleStart;
    caps.buildAngleEnd = flat2D ? 360.0 : angleEnd;
    caps.buildAxis = flat2D ? kBuildAxisZ : axis;
    frontBackPort(q).setSettings(&caps);

    GeometrySettings g;
    // The flat preview is never forced. For the others the flag copies a change bit that
    // GeometryPort::compute and buildGeometries clear, so a later push does not force the mesh
    // again.
    g.forceRebuild = !flat2D && hasChangeBits(kChangeForceRebuild);
    g.tileResolution = q == kQualityRender ? meshing.bestTile : meshing.draftTile;
    g.edgeMeshing = q == kQualityRender ? meshing.bestEdge : meshing.draftEdge;
    g.meshingOn = meshing.on;
    g.shadingAngle = hardShadingAngle();
    // Parts 1 has neither side bit, so gather stops before the bevels are sampled and the flat
    // preview gets no sides.
    g.parts = flat2D ? 1 : s->partFlags();
    g.flat2D = flat2D;
    g.hasDepth = !flat2D && hasDepth;
    g.depth = flat2D ? 0.0 : s->depth();
    g.perimXScale = s->perimXScale();
    g.holeXScale = s->holeXScale();
    g.mitreMethod = s->mitreMethod();
    g.tolerance = flat2D ? 0.1 : toleranceOf(smoothness);
    g.headCapType = s->headCapType();
    g.headCapScale = s->headCapScale();
    g.headCapOffset = s->headCapOffset();
    g.tailCapType = s->tailCapType();
    g.tailCapScale = s->tailCapScale();
    g.tailCapOffset = s->tailCapOffset();
    g.legacyFaceFlag = legacyFaceFlag_;
    g.buildAxis = flat2D ? kBuildAxisZ : axis;
    g.buildAngleStart = angleStart;
    g.buildAngleEnd = angleEnd;
    g.frontMtlIdx = s->frontMtlIdx();
    g.backMtlIdx = s->backMtlIdx();
    geometryPort(q).setSettings(&g);

    // The animation matrix and the warps are carried only by this last request, so a new matrix by
    // itself leaves the extrusion's requests equal and its mesh in use.
    Object::ObjectDynSettings dyn;
    dyn.keepOwnMesh = false;
    dyn.matrix = animationMatrix();
    dyn.warps = warpInstances();
    dynPort(q).setSettings(&dyn);
}
