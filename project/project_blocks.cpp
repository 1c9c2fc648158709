#include "project/project_blocks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/name_table.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "render/output/batch_queue.h"
#include "sim/forces_manager.h"
#include "text/text_attr.h"

namespace project_blocks_detail {

std::map<std::string, ProjectBlockOwner*>& owners() {
    static std::map<std::string, ProjectBlockOwner*> registered;
    return registered;
}

constexpr const char* kRecordClasses[] = {
    "TextAttr",        "LumiCameraView",    "LumiMaterialStyle",
    "LumiObjectStyle", "LumiLightStyle",    "LumiLightingStyle",
    "RenderItemUnit",  "LumiForcesManager", "LumiFrameManager",
};

// Stands for the block on the stream's stack while it is passed over, so that a failure names
// the block's class.
class PassedOverBlock : public CommandEnabler {
  public:
    explicit PassedOverBlock(const char* name) : name_(name) {}
    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override {
        // Nothing is looked up in it: the block's lines are scanned, not dispatched.
        static NameTable table(1);
        return table;
    }
    const char* className() const override { return name_; }

  private:
    const char* name_;
};

int scanToBlockEnd(CommandIO& io, const char* className) {
    std::string token;
    int depth = 1;
    while (depth > 0) {
        const int r = io.readTokenText(token);
        if (r != 0 || token == kEndOfStream) break;
        if (token == "begin") {
            if (io.readTokenText(token) != 0) break;
            ++depth;
        } else if (token == "end") {
            if (io.readTokenText(token) != 0) break;
            --depth;
            if (depth == 0 && token != className)
                return io.failWith(CommandMessage::handlerFailed, "end");
        }
    }
    if (depth > 0) return io.failWith(CommandMessage::unexpectedEnd, nullptr);
    return 0;
}

// Reads the lines of a block no reader of the program takes, up to the "end" line that closes
// it: nested "begin" and "end" lines are counted, everything else is passed over.
int passOverBlock(CommandIO& io, const char* className) {
    PassedOverBlock block(className);
    const int base = io.stackDepth();
    io.pushObject(&block);
    const int result = scanToBlockEnd(io, className);
    while (io.stackDepth() > base)
        io.popObject();
    return result;
}

}  // namespace project_blocks_detail

using namespace project_blocks_detail;

ProjectBlockOwner* projectBlockOwner(const std::string& className) {
    auto found = owners().find(className);
    return found != owners().end() ? found->second : nullptr;
}

void registerProjectBlockOwner(const std::string& className, ProjectBlockOwner* owner) {
    if (owner == nullptr)
        owners().erase(className);
    else
        owners()[className] = owner;
}

std::vector<std::unique_ptr<KeptProjectRecords>> keepProjectRecords() {
    std::vector<ProjectBlockOwner*> met;
    std::vector<std::unique_ptr<KeptProjectRecords>> kept;
    for (const auto& [name, owner] : owners()) {
        if (std::find(met.begin(), met.end(), owner) != met.end()) continue;
        met.push_back(owner);
        if (std::unique_ptr<KeptProjectRecords> records = owner->keepRecords())
            kept.push_back(std::move(records));
    }
    return kept;
}

ProjectFileRead::ProjectFileRead() {
    for (const auto& [name, owner] : owners()) {
        // One owner may keep several classes' blocks.
        if (std::find(owners_.begin(), owners_.end(), owner) != owners_.end()) continue;
        owners_.push_back(owner);
        owner->beginFileRead();
    }
}

ProjectFileRead::~ProjectFileRead() {
    for (auto owner = owners_.rbegin(); owner != owners_.rend(); ++owner)
        (*owner)->endFileRead();
}

int readRecordBlock(CommandIO& io, CommandEnabler& record) {
    const int base = io.stackDepth();
    io.pushObject(&record);
    int r = 0;
    while (io.stackDepth() > base && io.hasMore()) {
        r = io.processNext();
        if (r != 0) break;
        if (commandErrorText[0] != 0) {
            alertMessage(commandErrorText);
            commandErrorText[0] = 0;
        }
    }
    // The input ended inside the block: the record is incomplete.
    if (r == -3 || (r == 0 && io.stackDepth() > base))
        r = io.failWith(CommandMessage::unexpectedEnd, nullptr);
    while (io.stackDepth() > base)
        io.popObject();
    return r;
}

bool isProjectRecordClass(const char* className) {
    for (const char* name : kRecordClasses) {
        if (std::strcmp(name, className) == 0) return true;
    }
    return false;
}

int readProjectRecordBlock(CommandIO& io, LumiSceneManager& manager, const char* className) {
    if (ProjectBlockOwner* owner = projectBlockOwner(className))
        return owner->readBlock(io, manager);
    // Favourite fonts belong to the preferences.
    if (std::strcmp(className, "TextAttr") == 0)
        return readRecordBlock(io, projectPrefs().favouriteFonts.append());
    // Records whose reader is here but whom nothing in the program keeps: read, so a damaged
    // line is reported as the class reports it, and released.
    if (std::strcmp(className, "RenderItemUnit") == 0) {
        RenderItemUnit item;
        return readRecordBlock(io, item);
    }
    if (std::strcmp(className, "LumiForcesManager") == 0) {
        LumiForcesManager forces;
        return readRecordBlock(io, forces);
    }
    return passOverBlock(io, className);
}
