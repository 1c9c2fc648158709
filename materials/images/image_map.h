#pragma once

#include <cstdint>

#include "core/name_handle.h"
#include "scene/image_map_interface.h"
#include "scene/merge_mode.h"
#include "scene/node_transform.h"
#include "scene/scene_member.h"

class ImageFile;
class ImageMedia;
class ImageThumbnail;

// One use of an image file (member kind 6): it names its ImageFile, says which rectangle of
// texture space the image covers and how the media time follows the scene time (start, holding
// the first and last frames, looping). Image shaders sample their media through it.
//
// Threads: mediaTime, the sample* operations and media() only read the map and the prepared
// medium, so render threads may call them at once after prepareMedia() ran on the main thread
// for the time they render. Without prepareMedia the first sample loads the medium, which is
// main-thread work.
class ImageMap : public SceneMember, public ImageMapInterface {
  public:
    ImageMap(Scene* scene, const char* name);
    // A new map under the name with the other's link, domain, placement and timing.
    ImageMap(Scene* scene, const char* name, const ImageMap& other);
    // The copy into a scene by merge mode, with its image file resolved or copied there.
    ImageMap(Scene* scene, const ImageMap& other, MergeMode mode);
    ~ImageMap() override;

    ImageMap(const ImageMap&) = delete;
    ImageMap& operator=(const ImageMap&) = delete;

    // Domain, placement, timing and link from the other (copying its file into this scene when
    // needed).
    void assign(const ImageMap& other);
    // Domain and placement; the link to the same-named file here, copied when absent; timing
    // stays.
    void assignForMerge(const ImageMap& other);

    // --- member interface ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ImageMap"; }
    int32_t typeId() const override { return kMemberImageMap; }
    void markWithDependencies() override;

    // --- the link ---

    // The linked ImageFile, or none when the name resolves to no image file.
    ImageFile* imageFile() const;
    // The linked file's path, or none.
    const char* imageFileName() const override;
    SceneMember* imageFileMember() const override;
    const NameHandle& imageFileHandle() const { return imageFile_; }
    // Links by member name (interned when new); none or "" unlinks.
    void setImageFileByName(const char* memberName) override;
    // Links to the scene's image file of that path, creating one (named from "ImageFile") when
    // none has it; every use of a ".mov" file gets a file of its own.
    void setImageFileName(const char* path) override;

    // The linked file's thumbnail picture (none when unlinked or without one).
    ImageThumbnail* thumbnail() const;
    // Forwards to the linked file; nothing when unlinked.
    void setThumbnail(const ImageThumbnail* picture, bool copy);

    // --- placement in texture space ---

    // Stores the rectangle and its scale. A side whose ends are equal (or not finite) keeps the
    // default 0..1 for that side, so no scale divides by zero.
    void setDomain(double uMin, double uMax, double vMin, double vMax);
    // uMin, uMax, vMin, vMax.
    void domain(double out[4]) const;
    void domainScale(double out[2]) const;
    const NodeTransform& placement() const { return placement_; }
    NodeTransform& placement() { return placement_; }

    // --- timing ---

    double startTime() const { return startTime_; }
    void setStartTime(double seconds) { startTime_ = seconds; }
    bool holdFirstFrame() const { return holdFirstFrame_ != 0; }
    void setHoldFirstFrame(bool on) { holdFirstFrame_ = on ? 1 : 0; }
    bool holdLastFrame() const { return holdLastFrame_ != 0; }
    void setHoldLastFrame(bool on) { holdLastFrame_ = on ? 1 : 0; }
    bool loop() const { return loop_ != 0; }
    void setLoop(bool on) { loop_ = on ? 1 : 0; }

    // The media time to show at the scene time: -1.0 when the media is not shown then.
    double mediaTime(double sceneTime) const;
    // The same for media of the given duration and the time of the frame held now.
    double mediaTimeFor(double sceneTime, double duration, double heldFrameTime) const;

    // --- media ---

    // Both 0, or the cache's media size at the current scene time; with substitute a missing
    // file gives the size of the missing-media picture.
    void mediaSize(int& width, int& height, bool substitute) const;
    // The cache's medium for this map at the scene time (loaded when needed), or none.
    ImageMedia* media(double sceneTime) const;
    // Main thread, before rendering at that scene time: loads the medium and builds what
    // sampling reads, so that sampling from several threads only reads.
    ImageMedia* prepareMedia(double sceneTime);

    // Box-filtered sample of the footprint (ua, va)-(ub, vb) of texture space through the
    // domain. 0 with found set and rgba (premultiplied) filled; -1 otherwise: without a table
    // rgba becomes (0, 0, 0, 1), when the table fails it is untouched.
    int sampleBox(double ua, double va, double ub, double vb, double time, bool& found,
                  float rgba[4]) const;
    // The nearest pixel of the loaded image at (u, v) in 0..1 (no domain); outside that square
    // -1 with found cleared. Without a loaded image, sampleBox at the point.
    int samplePoint(double u, double v, double time, bool& found, float rgba[4]) const;
    // One channel (0 R, 1 G, 2 B, 3 A, 4 alpha-or-luminance, 5 its inverse) of the sample; on
    // failure value is 1.0 and the result -1.
    int sampleBoxValue(double ua, double va, double ub, double vb, double time, int channel,
                       bool& found, float& value) const;
    int samplePointValue(double u, double v, double time, int channel, bool& found,
                         float& value) const;

    // Clears the link when it names no member (after reading "end").
    void dropDanglingLink();

  protected:
    void registerCommands();

  private:
    void copySettings(const ImageMap& other);
    void linkCopyOf(const ImageMap& other, MergeMode mode, bool forMerge);

    NameHandle imageFile_;
    double domain_[4] = {0.0, 1.0, 0.0, 1.0};
    double domainScale_[2] = {1.0, 1.0};
    NodeTransform placement_{"trs", "xyz"};
    double startTime_ = 0.0;
    uint8_t holdFirstFrame_ = 1;
    uint8_t holdLastFrame_ = 0;
    uint8_t loop_ = 1;
};
