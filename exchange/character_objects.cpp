#include "exchange/character_objects.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/command_io.h"
#include "core/matrix4.h"
#include "core/system_utils.h"
#include "exchange/text_block_fonts.h"
#include "geometry/input_profile2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "scene/dag_node.h"
#include "scene/merge_mode.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/fonts/font.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_char.h"
#include "text/text_layout.h"
#include "timeline/track_manager.h"

namespace character_build_detail {

// Object flags the build reads and copies.
constexpr uint32_t kHasFragments = 0x20;
constexpr uint32_t kCopiedFromReference = 0x80;

CharacterBuildSteps*& registeredSteps() {
    static CharacterBuildSteps* steps = nullptr;
    return steps;
}

// A track's own lines in memory and back: a copy between scenes gives unset random seeds fresh
// values, the lines keep the track exactly as it is saved.
class TrackLines : public CommandIO {
  public:
    TrackLines() : CommandIO(nullptr, false) {}
    int writeLine() override {
        text += lineText();
        return 0;
    }
    int writeBytes(const void*, int) override { return -1; }
    int bytePosition() override { return positionAsInt(pos_); }
    bool hasMore() override { return pos_ < text.size(); }
    int readTokenText(std::string& out) override {
        return scanLineToken(text.data(), text.size(), pos_, out) ? 0 : -3;
    }
    int readBytes(void*, int) override { return -1; }

    std::string text;

  private:
    size_t pos_ = 0;
};

// An undo log of what a text build touches, so that a build that runs out of memory part way
// can put the scene back: the members the build may change or delete (the block, its group and
// the group's descendants, the character objects with their faces and styles) are copied into a
// scene of their own; of everything else only the lists' orders, the selection and the
// pointers are kept. Members the build makes are found at restore time as those not listed
// before. The cost follows the text, not the scene: nothing outside the block is copied.
class SceneRollback {
  public:
    // withTracks: the build goes through a track manager, which may change any track that holds
    // a letter, the track it chooses and the tracks of the objects around: every track is kept.
    SceneRollback(SceneX* scene, TextBlock* block, bool withTracks) : scene_(scene) {
        if (scene_ == nullptr) return;
        for (int list = 0; list < SceneX::kListCount; ++list)
            order_[list] = scene_->memberList(list);
        for (int i = 0; i < scene_->selectionCount(); ++i) {
            if (SceneMember* member = scene_->selected(i)) selection_.push_back(member);
        }
        if (block != nullptr) collectTouched(*block);
        if (withTracks) {
            for (SceneMember* member : scene_->memberList(SceneX::kAnimTrackList)) {
                auto* track = dynamic_cast<AnimTrack*>(member);
                if (track == nullptr) continue;
                TrackLines lines;
                track->writeCommands(&lines);
                lines.text += "end AnimTrack\n";
                tracks_.push_back(SavedTrack{track, track->name(), std::move(lines.text)});
            }
        }
        // Mode 0 keeps every name, character faces included, and binds objects to the faces
        // and styles copied before them.
        copy_ = std::make_unique<SceneX>("rollback");
        for (int list : kMergeOrder) {
            for (const Touched& t : touched_) {
                if (t.list == list) mergeMember(copy_.get(), t.member, 0, nullptr);
            }
        }
    }

    // Deletes what the build made, writes every touched member back in place and restores the
    // lists' orders, the parents and the selection.
    void restore() {
        if (scene_ == nullptr) return;
        scene_->clearSelection(false);
        std::unordered_set<const SceneMember*> before;
        for (const DynArray<SceneMember*>& list : order_)
            before.insert(list.begin(), list.end());
        std::unordered_map<const SceneMember*, const std::string*> touchedName;
        for (const Touched& t : touched_)
            touchedName.emplace(t.member, &t.name);
        for (const SavedTrack& t : tracks_)
            touchedName.emplace(t.member, &t.name);
        // A member is the build's when it was not listed before, or when it stands where a
        // touched member stood under another name (the old one was deleted and its storage
        // reused).
        const auto madeByBuild = [&](SceneMember* member) {
            if (before.count(member) == 0) return true;
            const auto it = touchedName.find(member);
            return it != touchedName.end() && *it->second != member->name();
        };
        // Made by the build: first the objects, whose faces and styles go after them.
        constexpr int kDeleteOrder[] = {
            SceneX::kObjectList,      SceneX::kTextBlockList, SceneX::kProfileList,
            SceneX::kObjectStyleList, SceneX::kMaterialList,  SceneX::kImageMapList,
            SceneX::kImageFileList,   SceneX::kAnimTrackList, SceneX::kCameraList,
            SceneX::kLightList,
        };
        for (int list : kDeleteOrder) {
            std::vector<SceneMember*> made;
            for (SceneMember* member : scene_->memberList(list)) {
                if (madeByBuild(member)) made.push_back(member);
            }
            // Styles and materials outlive a plain member deletion; nothing else refers to
            // these once the objects made with them are gone.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                delete *it;
        }
        // Written back in place (mode 0 also assigns the faces and styles an object refers to);
        // a member made anew stands under the root until its parent is given back.
        for (int list : kMergeOrder) {
            for (SceneMember* member : copy_->memberList(list))
                mergeMember(scene_, member, 0, nullptr);
        }
        // Each track read again from its lines, once the objects it names are back: emptied in
        // place (deleting it would take its group nodes along), or made anew when the build
        // deleted it.
        AnimTrack* blank = tracks_.empty() ? nullptr : new AnimTrack(copy_.get(), "blank", 0);
        for (const SavedTrack& saved : tracks_) {
            auto* track = dynamic_cast<AnimTrack*>(scene_->findMember(saved.name.c_str()));
            if (track != nullptr)
                track->copyFrom(*blank);
            else
                track = new AnimTrack(scene_, saved.name.c_str(), 0);
            TrackLines lines;
            lines.text = saved.lines;
            lines.loadObject(track);
        }
        for (const auto& [name, parentName] : parents_) {
            auto* node = dynamic_cast<DAGNode*>(scene_->findMember(name.c_str()));
            auto* up = dynamic_cast<DAGNode*>(scene_->findMember(parentName.c_str()));
            if (node != nullptr && up != nullptr && node->parent() != up)
                node->reparent(up->nameHandle());
        }
        // A touched member is now found by its name: it may have been made anew.
        const auto now = [&](SceneMember* member) -> SceneMember* {
            const auto it = touchedName.find(member);
            return it == touchedName.end() ? member : scene_->findMember(it->second->c_str());
        };
        for (int list = 0; list < SceneX::kListCount; ++list)
            reorder(list, now);
        for (SceneMember* member : selection_) {
            if (SceneMember* kept = now(member)) scene_->addToSelection(kept, true, true, true);
        }
    }

