#pragma once

// Small member classes and stream helpers for the scene tests: members of any kind and class
// token that mark the members they name, a concrete object with counted selection hooks, a flag
// cluster, a stream over a text, and scoped registrations of member classes and scene services.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "scene/dag_node.h"
#include "scene/default_scene_services.h"
#include "scene/image_file_interface.h"
#include "scene/image_map_interface.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/scene_x.h"
#include "scene/text_block_interface.h"
#include "scene/text_character_interface.h"

namespace scene_test_members {

// Marks itself and then every member it names.
inline void markNamed(const std::vector<NameHandle>& uses) {
    for (const NameHandle& handle : uses) {
        if (auto* member = static_cast<SceneMember*>(handle.target()))
            member->markWithDependencies();
    }
}

// A non-node member: filed under typeField, answering typeId (the same unless given).
class TestMember : public SceneMember {
  public:
    TestMember(Scene* scene, int32_t typeField, const char* name, const char* token = "TestMember",
               int32_t typeId = -1)
        : SceneMember(scene, typeField, name),
          token_(token),
          typeId_(typeId < 0 ? typeField : typeId) {
        registerCommands();
        registerCommand("end", readBlockEnd);
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return token_.c_str(); }
    int32_t typeId() const override { return typeId_; }
    void markWithDependencies() override {
        setMarked(1);
        markNamed(uses);
    }
    void use(const char* name) { uses.emplace_back(scene()->nameTable(), name); }

    std::vector<NameHandle> uses;

  private:
    std::string token_;
    int32_t typeId_;
};

// A plain node of a chosen kind (cameras and lights in tests that only need the node part).
class TestNode : public DAGNode {
  public:
    TestNode(Scene* scene, int32_t kind, const char* name)
        : DAGNode(scene, kind, name), kind_(kind) {
        registerCommands();
        registerCommand("end", readBlockEnd);
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "TestNode"; }
    int32_t typeId() const override { return kind_; }
    void markWithDependencies() override { setMarked(1); }
    // Sets the parent handle without any of the hierarchy's checks, to build damaged trees.
    void forceParent(const char* name) { parentHandle = NameHandle(scene()->nameTable(), name); }

  private:
    int32_t kind_;
};

// A concrete object with a box of its own, counting the selection hooks the scene calls.
class TestObject : public Object {
  public:
    TestObject(Scene* scene, const char* name, const char* token = "ObjectX")
        : Object(scene, name), token_(token) {
        registerCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return token_.c_str(); }
    void registerCommands() override {
        Object::registerCommands();
        registerCommand("end", readBlockEnd);
    }
    void markWithDependencies() override {
        setMarked(1);
        markNamed(uses);
    }
    void localBounds(Box3& out, int /*quality*/) override { out = box; }
    void boundsAtQuality(Box3& out, int /*quality*/) override { out = box; }
    void use(const char* name) { uses.emplace_back(scene()->nameTable(), name); }

    void deselectOutline(bool on) override {
        if (on) ++deselects;
    }
    void selectHook(bool /*notify*/) override { ++selects; }

    void* gradients(int) override { return nullptr; }
    bool isClosed() override { return true; }
    int availableQuality(int quality) override { return quality; }
    PackedObjDB* geometryAt(int, uint64_t*) override { return nullptr; }
    void collectMaterialNames(DynArray<NameHandle>& list, bool) override { list.setCount(0); }
    bool hasSameMaterials(int, Object*) override { return true; }
    int worldGeometryQuery(void*, void*) override { return 0; }
    void resetMaterials() override {}
    void setMaterialByName(int, const char*, bool) override {}
    MaterialSet& displayMaterialSet(bool front) override { return sets_[front ? 0 : 1]; }
    MaterialSet& materialSet(bool front) override { return sets_[front ? 2 : 3]; }
    PartMaterialStack* materialStackOfElement(int, bool, int) override { return nullptr; }
    int elementPart(int, bool, int) override { return 0; }
    bool needsRebuild(int) override { return false; }

