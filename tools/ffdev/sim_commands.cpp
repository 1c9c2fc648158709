// ffdev commands of the simulation: the bundled flag and fragmentation example, the flag's cloth
// at a frame and the fragments of an object, written as OBJ files.
#include "tools/ffdev/sim_commands.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "geometry/packed_element.h"
#include "geometry/packed_obj_db.h"
#include "geometry/packed_vertex.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "platform/file_handle.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "sim/fragmentation.h"
#include "sim/warp_fit.h"
#include "timeline/track_manager.h"
#include "tools/ffdev/output_files.h"

namespace {

// The polygons of packed meshes as one OBJ file, one group per mesh, each vertex moved by its
// mesh's matrix. The face count written, or -1 when the file cannot be written. The text is
// saved in one go through a temporary file: a failed write leaves no cut file behind.
int writePiecesOBJ(const char* path, const std::vector<const PackedObjDB*>& meshes,
                   const std::vector<Matrix4>& matrices, const char* groupPrefix) {
    std::string text = "# Facetforge\n";
    char number[128];
    // OBJ numbers vertices from 1 and through the whole file, not per group. base is the number of
    // the current mesh's first vertex: after a first mesh of 8 vertices, index 0 of the second is
    // written as 9.
    long base = 1;
    int faces = 0;
    for (size_t m = 0; m < meshes.size(); ++m) {
        const PackedObjDB& mesh = *meshes[m];
        text += "g " + std::string(groupPrefix) + std::to_string(m + 1) + "\n";
        for (const PackedVertex& v : mesh.vertices()) {
            const Vector3 p = Matrix4::transformPoint(matrices[m], Vector3{v.x, v.y, v.z});
            // Nine significant digits are enough to bring a single-precision value back exactly,
            // and three such numbers fit the buffer even with signs and exponents.
            std::snprintf(number, sizeof number, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
            text += number;
        }
        // Each vertex of the mesh has been written, whether or not a face uses it. That keeps base
        // + i the right number for index i.
        const int vertexCount = mesh.vertices().count();
        for (int e = 0; e < mesh.elementCount(); ++e) {
            const PackedElement& r = *mesh.elementRecord(e);
            if (r.count < 3) continue;
            std::string line = "f";
            int kept = 0;
            int last = -1;
            int firstIndex = -1;
            for (int k = 0; k < r.count; ++k) {
                const int i = mesh.indexList()[r.first + k];
                // A cap repeats its first point to close its loop: written once.
                if (i < 0 || i >= vertexCount || i == last) continue;
                const PackedVertex& a = mesh.vertices()[i];
                // The last corner is compared with the first by position, since the closing point
                // can be a vertex of its own. With base 1, indices 4 5 6 7 where 7 lies on 4 give
                // "f 5 6 7".
                if (firstIndex >= 0 && k == r.count - 1) {
                    const PackedVertex& b = mesh.vertices()[firstIndex];
                    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
                }
                if (firstIndex < 0) firstIndex = i;
                line += " " + std::to_string(base + i);
                last = i;
                ++kept;
            }
            // Dropped corners can leave a point or a line. Such an element is neither written nor
            // counted.
            if (kept < 3) continue;
            text += line + "\n";
            ++faces;
        }
        // Moves on by the full vertex count, even when the mesh gave no faces, or the later groups
        // would point at the wrong vertices.
        base += vertexCount;
    }
    plat::FileHandle file;
    if (!file.createSafe(path)) return -1;
    // A short write counts as a failure, just like an error.
    if (file.write(text.data(), text.size()) != static_cast<std::int64_t>(text.size())) {
        file.abandon();
        return -1;
    }
    // The count is given out only once the file is in place. Zero faces is a valid result, so
    // callers test for a negative number.
    return file.commit() ? faces : -1;
}

// Keeps the order of the input and passes over objects of other types. The pointers are borrowed.
std::vector<ObjectX*> lettersOf(const std::vector<Object*>& objects) {
    std::vector<ObjectX*> letters;
    for (Object* o : objects)
        if (auto* x = dynamic_cast<ObjectX*>(o)) letters.push_back(x);
    return letters;
}

// Each vertex is moved to world space before it enters the box, so a turned letter is still
// bounded closely. Letters without a mesh add nothing; if none has one, the box stays as
// constructed, which the caller has to check for.
Box3 worldBoxOf(const std::vector<ObjectX*>& letters) {
    Box3 box;
    for (ObjectX* letter : letters) {
        const PackedObjDB* mesh = letter->geometryAt(kQualityRender, nullptr);
        if (mesh == nullptr) continue;
        const Matrix4 world = letter->worldMatrix();
        for (const PackedVertex& v : mesh->vertices())
            box.include(Matrix4::transformPoint(world, Vector3{v.x, v.y, v.z}));
    }
    return box;
}

// Null both when nothing has that name and when what has it is not an AnimTrack.
AnimTrack* trackNamed(SceneX& scene, const char* name) {
    return dynamic_cast<AnimTrack*>(scene.findAnimTrack(name));
}

// A track of one pose over the frames for the node.
AnimTrack* addTrack(SceneX& scene, Object* node, int type, int last) {
    const std::string name = std::string(node->name()) + AnimTrack::kTrackNameSuffix;
    auto* track = new AnimTrack(&scene, name.c_str(), type);
    track->setTrackNode(node->nameHandle());
    AnimTrackSegment* pose = track->appendPose();
    pose->setStartFrame(0);
    // Frames count from 0 and last is included: a last frame of 89 needs a length of 90.
    pose->setLength(last + 1);
    return track;
}

}  // namespace

int simExampleCommand(int argc, char** argv, ToolSceneLoader load) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev sim-example IN OUT\n");
        return 2;
    }
    SceneX scene;
    if (!load(argv[0], scene)) return 1;
    AnimTrack* title = trackNamed(scene, "Title_AnimTrack");
    auto* globals = dynamic_cast<AnimGlobals*>(scene.animGlobals());
    if (title == nullptr || globals == nullptr) {
        std::fprintf(stderr, "ffdev: %s has no \"Title\" track (make it with animate-title)\n",
                     argv[0]);
        return 1;
    }
    // Both names must be free before anything is added to the scene. This also turns down a scene
    // this command has already written.
    for (const char* name : {"Bend", "Flag.1"}) {
        if (scene.findObject(name) != nullptr) {
            std::fprintf(stderr, "ffdev: %s already has an object named \"%s\"\n", argv[0], name);
            return 1;
        }
    }
    const int last = globals->frameEnd();
    std::vector<Object*> members;
    title->collectMembers(members, last, false);
    const std::vector<ObjectX*> letters = lettersOf(members);
    const Box3 word = worldBoxOf(letters);
    // Written as a negated comparison so that a width that is not a number is refused along with
    // an empty or flat box. The bend and the flag's place are both worked out from this box.
    if (letters.empty() || !(word.xMax > word.xMin)) {
        std::fprintf(stderr, "ffdev: the title of %s has no letters\n", argv[0]);
        return 1;
    }

    // The word bends over its length and, shattered, falls apart into 3 x 2 pieces per letter.
    ObjectP* bendNode = ObjectP::createNullObject(&scene, "Bend", 0);
    AnimTrack* bend = addTrack(scene, bendNode, AnimTrack::kWarpTrack, last);
    auto warp = std::make_unique<WarpInstance>();
    warp->Style = 2;
    warp->Axis = 3;
    warp->Amount = 20.0;
    warp->GlobLoc = 2;
    fitWarpToBox(*warp, word);
    // The warp has to be filled in and fitted before this line: the move leaves the local pointer
    // null.
    bend->setWarpInstance(std::move(warp));
    FragmentationParams shatter;
    shatter.Enabled = true;
    // The slices are cuts, one fewer than the parts they make: 2 give 3 parts and 1 gives 2, hence
    // the 3 x 2 pieces.
    shatter.levels[0].NumSlices = 2;
    shatter.levels[1].NumSlices = 1;
    title->setFragmentationOfAllSegments(shatter);

    // A flag on a pole, waving in the default wind.
    auto* flag = FlagCluster::withFlagUnit(&scene, "Flag.1", nullptr);
    SimFlagCloth* cloth = simFlagClothOf(*flag);
    // A reference, so the settings below go straight into the cloth. They have to be in place
    // before the rebuild further down.
    FlagUnit& unit = cloth->coupling.unit;
    unit.Nu = 25;
    unit.Nv = 19;
    unit.PreRollFrames = 60;
    // Pole and flag below the word's left end, the pole twice the word's height.
    const double size = 2.0 * (word.yMax - word.yMin) / unit.FlagpoleLength;
    // For a word 10 high and a FlagpoleLength of 40, size is 0.5 and the scaled pole is 20 long.
    // The origin then lies 24 under the word, which leaves a gap of 4 above a pole rising from it,
    // and a tenth of the word's width in from its left end.
    flag->localTransform().setTranslate(word.xMin + 0.1 * (word.xMax - word.xMin),
                                        word.yMin - 1.2 * unit.FlagpoleLength * size, word.zMin);
    flag->localTransform().setScale(size, size, size);
    addTrack(scene, flag, AnimTrack::kObjectTrack, last);
    flag->rebuild(kQualityPreview);

    scene.setWriteAll(true);
    std::string why;
    if (writeSceneFile(argv[1], &scene, &why) != 0) {
        why = ffdev_output::withSystemReason(argv[1], why);
        std::fprintf(stderr, "ffdev: writing %s failed%s%s\n", argv[1], why.empty() ? "" : ": ",
                     why.c_str());
        return 1;
    }
    return 0;
}

