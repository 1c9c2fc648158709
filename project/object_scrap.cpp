#include "project/object_scrap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "materials/shaders/shader.h"
#include "materials/shaders/shader_block.h"
#include "objects/object_x.h"
#include "objects/profile_t.h"
#include "project/project_prefs.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "timeline/track_manager.h"

namespace object_scrap_detail {

constexpr char kLinkupError[] = "\rText Block paste linkup error.";

// The character objects of the block in its scene, in character order.
std::vector<ObjectX*> charactersInOrder(const TextBlock& block) {
    std::vector<ObjectX*> out;
    collectCharObjects(block, out);
    std::stable_sort(out.begin(), out.end(), [](ObjectX* a, ObjectX* b) {
        return charIndexOfObject(a) < charIndexOfObject(b);
    });
    return out;
}

TextBlock* scrapTextBlock(SceneMember* member) {
    return dynamic_cast<TextBlock*>(member);
}

// The text block that a fresh copy made itself as its editor partner: dropped, links cleared.
void dropEditorPartner(TextBlock* block) {
    TextBlock* partner = block->editorTextBlock();
    block->setEditorTextBlock(nullptr, false);
    if (partner == nullptr || partner == block) return;
    partner->setObjectTextBlock(nullptr, false);
    deleteSceneMember(partner);
}

// A set copied out of the track manager's set mode: "Set " and a digit, directly under the root.
bool isSetNode(Object* object) {
    const char* name = object->name();
    return object->isTopLevel() && std::string(name).rfind("Set ", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(name[4])) != 0;
}

// Renames the member to the wanted name, or to the scene's unique variant when another member
// bears it.
void renameFree(SceneX* scene, SceneMember* member, const std::string& wanted) {
    char buffer[Scene::kNameBufferSize];
    NameTable::cutName(wanted.c_str(), buffer);
    SceneMember* holder = scene->findMember(buffer);
    if (holder == member) return;
    if (holder != nullptr) scene->makeUniqueNameInPlace(buffer);
    member->setName(buffer);
}

// An official name that neither a member nor another text block bears: pasted blocks have no
// text group null yet, so member names alone would hand two pastes the same official name.
std::string freeOfficialName(SceneX* scene, const TextBlock* block, const std::string& wanted) {
    auto taken = [&](const char* name) {
        SceneMember* holder = scene->findTextBlockByOfficialName(name);
        return scene->findMember(name) != nullptr || (holder != nullptr && holder != block);
    };
    char buffer[Scene::kNameBufferSize];
    NameTable::cutName(wanted.c_str(), buffer);
    if (!taken(buffer)) return buffer;
    scene->makeUniqueNameInPlace(buffer);
    // Numbered on past the official names of texts that have no member of that name yet: the
    // number replaces the one the scene gave ("Hi.2" after "Hi.1"), and the prefix is shortened
    // so that the number always fits.
    std::string prefix(buffer);
    while (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back())) != 0)
        prefix.pop_back();
    prefix.resize(std::min<size_t>(prefix.size(), sizeof buffer - 16));
    for (int n = 2; taken(buffer); ++n)
        NameTable::cutName((prefix + std::to_string(n)).c_str(), buffer);
    return buffer;
}

}  // namespace object_scrap_detail

ObjectScrap::ObjectScrap() : scene_(SceneX::withName(kSceneName)) {}

ObjectScrap::~ObjectScrap() = default;