    Box3 box{-1, 1, -1, 1, -1, 1};
    std::vector<NameHandle> uses;
    int deselects = 0;
    int selects = 0;

  private:
    std::string token_;
    MaterialSet sets_[4];
};

// An image file whose path is its member name up to a '#', logging what is asked of it ("drop
// a.png#1", "resolve asking b.png#1"); a file whose path starts with "b" is missing until the
// test says otherwise.
class TestImageFile : public TestMember, public ImageFileInterface {
  public:
    TestImageFile(Scene* scene, const char* name, std::vector<std::string>* log = nullptr)
        : TestMember(scene, kMemberImageFile, name, "ImageFile"), log_(log) {
        path_ = name;
        path_ = path_.substr(0, path_.find('#'));
        missing = path_[0] == 'b';
    }
    const char* pathText() const override { return path_.c_str(); }
    bool hasCacheEntry() const override { return cached; }
    void dropCacheEntry() override {
        cached = false;
        if (log_ != nullptr) log_->push_back(std::string("drop ") + name());
    }
    int resolveFile(bool* missingOut, bool report) override {
        if (log_ != nullptr)
            log_->push_back(std::string(report ? "resolve asking " : "resolve quiet ") + name());
        if (!missing) return 0;
        if (missingOut != nullptr) *missingOut = true;
        return -1;
    }

    bool cached = false;
    bool missing = false;

  private:
    std::string path_;
    std::vector<std::string>* log_;
};

// An image map linked to an image file by member name.
class TestImageMap : public TestMember, public ImageMapInterface {
  public:
    TestImageMap(Scene* scene, const char* name, const char* file)
        : TestMember(scene, kMemberImageMap, name, "ImageMap") {
        use(file);
    }
    SceneMember* imageFileMember() const override {
        return static_cast<SceneMember*>(uses[0].target());
    }
    const char* imageFileName() const override {
        const auto* file = dynamic_cast<const ImageFileInterface*>(imageFileMember());
        return file != nullptr ? file->pathText() : nullptr;
    }
    void setImageFileName(const char* path) override {
        uses[0] = NameHandle(scene()->nameTable(), path);
    }
    void setImageFileByName(const char* memberName) override {
        uses[0] = NameHandle(scene()->nameTable(), memberName);
    }
};

// A text block as the text library makes it: its official name, its IsLinked value, and a log of
// the character edits asked of it ("delete 1", "orig 1").
class TestTextBlock : public TestMember, public TextBlockInterface {
  public:
    TestTextBlock(Scene* scene, const char* name, const char* official)
        : TestMember(scene, kMemberTextBlock, name, "TextBlock"), official_(official) {}
    const char* officialNameText() const override { return official_.c_str(); }
    void setOfficialNameAndRename(const char* text) override {
        official_ = text;
        setName((official_ + " Block").c_str());
    }
    int isLinked() const override { return linked; }
    bool deleteChar(int i) override {
        log.push_back("delete " + std::to_string(i));
        return false;
    }
    void lowerCharOrigIndex(int i) override { log.push_back("orig " + std::to_string(i)); }
    bool isBlankChar(int /*i*/) const override { return false; }
    bool charMetrics(int /*i*/, double& /*width*/, double& /*baseY*/,
                     double& /*baseShift*/) const override {
        return false;
    }

    int linked = 0;
    std::vector<std::string> log;

  private:
    std::string official_;
};

// An object whose face is character index of the block (none for a face naming no block),
// logging changes of its index ("c2 -> 1") into the block's log when it is a TestTextBlock.
class TestCharacter : public TestObject, public TextCharacterInterface {
  public:
    TestCharacter(Scene* scene, const char* name, SceneMember* block, int index = 0)
        : TestObject(scene, name), block_(block), index_(index) {}
    bool textCharacterBlock(SceneMember** blockOut) const override {
        if (blockOut != nullptr) *blockOut = block_;
        return true;
    }
    int textCharIndex() const override { return index_; }
    void setTextCharIndex(int index) override {
        if (auto* text = dynamic_cast<TestTextBlock*>(block_))
            text->log.push_back(std::string(name()) + " -> " + std::to_string(index));
        index_ = index;
    }

