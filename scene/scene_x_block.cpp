#include "scene/scene_x.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "scene/anim_globals_interface.h"
#include "scene/dag_node.h"
#include "scene/member_class_registry.h"

namespace scene_x_block_detail {

// The classes the factory accepts, tested in this order, with the prefix of their default
// names; a token beginning with "ObjectC" stands for the clusters.
struct FactoryEntry {
    const char* token;
    const char* namePrefix;
};
constexpr FactoryEntry kFactory[] = {
    {"AnimTrack", "anim_track"},     {"TextBlock", "text_block"}, {"ObjectX", "object"},
    {"ObjectP", "object"},           {"ObjectC", "object"},       {"Group", "|LUMI_GROUP"},
    {"CameraX", "camera"},           {"ProfileI", "profile"},     {"ProfileM", "profile"},
    {"ProfileL", "profile"},         {"ProfileT", "profile"},     {"LightX", "light"},
    {"MaterialX", "material"},       {"ImageMap", "imagemap"},    {"ImageFile", "imagefile"},
    {"ObjectXStyle", "objectstyle"},
};
constexpr char kClusterPrefix[] = "ObjectC";

const FactoryEntry* factoryEntry(const char* token) {
    for (const FactoryEntry& entry : kFactory) {
        const bool cluster = std::strcmp(entry.token, kClusterPrefix) == 0;
        if (cluster ? std::strncmp(token, kClusterPrefix, sizeof kClusterPrefix - 1) == 0
                    : std::strcmp(token, entry.token) == 0)
            return &entry;
    }
    return nullptr;
}

// A member named by the following token, for the selection keywords; none when the token cannot
// be read or names nothing.
SceneMember* readMemberToken(CommandIO* io, SceneX* scene) {
    char name[SceneMember::kMaxName + 1];
    if (io->readToken(name, sizeof name) != 0) return nullptr;
    return scene->findMember(name);
}

int readName(CommandIO* io, CommandEnabler* self) {
    char name[SceneMember::kMaxName + 1];
    if (io->readToken(name, sizeof name) != 0) return -1;
    static_cast<SceneX*>(self)->setName(name);
    return 0;
}

int readSelect(CommandIO* io, CommandEnabler* self) {
    auto* scene = static_cast<SceneX*>(self);
    SceneMember* member = readMemberToken(io, scene);
    if (member == nullptr) return -1;
    scene->select(member, true);
    return 0;
}

int readSelectToggle(CommandIO* io, CommandEnabler* self) {
    auto* scene = static_cast<SceneX*>(self);
    SceneMember* member = readMemberToken(io, scene);
    if (member == nullptr) return -1;
    scene->toggleSelect(member, true, true);
    return 0;
}

int readDelete(CommandIO* /*io*/, CommandEnabler* self) {
    static_cast<SceneX*>(self)->deleteSelected(false);
    return 0;
}

int readQuery(CommandIO* io, CommandEnabler* self) {
    self->writeObject(io);
    return 0;
}

int readDump(CommandIO* io, CommandEnabler* self) {
    self->writeCommands(io);
    return 0;
}

}  // namespace scene_x_block_detail