  private:
    struct Touched {
        SceneMember* member;
        std::string name;
        int list;
    };
    struct SavedTrack {
        SceneMember* member;
        std::string name;
        std::string lines;
    };

    // The way a scene merge goes: what others refer to first.
    static constexpr int kMergeOrder[] = {
        SceneX::kTextBlockList, SceneX::kCameraList,      SceneX::kLightList,
        SceneX::kImageFileList, SceneX::kImageMapList,    SceneX::kMaterialList,
        SceneX::kProfileList,   SceneX::kObjectStyleList, SceneX::kObjectList,
        SceneX::kAnimTrackList,
    };

    void touch(SceneMember* member, int list) {
        if (member == nullptr || !seen_.insert(member).second) return;
        touched_.push_back(Touched{member, member->name(), list});
    }

    // An object the build may move, change or delete, with its faces and style.
    void touchObject(Object* object) {
        if (object == nullptr || seen_.count(object) != 0) return;
        touch(object, SceneX::kObjectList);
        if (DAGNode* up = object->parent(); up != nullptr)
            parents_.emplace_back(object->name(), up->name());
        if (auto* x = dynamic_cast<ObjectX*>(object)) {
            touch(x->faceProfile(), SceneX::kProfileList);
            touch(x->outlineProfile(), SceneX::kProfileList);
            touch(x->style(), SceneX::kObjectStyleList);
        }
    }

    // The object and every object below it (fragments, a text's characters under its group).
    void touchTree(Object* object) {
        if (object == nullptr || seen_.count(object) != 0) return;
        touchObject(object);
        DynArray<NameHandle> below(0, 16);
        object->collectDescendants(below, false);
        for (const NameHandle& handle : below)
            touchObject(dynamic_cast<Object*>(scene_->findMember(handle.name())));
    }

    void collectTouched(TextBlock& block) {
        touch(&block, SceneX::kTextBlockList);
        touchTree(scene_->findObject(block.officialName(false).c_str()));
        std::vector<ObjectX*> characters;
        collectCharObjects(block, characters);
        for (ObjectX* object : characters)
            touchTree(object);
    }

    // The list in its recorded order (touched members by their names); anything not recorded
    // keeps its place after those.
    template <class Now>
    void reorder(int list, Now now) {
        DynArray<SceneMember*>& members = scene_->memberList(list);
        std::unordered_set<SceneMember*> present(members.begin(), members.end());
        std::vector<SceneMember*> ordered;
        ordered.reserve(static_cast<size_t>(members.count()));
        for (SceneMember* recorded : order_[list]) {
            SceneMember* member = now(recorded);
            if (member != nullptr && present.erase(member) != 0) ordered.push_back(member);
        }
        for (SceneMember* member : members) {
            if (present.count(member) != 0) ordered.push_back(member);
        }
        for (size_t i = 0; i < ordered.size(); ++i)
            members[static_cast<int>(i)] = ordered[i];
    }

