#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/numbered_name.h"
#include "scene/anim_track_interface.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "scene/text_character_interface.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "scene/undo_services.h"
#include "scene/undo_slot.h"
#include "tests/scene/scene_test_members.h"
#include "tests/scene/undo_test_members.h"

namespace undo_checkpoints_test {

using namespace undo_test_members;
using Names = std::vector<std::string>;

std::string sceneText(SceneX& scene) {
    scene.setWriteAll(true);
    return scene_test_members::writeSceneToMemory(scene);
}

Names selectedNames(SceneX& scene) {
    Names names;
    for (int i = 0; i < scene.selectionCount(); ++i)
        names.emplace_back(scene.selected(i)->name());
    return names;
}

struct State {
    int position;
    int redoCount;
    bool operator==(const State&) const = default;
};

State stateOf(SceneX& scene) {
    State state{};
    undoState(&scene, state.position, state.redoCount);
    return state;
}

int undo(SceneX& scene) {
    DynArray<SceneMember*> list;
    return undoStep(&scene, list);
}

int redo(SceneX& scene) {
    DynArray<SceneMember*> list;
    return redoStep(&scene, list);
}

void deleteWithTrack(SceneX& scene, const char* name) {
    deleteSceneMember(scene.findAnimTrack((std::string(name) + "_AnimTrack").c_str()));
    deleteSceneMember(scene.findMember(name));
}

// Three animated objects and a material; B is selected.
void buildAnimatedScene(SceneX& scene) {
    addMaterial(scene, "M", 1);
    for (const char* name : {"A", "B", "C"}) {
        addObject(scene, name)->use("M");
        addTrack(scene, name);
    }
    scene.select(scene.findMember("B"), true);
}

// Deletes B, adds D, moves and changes A, and selects D.
void editAnimatedScene(SceneX& scene) {
    deleteWithTrack(scene, "B");
    addObject(scene, "D", 4);
    addTrack(scene, "D");
    auto* a = static_cast<UndoObject*>(scene.findMember("A"));
    a->localTransform().setTranslate(1.0, 2.0, 3.0);
    a->shade = 7;
    scene.clearSelection(true);
    scene.select(scene.findMember("D"), true);
}

TEST(UndoContent, UndoAndRedoRestoreTheWrittenSceneExactly) {
    struct Case {
        const char* label;
        int (*checkpoint)(SceneX*, bool);
    };
    const Case cases[] = {
        {"content", checkpointSceneContent},
        {"before delete", checkpointSceneContentBeforeDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        ASSERT_EQ(c.checkpoint(&scene, true), 0);
        const std::string before = sceneText(scene);
        editAnimatedScene(scene);
        const std::string after = sceneText(scene);
        ASSERT_NE(before, after);

        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
        EXPECT_EQ(selectedNames(scene), Names{"B"});
        EXPECT_EQ(stateOf(scene), (State{0, 1}));
        EXPECT_EQ(scene.findMember("D"), nullptr);

        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(sceneText(scene), after);
        EXPECT_EQ(selectedNames(scene), Names{"D"});
        EXPECT_EQ(stateOf(scene), (State{1, 0}));

        // Applied again, the level holds the same state as the first time.
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
        EXPECT_TRUE(scene.existingUndoHistory()->spare()->isEmpty());
    }
}

// An object made inside a node the level keeps (a pasted copy under its text's node) has no track
// of its own to be taken away with: undo takes it all the same.
TEST(UndoContent, AnObjectMadeAfterTheLevelGoesOnUndo) {
    UndoClasses classes;
    SceneX scene;
    buildAnimatedScene(scene);
    ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
    const std::string before = sceneText(scene);
    addObject(scene, "E")->reparent(scene.findMember("A")->nameHandle());
    EXPECT_EQ(undo(scene), 12);
    EXPECT_EQ(scene.findMember("E"), nullptr);
    EXPECT_EQ(sceneText(scene), before);
    EXPECT_EQ(redo(scene), 12);
    EXPECT_NE(scene.findMember("E"), nullptr);
}

// An object made again hangs under the node it hung below when the level was recorded, with its
// own placement, also when that node comes back in the same step: the copies all start under the
// root, and a track without a pose never put them back.
TEST(UndoContent, AnObjectMadeAgainHangsUnderItsNodeAgain) {
    const struct {
        const char* label;
        bool nodeGoesToo;
    } cases[] = {
        {"the object alone", false},
        {"the object and its node", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        UndoObject* node = addObject(scene, "Node");
        node->localTransform().setTranslate(10.0, 0.0, 0.0);
        UndoObject* held = addObject(scene, "Held");
        held->reparent(node->nameHandle());
        held->localTransform().setTranslate(0.0, 5.0, 0.0);
        const std::string before = sceneText(scene);
        ASSERT_EQ(checkpointSceneContentBeforeDelete(&scene, true), 0);
        deleteSceneMember(held);
        if (c.nodeGoesToo) deleteSceneMember(node);
        const std::string after = sceneText(scene);

        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
        auto* back = static_cast<UndoObject*>(scene.findMember("Held"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->parent(), dynamic_cast<DAGNode*>(scene.findMember("Node")));
        EXPECT_EQ(back->localTransform().translate().y, 5.0);
        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(sceneText(scene), after);
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
    }
}

// A light made after the level (a new light track's) goes on undo, as an object made since does,
// and comes back on redo, also where nothing made since uses it; a light the level knew stays.
TEST(UndoContent, ALightMadeAfterTheLevelGoesOnUndoAndComesBackOnRedo) {
    for (const bool withTrack : {true, false}) {
        SCOPED_TRACE(withTrack ? "with a track" : "alone");
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        new LightX(&scene, "Lamp");
        ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
        const std::string before = sceneText(scene);
        new LightX(&scene, "Light.1");
        if (withTrack) addTrack(scene, "Light.1");
        const std::string after = sceneText(scene);
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(scene.findMember("Light.1"), nullptr);
        EXPECT_NE(scene.findMember("Lamp"), nullptr);
        EXPECT_EQ(sceneText(scene), before);
        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(sceneText(scene), after);
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
    }
}

// Members the action deleted come back in their places in the scene's lists, not at the ends: the
// saved project lists them as it did before.
TEST(UndoContent, DeletedMembersComeBackInTheirPlaces) {
    UndoClasses classes;
    SceneX scene;
    buildAnimatedScene(scene);
    for (const char* name : {"One Block", "Two Block", "Three Block"})
        new UndoMember(&scene, kMemberTextBlock, name, "TextBlock");
    const auto order = [&scene] {
        Names names;
        for (int i = 0; i < scene.objectCount(); ++i)
            names.emplace_back(scene.object(i)->name());
        for (int i = 0; i < scene.textBlockCount(); ++i)
            names.emplace_back(scene.textBlock(i)->name());
        for (int i = 0; i < scene.animTrackCount(); ++i)
            names.emplace_back(scene.animTrack(i)->name());
        return names;
    };
    const Names before = order();
    ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
    deleteWithTrack(scene, "A");
    deleteSceneMember(scene.findMember("One Block"));
    EXPECT_EQ(undo(scene), 12);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(redo(scene), 12);
    EXPECT_EQ(undo(scene), 12);
    EXPECT_EQ(order(), before);
}

// A member that comes back only as what a restored object uses (a letter's outline, a material)
// takes its place in its list again, before the members that stood after it: it once came back
// at the end, after the library's bevels. So it does from a level held until kept (a text
// window's), and from a level of the object alone (a swatch's) after the object had stopped using
// it and it was dropped as unused.
TEST(UndoContent, MembersBroughtBackByTheirObjectsComeBackInTheirPlaces) {
    enum class Recorded { content, held, memberList };
    const struct {
        const char* label;
        Recorded recorded;
    } cases[] = {
        {"recorded level", Recorded::content},
        {"held level", Recorded::held},
        {"member-list level", Recorded::memberList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        addMaterial(scene, "Own", 1);
        addMaterial(scene, "Library One", 2);
        addMaterial(scene, "Library Two", 3);
        addObject(scene, "A")->use("Own");
        addTrack(scene, "A");
        const auto materials = [&scene] {
            Names names;
            for (SceneMember* member : scene.memberList(SceneX::kMaterialList))
                names.emplace_back(member->name());
            return names;
        };
        const auto edit = [&scene, &c] {
            if (c.recorded == Recorded::memberList) {
                auto* a = static_cast<UndoObject*>(scene.findMember("A"));
                a->uses.clear();
                a->use("Library Two");
            } else {
                deleteWithTrack(scene, "A");
            }
            delete scene.findMember("Own");
        };
        const std::string before = sceneText(scene);
        if (c.recorded == Recorded::held) {
            UndoAction action(UndoAction::Level::contentWhenKept, &scene);
            edit();
            action.keep();
        } else if (c.recorded == Recorded::memberList) {
            DynArray<SceneMember*> members;
            members.append(scene.findMember("A"));
            ASSERT_EQ(checkpointMemberList(members, false), 0);
            edit();
        } else {
            ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
            edit();
        }
        ASSERT_EQ(materials(), (Names{"Library One", "Library Two"}));
        const int code = c.recorded == Recorded::memberList ? kMemberObject : 12;
        EXPECT_EQ(undo(scene), code);
        EXPECT_EQ(sceneText(scene), before);
        // A member made after the level stays, after those the level knew.
        EXPECT_EQ(redo(scene), code);
        delete scene.findMember("Own");
        addMaterial(scene, "Made Since", 4);
        EXPECT_EQ(undo(scene), code);
        EXPECT_EQ(materials(), (Names{"Own", "Library One", "Library Two", "Made Since"}));
    }
}

// A letter of a text: it shares its style and outlines by name, as a restored letter does.
class UndoLetter : public UndoObject, public TextCharacterInterface {
  public:
    using UndoObject::UndoObject;
    bool textCharacterBlock(SceneMember** blockOut) const override {
        if (blockOut != nullptr) *blockOut = nullptr;
        return true;
    }
    int textCharIndex() const override { return 0; }
    void setTextCharIndex(int /*index*/) override {}
};

// An object copied as a lathe object is: the style it uses is always a copy of its own, under a
// free name when the style's is taken; what else it uses it shares by name. A letter shares all.
SceneMember* copyOwningItsStyle(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* from = dynamic_cast<UndoObject*>(source);
    if (from == nullptr) return nullptr;
    if (dynamic_cast<UndoLetter*>(source) != nullptr) {
        bringAlong(scene, from->uses, mode);
        auto* letter = new UndoLetter(scene, freeName(scene, *from).c_str(), from->subkind());
        letter->copyValuesFrom(*from);
        return letter;
    }
    auto* copy = new UndoObject(scene, freeName(scene, *from).c_str(), from->subkind());
    copy->copyValuesFrom(*from);
    copy->uses.clear();
    for (const NameHandle& handle : from->uses) {
        auto* used = static_cast<SceneMember*>(handle.target());
        if (used != nullptr && std::string(used->className()) == "ObjectXStyle") {
            copy->use(copyMember(scene, used, mode)->name());
            continue;
        }
        bringAlong(scene, {handle}, mode);
        copy->use(handle.name());
    }
    return copy;
}

// Styles and outlines made after the level go on undo when nothing uses them any more (a new
// lathe object's own: left behind, they took the names its redo needed), and come back under
// their own names on redo. Those the level knew stay, and so do those made since that a member
// the undo leaves as it is (a light) uses. One that a deleted object left behind, used by nothing
// since, makes way for the level's own, which its object brings back under its name (the objects
// here copy their styles as lathe objects do, never sharing one). A letter's style and outlines
// are its text's: a letter taken away in a level held until kept leaves them in their places,
// where the letter's undo finds them.
TEST(UndoContent, StylesAndOutlinesFollowWhatUsesThem) {
    const auto outline = [](SceneX& scene, const char* name) {
        return new UndoMember(&scene, kMemberProfile, name, "ProfileI");
    };
    struct Case {
        const char* label;
        std::function<void(SceneX&)> edit;
        Names gone, kept;
        // The undo gives back the scene as it was (the light keeps its edit).
        bool asBefore;
        // The edit is an action whose level is held until kept.
        bool held = false;
    };
    const Case cases[] = {
        {"a new object with its own style and outline, and a new outline for a known object",
         [&outline](SceneX& scene) {
             outline(scene, "L-outline");
             (new UndoMember(&scene, kMemberObjectStyle, "L-style", "ObjectXStyle"))
                 ->use("L-outline");
             addObject(scene, "L")->use("L-style");
             addTrack(scene, "L");
             outline(scene, "B-outline");
             static_cast<UndoObject*>(scene.findMember("B"))->use("B-outline");
         },
         {"L", "L-style", "L-outline", "B-outline"},
         {"Unused Before"},
         true},
        {"a new outline for the light",
         [&outline](SceneX& scene) {
             outline(scene, "Lamp-outline");
             static_cast<UndoMember*>(scene.findMember("Lamp"))->use("Lamp-outline");
         },
         {},
         {"Lamp-outline", "Unused Before"},
         false},
        {"an object deleted, its style and outline left behind",
         [](SceneX& scene) { deleteSceneMember(scene.findMember("O")); },
         {"O-style.1"},
         {"O", "O-style", "O-outline"},
         true},
        {"a letter taken away, held until kept",
         [](SceneX& scene) { deleteSceneMember(scene.findMember("Ta")); },
         {},
         {"Ta", "Ta-style", "Ta-bevel"},
         true,
         true},
        {"an object deleted, held until kept",
         [](SceneX& scene) { deleteSceneMember(scene.findMember("O")); },
         {"O-style.1"},
         {"O", "O-style", "O-outline"},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        MemberClass owning = objectClass();
        owning.copyFrom = copyOwningItsStyle;
        ScopedClass objects{"ObjectX", owning};
        ScopedClass styles{"ObjectXStyle", memberClass()};
        ScopedClass outlines{"ProfileI", memberClass()};
        SceneX scene;
        buildAnimatedScene(scene);
        outline(scene, "Unused Before");
        // A letter whose style and bevel come before the others in their lists.
        outline(scene, "Ta-bevel");
        (new UndoMember(&scene, kMemberObjectStyle, "Ta-style", "ObjectXStyle"))->use("Ta-bevel");
        (new UndoLetter(&scene, "Ta"))->use("Ta-style");
        // An object of no track, with a style and an outline of its own.
        outline(scene, "O-outline");
        (new UndoMember(&scene, kMemberObjectStyle, "O-style", "ObjectXStyle"))->use("O-outline");
        addObject(scene, "O")->use("O-style");
        new UndoMember(&scene, kMemberLight, "Lamp", "LightX");
        const std::string before = sceneText(scene);
        if (c.held) {
            UndoAction action(UndoAction::Level::contentWhenKept, &scene);
            c.edit(scene);
            action.keep();
        } else {
            ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
            c.edit(scene);
        }
        const std::string after = sceneText(scene);

        EXPECT_EQ(undo(scene), 12);
        for (const std::string& name : c.gone)
            EXPECT_EQ(scene.findMember(name.c_str()), nullptr) << name;
        for (const std::string& name : c.kept)
            EXPECT_NE(scene.findMember(name.c_str()), nullptr) << name;
        if (c.asBefore) {
            EXPECT_EQ(sceneText(scene), before);
        }
        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(sceneText(scene), after);
    }
}

// One user action is one level, whatever its steps record: the content taken when it opens, or
// the first level a step records; an action opened inside it is a step of it.
TEST(UndoAction, OneActionIsOneLevel) {
    struct Case {
        const char* label;
        UndoAction::Level level;
        bool innerContent;  // a step opens an action of its own that records the content
    };
    const Case cases[] = {
        {"content", UndoAction::Level::content, false},
        {"first recorded", UndoAction::Level::firstRecorded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        const std::string before = sceneText(scene);
        {
            UndoAction action(c.level, &scene);
            if (c.innerContent) UndoAction step(UndoAction::Level::content, &scene);
            checkpointSelection(&scene);
            checkpointSceneContent(&scene, true);
            editAnimatedScene(scene);
        }
        EXPECT_EQ(stateOf(scene), (State{1, 0}));
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
        // Once the action has closed, steps record their levels again.
        EXPECT_EQ(checkpointSelection(&scene), 0);
        EXPECT_EQ(stateOf(scene), (State{1, 0}));
    }
}

// A remembered choice outside the scene, given back by a level beside the members.
std::string& remembered() {
    static std::string value;
    return value;
}
// A second one, of another owner (a panel's view camera).
std::string& placed() {
    static std::string value;
    return value;
}
struct RememberedValue : UndoSideValue {
    explicit RememberedValue(std::string v, std::string& (*where)() = remembered)
        : value(std::move(v)), place(where) {}
    std::unique_ptr<UndoSideValue> restore() override {
        auto replaced = std::make_unique<RememberedValue>(place(), place);
        place() = value;
        return replaced;
    }
    std::string value;
    std::string& (*place)();
};

// An action that holds its level back records the scene as it was when the action opened, before
// its steps changed it: kept, that is the one level undo gives back, with the value outside the
// scene it was given; not kept (a dialog cancelled), the history is as it was, its redo step
// included. Inside an action that has its level already, or inside a command that takes the first
// level recorded, it is a step.
TEST(UndoAction, AHeldLevelGoesIntoTheHistoryOnlyWhenKept) {
    struct Case {
        const char* label;
        bool keep;
        int outer;  // 0: none, 1: a command taking the first level recorded, 2: a content action
        State state;
    };
    const Case cases[] = {
        {"kept", true, 0, {2, 0}},
        {"dropped", false, 0, {0, 1}},
        {"kept in a command", true, 1, {2, 0}},
        {"dropped in a command", false, 1, {0, 1}},
        {"kept in an action with its level", true, 2, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        // A step undone first: a redo step to keep or to drop.
        ASSERT_EQ(checkpointSelection(&scene), 0);
        ASSERT_EQ(undo(scene), 1);
        const std::string before = sceneText(scene);
        {
            std::optional<UndoAction> outer;
            if (c.outer == 1) outer.emplace(UndoAction::Level::firstRecorded, &scene);
            if (c.outer == 2) outer.emplace(UndoAction::Level::content, &scene);
            UndoAction action(UndoAction::Level::contentWhenKept, &scene);
            remembered() = "before";
            action.alsoGiveBack(std::make_unique<RememberedValue>(remembered()));
            // A step's own level is folded into the held one.
            checkpointSelection(&scene);
            if (c.keep) {
                remembered() = "after";
                editAnimatedScene(scene);
                {
                    // A dialog's OK inside the action is a step of it.
                    UndoAction ok(UndoAction::Level::content, &scene);
                    scene.findMember("C")->setName("E");
                }
                action.keep();
            }
        }
        if (c.outer == 2) {
            EXPECT_EQ(stateOf(scene), (State{1, 0}));
            EXPECT_EQ(undo(scene), 12);
            EXPECT_EQ(sceneText(scene), before);
            continue;
        }
        if (!c.keep) {
            EXPECT_EQ(stateOf(scene), c.state);
            EXPECT_EQ(sceneText(scene), before);
            continue;
        }
        EXPECT_EQ(stateOf(scene), (State{1, 0}));
        const std::string after = sceneText(scene);
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(sceneText(scene), before);
        EXPECT_EQ(remembered(), "before");
        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(sceneText(scene), after);
        EXPECT_EQ(remembered(), "after");
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(remembered(), "before");
        EXPECT_EQ(redo(scene), 12);
        // The action has closed: steps record their levels again.
        EXPECT_EQ(checkpointSelection(&scene), 0);
        EXPECT_EQ(stateOf(scene), c.state);
    }
}

// A value outside the scene that no level of its own records (a click records it): every new
// level of the history the source answers for takes it as it stands, so that Undo gives back the
// value from before the step, also one changed later without a level, and Redo the one it
// replaced. A held level takes it when its action opens. Another scene's levels take nothing.
// Each owner's value comes back, not only the last registered.
TEST(UndoAction, EveryLevelGivesBackTheRegisteredOutsideValue) {
    static const UndoHistory* answered = nullptr;
    setUndoSideValueSource(UndoSideValueKind::currentCameraView,
                           [](const UndoHistory* history) -> std::unique_ptr<UndoSideValue> {
                               if (history != answered) return nullptr;
                               return std::make_unique<RememberedValue>(remembered());
                           });
    setUndoSideValueSource(UndoSideValueKind::panelViewCamera,
                           [](const UndoHistory* history) -> std::unique_ptr<UndoSideValue> {
                               if (history != answered) return nullptr;
                               return std::make_unique<RememberedValue>(placed(), placed);
                           });
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held level" : "recorded level");
        UndoClasses classes;
        SceneX scene, other;
        buildAnimatedScene(scene);
        buildAnimatedScene(other);
        answered = scene.undoHistory();
        remembered() = "before";
        placed() = "placed before";
        if (held) {
            UndoAction action(UndoAction::Level::contentWhenKept, &scene);
            remembered() = "during";
            placed() = "placed during";
            editAnimatedScene(scene);
            action.keep();
        } else {
            ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
            editAnimatedScene(scene);
        }
        ASSERT_EQ(checkpointSceneContent(&other, true), 0);
        remembered() = "after";
        placed() = "placed after";
        EXPECT_EQ(undo(other), 12);
        EXPECT_EQ(remembered(), "after") << "another scene's level gave the value back";
        EXPECT_EQ(undo(scene), 12);
        EXPECT_EQ(remembered(), "before");
        EXPECT_EQ(placed(), "placed before");
        EXPECT_EQ(redo(scene), 12);
        EXPECT_EQ(remembered(), "after");
        EXPECT_EQ(placed(), "placed after");
    }
    setUndoSideValueSource(UndoSideValueKind::currentCameraView, nullptr);
    setUndoSideValueSource(UndoSideValueKind::panelViewCamera, nullptr);
}

TEST(UndoContent, ALevelThatCannotBeRestoredLeavesTheSceneAlone) {
    // The objects' class can make no copy: either when the level is recorded (the snapshot misses
    // them) or when it is undone.
    for (bool missingWhenRecorded : {true, false}) {
        SCOPED_TRACE(missingWhenRecorded);
        UndoClasses classes;
        SceneX scene;
        buildAnimatedScene(scene);
        {
            ScopedClass noCopy("ObjectX", MemberClass{});
            if (missingWhenRecorded) {
                ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
            }
        }
        if (!missingWhenRecorded) {
            ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
        }
        editAnimatedScene(scene);
        const std::string edited = sceneText(scene);
        {
            ScopedClass noCopy("ObjectX", MemberClass{});
            EXPECT_EQ(undo(scene), -1);
        }
        if (missingWhenRecorded) {
            EXPECT_EQ(undo(scene), -1);
        }
        EXPECT_EQ(sceneText(scene), edited);
        EXPECT_EQ(selectedNames(scene), Names{"D"});
        EXPECT_EQ(stateOf(scene), (State{1, 0}));
        EXPECT_TRUE(scene.existingUndoHistory()->spare()->isEmpty());
    }
}

TEST(UndoContent, TheTrackManagerAndObjectManagerServeTheCurrentScene) {
    UndoClasses classes;
    static SceneX* current;
    static std::vector<std::string> calls;
    calls.clear();
    SceneX scene;
    SceneX other;
    current = &scene;
    ScopedUndoServices& services = classes.services();
    services.current = [] { return current; };
    services.deselect = [] {
        calls.emplace_back("deselectAll");
        current->clearSelection(true);
    };
    services.clear = [](bool deleteNodes) {
        calls.emplace_back(deleteNodes ? "clearTracks(true)" : "clearTracks(false)");
        clearSceneTracks(nullptr);
    };
    services.collect = [](DynArray<SceneMember*>&, bool withNodes) {
        calls.emplace_back(withNodes ? "collect(true)" : "collect(false)");
    };
    services.stop = [] { calls.emplace_back("stopPlayback"); };
    services.serve();
    addObject(scene, "A");
    // The scene argument gives way to the current scene.
    ASSERT_EQ(checkpointSceneContent(&other, true), 0);
    EXPECT_EQ(stateOf(other), (State{0, 0}));
    EXPECT_EQ(stateOf(scene), (State{1, 0}));
    EXPECT_EQ(undo(scene), 12);
    EXPECT_EQ(calls, (Names{"collect(false)", "stopPlayback", "collect(false)", "deselectAll",
                            "clearTracks(true)"}));

    // Another scene is served by the scene library itself; playback stops all the same.
    calls.clear();
    addObject(other, "B");
    addTrack(other, "B");
    ASSERT_EQ(checkpointMembers(other.undoHistory(), DynArray<SceneMember*>(), 0, 1, true, false),
              0);
    EXPECT_EQ(undo(other), 12);
    EXPECT_EQ(calls, Names{"stopPlayback"});
    EXPECT_EQ(other.findMember("B"), nullptr);
    EXPECT_EQ(other.animTrackCount(), 0);
}

TEST(UndoMembers, KeepDecidesWhetherTheReferencedMembersComeBack) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        UndoClasses classes;
        SceneX scene;
        auto* material = addMaterial(scene, "M", 1);
        auto* a = addObject(scene, "A", 2);
        a->use("M");
        const std::string before = sceneText(scene);
        ASSERT_EQ(checkpointMember(a, keep), 0);
        a->shade = 5;
        a->localTransform().setTranslate(4.0, 0.0, 0.0);
        material->shade = 9;

        EXPECT_EQ(undo(scene), kMemberObject);
        EXPECT_EQ(a->shade, 2);
        EXPECT_EQ(a->localTransform().translate().x, 0.0);
        EXPECT_EQ(material->shade, keep ? 9 : 1);
        if (!keep) {
            EXPECT_EQ(sceneText(scene), before);
        }
        EXPECT_EQ(scene.objectCount(), 1);
        EXPECT_EQ(scene.materialCount(), 1);

        EXPECT_EQ(redo(scene), kMemberObject);
        EXPECT_EQ(a->shade, 5);
        EXPECT_EQ(a->localTransform().translate().x, 4.0);
    }
}

TEST(UndoMembers, TheKeepFlagHoldsInBothDirections) {
    UndoClasses classes;
    SceneX scene;
    auto* material = addMaterial(scene, "M", 1);
    auto* a = addObject(scene, "A");
    a->use("M");
    ASSERT_EQ(checkpointMember(a, true), 0);
    a->shade = 5;
    ASSERT_EQ(undo(scene), kMemberObject);
    ASSERT_EQ(redo(scene), kMemberObject);
    material->shade = 2;
    EXPECT_EQ(undo(scene), kMemberObject);
    EXPECT_EQ(a->shade, 0);
    EXPECT_EQ(material->shade, 2);
}

TEST(UndoMembers, RecordingTheInverseRenamesNothingAndUndoAddsNothing) {
    // The block's copy brings its object along; the object listed after it must neither be
    // copied a second time (it would come back as "A.1") nor rename the live object.
    UndoClasses classes;
    SceneX scene;
    auto* a = addObject(scene, "A");
    auto* block = new UndoMember(&scene, kMemberTextBlock, "Word Block", "TextBlock");
    block->use("A");
    DynArray<SceneMember*> members;
    members.append(block);
    members.append(a);
    const std::string before = sceneText(scene);
    ASSERT_EQ(checkpointMemberList(members, false), 0);
    a->shade = 3;
    block->shade = 4;
    EXPECT_EQ(undo(scene), kMemberTextBlock);
    EXPECT_STREQ(a->name(), "A");
    EXPECT_EQ(scene.findMember("A.1"), nullptr);
    EXPECT_EQ(scene.objectCount(), 1);
    EXPECT_EQ(sceneText(scene), before);
    EXPECT_EQ(redo(scene), kMemberTextBlock);
    EXPECT_EQ(a->shade, 3);
    EXPECT_EQ(block->shade, 4);
}

TEST(UndoMembers, AClusterTakesItsDescendantsAlong) {
    UndoClasses classes;
    SceneX scene;
    auto* cluster = new UndoObject(&scene, "cluster", 3);
    addObject(scene, "part")->setParentByName("cluster");
    addObject(scene, "inner")->setParentByName("part");
    addObject(scene, "loose");
    DynArray<SceneMember*> members;
    members.append(cluster);
    members.append(scene.findMember("loose"));
    ASSERT_EQ(checkpointMemberList(members, false), 0);
    const UndoSlot* level = scene.existingUndoHistory()->slot(0);
    Names names;
    for (const NameHandle& name : level->names)
        names.emplace_back(name.name());
    EXPECT_EQ(names, (Names{"cluster", "inner", "part", "loose"}));
    EXPECT_EQ(level->kind, 3);
    EXPECT_EQ(level->argument, 1);
    ASSERT_EQ(checkpointMember(cluster, false), 0);
    EXPECT_EQ(scene.existingUndoHistory()->slot(1)->argument, 0);
    EXPECT_EQ(checkpointMemberList(DynArray<SceneMember*>(), false), -1);
}

TEST(UndoRename, MovesTheMemberBetweenTheTwoNames) {
    struct Case {
        const char* label;
        std::function<SceneMember*(SceneX&)> make;  // named "Old", renamed to "New"
        int expectKind;
    };
    const Case cases[] = {
        {"light", [](SceneX& s) -> SceneMember* { return new LightX(&s, "Old"); }, kMemberLight},
        {"object", [](SceneX& s) -> SceneMember* { return addObject(s, "Old"); }, kMemberObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UndoClasses classes;
        SceneX scene;
        SceneMember* member = c.make(scene);
        auto* other = addObject(scene, "Other");
        scene.select(other, true);
        ASSERT_EQ(checkpointRename(&scene, "Old", "New"), 0);
        member->setName("New");
        EXPECT_EQ(undo(scene), c.expectKind);
        EXPECT_STREQ(member->name(), "Old");
        // The selection of before the step is selected again.
        EXPECT_EQ(selectedNames(scene), Names{"Other"});
        EXPECT_EQ(redo(scene), c.expectKind);
        EXPECT_STREQ(member->name(), "New");
        EXPECT_EQ(undo(scene), c.expectKind);
        EXPECT_STREQ(member->name(), "Old");
    }
}

// A track that renames its node and itself, recording each rename.
class RenamingTrack : public UndoTrack {
  public:
    RenamingTrack(Scene* scene, const char* node)
        : UndoTrack(scene, (std::string(node) + "_AnimTrack").c_str()) {
        use(node);
    }
    void rename(const char* newName) override {
        renames.push_back(std::string(name()) + " -> " + newName);
        static_cast<SceneMember*>(uses[0].target())->setName(newName);
        setName((std::string(newName) + "_AnimTrack").c_str());
    }

    static inline std::vector<std::string> renames;
};

TEST(UndoRename, ATopLevelPrimitiveIsRenamedThroughItsTrack) {
    UndoClasses classes;
    std::vector<std::string>& renames = RenamingTrack::renames;
    SceneX scene;
    auto* primitive = new UndoObject(&scene, "Box", 1);
    auto* track = new RenamingTrack(&scene, "Box");
    auto* nested = new UndoObject(&scene, "Inner", 1);
    nested->setParentByName("Box");
    addTrack(scene, "Inner");
    ASSERT_EQ(checkpointRename(&scene, "Box", "Crate"), 0);
    track->rename("Crate");
    ASSERT_EQ(checkpointRename(&scene, "Inner", "Core"), 0);
    nested->setName("Core");

    renames.clear();
    EXPECT_EQ(undo(scene), kMemberObject);
    EXPECT_STREQ(nested->name(), "Inner");  // not at the top level: renamed itself
    EXPECT_EQ(undo(scene), kMemberObject);
    EXPECT_STREQ(primitive->name(), "Box");
    EXPECT_EQ(renames, Names{"Crate_AnimTrack -> Box"});
    EXPECT_NE(scene.findAnimTrack("Box_AnimTrack"), nullptr);
}

TEST(UndoRename, ATakenOldNameAndAMissingMember) {
    UndoClasses classes;
    SceneX scene;
    auto* light = new LightX(&scene, "Lamp");
    ASSERT_EQ(checkpointRename(&scene, "Lamp", "Sun"), 0);
    light->setName("Sun");
    auto* squatter = addObject(scene, "Lamp");
    // The member takes a free variant of its old name; the squatter keeps its own.
    EXPECT_EQ(undo(scene), kMemberLight);
    EXPECT_STREQ(light->name(), "Lamp.1");
    EXPECT_STREQ(squatter->name(), "Lamp");
    EXPECT_EQ(redo(scene), kMemberLight);
    EXPECT_STREQ(light->name(), "Sun");

    // A member that is gone: the step is used up and reports -1.
    ASSERT_EQ(checkpointRename(&scene, "Sun", "Moon"), 0);
    delete light;
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(stateOf(scene), (State{1, 1}));
}

TEST(UndoSelection, RestoresTheRecordedMembersThatStillExist) {
    UndoClasses classes;
    SceneX scene;
    for (const char* name : {"A", "B", "C"})
        addObject(scene, name);
    scene.select(scene.findMember("A"), true);
    scene.addToSelection(scene.findMember("B"), true, false, false);
    ASSERT_EQ(checkpointSelection(&scene), 0);
    scene.clearSelection(true);
    scene.select(scene.findMember("C"), true);
    deleteSceneMember(scene.findMember("B"));
    EXPECT_EQ(undo(scene), 1);
    EXPECT_EQ(selectedNames(scene), Names{"A"});
    EXPECT_EQ(redo(scene), 1);
    EXPECT_EQ(selectedNames(scene), Names{"C"});
}

TEST(UndoSelection, APartStandingBesideItsOwnerDoesNotDeselectIt) {
    // A click on the part selects its owner; restoring the part must not toggle the owner off.
    UndoClasses classes;
    SceneX scene;
    auto* owner = addObject(scene, "owner");
    auto* part = addObject(scene, "part");
    part->setParentByName("owner");
    part->setFlag(ObjectFlags::selectionOwner, false);
    scene.select(owner, true);
    scene.addToSelection(part, true, false, false);
    ASSERT_EQ(checkpointSelection(&scene), 0);
    scene.clearSelection(true);
    EXPECT_EQ(undo(scene), 1);
    EXPECT_EQ(selectedNames(scene), Names{"owner"});
}

// A content level gives back the members that were selected, a part without its owner, where a
// click on the part would select the owner.
TEST(UndoSelection, AContentLevelGivesBackTheSelectedPartItself) {
    UndoClasses classes;
    SceneX scene;
    addObject(scene, "owner");
    auto* part = addObject(scene, "part");
    part->setParentByName("owner");
    part->setFlag(ObjectFlags::selectionOwner, false);
    ASSERT_STREQ(selectionTarget(part)->name(), "owner");
    scene.addToSelection(part, true, false, false);
    ASSERT_EQ(checkpointSceneContent(&scene, true), 0);
    addObject(scene, "later");
    scene.clearSelection(true);
    EXPECT_EQ(undo(scene), 12);
    EXPECT_EQ(selectedNames(scene), Names{"part"});
}

// Sequences of steps on a light: 'c' records a rename to the next name ("n1", "n2" ...) and
// renames, 'u' undoes, 'r' redoes.
TEST(UndoSequences, PositionRedoCountNameAndResult) {
    struct Case {
        const char* script;
        const char* name;
        State state;
        int lastResult;  // of the last 'u' or 'r'
    };
    const Case cases[] = {
        {"ccuu", "n0", {0, 2}, kMemberLight},
        {"ccuur", "n1", {1, 1}, kMemberLight},
        {"ccuuc", "n3", {1, 0}, kMemberLight},
        {"cuu", "n0", {0, 1}, -1},
        {"crr", "n1", {1, 0}, -1},
        {"u", "n0", {0, 0}, -1},
        {"ccururu", "n1", {1, 1}, kMemberLight},
        {"cucr", "n2", {1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        UndoClasses classes;
        SceneX scene;
        auto* light = new LightX(&scene, "n0");
        int next = 1;
        int lastResult = 0;
        for (const char* op = c.script; *op != 0; ++op) {
            if (*op == 'c') {
                const std::string name = numberedName("n", next++);
                ASSERT_EQ(checkpointRename(&scene, light->name(), name.c_str()), 0);
                light->setName(name.c_str());
            } else {
                lastResult = *op == 'u' ? undo(scene) : redo(scene);
            }
        }
        EXPECT_STREQ(light->name(), c.name);
        EXPECT_EQ(stateOf(scene), c.state);
        EXPECT_EQ(lastResult, c.lastResult);
    }
}

TEST(UndoSequences, TheHistoryKeepsTheNewestStepsOnly) {
    struct Case {
        int depth;  // 0: the default
        int steps;
        const char* oldestName;
    };
    const Case cases[] = {{0, 31, "n1"}, {3, 5, "n2"}, {0, 30, "n0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        UndoClasses classes;
        SceneX scene;
        if (c.depth > 0) setUndoDepth(&scene, c.depth);
        auto* light = new LightX(&scene, "n0");
        for (int k = 1; k <= c.steps; ++k) {
            const std::string name = numberedName("n", k);
            ASSERT_EQ(checkpointRename(&scene, light->name(), name.c_str()), 0);
            light->setName(name.c_str());
        }
        const int levels = c.depth > 0 ? c.depth : 30;
        const int undoable = std::min(levels, c.steps);
        EXPECT_EQ(stateOf(scene), (State{undoable, 0}));
        for (int k = 0; k < undoable; ++k)
            ASSERT_EQ(undo(scene), kMemberLight);
        EXPECT_EQ(undo(scene), -1);
        EXPECT_STREQ(light->name(), c.oldestName);
        EXPECT_EQ(stateOf(scene), (State{0, undoable}));
    }
}

TEST(UndoSequences, NoLevelsRecordNothing) {
    UndoClasses classes;
    SceneX scene;
    auto* light = new LightX(&scene, "Lamp");
    setUndoDepth(&scene, 0);
    EXPECT_EQ(checkpointRename(&scene, "Lamp", "Sun"), -1);
    EXPECT_EQ(checkpointMember(light, false), -1);
    EXPECT_EQ(checkpointSelection(&scene), -1);
    // Even into the spare, which a history without levels does not have.
    DynArray<SceneMember*> members;
    members.append(light);
    EXPECT_EQ(checkpointMembers(scene.undoHistory(), members, 3, 0, false, false), -1);
    EXPECT_EQ(stateOf(scene), (State{0, 0}));
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(redo(scene), -1);
}

TEST(UndoSequences, WhatRunsInsideAStepCannotDisturbIt) {
    UndoClasses classes;
    static SceneX* scene;
    static int nestedResult;
    static int nestedCheckpoint;
    SceneX owner;
    scene = &owner;
    auto* light = new LightX(&owner, "Lamp");
    ScopedUndoServices& services = classes.services();
    services.current = [] { return scene; };
    // The managers try to apply, record and clear while the step runs.
    services.stop = [] {
        DynArray<SceneMember*> list;
        nestedResult = undoStep(scene, list);
    };
    services.deselect = [] {
        nestedCheckpoint = checkpointMember(scene->findMember("Lamp"), false);
        clearUndoHistory(scene);
        setUndoDepth(scene, 4);
        scene->clearSelection(true);
    };
    services.serve();
    ASSERT_EQ(checkpointRename(&owner, "Lamp", "Sun"), 0);
    light->setName("Sun");
    nestedResult = nestedCheckpoint = 0;
    EXPECT_EQ(undo(owner), kMemberLight);
    EXPECT_EQ(nestedResult, -1);
    EXPECT_EQ(nestedCheckpoint, -1);
    EXPECT_STREQ(light->name(), "Lamp");
    EXPECT_EQ(stateOf(owner), (State{0, 1}));
    EXPECT_EQ(owner.existingUndoHistory()->depth(), 30);
    EXPECT_EQ(redo(owner), kMemberLight);
    EXPECT_STREQ(light->name(), "Sun");
}

TEST(UndoSequences, RunningOutOfMemory) {
    UndoClasses classes;
    SceneX scene;
    auto* light = new LightX(&scene, "Lamp");
    auto* a = addObject(scene, "A", 1);
    MemberClass failing = objectClass();
    failing.copyFrom = [](Scene*, SceneMember*, MergeMode) -> SceneMember* {
        throw std::bad_alloc();
    };
    failing.assign = [](SceneMember*, SceneMember*, MergeMode) -> int { throw std::bad_alloc(); };

    // A new checkpoint that runs out clears the history.
    ASSERT_EQ(checkpointRename(&scene, "Lamp", "Sun"), 0);
    light->setName("Sun");
    {
        ScopedClass noMemory("ObjectX", failing);
        EXPECT_EQ(checkpointMember(a, false), -1);
    }
    EXPECT_EQ(stateOf(scene), (State{0, 0}));

    // An inverse that cannot be recorded: the step is not applied and stays undoable.
    ASSERT_EQ(checkpointMember(a, false), 0);
    a->shade = 2;
    {
        ScopedClass noMemory("ObjectX", failing);
        EXPECT_EQ(undo(scene), -1);
    }
    EXPECT_EQ(a->shade, 2);
    EXPECT_EQ(stateOf(scene), (State{1, 0}));
    EXPECT_TRUE(scene.existingUndoHistory()->spare()->isEmpty());

    // Running out while restoring: the inverse takes the level's place, so redo still goes back.
    MemberClass failingAssign = objectClass();
    failingAssign.assign = failing.assign;
    {
        ScopedClass noMemory("ObjectX", failingAssign);
        EXPECT_THROW(undo(scene), std::bad_alloc);
    }
    EXPECT_EQ(stateOf(scene), (State{0, 1}));
    EXPECT_TRUE(scene.existingUndoHistory()->spare()->isEmpty());
    EXPECT_FALSE(scene.existingUndoHistory()->applying());
    EXPECT_EQ(redo(scene), kMemberObject);
    EXPECT_EQ(a->shade, 2);
}

TEST(UndoSequences, ClearUndoHistoryEmptiesBothDirections) {
    UndoClasses classes;
    SceneX scene;
    auto* light = new LightX(&scene, "n0");
    for (const char* name : {"n1", "n2"}) {
        ASSERT_EQ(checkpointRename(&scene, light->name(), name), 0);
        light->setName(name);
    }
    ASSERT_EQ(undo(scene), kMemberLight);
    clearUndoHistory(&scene);
    EXPECT_EQ(stateOf(scene), (State{0, 0}));
    EXPECT_EQ(undo(scene), -1);
    EXPECT_EQ(redo(scene), -1);
    EXPECT_EQ(replaceOldPolicy(nullptr, nullptr), 2);
}

}  // namespace undo_checkpoints_test
