/*
 * Carries a forces manager's settings through project files by registering an owner for its block.
 * Reading, writing and keeping records all work on the manager given at registration, so it must
 * outlive that registration.
 */
#include "project/forces_blocks.h"

#include <memory>

#include "project/lumi_scene_manager.h"
#include "project/project_blocks.h"
#include "sim/forces_manager.h"
#include "timeline/track_manager.h"

namespace forces_blocks_detail {

// The settings a forces block gives.
void copyBlockSettings(LumiForcesManager& to, const LumiForcesManager& from) {
    // The scene's end frame and frame rate are left out, so the live manager keeps its own; a new
    // block setting must be added here or reading drops it.
    to.CurrentWindSpeedPreset = from.CurrentWindSpeedPreset;
    to.WindSpeed = from.WindSpeed;
    to.WindDirAngle = from.WindDirAngle;
    to.WindDirElevation = from.WindDirElevation;
    to.Gravity = from.Gravity;
    to.WindGeneratorSeed = from.WindGeneratorSeed;
    to.curveFrames = from.curveFrames;
    to.curveValues = from.curveValues;
}

// Copies the settings when made; putBack writes them to the same manager, held by reference.
struct KeptForces : KeptProjectRecords {
    explicit KeptForces(LumiForcesManager& owner) : forces(owner) {
        copyBlockSettings(settings, forces);
    }
    void putBack() override { copyBlockSettings(forces, settings); }
    LumiForcesManager& forces;
    LumiForcesManager settings;
};

class ForcesBlocks : public ProjectBlockOwner {
  public:
    explicit ForcesBlocks(LumiForcesManager* forces) : forces_(forces) {}

    int readBlock(CommandIO& io, LumiSceneManager& manager) override {
        // Read aside, so that a damaged block changes nothing.
        LumiForcesManager read;
        // Set before the block is read, because the wind preset's curve is made for these frames.
        if (const LumiTrackManager* tracks = manager.trackManager()) {
            read.sceneFrameEnd = tracks->sceneFrameEnd();
            read.sceneFramesPerSecond = tracks->sceneFramesPerSecond();
        }
        const int r = readRecordBlock(io, read);
        if (r != 0) return r;
        copyBlockSettings(*forces_, read);
        return 0;
    }
    int writeBlocks(CommandIO& io, const LumiSceneManager&) override {
        return forces_->writeObject(&io) == 0 ? 0 : -1;
    }
    std::unique_ptr<KeptProjectRecords> keepRecords() override {
        return std::make_unique<KeptForces>(*forces_);
    }

  private:
    LumiForcesManager* forces_;
};

}  // namespace forces_blocks_detail

void registerForcesBlocks(LumiForcesManager* forces) {
    static forces_blocks_detail::ForcesBlocks* blocks = nullptr;
    // The first call deletes null, which does nothing; later calls replace the previous owner.
    delete blocks;
    blocks = forces != nullptr ? new forces_blocks_detail::ForcesBlocks(forces) : nullptr;
    registerProjectBlockOwner("LumiForcesManager", blocks);
}