    SceneX* scene_;
    DynArray<SceneMember*> order_[SceneX::kListCount];
    std::vector<SceneMember*> selection_;
    std::vector<Touched> touched_;
    std::vector<SavedTrack> tracks_;
    std::unordered_set<const SceneMember*> seen_;
    std::vector<std::pair<std::string, std::string>> parents_;  // object, parent
    std::unique_ptr<SceneX> copy_;
};

// Runs a build; when it runs out of memory the scene is put back as it was, the user is told,
// and the result is kCharacterBuildOutOfMemory.
template <class Work>
int withRollback(TextBlock& block, LumiTrackManager* tracks, Work&& work) {
    std::unique_ptr<SceneRollback> rollback;
    try {
        rollback = std::make_unique<SceneRollback>(dynamic_cast<SceneX*>(block.scene()), &block,
                                                   tracks != nullptr);
    } catch (const std::bad_alloc&) {
        // Not even the copy fits: nothing was changed yet.
        alertMessage(kTextOutOfMemoryMessage);
        return kCharacterBuildOutOfMemory;
    }
    try {
        return work();
    } catch (const std::bad_alloc&) {
        restoreArrowCursor();
        rollback->restore();
        // The rows follow the tracks as they are again (a track the build made is gone).
        if (tracks != nullptr) tracks->refreshTimelineRows();
        alertMessage(kTextOutOfMemoryMessage);
        return kCharacterBuildOutOfMemory;
    }
}

// One previous character: its object as it was when the build started.
struct Slot {
    ObjectX* object = nullptr;
    DAGNode* parent = nullptr;
    int trackIndex = -1;
    int position = -1;  // in the scene's object list
    int charIndex = -1;
    ObjectXStyle* style = nullptr;
    bool remove = false;
};

std::string freeName(Scene* scene, const std::string& wanted) {
    char buffer[Scene::kNameBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", wanted.c_str());
    scene->makeUniqueName(nullptr, buffer);
    return buffer;
}

// The parent that counts: the Root is no parent.
DAGNode* realParent(DAGNode* node) {
    DAGNode* up = node != nullptr ? node->parent() : nullptr;
    return up != nullptr && up->typeId() != kMemberRoot ? up : nullptr;
}

// What a created character is placed beside in its track: a character of another text stands
// for that text's group node, so the new character does not join the other text's group.
Object* neighbourOutsideOtherTexts(Object* neighbour, const TextBlock& own) {
    TextBlock* block = nullptr;
    if (neighbour == nullptr || !isTextCharacterObject(neighbour, &block) || block == &own)
        return neighbour;
    DAGNode* up = neighbour->parent();
    return up != nullptr && isTextBlockNull(up) ? asObject(up) : neighbour;
}

int positionOf(SceneX* scene, const Object* object) {
    return scene != nullptr ? scene->indexOfObject(object) : -1;
}

// Moves the object to list position index + 1 (before mode: index).
void moveInList(Scene* scene, Object* object, int r, bool after) {
    scene->removeMember(object, kMemberObject);
    scene->insertMember(object, kMemberObject, after ? r : r - 1);
}

// The new alignment shift of a block: every character left-aligned moves the glyphs half the
// maximum width to the right, every one right-aligned to the left.
double alignmentShift(const TextBlock& block) {
    switch (block.commonAlignment()) {
        case 1:
            return 0.5 * block.maxWidth();
        case 2:
            return -0.5 * block.maxWidth();
        default:
            return 0.0;
    }
}

// Only a centred block uses the box: the faces of any other are left to flatten when a view
// asks.
void widen(const TextBlock& block, Box3& box, ProfileT& face) {
    if (!block.centerTextBlock()) return;
    ProfileBounds b;
    face.bounds(b);
    if (b.minX > b.maxX) return;
    box.include(Vector3{b.minX, b.minY, 0.0});
    box.include(Vector3{b.maxX, b.maxY, 0.0});
}

// Deletes a member and, when it carries fragments, its descendants first.
int deleteWithFragments(ObjectX* object) {
    int deleted = 0;
    if (object->hasFlag(kHasFragments)) {
        std::vector<SceneMember*> below;
        std::vector<DAGNode*> todo{object};
        while (!todo.empty()) {
            DAGNode* node = todo.back();
            todo.pop_back();
            for (int c = 0; c < node->childCount(false); ++c) {
                if (DAGNode* child = node->child(c)) {
                    below.push_back(child);
                    todo.push_back(child);
                }
            }
        }
        for (SceneMember* m : below)
            deleted += deleteSceneMember(m) == 0 ? 1 : 0;
    }
    deleteSceneMember(object);
    return deleted + 1;
}

// The glyph outline and its profile scale for a character: the font's glyph, the placeholder
// square for a missing glyph (as wide as the character's cell), nothing for a line break. A glyph
// without an advance (a combining mark) is the font's own, not a missing one.
InputProfile2 glyphOrPlaceholder(const velloran::Font* font, const TextChar& c, bool hasGlyph,
                                 double size, double& profileScale) {
    profileScale = 1.0;
    if (c.Char == TextChar::kLineBreak) return InputProfile2();
    if (hasGlyph && font != nullptr) return font->glyphOutline(c.Char);
    profileScale = size != 0.0 ? c.CharWidth / size : 0.0;
    return InputProfile2::defaultSquareFrame();
}

void rotateAboutZ(InputProfile2& outline, double degrees) {
    if (degrees != 0.0) outline.transform(Matrix4::fromEuler(0.0, 0.0, degrees), false, false);
}

// The pass over one build.
class Build {
  public:
    Build(TextBlock& textBlock, TextBlock& previousBlock, const CharacterBuildOptions& options)
        : tb_(textBlock), prev_(previousBlock), o_(options) {}

    int run();

  private:
    void prepare();
    void listPreviousObjects();
    void chooseTrack();
    void correctWhitespaces();
    void takeRotationAngle();
    void fillSlots();
    void snapshotPoses();
    void deleteRemovedObjects();
    void chooseAnchor();
    // The anchor of a first build: after the track's members (the anchor object's subtree when
    // given) or its node; without a track after the anchor object's subtree, else the group
    // object, else at the end of the list.
    int firstBuildAnchor();
    void buildCharacter(int i);
    void reuseCharacter(int i, TextChar& c, bool hasGlyph, ObjectX* object, ProfileT* face);
    void createCharacter(int i, TextChar& c, bool hasGlyph);
    void finishObject(int i, TextChar& c, ObjectX* object, bool created);
    void finishPass();
    void rebasePoses();

    TextBlock& tb_;
    TextBlock& prev_;
    const CharacterBuildOptions& o_;
    LumiTrackManager* tracks_ = o_.tracks;
    std::vector<LumiTrackManager::TextPoseRecord> poses_;
    Scene* scene_ = nullptr;
    SceneX* sceneX_ = nullptr;
    Vector3 origin_;
    double smoothPreview_ = 20.0;
    double smoothRender_ = 50.0;
    Object* group_ = nullptr;
    double top_ = 0.0;
    double newShift_ = 0.0;
    double oldShift_ = 0.0;
    int trackIndex_ = -1;
    bool createWhitespaces_ = false;
    std::vector<ObjectX*> listed_;
    bool mismatch_ = false;
    std::vector<Slot> slots_;
    int anchor_ = -1;
    bool after_ = true;
    int reference_ = -1;
    int r_ = -1;
    Box3 box_;
    bool missingGlyph_ = false;
    std::vector<std::pair<ProfileT*, TextChar*>> faces_;
    std::vector<ObjectX*> processed_;
    Vector3 cellCentre_;
};

void Build::prepare() {
    scene_ = tb_.scene();
    sceneX_ = dynamic_cast<SceneX*>(scene_);
    origin_ = tb_.origin();
    group_ = scene_->findObject(tb_.officialName(false).c_str());
    tb_.updateTopBaseline();
    top_ = tb_.topBaseline();
    newShift_ = alignmentShift(tb_);
    oldShift_ = -alignmentShift(prev_);
    trackIndex_ = o_.trackIndex;
    createWhitespaces_ = o_.createWhitespaces;
}

void Build::listPreviousObjects() {
    collectCharacterObjects(tb_, prev_, listed_);
}

// The given track, else the selected object's, else that of the characters built before, else
// a new one.
void Build::chooseTrack() {
    if (tracks_ == nullptr) return;
    trackIndex_ = tracks_->trackForTextBlock(trackIndex_, o_.ignoreSelectedTrack,
                                             listed_.empty() ? nullptr : listed_.front());
}

void Build::correctWhitespaces() {
    const size_t listed = listed_.size();
    const auto visible = static_cast<size_t>(tb_.countVisibleChars());
    const auto all = visible + static_cast<size_t>(tb_.countBlankChars());
    if (listed == visible && tb_.createWhitespaces()) {
        tb_.setCreateWhitespaces(false);
        prev_.setCreateWhitespaces(false);
    } else if (listed == all && !tb_.createWhitespaces()) {
        tb_.setCreateWhitespaces(true);
        prev_.setCreateWhitespaces(true);
    }
}

void Build::takeRotationAngle() {
    double angle = 0.0;
    if (!listed_.empty()) {
        Profile* outlineProfile = listed_.front()->outlineProfile();
        const InputProfile2* outline =
            outlineProfile != nullptr ? outlineProfile->outline() : nullptr;
        if (outline != nullptr) angle = outline->rotAngle;
    }
    tb_.setTextRotation(angle);
}

void Build::fillSlots() {
    const int n = prev_.charCount();
    mismatch_ = static_cast<int>(listed_.size()) != n;
    if (mismatch_ && o_.buildObjects) {
        for (int i = 0; i < tb_.charCount(); ++i) {
            if (tb_.charAt(i)->isBlank()) tb_.charAt(i)->OrigIndex = -1;
        }
    }
    if (o_.selectObjects) scene_->clearSelection(false);

    // Which previous indices some unmarked character still names.
    std::vector<char> named(static_cast<size_t>(std::max(n, 0)), 0);
    for (int i = 0; i < tb_.charCount(); ++i) {
        const TextChar* c = tb_.charAt(i);
        if (!c->changed && c->OrigIndex >= 0 && c->OrigIndex < n)
            named[static_cast<size_t>(c->OrigIndex)] = 1;
    }
    slots_.assign(static_cast<size_t>(std::max(n, 0)), Slot{});
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        if (k < listed_.size() && (!mismatch_ || !prev_.charAt(i)->isBlank())) {
            ObjectX* object = listed_[k++];
            s.object = object;
            s.parent = realParent(object);
            s.trackIndex = tracks_ != nullptr ? tracks_->trackIndexOfObject(object) : trackIndex_;
            s.position = positionOf(sceneX_, object);
            s.charIndex = charIndexOfObject(object);
            s.style = object->style();
            const bool inRange = s.charIndex >= 0 && s.charIndex < n;
            const TextChar* old = prev_.charAt(s.charIndex);
            s.remove = !inRange || named[static_cast<size_t>(s.charIndex)] == 0 ||
                       (!createWhitespaces_ && !mismatch_ && old != nullptr && old->isBlank()) ||
                       o_.rebuildAll;
        } else if (i > 0) {
            const Slot& before = slots_[static_cast<size_t>(i) - 1];
            s.position = before.position;
            s.trackIndex = before.trackIndex;
            s.style = before.style;
        } else {
            s.trackIndex = trackIndex_;
        }
    }
}

void Build::snapshotPoses() {
    if (tracks_ == nullptr || listed_.empty()) return;
    poses_ = tracks_->snapshotTextPoses(listed_.front());
    // The placements noted are those of the first previous character's object: without one
    // every pose counts as unchanged.
    if (slots_.empty() || slots_.front().object != listed_.front()) {
        for (LumiTrackManager::TextPoseRecord& record : poses_)
            record = LumiTrackManager::TextPoseRecord();
    }
}

void Build::deleteRemovedObjects() {
    // The objects (with their fragments) leave their tracks before they go.
    std::vector<NameHandle> handles;
    for (const Slot& s : slots_) {
        if (!s.remove || s.object == nullptr) continue;
        handles.push_back(s.object->nameHandle());
        if (!s.object->hasFlag(kHasFragments)) continue;
        DynArray<NameHandle> below(0, 16);
        s.object->collectDescendants(below, false);
        handles.insert(handles.end(), below.begin(), below.end());
    }
    if (tracks_ != nullptr && !listed_.empty() && !handles.empty())
        tracks_->releaseObjectsFromTracks(handles, 1, true);
    for (Slot& s : slots_) {
        if (!s.remove || s.object == nullptr) continue;
        deleteWithFragments(s.object);
        s.object = nullptr;
    }
}

int Build::firstBuildAnchor() {
    if (AnimTrack* track = tracks_ != nullptr ? tracks_->sceneTrackAt(trackIndex_) : nullptr) {
        std::vector<Object*> members;
        track->collectMembers(members, tracks_->sceneCurrentFrame(), false);
        members.erase(std::remove(members.begin(), members.end(), nullptr), members.end());
        if (members.empty()) {
            Object* node = asObject(track->node());
            return node != nullptr ? positionOf(sceneX_, node) : -1;
        }
        if (o_.anchorObject != nullptr)
            return positionOf(sceneX_, o_.anchorObject) + o_.anchorObject->childCount(true);
        return positionOf(sceneX_, members.back());
    }
    if (o_.anchorObject != nullptr)
        return positionOf(sceneX_, o_.anchorObject) + o_.anchorObject->childCount(true);
    if (group_ != nullptr) return positionOf(sceneX_, group_);
    return scene_->objectCount() - 1;
}

void Build::chooseAnchor() {
    const int n = static_cast<int>(slots_.size());
    bool allDeleted = true;
    for (const Slot& s : slots_)
        allDeleted = allDeleted && s.object == nullptr;
    const Slot* withParent = nullptr;
    for (const Slot& s : slots_) {
        if (s.parent != nullptr) {
            withParent = &s;
            break;
        }
    }
    after_ = true;
    if (listed_.empty()) {
        anchor_ = firstBuildAnchor();
    } else if (allDeleted && n > 0) {
        if (withParent != nullptr) {
            anchor_ = std::max(withParent->position - 1, -1);
        } else {
            anchor_ = -1;
            after_ = false;
        }
    } else {
        anchor_ = withParent != nullptr ? positionOf(sceneX_, asObject(withParent->parent)) : -1;
    }
    for (Slot& s : slots_) {
        if (s.object != nullptr) s.position = positionOf(sceneX_, s.object);
    }
    reference_ = -1;
    for (int i = 0; i < n && reference_ < 0; ++i) {
        if (slots_[static_cast<size_t>(i)].object != nullptr) reference_ = i;
    }
    if (reference_ < 0 && n > 0) {
        reference_ = n - 1;
        after_ = true;
    }
}

void Build::reuseCharacter(int i, TextChar& c, bool hasGlyph, ObjectX* object, ProfileT* face) {
    const TextChar& p = *prev_.charAt(c.OrigIndex);
    const TextAttr& a = *tb_.attrAt(i);
    const double s = a.Size;
    double profileScale = 1.0;
    InputProfile2 outline;
    bool reused = false;
    if (c.Char == TextChar::kLineBreak) {
        // A line break has no outline.
    } else if (hasGlyph) {
        outline = *face->outline();
        reused = true;
    } else {
        outline = InputProfile2::defaultSquareFrame();
        profileScale = s != 0.0 ? c.CharWidth / s : 0.0;
    }
    const double xb = newShift_ + oldShift_;
    const double x = xb + c.CharPosX;
    const double y = top_ - c.CharPosY;
    const double sx = profileScale * s * a.WidthScale * 0.01;
    const double sy = s * a.HeightScale * 0.01;
    if (reused) {
        // The outline keeps its shape; it moves with its cell and follows a size change.
        const Vector3 v = tb_.centerTextBlock() ? prev_.lastCenterOffset() : Vector3{};
        double rx = 1.0;
        double ry = 1.0;
        double dx = 0.0;
        double dy = 0.0;
        if (p.ProfileScale.x > 1.0 || p.ProfileScale.y > 1.0) {
            rx = sx / p.ProfileScale.x;
            ry = sy / p.ProfileScale.y;
            const double ux = x - p.CharPosX;
            const double uy = p.CharPosY - c.CharPosY;
            const double t = tb_.textRotation() * 3.14159265358979323846 / 180.0;
            dx = ux * std::cos(t) - uy * std::sin(t);
            dy = ux * std::sin(t) + uy * std::cos(t);
        }
        outline.translate(-v.x - p.ProfileOffset.x, -v.y - p.ProfileOffset.y);
        outline.scale(rx, ry);
        outline.translate(p.ProfileOffset.x + dx, p.ProfileOffset.y + dy);
    } else {
        outline.scale(sx, sy);
        outline.translate(origin_.x + x, origin_.y + y);
    }
    outline.rotAngle = tb_.textRotation();
    c.ProfileOffset = Vector3{origin_.x + x, origin_.y + y, 0.0};
    c.ProfileScale = Vector3{sx, sy, 1.0};
    c.CharBaseY = top_ - c.CharPosY;
    cellCentre_ = Vector3{origin_.x + xb + c.CharPosX + c.CharWidth / 2, origin_.y + y, 0.0};
    face->setOutline(outline);
    face->setCharIndex(i);
    face->updateAutoHandles();
    widen(tb_, box_, *face);
    faces_.emplace_back(face, &c);
    moveInList(scene_, object, r_, after_);
}

void Build::createCharacter(int i, TextChar& c, bool hasGlyph) {
    const int n = static_cast<int>(slots_.size());
    // Before the first previous object; a first build (no slot has a place) keeps going after.
    if (anchor_ == -1 && n > 0 && slots_[0].position >= 0) {
        reference_ = 0;
        after_ = false;
        anchor_ = slots_[0].position;
    }
    const Slot* reference = reference_ >= 0 ? &slots_[static_cast<size_t>(reference_)] : nullptr;
    const TextAttr& a = *tb_.attrAt(i);
    const double s = a.Size;
    double profileScale = 1.0;
    InputProfile2 outline = glyphOrPlaceholder(fontOfAttr(tb_, a), c, hasGlyph, s, profileScale);
    const double x = c.CharPosX + newShift_;
    const double y = top_ - c.CharPosY;
    const double sx = profileScale * s * a.WidthScale * 0.01;
    const double sy = s * a.HeightScale * 0.01;
    outline.scale(sx, sy);
    outline.translate(x, y);
    rotateAboutZ(outline, tb_.textRotation());
    outline.translate(origin_.x, origin_.y);
    outline.rotAngle = tb_.textRotation();
    c.ProfileOffset = Vector3{origin_.x + x, origin_.y + y, 0.0};
    c.ProfileScale = Vector3{sx, sy, 1.0};
    c.CharBaseY = y;
    cellCentre_ = Vector3{origin_.x + x + c.CharWidth / 2, origin_.y + y, 0.0};

    if (o_.buildObjects) {
        std::string name;
        charObjectName(tb_, c.Char, name, true);
        auto* object = new ObjectX(scene_, name.c_str());
        const std::string styleName = freeName(scene_, std::string(object->name()) + "-style.1");
        object->setSmoothnessPreview(smoothPreview_);
        object->setSmoothnessRender(smoothRender_);
        DAGNode* parent = group_;
        if (parent == nullptr && o_.anchorObject != nullptr) parent = realParent(o_.anchorObject);
        if (parent != nullptr) object->reparent(parent->nameHandle());
        ObjectXStyle* referenceStyle = reference != nullptr ? reference->style : nullptr;
        if (referenceStyle != nullptr) {
            ObjectXStyle::cloneNamed(scene_, styleName.c_str(), *referenceStyle);
            if (reference->object != nullptr)
                object->setFlag(kCopiedFromReference,
                                reference->object->hasFlag(kCopiedFromReference));
        } else if (auto* fallback = dynamic_cast<ObjectXStyle*>(
                       sceneX_ != nullptr ? sceneX_->findObjectStyle("defaultObjXStyle")
                                          : nullptr)) {
            ObjectXStyle::cloneNamed(scene_, styleName.c_str(), *fallback);
        } else {
            new ObjectXStyle(scene_, styleName.c_str(), 15);
        }
        const std::string faceName = freeName(scene_, "ProfileT");
        auto* face = new ProfileT(scene_, faceName.c_str(), &tb_, i);
        face->setOutline(outline);
        object->setStyle(styleName.c_str());
        object->setFace(face->name());
        widen(tb_, box_, *face);
        faces_.emplace_back(face, &c);
        moveInList(scene_, object, r_, after_);
        for (Slot& slot : slots_) {
            if (slot.position >= anchor_) ++slot.position;
        }
        ++anchor_;
        ++r_;
        finishObject(i, c, object, true);
        return;
    }
    for (Slot& slot : slots_) {
        if (slot.position >= anchor_) ++slot.position;
    }
    ++anchor_;
    ++r_;
}

void Build::finishObject(int i, TextChar& c, ObjectX* object, bool created) {
    object->setSmoothnessPreview(smoothPreview_);
    object->setSmoothnessRender(smoothRender_);
    DAGNode* parent = realParent(object);
    if (Root* root = scene_->root(); root != nullptr && parent != nullptr)
        object->reparent(root->nameHandle());
    // Carrying pose placements re-bases the letters a text already had, each about its own
    // centre; a first build has no placements to carry and keeps its letters as made.
    if (o_.resetPlacement || (o_.carryPosePlacement && !listed_.empty())) {
        NodeTransform& t = object->localTransform();
        t.reset();
        t.setTransformOrder("trs");
        t.setRotateOrder("xyz");
        Vector3 centre;
        if (c.isBlank()) {
            centre = cellCentre_;
        } else if (sceneX_ != nullptr) {
            DynArray<SceneMember*> members;
            members.append(object);
            sceneX_->boundsOfMembers(centre, members, nullptr);
        }
        t.setOrigin(centre.x, centre.y, centre.z);
        t.setTranslate(0.0, 0.0, 0.0);
    }
    const NodeTransform placement = object->localTransform();
    processed_.push_back(object);
    if (o_.selectObjects) scene_->addToSelection(object, true, true, true);
    // A character goes to the track of the character it follows; one whose object is in no
    // track leaves the chosen track as it is (a new track per character would scatter the text).
    if (reference_ >= 0 && reference_ < static_cast<int>(slots_.size())) {
        const int referenceTrack = slots_[static_cast<size_t>(reference_)].trackIndex;
        if (referenceTrack >= 0) trackIndex_ = referenceTrack;
    }
    if (parent != nullptr) {
        // The placement is meant relative to the parent: it moves back with its local transform.
        const Matrix4 world = parent->worldMatrix();
        if (!world.isIdentity()) {
            NodeTransform& t = object->localTransform();
            t.setMatrix(Matrix4::multiply(t.matrix(), world));
        }
        object->reparent(parent->nameHandle());
    }
    if (tracks_ != nullptr) {
        if (created) {
            // Beside the object listed before it ("after" mode) or after it ("before" mode).
            const int at = positionOf(sceneX_, object) + (after_ ? -1 : 1);
            Object* neighbour = neighbourOutsideOtherTexts(
                at >= 0 && at < scene_->objectCount() ? scene_->object(at) : nullptr, tb_);
            tracks_->addObjectsToTrack(trackIndex_, {object}, neighbour, true, true);
        } else {
            tracks_->applyPlacementToAllPoses(object, placement, o_.resetPlacement, false, false,
                                              o_.resetPlacement);
        }
    }
    c.OrigIndex = i;
}

void Build::buildCharacter(int i) {
    if (CharacterBuildSteps* steps = registeredSteps()) steps->beforeCharacter(i);
    TextChar& c = *tb_.charAt(i);
    if (c.isBlank() && !createWhitespaces_) {
        if (o_.buildObjects) c.OrigIndex = -1;
        return;
    }
    const TextAttr* a = tb_.attrAt(i);
    if (a == nullptr) return;
    const velloran::Font* font = fontOfAttr(tb_, *a);
    const bool hasGlyph = font != nullptr && font->hasGlyph(c.Char);
    if (!hasGlyph && c.Char >= 32 && c.Char <= 126) missingGlyph_ = true;

    const int n = static_cast<int>(slots_.size());
    ObjectX* previous = nullptr;
    if (c.OrigIndex >= 0) {
        for (const Slot& s : slots_) {
            if (s.charIndex == c.OrigIndex) {
                reference_ = s.charIndex;
                // Moving objects makes recorded positions stale: the run continues from where
                // the character's object stands now, so a run in order stays where it is.
                const int now = s.object != nullptr ? positionOf(sceneX_, s.object) : -1;
                anchor_ = now >= 0 ? now : s.position;
                if (now >= 0) r_ = now - 1;
                after_ = true;
                break;
            }
        }
        if (c.OrigIndex < n) previous = slots_[static_cast<size_t>(c.OrigIndex)].object;
    }
    ProfileT* face =
        previous != nullptr ? dynamic_cast<ProfileT*>(previous->faceProfile()) : nullptr;
    // A surviving character whose object or face is gone is built anew.
    if (o_.buildObjects && !o_.rebuildAll && !c.changed && c.OrigIndex >= 0 && face != nullptr) {
        reuseCharacter(i, c, hasGlyph, previous, face);
        ++r_;
        finishObject(i, c, previous, false);
        return;
    }
    createCharacter(i, c, hasGlyph);
}

void Build::finishPass() {
    if (!o_.buildObjects) return;
    if (tb_.centerTextBlock()) {
        Vector3 shift = origin_;
        if (box_.xMin <= box_.xMax) {
            shift = Vector3{origin_.x - (box_.xMin + box_.xMax) / 2,
                            origin_.y - (box_.yMin + box_.yMax) / 2, origin_.z};
        }
        tb_.setLastCenterOffset(shift);
        for (auto& [face, c] : faces_) {
            InputProfile2 outline = *face->outline();
            outline.translate(shift.x, shift.y);
            face->setOutline(outline);
            face->updateAutoHandles();
            c->ProfileOffset.x += shift.x;
            c->ProfileOffset.y += shift.y;
        }
    }
    if (missingGlyph_) alertMessage(kMissingGlyphsMessage);
    Vector3 first;
    if (!processed_.empty()) {
        Box3 b;
        processed_.front()->previewBounds(b);
        if (b.xMin <= b.xMax)
            first = Vector3{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, (b.zMin + b.zMax) / 2};
    }
    tb_.setFirstCharOffset(first);
    tb_.setCreateWhitespaces(createWhitespaces_);
}

// The poses of the characters' track give every character the first character's placement
// noted before the build (or reset it), about the character's own pivot.
void Build::rebasePoses() {
    if (tracks_ == nullptr || o_.resetPlacement || listed_.empty()) return;
    std::vector<ObjectX*> built;
    collectCharacterObjects(tb_, tb_, built);
    const std::vector<Object*> characters(built.begin(), built.end());
    tracks_->rebaseTextPoses(characters, poses_, o_.carryPosePlacement);
}

int Build::run() {
    prepare();
    listPreviousObjects();
    chooseTrack();
    correctWhitespaces();
    takeRotationAngle();
    fillSlots();
    snapshotPoses();
    if (o_.buildObjects) deleteRemovedObjects();
    if (tb_.charCount() == 0) {
        deleteSceneMember(&tb_);
        return -1;
    }
    chooseAnchor();
    BusyCursor busy(true, 0, 0);
    r_ = anchor_;
    for (int i = 0; i < tb_.charCount(); ++i)
        buildCharacter(i);
    finishPass();
    if (tracks_ != nullptr) tracks_->refreshTextGroups(&tb_);
    rebasePoses();
    restoreArrowCursor();
    return 0;
}

}  // namespace character_build_detail