// The scene's "end": like readBlockEnd, with a token of up to 255 characters. The block's end is
// where parents written before their nodes are finally attached.
int readSceneEnd(CommandIO* io, CommandEnabler* self) {
    char token[SceneMember::kMaxName + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    auto* scene = static_cast<SceneX*>(self);
    if (std::strcmp(token, scene->className()) != 0) return -1;
    scene->blockEnded_ = true;
    scene->resolvePendingParents();
    io->popObject();
    return 0;
}

NameTable& SceneX::sceneTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void SceneX::registerCommands() {
    using namespace scene_x_block_detail;
    registerCommand("name", readName);
    registerCommand("select", readSelect);
    registerCommand("selectToggle", readSelectToggle);
    registerCommand("begin", beginMember);
    registerCommand("end", readSceneEnd);
    registerCommand("delete", readDelete);
    registerCommand("query", readQuery);
    registerCommand("?", readQuery);
    registerCommand("dump", readDump);
}

void SceneX::writeMembers(CommandIO* io, int list, bool skipUnsaved, bool skipHidden) {
    for (SceneMember* member : memberLists[list]) {
        if (!writeAll()) {
            if (skipUnsaved ? member->saved() == 0 : member->isMarked() == 0) continue;
        }
        if (skipHidden && isHiddenMemberName(member->name())) continue;
        member->writeObject(io);
    }
}

int SceneX::writeCommands(CommandIO* io) {
    std::string line = "name ";
    CommandIO::appendQuoted(line, sceneName);
    line += '\n';
    io->writeText(line);
    const auto* globals = dynamic_cast<const AnimGlobalsInterface*>(animGlobals_);
    if (globals != nullptr && globals->isChanged()) animGlobals_->writeObject(io);
    for (int list :
         {kCameraList, kImageFileList, kImageMapList, kMaterialList, kTextBlockList,
          kObjectStyleList, kGroupList, kObjectList, kLightList, kProfileList, kAnimTrackList})
        writeMembers(io, list, false, true);
    return io->writeFailed() ? -1 : 0;
}

int SceneX::writeRenderSubset(CommandIO* io) {
    for (int list : {kImageFileList, kImageMapList, kMaterialList, kTextBlockList, kObjectStyleList,
                     kObjectList, kProfileList})
        writeMembers(io, list, true, false);
    return io->writeFailed() ? -1 : 0;
}

int SceneX::beginMember(CommandIO* io, CommandEnabler* self) {
    auto* scene = static_cast<SceneX*>(self);
    char token[SceneMember::kMaxName + 1];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "AnimGlobals") == 0) {
        // The scene's own globals take the block; a scene without them knows no such class.
        if (scene->animGlobals_ == nullptr)
            return io->failWith(CommandMessage::unknownClass, token);
        io->pushObject(scene->animGlobals_);
        return 0;
    }
    const scene_x_block_detail::FactoryEntry* entry = scene_x_block_detail::factoryEntry(token);
    if (entry == nullptr) return io->failWith(CommandMessage::unknownClass, token);
    // Every member (tracks too) costs memory whatever it holds: a file of millions of empty ones
    // is refused before it takes the machine's memory.
    if (io->countRecords() != 0) return -1;
    ++defaultNameCounter;
    char name[SceneMember::kMaxName + 1];
    std::snprintf(name, sizeof name, "%s%d", entry->namePrefix, defaultNameCounter);
    SceneMember* member = nullptr;
    if (std::strcmp(entry->token, scene_x_block_detail::kClusterPrefix) == 0) {
        member = newClusterFromToken(token, scene, name);
    } else {
        // A class that no library registered is read as an unknown class.
        member = MemberClassRegistry::instance().create(token, scene, name);
    }
    if (member == nullptr) return io->failWith(CommandMessage::unknownClass, token);
    io->pushObject(member);
    return 0;
}

int SceneX::loadBlock(CommandIO* io) {
    blockEnded_ = false;
    loadingBlock_ = true;
    readWarning_.clear();
    uncheckedParents_.clear();
    const uint64_t before = SceneMember::lastSerial();
    resetEnteredCounts();
    const int result = io->loadObject(this);
    loadingBlock_ = false;
    // The reason a read failed outlives the warnings the settling below may leave.
    const std::string failure = result != 0 && result != -3 ? commandErrorText : "";
    // What was read before any damage stays, hierarchy included.
    breakParentCycles();
    resolvePendingParents();
    // Members name one another, often before the named member is read (styles are written
    // before the profiles they use): wire the block's ports once all of them exist. Members
    // read before were wired by their own block; wiring them again with every block would make
    // a file of many blocks cost the square of its members.
    connectPortsMadeAfter(before);
    if (!failure.empty())
        std::snprintf(commandErrorText, sizeof commandErrorText, "%s", failure.c_str());
    if (readWarning_.empty()) readWarning_ = io->firstWarning();
    if ((result == 0 || result == -3) && commandErrorText[0] == 0 && !readWarning_.empty())
        std::snprintf(commandErrorText, sizeof commandErrorText, "%s", readWarning_.c_str());
    if (result != 0) return result;
    if (!blockEnded_) {
        // The memory stream ends its input at the end marker itself: an end on purpose.
        if (io->endMarkerSeen()) return -3;
        setCommandError(CommandMessage::unexpectedEnd, nullptr, className(), io->bytePosition());
        return -1;
    }
    return 0;
}

void SceneX::notePendingParent(DAGNode* node, const char* parentName) {
    if (node == nullptr) return;
    for (int i = 0; i < pendingParents_.count(); ++i) {
        if (pendingParents_[i].node.target() == static_cast<SceneMember*>(node)) {
            if (parentName != nullptr) {
                pendingParents_[i].parent = NameHandle(&memberNames, parentName);
                return;
            }
            const int n = pendingParents_.count();
            for (int j = i; j + 1 < n; ++j)
                pendingParents_[j] = std::move(pendingParents_[j + 1]);
            pendingParents_[n - 1] = PendingParent{};
            pendingParents_.setCount(n - 1);
            return;
        }
    }
    if (parentName == nullptr) return;
    PendingParent pending;
    pending.node = node->nameHandle();
    pending.parent = NameHandle(&memberNames, parentName);
    pendingParents_.append(pending);
}

const char* SceneX::pendingParentName(const SceneMember* node) const {
    for (const PendingParent& entry : pendingParents_) {
        if (entry.node.target() == static_cast<const void*>(node)) return entry.parent.name();
    }
    return nullptr;
}

