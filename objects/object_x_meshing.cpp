#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/parallel_threads.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"

// The port machinery (change counter, stamps, pulls of shared sources) belongs to the main
// thread, but the objects' own meshing reads nothing another object writes. So the main thread
// finds the stale ports and pulls what objects share, workers build, and the main thread marks
// the built ports current in the order a pull would have.

namespace object_x_meshing_detail {

struct Job {
    ObjectX* object = nullptr;
    bool face = false;       // the port is stale and is built
    bool faceAgain = false;  // current, but given away: built again alike
    bool caps = false;
    bool capsAgain = false;  // current, but given away to the whole mesh: built again alike
    const Geo2Interface* profile = nullptr;
    // The flattened outline the face reads and the flattened bevels the sides were sampled
    // from; those no other pending job reads are freed while this job builds.
    OutputPort* outline = nullptr;
    std::array<OutputPort*, 2> bevels{};
    bool outlineAlone = false;
    std::array<bool, 2> bevelsAlone{};
    ObjectX::FrontBackGeometryPort::Inputs capsIn;
    ObjectX::GeometryPort::Inputs geometryIn;
    bool faceOk = false;
    bool capsOk = false;
    bool geometryOk = false;
};

// Frees a flattened outline or bevel that its port builds again when next asked for.
void giveAwayFlattened(OutputPort* source) {
    if (auto* outline = dynamic_cast<Profile::FlattenedProfilePort*>(source))
        outline->giveAway();
    else if (auto* bevel = dynamic_cast<ObjectXStyle::FlattenedProfilePort*>(source))
        bevel->giveAway();
}

}  // namespace object_x_meshing_detail

