#include "scene/output_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "scene/port_input.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace output_port_test {

// A request carrying one quality number.
class QualitySettings : public Settings {
  public:
    explicit QualitySettings(int q) : quality(q) {}
    bool differs(const Settings& other) const override {
        return quality != static_cast<const QualitySettings&>(other).quality;
    }
    std::unique_ptr<Settings> clone() const override {
        return std::make_unique<QualitySettings>(*this);
    }
    int quality;
};

// Output: its own value plus the outputs of its sources; counts its computations.
class SumPort : public OutputPort {
  public:
    SumPort(const char* name, SceneMember* owner, int inputCount) : OutputPort(name, owner) {
        for (int i = 0; i < inputCount; ++i) {
            const std::string inputName = numberedName("Input", i);
            ownedInputs.push_back(std::make_unique<PortInput>(inputName.c_str(), this));
        }
    }
    bool compute(Settings* request) override {
        ++computeCount;
        if (fail) return false;
        int sum = value;
        for (auto& input : ownedInputs) {
            const void* out = input->pull();
            if (out == nullptr) return false;
            sum += *static_cast<const int*>(out);
        }
        output = sum;
        lastQuality = request != nullptr ? static_cast<QualitySettings*>(request)->quality : -1;
        return true;
    }
    void* outputPointer() override { return &output; }
    void releaseOutput() override { ++releaseCount; }

    PortInput& input(int i) { return *ownedInputs[static_cast<size_t>(i)]; }
    int* pullInt() { return static_cast<int*>(getOutput()); }

    std::vector<std::unique_ptr<PortInput>> ownedInputs;
    int value = 1;
    int output = 0;
    int computeCount = 0;
    int releaseCount = 0;
    int lastQuality = -1;
    bool fail = false;
};

// A member with one port "Out" whose inputs are wired by name in connectPorts.
class PortMember : public SceneMember {
  public:
    PortMember(Scene* scene, const char* name, int inputCount)
        : SceneMember(scene, kMemberNode, name), port("Out", this, inputCount) {
        // As a member's updateSettings does: the first request makes the port dirty.
        const QualitySettings initial(0);
        port.setSettings(&initial);
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "PortMember"; }
    int32_t typeId() const override { return kMemberNode; }
    void markWithDependencies() override { setMarked(1); }
    void connectPorts() override {
        for (size_t i = 0; i < sources.size(); ++i)
            port.input(static_cast<int>(i)).connect(sources[i], "Out");
    }
    void dependOn(const char* name) { sources.emplace_back(scene()->nameTable(), name); }

    SumPort port;
    std::vector<NameHandle> sources;
};

class OutputPortTest : public ::testing::Test {
  protected:
    void TearDown() override { portHoldOutputs = 0; }

    // source -> consumer, wired by name.
    PortMember* member(const char* name, int inputs = 0) {
        return new PortMember(&scene, name, inputs);
    }
    PortMember* consumerOf(const char* name, const char* sourceName) {
        PortMember* m = member(name, 1);
        m->dependOn(sourceName);
        m->connectPorts();
        return m;
    }

    SceneX scene;
};

TEST_F(OutputPortTest, PortWithoutInputsComputesOnceUntilMarkedDirty) {
    PortMember* a = member("a");
    EXPECT_EQ(a->findPort("Out"), &a->port);
    EXPECT_FALSE(a->port.hasUnconnectedInput());
    EXPECT_EQ(*a->port.pullInt(), 1);
    EXPECT_EQ(*a->port.pullInt(), 1);
    EXPECT_EQ(a->port.computeCount, 1);
    a->port.markDirty();
    a->port.value = 5;
    EXPECT_EQ(*a->port.pullInt(), 5);
    EXPECT_EQ(a->port.computeCount, 2);
}