void SceneX::resolvePendingParents() {
    // Taken out first: attaching may not add entries, but the list must be empty afterwards.
    DynArray<PendingParent> pending = std::move(pendingParents_);
    pendingParents_ = DynArray<PendingParent>(0, 10);
    for (PendingParent& entry : pending) {
        auto* node = static_cast<SceneMember*>(entry.node.target());
        auto* parent = static_cast<SceneMember*>(entry.parent.target());
        if (node == nullptr) continue;
        if (parent == nullptr) {
            std::snprintf(commandErrorText, sizeof commandErrorText,
                          "Warning: Ignoring parent <<%.80s>> of <<%.80s>>: no member has that "
                          "name.",
                          entry.parent.name(), node->name());
            continue;
        }
        DAGNode* child = node->typeId() == kMemberRoot ? nullptr : dynamic_cast<DAGNode*>(node);
        auto* up = dynamic_cast<DAGNode*>(parent);
        if (child == nullptr || up == nullptr || up == child) continue;
        if (child->isSelfOrAncestorOf(up)) {
            std::snprintf(commandErrorText, sizeof commandErrorText,
                          "Warning: Ignoring parent <<%.80s>> of <<%.80s>>: it lies below the "
                          "node.",
                          up->name(), child->name());
            continue;
        }
        child->attachWithoutMoving(entry.parent);
    }
}

void SceneX::noteReadWarning(const char* text) {
    std::snprintf(commandErrorText, sizeof commandErrorText, "%s", text);
    if (loadingBlock_) readWarning_ = commandErrorText;
}

void noteMemberReadWarning(SceneMember* member, const char* format, ...) {
    char text[sizeof commandErrorText];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    auto* scene = member != nullptr ? dynamic_cast<SceneX*>(member->scene()) : nullptr;
    if (scene != nullptr) {
        scene->noteReadWarning(text);
    } else {
        std::snprintf(commandErrorText, sizeof commandErrorText, "%s", text);
    }
}

void SceneX::noteUncheckedParent(DAGNode* node, const NameHandle& previous, int position,
                                 int bytePosition) {
    if (node == nullptr) return;
    UncheckedParent link;
    link.node = node->nameHandle();
    link.previous = previous;
    link.position = position;
    link.bytePosition = bytePosition;
    uncheckedParents_.push_back(std::move(link));
}

void SceneX::breakParentCycles() {
    std::vector<UncheckedParent> links = std::move(uncheckedParents_);
    uncheckedParents_.clear();
    if (links.empty()) return;
    // The newest unchecked link of each node; older ones were replaced by it.
    std::unordered_map<const DAGNode*, size_t> newest;
    for (size_t i = 0; i < links.size(); ++i) {
        auto* member = static_cast<SceneMember*>(links[i].node.target());
        auto* node = member != nullptr ? dynamic_cast<DAGNode*>(member) : nullptr;
        if (node != nullptr) newest[node] = i;
    }
    for (;;) {
        // One walk up from every linked node, each node visited once over all walks: 1 while on
        // the current walk, 2 when known to end at a node without parent.
        std::unordered_map<const DAGNode*, int> state;
        std::vector<const DAGNode*> path;
        size_t undo = links.size();
        for (size_t i = 0; i < links.size(); ++i) {
            auto* start = dynamic_cast<DAGNode*>(static_cast<SceneMember*>(links[i].node.target()));
            const auto latest = newest.find(start);
            if (latest == newest.end() || latest->second != i) continue;
            path.clear();
            const DAGNode* node = start;
            while (node != nullptr && state[node] == 0) {
                state[node] = 1;
                path.push_back(node);
                const DAGNode* up = node->parent();
                node = up != node ? up : nullptr;
            }
            if (node != nullptr && state[node] == 1) {
                // A loop: its newest unchecked link is the one that closed it.
                bool inLoop = false;
                for (const DAGNode* n : path) {
                    inLoop = inLoop || n == node;
                    if (!inLoop) continue;
                    const auto it = newest.find(n);
                    if (it != newest.end() && (undo == links.size() || it->second > undo))
                        undo = it->second;
                }
            }
            for (const DAGNode* n : path)
                state[n] = 2;
            if (undo != links.size()) break;
        }
        if (undo == links.size()) return;
        UncheckedParent& link = links[undo];
        auto* node = dynamic_cast<DAGNode*>(static_cast<SceneMember*>(link.node.target()));
        DAGNode* parent = node->parent();
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Warning: Ignoring parent <<%.80s>> of <<%.80s>> at byte %d: it lies below "
                      "the node.",
                      parent != nullptr ? parent->name() : "", node->name(), link.bytePosition);
        node->restoreParent(link.previous, link.position);
        newest.erase(node);
    }
}