void ObjectX::buildGeometries(const std::vector<ObjectX*>& objects, int quality, int threads) {
    using object_x_meshing_detail::giveAwayFlattened;
    using object_x_meshing_detail::Job;
    std::vector<Job> jobs;
    jobs.reserve(objects.size());
    // The face outlines the pending jobs read in place, and the bevels their sides were sampled
    // from.
    std::vector<OutputPort*> held;
    std::vector<OutputPort*> sampled;
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto build = [&] {
        const int count = static_cast<int>(jobs.size());
        // Without a count given, the idle processors, no more than the letters: on a busy
        // machine threads beyond them would only wait and spin, and all would be slower than one.
        const int most = threads > 0 ? threads : threadsForItems(count);
        // A flattened outline or bevel that one job alone reads goes as soon as that job is done
        // with it, so the letters built after it reuse its memory instead of fresh pages.
        std::unordered_map<const OutputPort*, int> readers;
        for (const Job& job : jobs) {
            if (job.outline != nullptr) ++readers[job.outline];
            for (OutputPort* bevel : job.bevels) {
                if (bevel != nullptr) ++readers[bevel];
            }
        }
        for (Job& job : jobs) {
            job.outlineAlone = job.outline != nullptr && readers[job.outline] == 1;
            for (size_t k = 0; k < job.bevels.size(); ++k)
                job.bevelsAlone[k] = job.bevels[k] != nullptr && readers[job.bevels[k]] == 1;
        }
        const auto run = [&](Job& job) {
            ObjectX& object = *job.object;
            FacePort& face = object.facePort(quality);
            FrontBackGeometryPort& caps = object.frontBackPort(quality);
            GeometryPort& geometry = object.geometryPort(quality);
            try {
                // The sides read the samples gathered from the bevels, not the bevels.
                for (size_t k = 0; k < job.bevels.size(); ++k) {
                    if (job.bevelsAlone[k]) giveAwayFlattened(job.bevels[k]);
                }
                const int faceComputed = face.computeCount_;
                job.faceOk =
                    !(job.face || job.faceAgain) || face.build(face.settings(), job.profile);
                if (job.faceAgain) face.computeCount_ = faceComputed;
                if (job.outlineAlone) giveAwayFlattened(job.outline);
                job.profile = nullptr;
                const bool capsBuilt = job.caps || job.capsAgain;
                const int computed = caps.computeCount_;
                job.capsOk = job.faceOk &&
                             (!capsBuilt || caps.build(caps.settings(), job.capsIn, &face.faces()));
                if (job.capsAgain) caps.computeCount_ = computed;
                GeometrySettings defaults;
                auto* r = geometry.settings() != nullptr
                              ? static_cast<GeometrySettings*>(geometry.settings())
                              : &defaults;
                // The whole mesh holds the caps once built: it takes their storage, and the
                // gathered inputs go at once, so that this thread's next letter reuses the memory
                // rather than every letter's copy standing until the last is built.
                job.geometryOk = geometry.build(
                    *r, job.geometryIn, job.faceOk ? &face.faces() : nullptr,
                    job.capsOk ? &caps.mesh() : nullptr, job.capsOk ? &caps : nullptr);
                // So do the faces, which the caps and the sides were built from.
                if (job.geometryOk && job.faceOk) face.giveAway();
                job.capsIn = {};
                job.geometryIn = {};
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                job.faceOk = false;
                job.capsOk = false;
                job.geometryOk = false;
            }
        };
#pragma omp parallel for schedule(dynamic, 1) num_threads(most) if (most > 1 && count > 1)
        for (int i = 0; i < count; ++i)
            run(jobs[static_cast<size_t>(i)]);

        // The meshes hold what the outlines and the bevels' samples gave: the flattened copies
        // go until asked for again, before the texture coordinates below take memory.
        for (const std::vector<OutputPort*>* sources : {&held, &sampled}) {
            for (OutputPort* source : *sources)
                giveAwayFlattened(source);
        }

        // Current in the order a pull makes them: face, caps, then the whole mesh.
        for (Job& job : jobs) {
            ObjectX& object = *job.object;
            FacePort& face = object.facePort(quality);
            FrontBackGeometryPort& caps = object.frontBackPort(quality);
            GeometryPort& geometry = object.geometryPort(quality);
            if (job.face) {
                face.setDirty(!job.faceOk);
                if (job.faceOk) face.stamp();
            }
            if (job.caps) {
                caps.setDirty(!job.capsOk);
                if (job.capsOk) caps.stamp();
            }
            if (job.geometryOk) object.projectTextureCoordinates(geometry.mesh_.get());
            geometry.setDirty(!job.geometryOk);
            if (job.geometryOk) geometry.stamp();
        }
        jobs.clear();
        held.clear();
        sampled.clear();
    };

    for (ObjectX* object : objects) {
        if (object == nullptr || !object->constructed_) continue;
        GeometryPort& geometry = object->geometryPort(quality);
        if (geometry.isUpToDate()) continue;
        FacePort& face = object->facePort(quality);
        FrontBackGeometryPort& caps = object->frontBackPort(quality);
        const bool faceStale = !face.isUpToDate();
        const bool faceAgain = !faceStale && face.givenAway();
        const Geo2Interface* profile = nullptr;
        if (faceStale || faceAgain) {
            object->refreshStaleLinks();
            // A face profile shared with a pending job but asked for with another request (or
            // stale) would change under that job: the pending jobs are built first.
            PortInput& input = face.flattenedProfileInput;
            OutputPort* source = input.sourcePort();
            if (source != nullptr && std::find(held.begin(), held.end(), source) != held.end()) {
                const bool otherRequest =
                    input.settings() != nullptr && (source->settings() == nullptr ||
                                                    input.settings()->differs(*source->settings()));
                if (otherRequest || !source->isUpToDate()) build();
            }
            profile = static_cast<const Geo2Interface*>(input.pull());
            if (source != nullptr) held.push_back(source);
        }
        Job& job = jobs.emplace_back();
        job.object = object;
        job.face = faceStale;
        job.faceAgain = faceAgain;
        job.profile = profile;
        if (faceStale || faceAgain) job.outline = face.flattenedProfileInput.sourcePort();
        job.caps = !caps.isUpToDate();
        job.capsAgain = !job.caps && caps.givenAway();
        if (job.caps || job.capsAgain) {
            const FrontBackGeometrySettings defaults;
            const auto* r = caps.settings() != nullptr
                                ? static_cast<const FrontBackGeometrySettings*>(caps.settings())
                                : &defaults;
            if ((r->parts & 3) != 0) caps.gather(*r, job.capsIn);
        }
        object->clearChangeBits(kChangeForceRebuild);
        GeometrySettings defaults;
        const auto* r = geometry.settings() != nullptr
                            ? static_cast<const GeometrySettings*>(geometry.settings())
                            : &defaults;
        // The face port always yields one face.
        geometry.gather(*r, true, false, job.geometryIn);
        const std::array<PortInput*, 2> bevelInputs{&geometry.flattenedPerimeterProfileInput,
                                                    &geometry.flattenedHoleProfileInput};
        for (size_t k = 0; k < bevelInputs.size(); ++k) {
            OutputPort* source = bevelInputs[k]->sourcePort();
            if (source == nullptr) continue;
            sampled.push_back(source);
            // One bevel for both the perimeter and the holes is one reader.
            if (k == 0 || source != job.bevels[0]) job.bevels[k] = source;
        }
    }
    build();
    if (failure) std::rethrow_exception(failure);
}
