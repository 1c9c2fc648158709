#include "project/forces_blocks.h"

#include "project/lumi_scene_manager.h"
#include "project/project_blocks.h"
#include "sim/forces_manager.h"
#include "timeline/track_manager.h"

namespace forces_blocks_detail {

class ForcesBlocks : public ProjectBlockOwner {
  public:
    explicit ForcesBlocks(LumiForcesManager* forces) : forces_(forces) {}

    int readBlock(CommandIO& io, LumiSceneManager& manager) override {
        // Read aside, so that a damaged block changes nothing.
        LumiForcesManager read;
        if (const LumiTrackManager* tracks = manager.trackManager()) {
            read.sceneFrameEnd = tracks->sceneFrameEnd();
            read.sceneFramesPerSecond = tracks->sceneFramesPerSecond();
        }
        const int r = readRecordBlock(io, read);
        if (r != 0) return r;
        LumiForcesManager& f = *forces_;
        f.CurrentWindSpeedPreset = read.CurrentWindSpeedPreset;
        f.WindSpeed = read.WindSpeed;
        f.WindDirAngle = read.WindDirAngle;
        f.WindDirElevation = read.WindDirElevation;
        f.Gravity = read.Gravity;
        f.WindGeneratorSeed = read.WindGeneratorSeed;
        f.curveFrames = read.curveFrames;
        f.curveValues = read.curveValues;
        return 0;
    }
    int writeBlocks(CommandIO& io, const LumiSceneManager&) override {
        return forces_->writeObject(&io) == 0 ? 0 : -1;
    }

  private:
    LumiForcesManager* forces_;
};

}  // namespace forces_blocks_detail

void registerForcesBlocks(LumiForcesManager* forces) {
    static forces_blocks_detail::ForcesBlocks* blocks = nullptr;
    delete blocks;
    blocks = forces != nullptr ? new forces_blocks_detail::ForcesBlocks(forces) : nullptr;
    registerProjectBlockOwner("LumiForcesManager", blocks);
}