void ObjectScrap::copySelection(const std::vector<SceneMember*>& members) {
    using namespace object_scrap_detail;
    scene_.reset();
    parentIndex_.clear();
    scene_.reset(SceneX::withName(kSceneName));
    textBlockIndex_.clear();
    placements_.clear();
    std::vector<Object*> copied;
    std::unordered_set<const SceneMember*> listed;
    std::vector<TextBlock*> blocks;
    std::unordered_set<const TextBlock*> blocksMet;
    // A member listed twice, or a descendant of a character listed on its own, is copied once.
    auto take = [&](Object* object, int blockIndex) {
        if (object == nullptr || !listed.insert(object).second) return;
        copied.push_back(object);
        textBlockIndex_.push_back(blockIndex);
    };
    for (SceneMember* member : members) {
        TextBlock* block = nullptr;
        if (!isTextCharacterObject(member, &block)) {
            take(dynamic_cast<Object*>(member), -1);
            continue;
        }
        if (block == nullptr || !blocksMet.insert(block).second) continue;
        const int t = static_cast<int>(blocks.size());
        blocks.push_back(block);
        for (ObjectX* character : charactersInOrder(*block)) {
            take(character, t);
            DynArray<NameHandle> descendants;
            character->collectDescendants(descendants, false);
            for (int d = 0; d < descendants.count(); ++d)
                take(dynamic_cast<Object*>(static_cast<SceneMember*>(descendants[d].target())), -1);
        }
    }

    // Text blocks in pairs: each block followed by its editor block, linked to each other.
    for (TextBlock* block : blocks) {
        const int before = scene_->textBlockCount();
        TextBlock* copy = scrapTextBlock(mergeMember(scene_.get(), block, 2, nullptr));
        if (copy == nullptr) continue;
        if (scene_->textBlockCount() == before + 2)
            deleteSceneMember(scene_->textBlock(scene_->textBlockCount() - 1));
        TextBlock* editor = block->editorTextBlock();
        if (editor == nullptr) continue;
        TextBlock* editorCopy = scrapTextBlock(mergeMember(scene_.get(), editor, 2, nullptr));
        if (editorCopy == nullptr) continue;
        copy->setEditorTextBlock(editorCopy, false);
        editorCopy->setObjectTextBlock(copy, false);
    }

    std::unordered_map<const Object*, int> position;
    for (size_t i = 0; i < copied.size(); ++i)
        position.emplace(copied[i], static_cast<int>(i));
    for (Object* object : copied) {
        DAGNode* parent = object->parent();
        auto found = position.find(dynamic_cast<Object*>(parent));
        parentIndex_.push_back(parent != nullptr && found != position.end() ? found->second : -1);
        auto* copy = dynamic_cast<Object*>(mergeMember(scene_.get(), object, 3, nullptr));
        if (copy == nullptr) continue;
        if (tracks_ != nullptr) {
            if (AnimTrack* track = tracks_->trackOfObject(object)) {
                TrackPlacement kept;
                kept.track = track->name();
                if (AnimElementCache* cache = tracks_->elementCacheOfObject(object))
                    kept.current = cache->startTransform();
                for (AnimTrackSegment* segment : track->segments()) {
                    AnimElementCache* cache = AnimTrackSegment::findElementCache(
                        segment->elementCaches(), object, nullptr);
                    kept.bySegment.push_back(
                        cache != nullptr ? std::optional(cache->startTransform()) : std::nullopt);
                }
                placements_.emplace(copy->name(), std::move(kept));
            }
        }
        // Without its parent the copy keeps the original's place in the world.
        if (parent != nullptr && !parent->isSelected())
            copy->localTransform().setMatrix(object->worldMatrix());
    }
    curves_.clear();
}

void ObjectScrap::paste(std::vector<Object*>& out, SceneX* target, bool offset) {
    using namespace object_scrap_detail;
    out.clear();
    if (target == nullptr) return;
    std::vector<NameHandle> selection;
    for (int i = 0; i < target->selectionCount(); ++i)
        selection.push_back(target->selected(i)->nameHandle());

    if (scene_ != nullptr) {
        std::vector<TextBlock*> pasted;
        for (int i = 0; i < scene_->textBlockCount(); ++i) {
            TextBlock* source = scrapTextBlock(scene_->textBlock(i));
            if (source == nullptr) continue;
            if (source->hasEditorTextBlock()) {
                TextBlock* block = scrapTextBlock(mergeMember(target, source, 2, nullptr));
                if (block == nullptr) continue;
                pasted.push_back(block);
                dropEditorPartner(block);
                const std::string official =
                    freeOfficialName(target, block, block->officialName(true));
                block->setOfficialName(official.c_str());
                renameFree(target, block, official);
                continue;
            }
            // An editor block with no pasted block before it has nothing to pair with.
            if (pasted.empty()) continue;
            TextBlock* editor = scrapTextBlock(mergeMember(target, source, 2, nullptr));
            if (editor == nullptr) continue;
            TextBlock* block = pasted.back();
            if (TextBlock* old = block->editorTextBlock(); old != nullptr && old != editor) {
                block->setEditorTextBlock(nullptr, false);
                old->setObjectTextBlock(nullptr, false);
                deleteSceneMember(old);
            }
            block->setEditorTextBlock(editor, false);
            editor->setObjectTextBlock(block, false);
            // The editor block came with the source's name; the 3D Text window edits a copy of
            // it, which would otherwise name the source text.
            editor->setOfficialName(block->officialName(true).c_str());
        }
        const Vector3 shift = projectPrefs().duplicationOffset;
        for (TextBlock* block : pasted) {
            if (!block->hasEditorTextBlock()) continue;
            renameFree(target, block, std::string(block->name()) + " Block");
            if (offset) {
                const Vector3 origin = block->origin();
                block->setOrigin({origin.x + shift.x, origin.y + shift.y, origin.z + shift.z});
            }
        }

        const bool setMode = tracks_ != nullptr && tracks_->setMode();
        for (int i = 0; i < scene_->objectCount(); ++i) {
            Object* source = scene_->object(i);
            const MergeMode mode = setMode && isSetNode(source) ? 2 : 3;
            auto* object = dynamic_cast<Object*>(mergeMember(target, source, mode, nullptr));
            if (object == nullptr) continue;
            const size_t index = static_cast<size_t>(i);
            out.push_back(object);
            TextBlock* block = nullptr;
            if (isTextCharacterObject(object, nullptr)) {
                auto* face = dynamic_cast<ProfileT*>(dynamic_cast<ObjectX*>(object)->faceProfile());
                const int k = index < textBlockIndex_.size() ? textBlockIndex_[index] : -1;
                if (k >= 0 && k < static_cast<int>(pasted.size())) block = pasted[k];
                if (block == nullptr) {
                    alertMessage(kLinkupError);
                } else {
                    const int j = face->charIndex();
                    if (const TextChar* c = block->charAt(j)) {
                        // Asked with the name the copy took, which is its old one where that was
                        // free: a letter whose name already fits its text keeps it, rather than
                        // counting that name, its own, as taken by another.
                        std::string name = object->name();
                        charObjectName(*block, c->Char, name, true);
                        renameFree(target, object, name);
                    }
                    face->setTextBlock(block);
                }
            }
            const int k = index < parentIndex_.size() ? parentIndex_[index] : -1;
            if (k >= 0 && k < i && static_cast<size_t>(k) < out.size()) {
                Object* parent = out[static_cast<size_t>(k)];
                // The copy keeps its placement under its parent as copied: the parent may already
                // hang under its own pasted parent, so its world place is no longer its local one
                // (a flag's parts in a group placed by an animation came back displaced).
                const NodeTransform placement = object->localTransform();
                object->reparent(parent->nameHandle());
                object->localTransform() = placement;
            }
        }
    }

    target->clearSelection(true);
    for (const NameHandle& name : selection) {
        if (auto* member = static_cast<SceneMember*>(name.target()))
            target->addToSelection(member, true, true, true);
    }
}