// Port and input names are made from passing text (the names of a letter's ports are built per
// quality): they stay whole once that text is gone, every member naming a port alike shares one
// copy, and a port's name is cut to the length its member's record holds.
TEST_F(OutputPortTest, NamesOutliveTheirTextAndAreKeptOnce) {
    PortMember* a = member("a");
    PortMember* b = member("b");
    struct Case {
        std::string given;
        std::string named;
    };
    const Case cases[] = {
        {"RenderGeometry", "RenderGeometry"},
        {"", ""},
        {std::string(80, 'p'), std::string(63, 'p')},
        {std::string(63, 'q'), std::string(63, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.size());
        std::string text = c.given;
        SumPort first(text.c_str(), a, 1);
        SumPort second(text.c_str(), b, 0);
        text.assign(text.size(), 'x');
        EXPECT_STREQ(first.name().c_str(), c.named.c_str());
        EXPECT_EQ(first.name().length(), static_cast<int>(c.named.size()));
        EXPECT_EQ(first.name().c_str(), second.name().c_str()) << "one copy for both members";
        EXPECT_TRUE(first.name() == c.named.c_str());
        EXPECT_EQ(a->findPort(c.named.c_str()), &first);
        // numberedName's text is gone once the input is made.
        EXPECT_STREQ(first.input(0).name().c_str(), "Input0");
        EXPECT_TRUE(first.input(0).name() == "Input0");
        EXPECT_FALSE(first.input(0).name() == "Input");
        EXPECT_FALSE(first.input(0).name() == nullptr);
    }
    EXPECT_TRUE(PortName() == nullptr);
    EXPECT_TRUE(PortName::kept(nullptr) == "");
}

TEST_F(OutputPortTest, PullRecomputesExactlyTheStalePartOfAChain) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    PortMember* c = consumerOf("c", "b");
    EXPECT_EQ(*c->port.pullInt(), 3);
    EXPECT_LT(a->port.timestamp(), b->port.timestamp());
    EXPECT_LT(b->port.timestamp(), c->port.timestamp());

    struct Step {
        const char* what;
        void (*change)(PortMember* a, PortMember* b);
        int a, b, c;  // computations each port makes on the next pull
    };
    const Step steps[] = {
        {"nothing changed", [](PortMember*, PortMember*) {}, 0, 0, 0},
        {"source data stamped", [](PortMember* s, PortMember*) { s->port.stamp(); }, 0, 1, 1},
        {"middle port dirty", [](PortMember*, PortMember* m) { m->port.markDirty(); }, 0, 1, 1},
        {"head dirty: the stale source makes all below stale",
         [](PortMember* s, PortMember*) { s->port.markDirty(); }, 1, 1, 1},
    };
    for (const Step& step : steps) {
        const int before[3] = {a->port.computeCount, b->port.computeCount, c->port.computeCount};
        step.change(a, b);
        EXPECT_NE(c->port.pullInt(), nullptr) << step.what;
        EXPECT_EQ(a->port.computeCount - before[0], step.a) << step.what;
        EXPECT_EQ(b->port.computeCount - before[1], step.b) << step.what;
        EXPECT_EQ(c->port.computeCount - before[2], step.c) << step.what;
    }
}

TEST_F(OutputPortTest, IsSourceCurrentFollowsTheSourceStamp) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    b->port.pullInt();
    a->port.stamp();
    EXPECT_FALSE(b->port.isUpToDate());
    EXPECT_TRUE(b->port.dirty());
    EXPECT_FALSE(b->port.input(0).isSourceCurrent());
    b->port.pullInt();
    EXPECT_TRUE(b->port.input(0).isSourceCurrent());
}

TEST_F(OutputPortTest, InputsRequestingDifferentSettingsMakeEachOtherStale) {
    PortMember* source = member("source");
    PortMember* left = consumerOf("left", "source");
    PortMember* right = consumerOf("right", "source");
    const QualitySettings preview(0);
    const QualitySettings render(1);
    left->port.input(0).setSettings(&preview);
    right->port.input(0).setSettings(&render);

    left->port.pullInt();
    EXPECT_EQ(source->port.lastQuality, 0);
    right->port.pullInt();
    EXPECT_EQ(source->port.lastQuality, 1);
    // Left's source now holds Render settings: left is stale again.
    EXPECT_FALSE(left->port.isUpToDate());
    const int sourceBefore = source->port.computeCount;
    left->port.pullInt();
    EXPECT_EQ(source->port.computeCount, sourceBefore + 1);
    EXPECT_EQ(source->port.lastQuality, 0);
}

