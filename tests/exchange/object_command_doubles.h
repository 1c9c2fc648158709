/*
 * Lets a test answer, through std::function slots, what the object and model import commands would
 * ask a user. A command calls the registered services, and the override that receives the call
 * looks at its slot at that moment: a filled slot gets the arguments and its result is passed
 * back, an empty one leads to a fixed fallback. Slots can therefore be set or swapped between
 * calls while the double stays registered. The two classes keep separate registrations, so a test
 * can hold one of each.
 */
#pragma once

// Stand-ins for the windows the object commands open: each starts the program (whose start-up
// would otherwise replace it), registers itself while it lives and puts back what was registered
// before; a slot a test leaves empty gives the safe answer.

#include <functional>
#include <string>

#include "exchange/lumi_object_manager.h"
#include "tests/support/started_program.h"

namespace object_command_test {

// StartedFirst is the first base, so its constructor runs before the other base and before kept_
// reads the registration.
class ScriptedObjectCommands : started_program::StartedFirst, public ObjectCommandServices {
  public:
    // kept_ is read before the body registers this object; the other way round it would hold this
    // object, and the destructor would leave a dangling registration.
    ScriptedObjectCommands() : kept_(registeredObjectCommandServices()) {
        setObjectCommandServices(this);
    }
    // Nested doubles must end in reverse order: if A is made, then B, B keeps A; were A destroyed
    // first, B would register the dead A again.
    ~ScriptedObjectCommands() override { setObjectCommandServices(kept_); }
    // A copy would share kept_, and its destructor would undo the registration while the original
    // still lives.
    ScriptedObjectCommands(const ScriptedObjectCommands&) = delete;
    ScriptedObjectCommands& operator=(const ScriptedObjectCommands&) = delete;

    std::function<int(const char*)> yesNo;
    std::function<void(const char*, const std::string&)> text;
    std::function<int(const char*)> yesNoCancel;
    // The number returned reaches the command unchanged; for the missing fonts question 1 goes on,
    // while 2 and -1 stop.
    std::function<int(const char*)> okCancel;
    std::function<bool(bool, std::string&)> imageSource;
    std::function<bool(const char*, FragmentationParams&)> fragmentation;
    std::function<const ProfileProperty::Entry*(bool, int)> splitEntry;
    std::function<void(TextDialogSession&)> textDialog;
    std::function<bool(TextBlock&, const std::string&)> openTextDialog;
    std::function<bool(bool*)> playing;
    std::function<void()> stop;
    std::function<void(int, int, int)> timelineCommand;
    std::function<bool(const char*, bool, IllustratorImportSwitches&, std::string&)>
        illustratorFile;
    std::function<bool(const char*, int, std::string&)> locate;
    std::function<bool()> shift;

    int askYesNo(const char* question) override {
        // The qualified call reaches the base class's own answer; an unqualified one would come
        // back here and recurse without end.
        return yesNo ? yesNo(question) : ObjectCommandServices::askYesNo(question);
    }
    void showText(const char* title, const std::string& body) override {
        if (text) text(title, body);
    }
    int askYesNoCancel(const char* question) override {
        return yesNoCancel ? yesNoCancel(question)
                           : ObjectCommandServices::askYesNoCancel(question);
    }
    int askOkCancel(const char* question) override {
        return okCancel ? okCancel(question) : ObjectCommandServices::askOkCancel(question);
    }
    bool chooseImageSource(bool folder, std::string& path) override {
        // Without a slot, path keeps what the caller put in it.
        return imageSource ? imageSource(folder, path) : false;
    }
    bool editFragmentation(const char* title, FragmentationParams& params) override {
        return fragmentation ? fragmentation(title, params) : false;
    }
    const ProfileProperty::Entry* splitEditorEntry(bool perimeter, int shape) override {
        return splitEntry ? splitEntry(perimeter, shape) : nullptr;
    }
    void runTextDialog(TextDialogSession& session) override {
        if (textDialog) textDialog(session);
    }
    bool giveOpenTextDialog(TextBlock& block, const std::string& startFont) override {
        return openTextDialog ? openTextDialog(block, startFont) : false;
    }
    bool timelinePlaying(bool* secondSwitch) override {
        // An empty slot leaves secondSwitch unwritten, so the caller's earlier value stands.
        return playing ? playing(secondSwitch) : false;
    }
    void stopTimeline() override {
        if (stop) stop();
    }
    void sendTimelineCommand(int command, int value, int kind) override {
        if (timelineCommand) timelineCommand(command, value, kind);
    }
    bool chooseIllustratorFile(const char* prompt, bool replace,
                               IllustratorImportSwitches& switches, std::string& path) override {
        return illustratorFile ? illustratorFile(prompt, replace, switches, path) : false;
    }
    bool locateFile(const char* prompt, int fileType, std::string& path) override {
        return locate ? locate(prompt, fileType, path) : false;
    }
    bool shiftDown() override { return shift ? shift() : false; }

  private:
    // Not owned: it must outlive this object, as the destructor registers it again.
    ObjectCommandServices* kept_;
};

class ScriptedModelDialogs : started_program::StartedFirst, public ModelDialogServices {
  public:
    ScriptedModelDialogs() : kept_(registeredModelDialogServices()) {
        setModelDialogServices(this);
    }
    ~ScriptedModelDialogs() override { setModelDialogServices(kept_); }
    ScriptedModelDialogs(const ScriptedModelDialogs&) = delete;
    ScriptedModelDialogs& operator=(const ScriptedModelDialogs&) = delete;

    std::function<bool(const char*, ModelImportSettings&, std::string&)> importFile;

    bool chooseImportFile(const char* title, ModelImportSettings& settings,
                          std::string& path) override {
        return importFile ? importFile(title, settings, path) : false;
    }

  private:
    ModelDialogServices* kept_;
};

}  // namespace object_command_test
