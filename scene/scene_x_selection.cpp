#include "scene/scene_x.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/text_block_interface.h"
#include "scene/text_character_interface.h"

namespace scene_x_selection_detail {

// A text block whose IsLinked value is this keeps its characters selectable one by one.
constexpr int kCharactersOnTheirOwn = 2;

void removeAt(DynArray<SceneMember*>& list, int index) {
    for (int i = index; i + 1 < list.count(); ++i)
        list[i] = list[i + 1];
    list.setCount(list.count() - 1);
}

int indexIn(const DynArray<SceneMember*>& list, const SceneMember* member) {
    for (int i = 0; i < list.count(); ++i) {
        if (list[i] == member) return i;
    }
    return -1;
}

void moveToFront(DynArray<SceneMember*>& list, int index) {
    SceneMember* member = list[index];
    for (int i = index; i > 0; --i)
        list[i] = list[i - 1];
    list[0] = member;
}

// The descendants of a node, each once: pre-order (each before its own descendants) or
// post-order (each after them).
void collectDescendants(DAGNode* node, bool postOrder, std::vector<DAGNode*>& out) {
    std::unordered_set<const DAGNode*> seen{node};
    struct Frame {
        DAGNode* node;
        int next;
    };
    std::vector<Frame> stack{{node, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->childCount(false)) {
            if (postOrder && stack.size() > 1) out.push_back(top.node);
            stack.pop_back();
            continue;
        }
        DAGNode* child = top.node->child(top.next++);
        if (child == nullptr || !seen.insert(child).second) continue;
        if (!postOrder) out.push_back(child);
        stack.push_back({child, 0});
    }
}

// The text block of a text character object whose block does not keep its characters on their
// own; none otherwise.
SceneMember* linkedTextBlock(SceneMember* member) {
    SceneMember* block = nullptr;
    if (!isTextCharacterMember(member, &block) || block == nullptr) return nullptr;
    const TextBlockInterface* text = asTextBlock(block);
    const int linked = text != nullptr ? text->isLinked() : 0;
    return linked != kCharactersOnTheirOwn ? block : nullptr;
}

// The object named by a text block's official name, or none.
Object* blockObject(SceneX* scene, SceneMember* block) {
    const char* name = textBlockOfficialName(block);
    return name != nullptr ? scene->findObject(name) : nullptr;
}

// What stands for a selected member: a linked text character's block object, or the parent of a
// fragment whose parent links its children.
SceneMember* replacementOf(SceneX* scene, SceneMember* member) {
    if (SceneMember* block = linkedTextBlock(member)) return blockObject(scene, block);
    Object* object = asObject(member);
    if (object == nullptr || !object->hasFlag(ObjectFlags::isFragment)) return nullptr;
    DAGNode* parent = object->parent();
    if (parent != nullptr && parent->hasFlag(DAGNodeFlags::linkChildren)) return parent;
    return nullptr;
}

void deselectHook(SceneMember* member) {
    if (Object* object = asObject(member)) object->deselectOutline(true);
}

void selectHook(SceneMember* member, bool notify) {
    if (Object* object = asObject(member)) object->selectHook(notify);
}

}  // namespace scene_x_selection_detail

SceneMember* selectionTarget(SceneMember* member) {
    using namespace scene_x_selection_detail;
    Object* object = asObject(member);
    const auto objectAbove = [](Object* node) {
        DAGNode* up = node->parent();
        return up != nullptr ? asObject(up) : nullptr;
    };
    // Every selection passes here once per member: a chain of parents that loops (damaged data)
    // is told by a second walker at half the pace meeting the first, with nothing allocated.
    Object* slow = object;
    int steps = 0;
    for (Object* node = object; node != nullptr;) {
        if (node->hasFlag(ObjectFlags::selectionOwner)) return node;
        node = objectAbove(node);
        if (++steps % 2 == 0) slow = objectAbove(slow);
        if (node != nullptr && node == slow) break;
    }
    return member;
}

void SceneX::appendToSelection(SceneMember* member) {
    selection.append(member);
    selectedSet_.insert(member);
}

void SceneX::removeFromSelectionAt(int index) {
    selectedSet_.erase(selection[index]);
    scene_x_selection_detail::removeAt(selection, index);
}

void SceneX::emptySelection() {
    selection.setCount(0);
    selectedSet_.clear();
}

bool SceneX::isSelected(const SceneMember* member) const {
    return member != nullptr && selectedSet_.contains(member);
}

void SceneX::forgetMember(const SceneMember* member) {
    if (!isSelected(member)) return;
    const int at = scene_x_selection_detail::indexIn(selection, member);
    if (at >= 0) removeFromSelectionAt(at);
}

void SceneX::select(SceneMember* member, bool notify) {
    using namespace scene_x_selection_detail;
    SceneMember* target = selectionTarget(member);
    for (int i = 0; i < selection.count(); ++i)
        deselectHook(selection[i]);
    emptySelection();
    if (target != nullptr) {
        appendToSelection(target);
        selectHook(target, notify);
    }
    normalizeSelection();
}