TEST_F(OutputPortTest, SettingsEqualToTheHeldOnesChangeNothing) {
    PortMember* a = member("a");
    const QualitySettings q(3);
    a->port.setSettings(&q);
    EXPECT_TRUE(a->port.dirty());
    a->port.pullInt();
    EXPECT_FALSE(a->port.dirty());
    const QualitySettings same(3);
    a->port.setSettings(&same);
    EXPECT_FALSE(a->port.dirty());
    a->port.markDirty();
    a->port.setSettings(&same);
    EXPECT_TRUE(a->port.dirty());
    const QualitySettings other(4);
    EXPECT_NE(a->port.evaluate(&other), nullptr);
    EXPECT_EQ(a->port.lastQuality, 4);
    EXPECT_EQ(static_cast<QualitySettings*>(a->port.settings())->quality, 4);
}

TEST_F(OutputPortTest, HoldSwitchHandsOutStoredOutputsWithoutComputing) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    EXPECT_EQ(*b->port.pullInt(), 2);
    a->port.value = 10;
    a->port.markDirty();
    b->port.markDirty();
    const uint64_t counter = portChangeCounter;
    portHoldOutputs = 1;
    EXPECT_EQ(*b->port.pullInt(), 2);
    EXPECT_EQ(*static_cast<int*>(b->port.fetch()), 2);
    EXPECT_EQ(b->port.computeCount, 1);
    EXPECT_EQ(portChangeCounter, counter);
    portHoldOutputs = 0;
    EXPECT_EQ(*b->port.pullInt(), 11);
}

TEST_F(OutputPortTest, FailedComputationStaysDirtyAndIsRetried) {
    PortMember* a = member("a");
    a->port.fail = true;
    EXPECT_EQ(a->port.getOutput(), nullptr);
    EXPECT_TRUE(a->port.dirty());
    EXPECT_EQ(a->port.timestamp(), 0u);
    a->port.fail = false;
    EXPECT_NE(a->port.getOutput(), nullptr);
    EXPECT_EQ(a->port.computeCount, 2);
    EXPECT_FALSE(a->port.dirty());
}

TEST_F(OutputPortTest, TouchStampsTheChainSoOnlyPortsWithInputsRecompute) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    PortMember* c = consumerOf("c", "b");
    c->port.pullInt();
    c->port.touch();
    EXPECT_GT(a->port.timestamp(), b->port.timestamp());
    EXPECT_GT(b->port.timestamp(), c->port.timestamp());
    c->port.pullInt();
    EXPECT_EQ(a->port.computeCount, 1);
    EXPECT_EQ(b->port.computeCount, 2);
    EXPECT_EQ(c->port.computeCount, 2);
}

TEST_F(OutputPortTest, ConnectKeepsTheOldLinkOnBadNamesAndMissingMembers) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    b->port.pullInt();
    const int released = b->port.releaseCount;
    ASSERT_EQ(b->port.input(0).sourcePort(), &a->port);

    // The same link again: nothing changes.
    b->connectPorts();
    EXPECT_FALSE(b->port.dirty());
    EXPECT_EQ(b->port.releaseCount, released);

    // A member without such a port: "bad link", old link kept, owner untouched.
    member("other");
    testing::internal::CaptureStdout();
    b->port.input(0).connect(NameHandle(scene.nameTable(), "other"), "NoSuchPort");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad link");
    EXPECT_EQ(b->port.input(0).sourcePort(), &a->port);
    EXPECT_STREQ(b->port.input(0).sourceMember().name(), "a");
    EXPECT_FALSE(b->port.dirty());

    // No member of that name: old link kept, but the owner is dirtied and released.
    b->port.input(0).connect(NameHandle(scene.nameTable(), "nobody"), "Out");
    EXPECT_EQ(b->port.input(0).sourcePort(), &a->port);
    EXPECT_TRUE(b->port.dirty());
    EXPECT_EQ(b->port.releaseCount, released + 1);
}

