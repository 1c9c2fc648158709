#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/composite_curve2.h"
#include "scene/node_transform.h"

class AnimTrackSegment;
class LumiTrackManager;
class Object;
class SceneMember;
class SceneX;
class Shader;
class ShaderBlock;

// The program's internal clipboard, never the desktop's: copied scene objects with their text
// blocks and parent links, the curve scrap of outline shapes, the Material Editor's copied shader
// material and the timeline's copied segments. An object copy empties the curve scrap and a curve
// copy drops the copied objects; the shader material and the segments are independent of both.
class ObjectScrap {
  public:
    // The name of the scene that holds the copied members.
    static constexpr char kSceneName[] = "Object Scrap";

    ObjectScrap();
    ~ObjectScrap();
    ObjectScrap(const ObjectScrap&) = delete;
    ObjectScrap& operator=(const ObjectScrap&) = delete;

    // Replaces the object copy with the members (the current scene's selection, in selection
    // order). One character of a 3D text stands for the whole text, each text copied once.
    void copySelection(const std::vector<SceneMember*>& members);
    // Copies the scrap into the target under new unique names; out receives the pasted objects
    // in scrap order (cleared first). The target's selection is the same afterwards. With
    // offset, pasted text blocks move by the preferences' duplication offset.
    void paste(std::vector<Object*>& out, SceneX* target, bool offset);

    // The scrap scene exists and holds at least one object.
    bool hasMembers() const;
    // The scrap scene's objects in list order; empty without a scrap scene.
    void objects(std::vector<Object*>& out) const;
    SceneX* scene() const { return scene_.get(); }
    // Entries per copied object: the parent's index among them (-1 none), the text block pair's
    // index (-1 for objects that are not characters).
    const std::vector<int>& parentIndex() const { return parentIndex_; }
    const std::vector<int>& textBlockIndex() const { return textBlockIndex_; }
    // Where a copied object stood in its track when it was copied: its placement in the segment
    // at the frame shown, and in each of the track's segments in order (none where the segment
    // had no element of it). A paste whose source is gone (after a cut) gives them to the copy:
    // the copy's node holds the animated placement of that frame, which the track would move
    // a second time.
    struct TrackPlacement {
        std::optional<NodeTransform> current;
        std::string track;
        std::vector<std::optional<NodeTransform>> bySegment;
    };
    // By the name the object bears in the scrap; none when it had no track or no track manager
    // was set.
    const TrackPlacement* copiedPlacement(const char* name) const;

    const std::vector<CompositeCurve2>& curveScrap() const { return curves_; }
    // The curve scrap becomes a copy of the shapes; the copied objects are dropped.
    void setCurves(const std::vector<CompositeCurve2>& shapes);

    // Each of the three keeps its copy and clears the other two.
    void copyShaderBlocks(const std::vector<const ShaderBlock*>& blocks);
    void copyShaderBlock(const ShaderBlock* block);
    void copyShader(const Shader* shader);
    // Copies of the kept shader blocks.
    void shaderBlocks(std::vector<std::unique_ptr<ShaderBlock>>& out) const;
    int shaderBlockCount() const { return static_cast<int>(shaderBlocks_.size()); }
    // Still owned by the scrap; none when not kept.
    ShaderBlock* shaderBlock() const { return shaderBlock_.get(); }
    Shader* shader() const { return shader_.get(); }

    // The timeline's copied segments, not owned here.
    std::vector<AnimTrackSegment*> segments;

    // The track manager whose set mode decides how top-level sets are pasted; may be none.
    void setTrackManager(const LumiTrackManager* tracks) { tracks_ = tracks; }

  private:
    std::unique_ptr<SceneX> scene_;
    std::vector<int> parentIndex_;
    std::vector<int> textBlockIndex_;
    std::unordered_map<std::string, TrackPlacement> placements_;
    std::vector<CompositeCurve2> curves_;
    std::vector<std::unique_ptr<ShaderBlock>> shaderBlocks_;
    std::unique_ptr<ShaderBlock> shaderBlock_;
    std::unique_ptr<Shader> shader_;
    const LumiTrackManager* tracks_ = nullptr;
};

// Copies the objects into their own scene through a scrap of its own, so that the clipboard keeps
// what it holds: copies[k] is the copy of objects[k], none when it was not pasted. The timeline
// duplicates object tracks with it.
void duplicateObjectsThroughScrap(const std::vector<Object*>& objects,
                                  std::vector<Object*>& copies);

// The application's object clipboard once created, or none.
ObjectScrap* objectScrap();
void setObjectScrap(ObjectScrap* scrap);