int buildCharacterObjects(TextBlock& textBlock, TextBlock& previousBlock, ObjectXStyle* /*style*/,
                          const CharacterBuildOptions& options) {
    if (textBlock.scene() == nullptr) return 0;
    return character_build_detail::withRollback(textBlock, options.tracks, [&] {
        character_build_detail::Build build(textBlock, previousBlock, options);
        return build.run();
    });
}

void collectCharacterObjects(const TextBlock& textBlock, const TextBlock& previousBlock,
                             std::vector<ObjectX*>& out) {
    std::vector<ObjectX*> all;
    collectCharObjects(textBlock, all);
    // The first object of each character index, found in one pass.
    std::unordered_map<int, ObjectX*> byIndex;
    for (ObjectX* object : all)
        byIndex.try_emplace(charIndexOfObject(object), object);
    for (int i = 0; i < previousBlock.charCount(); ++i) {
        const auto it = byIndex.find(i);
        if (it != byIndex.end()) out.push_back(it->second);
    }
}

void setCharacterBuildSteps(CharacterBuildSteps* steps) {
    character_build_detail::registeredSteps() = steps;
}

CharacterBuildSteps* characterBuildSteps() {
    return character_build_detail::registeredSteps();
}

namespace character_build_detail {

int rebuildUnguarded(TextBlock& textBlock, bool resetPlacement, bool buildObjects,
                     LumiTrackManager* tracks) {
    std::unique_ptr<TextBlock, void (*)(TextBlock*)> copy(
        TextBlock::copyOf(textBlock), [](TextBlock* b) { deleteSceneMember(b); });
    auto* scene = dynamic_cast<SceneX*>(textBlock.scene());
    auto* style = dynamic_cast<ObjectXStyle*>(
        scene != nullptr ? scene->findObjectStyle("defaultObjXStyle") : nullptr);
    if (style == nullptr) throw nullptr;
    TextLayout::layoutBlock(textBlock, textBlock.maxWidth());
    // The whitespace switch follows the objects the block has now.
    std::vector<ObjectX*> objects;
    collectCharacterObjects(textBlock, *copy, objects);
    const auto visible = static_cast<size_t>(textBlock.countVisibleChars());
    const auto all = visible + static_cast<size_t>(textBlock.countBlankChars());
    // A text without blanks tells nothing about them: its switch stays as the user left it.
    const bool hasBlanks = visible != all;
    if (hasBlanks && objects.size() == visible && textBlock.createWhitespaces()) {
        textBlock.setCreateWhitespaces(false);
        copy->setCreateWhitespaces(false);
    } else if (hasBlanks && objects.size() == all && !textBlock.createWhitespaces()) {
        textBlock.setCreateWhitespaces(true);
        copy->setCreateWhitespaces(true);
    }
    loadTextBlockFonts(textBlock);
    CharacterBuildOptions options;
    options.resetPlacement = resetPlacement;
    options.createWhitespaces = textBlock.createWhitespaces();
    options.buildObjects = buildObjects;
    options.tracks = tracks;
    Build build(textBlock, *copy, options);
    return build.run();
}

}  // namespace character_build_detail