void SceneX::toggleSelect(SceneMember* member, bool notify, bool resolve) {
    using namespace scene_x_selection_detail;
    if (resolve) member = selectionTarget(member);
    if (member == nullptr) return;
    const int at = indexIn(selection, member);
    if (at >= 0) {
        deselectHook(member);
        // The hook may have changed the selection.
        const int now = indexIn(selection, member);
        if (now >= 0) removeFromSelectionAt(now);
        return;
    }
    appendToSelection(member);
    selectHook(member, notify);
    normalizeSelection();
}

void SceneX::addToSelection(SceneMember* member, bool notify, bool resolve, bool normalise) {
    using namespace scene_x_selection_detail;
    if (resolve) member = selectionTarget(member);
    if (member != nullptr && !isSelected(member)) {
        appendToSelection(member);
        selectHook(member, notify);
    }
    if (normalise) normalizeSelection();
}

void SceneX::makePrimarySelection(SceneMember* member) {
    SceneMember* target = selectionTarget(member);
    const int at = scene_x_selection_detail::indexIn(selection, target);
    if (target != nullptr && at >= 0) {
        scene_x_selection_detail::moveToFront(selection, at);
    } else {
        select(target, true);
    }
    normalizeSelection();
}

void SceneX::moveToFrontOfSelection(SceneMember* member) {
    SceneMember* target = selectionTarget(member);
    if (target == nullptr) return;
    const int at = scene_x_selection_detail::indexIn(selection, target);
    if (at > 0) {
        scene_x_selection_detail::moveToFront(selection, at);
    } else if (at < 0) {
        selection.insertAfter(target, -1);
        selectedSet_.insert(target);
    }
}

void SceneX::clearSelection(bool notify) {
    if (notify) {
        for (int i = 0; i < selection.count(); ++i)
            scene_x_selection_detail::deselectHook(selection[i]);
    }
    emptySelection();
}

bool SceneX::normalizeSelection() {
    using namespace scene_x_selection_detail;
    SceneMember* first = selection.count() > 0 ? selection[0] : nullptr;
    bool changed = false;
    // Damaged data (two text blocks naming each other's objects) could swap members for ever;
    // every member of the scene can stand in at most a few times.
    int budget = 16;
    for (int list = 0; list < kListCount; ++list)
        budget += 2 * memberLists[list].count();
    int i = 0;
    while (i < selection.count()) {
        SceneMember* member = selection[i];
        SceneMember* replacement = budget > 0 ? replacementOf(this, member) : nullptr;
        if (replacement == nullptr || isSelected(replacement)) {
            ++i;
            continue;
        }
        --budget;
        removeFromSelectionAt(i);
        changed = true;
        std::vector<DAGNode*> below;
        if (DAGNode* node = dynamic_cast<DAGNode*>(replacement))
            collectDescendants(node, false, below);
        std::vector<SceneMember*> added{replacement};
        added.insert(added.end(), below.begin(), below.end());
        for (SceneMember* each : added) {
            if (isSelected(each)) continue;
            appendToSelection(each);
            deselectHook(each);
            selectHook(each, true);
        }
    }
    // The block's object becomes the primary selection when a character was clicked first.
    if (first != nullptr) {
        if (SceneMember* block = linkedTextBlock(first)) {
            if (Object* object = blockObject(this, block)) moveToFrontOfSelection(object);
        }
    }
    return changed;
}

void SceneX::deleteSelected(bool allLevels) {
    using namespace scene_x_selection_detail;
    // The work list holds names: a member deleted on the way resolves to nothing afterwards.
    DynArray<NameHandle> work;
    for (int i = 0; i < selection.count(); ++i) {
        SceneMember* member = selection[i];
        Object* object = asObject(member);
        if (object != nullptr && (allLevels || object->parent() == root())) {
            std::vector<DAGNode*> below;
            collectDescendants(object, true, below);
            for (DAGNode* node : below) {
                if (!isSelected(node)) work.append(node->nameHandle());
            }
        }
        work.append(member->nameHandle());
    }
    for (int i = work.count() - 1; i >= 0; --i) {
        auto* member = static_cast<SceneMember*>(work[i].target());
        if (member == nullptr) continue;
        if (member->typeId() == kMemberGroup) {
            auto* group = static_cast<DAGNode*>(member);
            for (int c = group->childCount(false) - 1; c >= 0; --c) {
                if (c >= group->childCount(false)) continue;
                if (DAGNode* child = group->child(c)) deleteSceneMember(child);
            }
        } else if (member->typeId() == kMemberObject) {
            deleteSceneMember(member);
        }
    }
    selection = DynArray<SceneMember*>(0, 10);
    selectedSet_.clear();
}
