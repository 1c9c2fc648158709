#pragma once

#include <vector>

#include <cstdint>

#include "core/name_handle.h"
#include "objects/profile.h"

// One character of a text block as a face: the profile names its block and the character's index
// and stores the placed glyph outline itself, in a compact contour form, so a scene reads back
// without the font.
class ProfileT : public Profile {
  public:
    // No text block, character 0, an empty outline.
    ProfileT(Scene* scene, const char* name);
    // textBlock may be none.
    ProfileT(Scene* scene, const char* name, SceneMember* textBlock, int32_t charIndex);
    // The merge copy: the block is named anew in this scene, so it refers to this scene's member
    // of that name.
    ProfileT(Scene* scene, const ProfileT& source, MergeMode mode);
    static ProfileT* cloneNamed(Scene* scene, const char* newName, const ProfileT& source);
    static ProfileT* copyFrom(Scene* scene, const ProfileT& source, MergeMode mode);
    // Outline and character index (not the block); the flattened ports recompute.
    ProfileT& assignFrom(const ProfileT& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return profileTTable(); }
    const char* className() const override { return "ProfileT"; }
    void markWithDependencies() override { setMarked(1); }

    bool updateAutoHandles() override;
    // The stored outline itself.
    InputProfile2* outline() override;
    // A character is never mirrored, whatever the caller asks.
    ProfileGeometry* flattened(bool applyPointModification, bool applyMirror, bool orientUpward,
                               double tolerance, double shadingAngle,
                               uint64_t* stamp = nullptr) override;
    ProfileGeometry* flattenedFixed(bool applyPointModification, bool applyMirror, int stepCount,
                                    double shadingAngle, bool keepJointPoints,
                                    uint64_t* stamp = nullptr) override;

    // The text block member, or none.
    SceneMember* textBlock() const;
    const char* textBlockName() const { return textBlock_.name(); }
    void setTextBlock(SceneMember* block);
    int32_t charIndex() const { return charIndex_; }
    void setCharIndex(int32_t index) { charIndex_ = index; }
    void setOutline(const InputProfile2& outline);

  private:
    static NameTable& profileTTable();
    void init();
    void registerKeywords();
    void markOutlineChanged();
    // The last curve of the last shape read so far, or none.
    Curve2* lastCurve();
    static int readTextBlock(CommandIO* io, CommandEnabler* self);
    static int readCharIndex(CommandIO* io, CommandEnabler* self);
    static int readShapeCount(CommandIO* io, CommandEnabler* self);
    static int readShape(CommandIO* io, CommandEnabler* self);
    static int readCurve(CommandIO* io, CommandEnabler* self);
    static int readPoint(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    // The last curve read is complete: points its "p" lines never gave are dropped (with a
    // warning) rather than kept at the origin.
    void finishCurveRead(CommandIO* io);

    NameHandle textBlock_;
    int32_t charIndex_ = 0;
    // While reading: which points of the last curve their "p" lines gave, and the index the next
    // line should carry.
    std::vector<bool> pointsGiven_;
    int32_t nextPoint_ = 0;
};