TEST_F(OutputPortTest, WiringByNameSurvivesRenamesAndDeletedSourcesAreUnlinked) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    EXPECT_EQ(*b->port.pullInt(), 2);

    a->setName("renamed");
    b->connectPorts();
    EXPECT_EQ(b->port.input(0).sourcePort(), &a->port);
    EXPECT_STREQ(b->port.input(0).sourceMember().name(), "renamed");
    EXPECT_FALSE(b->port.dirty());

    // The source dies: the consumer's input no longer points at the freed port.
    delete a;
    EXPECT_EQ(b->port.input(0).sourcePort(), nullptr);
    EXPECT_TRUE(b->port.hasUnconnectedInput());
    EXPECT_FALSE(b->port.isUpToDate());
    EXPECT_EQ(b->port.getOutput(), nullptr);
    b->connectPorts();  // nobody holds the name: still unconnected, no crash
    EXPECT_EQ(b->port.getOutput(), nullptr);

    // A new member under the name the handle follows is picked up by the next wiring.
    PortMember* reborn = member("renamed");
    reborn->port.value = 7;
    b->connectPorts();
    EXPECT_EQ(b->port.input(0).sourcePort(), &reborn->port);
    EXPECT_EQ(*b->port.pullInt(), 8);

    // An input that dies before its port leaves both lists.
    b->port.ownedInputs.clear();
    EXPECT_TRUE(b->port.inputs().isEmpty());
    EXPECT_TRUE(reborn->port.dependents().isEmpty());
    EXPECT_FALSE(b->port.hasUnconnectedInput());

    // The consumer dies first: the source forgets its input.
    PortMember* c = consumerOf("c", "renamed");
    EXPECT_EQ(reborn->port.dependents().count(), 1);
    delete c;
    EXPECT_TRUE(reborn->port.dependents().isEmpty());
}

// A port many members depend on (a shared bevel) forgets its consumers as they die, in any
// order, keeping the others in the order they linked; relinking and the port's own death after
// removals leave no stale entry.
TEST_F(OutputPortTest, DependentsLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    PortMember* shared = member("shared");
    std::vector<PortMember*> consumers;
    for (int i = 0; i < 9; ++i)
        consumers.push_back(consumerOf(("c" + std::to_string(i)).c_str(), "shared"));
    const auto order = [&] {
        std::vector<int> out;
        for (PortInput* input : shared->port.dependents()) {
            for (size_t k = 0; k < consumers.size(); ++k) {
                if (consumers[k] != nullptr && &consumers[k]->port.input(0) == input)
                    out.push_back(static_cast<int>(k));
            }
        }
        return out;
    };
    for (int k : {0, 4, 8, 1}) {
        delete consumers[static_cast<size_t>(k)];
        consumers[static_cast<size_t>(k)] = nullptr;
    }
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 5, 6, 7}));
    // One relinks elsewhere and back: it goes to the end.
    PortMember* other = member("other");
    consumers[3]->sources = {NameHandle(scene.nameTable(), "other")};
    consumers[3]->connectPorts();
    EXPECT_EQ(other->port.dependents().count(), 1);
    consumers[3]->sources = {NameHandle(scene.nameTable(), "shared")};
    consumers[3]->connectPorts();
    EXPECT_TRUE(other->port.dependents().isEmpty());
    EXPECT_EQ(order(), (std::vector<int>{2, 5, 6, 7, 3}));
    delete consumers[6];
    consumers[6] = nullptr;
    // The port dies with holes in its list: every input still linked is unlinked.
    delete shared;
    for (PortMember* c : consumers) {
        if (c != nullptr) {
            EXPECT_EQ(c->port.input(0).sourcePort(), nullptr);
        }
    }
}

TEST_F(OutputPortTest, WiringThatLoopsBackFailsInsteadOfRecursing) {
    PortMember* a = member("a", 1);
    PortMember* b = member("b", 1);
    a->dependOn("b");
    b->dependOn("a");
    a->connectPorts();
    b->connectPorts();
    EXPECT_EQ(a->port.getOutput(), nullptr);
    a->port.touch();  // ends although the chain loops
    EXPECT_FALSE(a->port.isUpToDate());
}

TEST_F(OutputPortTest, TimestampsGoPastThirtyTwoBits) {
    PortMember* a = member("a");
    PortMember* b = consumerOf("b", "a");
    portChangeCounter = 0xFFFFFFFEull;
    b->port.pullInt();  // a at 0xFFFFFFFF, b at 0x100000000
    EXPECT_EQ(a->port.timestamp(), 0xFFFFFFFFull);
    EXPECT_EQ(b->port.timestamp(), 0x100000000ull);
    EXPECT_TRUE(b->port.isUpToDate());
    a->port.stamp();
    EXPECT_FALSE(b->port.isUpToDate());
}

}  // namespace output_port_test