int flagMeshCommand(int argc, char** argv, ToolSceneLoader load) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ffdev flag-mesh SCENE FRAME OUT.obj\n");
        return 2;
    }
    double frame = 0.0;
    const char* text = argv[1];
    const auto parsed = std::from_chars(text, text + std::strlen(text), frame);
    // The whole argument must be used up, so "12x" is refused while a fraction such as 12.5
    // passes. from_chars also reads "inf" and "nan", hence the finite test.
    if (parsed.ec != std::errc() || *parsed.ptr != 0 || !std::isfinite(frame)) {
        std::fprintf(stderr, "ffdev: bad frame \"%s\": give a number\n", text);
        return 1;
    }
    SceneX scene;
    if (!load(argv[0], scene)) return 1;
    // With several flags in the scene, the first in object order is taken.
    FlagCluster* flag = nullptr;
    for (int i = 0; i < scene.objectCount() && flag == nullptr; ++i)
        flag = dynamic_cast<FlagCluster*>(scene.object(i));
    if (flag == nullptr) {
        std::fprintf(stderr, "ffdev: %s holds no flag\n", argv[0]);
        return 1;
    }
    LumiTrackManager tracks;
    tracks.setSceneSource([&scene] { return &scene; });
    for (AnimTrack* track : tracks.sceneTracks())
        track->recompute(-1);
    // The environment outlives this call but tracks does not. The pointer is set for the two
    // rebuilds and cleared right after them, with no return in between.
    flagEnvironment().tracks = &tracks;
    // The first rebuild records the forces and pre-rolls; the frame then steps the cloth on.
    flag->rebuild(kQualityRender);
    tracks.updateAnimation(frame, true, 0, true);
    flag->rebuild(kQualityRender);
    flagEnvironment().tracks = nullptr;
    auto* plane = dynamic_cast<ObjectP*>(scene.findObject(flag->memberName("Flag").c_str()));
    const PackedObjDB* mesh =
        plane != nullptr ? plane->dynGeometry(kQualityRender, nullptr) : nullptr;
    if (mesh == nullptr) {
        std::fprintf(stderr, "ffdev: the flag of %s has no cloth\n", argv[0]);
        return 1;
    }
    // The identity matrix leaves the cloth in its mesh's own coordinates; the flag's place and
    // scale in the scene are not applied.
    const int faces = writePiecesOBJ(argv[2], {mesh}, {Matrix4::identity()}, "Flag");
    if (faces < 0) {
        const std::string why = ffdev_output::withSystemReason(argv[2], "");
        std::fprintf(stderr, "ffdev: writing %s failed%s%s\n", argv[2], why.empty() ? "" : ": ",
                     why.c_str());
        return 1;
    }
    std::printf("vertices %d faces %d\n", mesh->vertexCount(), faces);
    // Output is buffered, so a full disk or closed pipe may show only at the flush. It then
    // becomes a failing exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int fragmentCommand(int argc, char** argv, ToolSceneLoader load) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ffdev fragment SCENE OUT.obj\n");
        return 2;
    }
    SceneX scene;
    if (!load(argv[0], scene)) return 1;
    LumiTrackManager tracks;
    tracks.setSceneSource([&scene] { return &scene; });
    AnimTrack* track = nullptr;
    for (AnimTrack* t : tracks.sceneTracks()) {
        // The count is tested first because a track may have no segments. Only a track's first
        // segment is looked at, and the first track that matches is used alone.
        if (t->segmentCount() > 0 && t->segmentAt(0)->fragmentation().hasActiveLevel()) {
            track = t;
            break;
        }
    }
    if (track == nullptr) {
        std::fprintf(stderr, "ffdev: no track of %s fragments its objects\n", argv[0]);
        return 1;
    }
    for (AnimTrack* t : tracks.sceneTracks())
        t->recompute(-1);
    const int last = tracks.sceneFrameEnd();
    // Poses the scene at its last frame before members are collected and world matrices read, so
    // the pieces lie where the letters end up.
    tracks.updateAnimation(last, true, 0, false);
    std::vector<Object*> members;
    track->collectMembers(members, last, false);
    FragmentationParams params = track->segmentAt(0)->fragmentation();

    std::vector<PackedObjDB> pieces;
    // Runs parallel to pieces: entry i places piece i.
    std::vector<Matrix4> placed;
    bool complete = true;
    int objectIndex = 0;
    for (ObjectX* letter : lettersOf(members)) {
        const PackedObjDB* mesh = letter->geometryAt(kQualityRender, nullptr);
        if (mesh == nullptr || mesh->vertexCount() == 0) continue;
        FragmentationRequest request;
        // The box is in the letter's own coordinates, like the mesh to be cut. The world matrix
        // comes in only when the file is written.
        for (const PackedVertex& v : mesh->vertices())
            request.box.include(Vector3{v.x, v.y, v.z});
        request.centre = request.box.center();
        // Counted after the skip above, so the numbers start at 1 and have no gaps for letters
        // without a mesh.
        request.objectIndex = ++objectIndex;
        // The call stands left of && on purpose: the other way round, one incomplete letter would
        // keep all later ones from being cut.
        complete = fragmentObject(params, *mesh, pieces, request) && complete;
        // Growing the vector gives this letter's matrix to its new pieces alone. If the first
        // letter made 6 pieces and the second 5, entries 6 to 10 get the second matrix and 0 to 5
        // keep the first.
        placed.resize(pieces.size(), letter->worldMatrix());
    }
    // Running out of pieces is a warning: those already made are still written and the exit code
    // is unaffected.
    if (!complete) std::fprintf(stderr, "ffdev: %s\n", kTooManyPiecesMessage);
    // Addresses are taken only now that pieces has stopped growing; an earlier one could dangle
    // once the vector reallocates.
    std::vector<const PackedObjDB*> meshes;
    for (const PackedObjDB& p : pieces)
        meshes.push_back(&p);
    const int faces = writePiecesOBJ(argv[1], meshes, placed, "Fragment.");
    if (faces < 0) {
        const std::string why = ffdev_output::withSystemReason(argv[1], "");
        std::fprintf(stderr, "ffdev: writing %s failed%s%s\n", argv[1], why.empty() ? "" : ": ",
                     why.c_str());
        return 1;
    }
    std::printf("objects %d pieces %zu faces %d\n", objectIndex, pieces.size(), faces);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