int rebuildTextBlockObjects(TextBlock& textBlock, bool resetPlacement, bool buildObjects,
                            LumiTrackManager* tracks) {
    // The block's copy is made and deleted inside, so that a rollback never meets it.
    return character_build_detail::withRollback(textBlock, tracks, [&] {
        return character_build_detail::rebuildUnguarded(textBlock, resetPlacement, buildObjects,
                                                        tracks);
    });
}

namespace character_build_detail {

// Whether the block's character objects stand for its characters one to one already: each names a
// character of its own that makes an object, and each such character has one. Building such a
// text again would change nothing the user sees, only the numbers and offsets the text was read
// with.
bool objectsStandForChars(const TextBlock& block) {
    std::vector<ObjectX*> objects;
    collectCharObjects(block, objects);
    const int n = block.charCount();
    std::vector<bool> taken(static_cast<size_t>(n), false);
    const auto makesObject = [&block](int i) {
        return !block.charAt(i)->isBlank() || block.createWhitespaces();
    };
    for (ObjectX* object : objects) {
        const int i = charIndexOfObject(object);
        if (i < 0 || i >= n || taken[static_cast<size_t>(i)] || !makesObject(i)) return false;
        taken[static_cast<size_t>(i)] = true;
    }
    for (int i = 0; i < n; ++i) {
        if (makesObject(i) && !taken[static_cast<size_t>(i)]) return false;
    }
    return true;
}

}  // namespace character_build_detail

int rebuildTextObjects(Scene& scene, bool resetPlacement, LumiTrackManager* tracks) {
    std::vector<TextBlock*> blocks;
    for (int i = 0; i < scene.textBlockCount(); ++i) {
        auto* block = dynamic_cast<TextBlock*>(scene.textBlock(i));
        if (block != nullptr && block->hasEditorTextBlock() &&
            !character_build_detail::objectsStandForChars(*block))
            blocks.push_back(block);
    }
    for (TextBlock* block : blocks) {
        block->renumberChars();
        rebuildTextBlockObjects(*block, resetPlacement, true, tracks);
    }
    return 0;
}