  private:
    SceneMember* block_;
    int index_;
};

inline SceneMember* createTestObject(Scene* scene, const char* name) {
    return new TestObject(scene, name);
}

// The flag cluster as the simulation library supplies it: what it adds to ObjectC for reading
// ("begin MaterialStack n" and "end") and the two operations ObjectC leaves open.
class TestCluster : public ObjectC {
  public:
    TestCluster(Scene* scene, const char* name) : ObjectC(scene, name) { registerCommands(); }
    TestCluster(Scene* scene, const char* newName, const TestCluster& source)
        : ObjectC(scene, newName, source) {
        registerCommands();
    }
    TestCluster(Scene* scene, const TestCluster& source, MergeMode mode)
        : ObjectC(scene, source, mode) {
        registerCommands();
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return kFlagClusterToken; }
    void registerCommands() override {
        ObjectC::registerCommands();
        registerCommand("begin", readBegin);
        registerCommand("end", readBlockEnd);
    }
    void* gradients(int /*quality*/) override { return nullptr; }
    int mapPartIndexOfChild(Object* /*child*/, int part) override { return part; }

  private:
    static int readBegin(CommandIO* io, CommandEnabler* self) {
        char token[64];
        int index = -1;
        if (io->readToken(token, sizeof token) != 0 || std::strcmp(token, "MaterialStack") != 0)
            return -1;
        if (io->readOnOff(&index) != 0 || index < 0 || index > kMaxPartIndex) return -1;
        MaterialSet& set = static_cast<TestCluster*>(self)->materialSet(true);
        while (set.count() <= index)
            set.append(newMaterialStack());
        set.set(index, newMaterialStack());
        io->pushObject(set.at(index));
        return 0;
    }
};

inline SceneMember* createTestCluster(Scene* scene, const char* name) {
    return new TestCluster(scene, name);
}

// The flag cluster's class with every operation: a copy is a new TestCluster, an assignment shares
// the source's settings.
inline MemberClass testClusterClass() {
    MemberClass c;
    c.create = createTestCluster;
    c.cloneNamed = [](Scene* scene, const char* newName, SceneMember* source) -> SceneMember* {
        auto* from = dynamic_cast<TestCluster*>(source);
        return from != nullptr ? new TestCluster(scene, newName, *from) : nullptr;
    };
    c.copyFrom = [](Scene* scene, SceneMember* source, MergeMode mode) -> SceneMember* {
        auto* from = dynamic_cast<TestCluster*>(source);
        return from != nullptr ? new TestCluster(scene, *from, mode) : nullptr;
    };
    c.assign = [](SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
        auto* to = dynamic_cast<ObjectC*>(target);
        auto* from = dynamic_cast<ObjectC*>(source);
        if (to == nullptr || from == nullptr) return -1;
        to->assignClusterShared(*from);
        return 0;
    };
    return c;
}

// A member class registered for one test and the previous entry restored afterwards.
class ScopedClass {
  public:
    ScopedClass(const char* token, const MemberClass& memberClass) : token_(token) {
        save();
        MemberClassRegistry::instance().registerClass(token, memberClass);
    }
    // The class as the library's own registration function enters it.
    ScopedClass(const char* token, void (*registerIt)(MemberClassRegistry&)) : token_(token) {
        save();
        registerIt(MemberClassRegistry::instance());
    }
    ~ScopedClass() {
        MemberClassRegistry& registry = MemberClassRegistry::instance();
        if (had_) {
            registry.registerClass(token_.c_str(), old_);
        } else {
            registry.unregisterClass(token_.c_str());
        }
    }
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

  private:
    void save() {
        if (const MemberClass* old = MemberClassRegistry::instance().find(token_.c_str())) {
            had_ = true;
            old_ = *old;
        }
    }