const ObjectScrap::TrackPlacement* ObjectScrap::copiedPlacement(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto found = placements_.find(name);
    return found != placements_.end() ? &found->second : nullptr;
}

bool ObjectScrap::hasMembers() const {
    return scene_ != nullptr && scene_->objectCount() > 0;
}

void ObjectScrap::objects(std::vector<Object*>& out) const {
    out.clear();
    if (scene_ == nullptr) return;
    for (int i = 0; i < scene_->objectCount(); ++i)
        out.push_back(scene_->object(i));
}

void ObjectScrap::setCurves(const std::vector<CompositeCurve2>& shapes) {
    curves_ = shapes;
    scene_.reset();
    placements_.clear();
}

void ObjectScrap::copyShaderBlocks(const std::vector<const ShaderBlock*>& blocks) {
    shaderBlocks_.clear();
    for (const ShaderBlock* block : blocks) {
        if (block != nullptr) shaderBlocks_.push_back(std::make_unique<ShaderBlock>(*block));
    }
    shaderBlock_.reset();
    shader_.reset();
}

void ObjectScrap::copyShaderBlock(const ShaderBlock* block) {
    shaderBlocks_.clear();
    shaderBlock_.reset(block != nullptr ? new ShaderBlock(*block) : nullptr);
    shader_.reset();
}

void ObjectScrap::copyShader(const Shader* shader) {
    shaderBlocks_.clear();
    shaderBlock_.reset();
    shader_.reset(shader != nullptr ? shader->clone() : nullptr);
}

void ObjectScrap::shaderBlocks(std::vector<std::unique_ptr<ShaderBlock>>& out) const {
    out.clear();
    for (const auto& block : shaderBlocks_)
        out.push_back(std::make_unique<ShaderBlock>(*block));
}

void duplicateObjectsThroughScrap(const std::vector<Object*>& objects,
                                  std::vector<Object*>& copies) {
    copies.assign(objects.size(), nullptr);
    auto* scene = objects.empty() ? nullptr : dynamic_cast<SceneX*>(objects.front()->scene());
    if (scene == nullptr) return;
    ObjectScrap scrap;
    scrap.copySelection(std::vector<SceneMember*>(objects.begin(), objects.end()));
    std::vector<Object*> copied;
    scrap.objects(copied);
    std::vector<Object*> pasted;
    scrap.paste(pasted, scene, false);
    // The scrap keeps the originals' names, in the order it pastes them.
    if (pasted.size() != copied.size()) return;
    std::unordered_map<std::string, Object*> byName;
    for (size_t i = 0; i < copied.size(); ++i)
        byName.emplace(copied[i]->name(), pasted[i]);
    for (size_t k = 0; k < objects.size(); ++k) {
        const auto it = byName.find(objects[k]->name());
        if (it != byName.end()) copies[k] = it->second;
    }
}

namespace {
ObjectScrap* theScrap = nullptr;
}

ObjectScrap* objectScrap() {
    return theScrap;
}

void setObjectScrap(ObjectScrap* scrap) {
    theScrap = scrap;
}