    std::string token_;
    bool had_ = false;
    MemberClass old_;
};

// A library's process-wide hooks (what hooks() answers) as they were, restored when the test
// ends.
template <typename Hooks, Hooks& (*hooks)()>
class ScopedHooks {
  public:
    ScopedHooks() : saved_(hooks()) {}
    ~ScopedHooks() { hooks() = saved_; }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

  private:
    Hooks saved_;
};

// Serves a given scene as the library scene for the length of a test: the first load succeeds,
// later ones answer -1, releases are logged ("release library") when a log is given; the source
// registered before is put back after.
class ScopedLibrary : public LibrarySceneSource {
  public:
    explicit ScopedLibrary(SceneX* scene = nullptr) : scene_(scene), kept_(librarySceneSource()) {
        setLibrarySceneSource(this);
    }
    ~ScopedLibrary() override { setLibrarySceneSource(kept_); }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

    int load() override { return loads++ == 0 ? 0 : -1; }
    SceneX* scene() override { return scene_; }
    void release() override {
        if (log != nullptr) log->push_back("release library");
    }
    void serve(SceneX* scene) { scene_ = scene; }

    int loads = 0;
    std::vector<std::string>* log = nullptr;

  private:
    SceneX* scene_;
    LibrarySceneSource* kept_;
};

// A memory stream reading a text, with root at the bottom of its stack.
class TextReader {
  public:
    TextReader(const std::string& text, CommandEnabler* root) : io(root) {
        block_.allocate(text.size() + 1, true);
        std::memcpy(block_.lock(), text.data(), text.size());
        block_.unlock();
        io.attachRead(&block_, 0);
    }
    // Declared first: the stream unlocks the block when it goes.
    plat::MemoryBlock block_;
    MemCmdIO io;
};

// Holds a scene block inside a text: its "begin SceneX" loads the scene with SceneX::loadBlock.
class SceneHolder : public CommandEnabler {
  public:
    explicit SceneHolder(SceneX* target) : scene(target) {
        registerCommand("begin", [](CommandIO* io, CommandEnabler* self) {
            char token[256];
            if (io->readToken(token, sizeof token) != 0) return -1;
            if (std::strcmp(token, "SceneX") != 0) return -1;
            auto* holder = static_cast<SceneHolder*>(self);
            holder->result = holder->scene->loadBlock(io);
            // A failure is passed on as -2, which the dispatcher hands through without replacing
            // the scene's own message.
            return holder->result == 0 || holder->result == -3 ? 0 : -2;
        });
    }
    int writeCommands(CommandIO* io) override { return scene->writeObject(io); }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "Holder"; }

    SceneX* scene;
    int result = 1;  // not read yet
};

// Writes the scene block ("begin SceneX" ... "end SceneX") as a holder at depth 1 would, through a
// memory stream; the text without the stream's end marker.
inline std::string writeSceneToMemory(SceneX& scene) {
    SceneHolder holder(&scene);
    plat::MemoryBlock block;
    block.allocate(16, true);
    std::string text;
    {
        MemCmdIO io(&holder);
        io.attachWrite(&block, 0);
        scene.writeObject(&io);
        io.finishWrite();
        text.assign(static_cast<const char*>(block.lock()), io.bytesWritten());
        block.unlock();
    }
    return text;
}

// Reads a scene text (as written above, or by the file stream) back into the scene: the result
// of SceneX::loadBlock, or the holder's failure.
inline int readSceneFromMemory(SceneX& scene, const std::string& text) {
    SceneHolder holder(&scene);
    TextReader reader(text, &holder);
    const int r = reader.io.loadRoot();
    if (holder.result != 1) return holder.result;
    return r;
}

// Loads a scene's lines (the text after "begin SceneX") straight with SceneX::loadBlock, so the
// error text is the scene's own when the call returns.
inline int loadSceneBody(SceneX& scene, const std::string& body) {
    TextReader reader(body, nullptr);
    return scene.loadBlock(&reader.io);
}

}  // namespace scene_test_members
