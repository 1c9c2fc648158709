// 3D text objects: Create 3D Text and the edit of a text through the text dialog, and the
// substitution of a text batch's row into the scene's texts.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "exchange/text_batch.h"
#include "exchange/text_block_fonts.h"
#include "exchange/text_dialog_session.h"
#include "objects/object_x.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_slot.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_text_detail {

// The narrowest the text dialog opens.
constexpr int kMinDialogWidth = 970;
// Timeline panel commands that start playback again: once through, or with the second switch.
constexpr int kPlayCommand = 10084;
constexpr int kPlaySecondCommand = 10089;
constexpr int kNotifyKind = 22;

// The program's text manager keeps the dialog's placement and last font; none in a program
// without one.
LumiTextManager* textManager() {
    return dynamic_cast<LumiTextManager*>(installedFontService());
}

// A numbered "TextBlock.N" that neither a member nor another text bears as its official name:
// the group null of a text takes its official name only once the text has characters.
std::string freeOfficialName(SceneX* scene) {
    auto taken = [scene](const std::string& name) {
        if (scene->findMember(name.c_str()) != nullptr) return true;
        for (int i = 0; i < scene->textBlockCount(); ++i) {
            auto* block = dynamic_cast<TextBlock*>(scene->textBlock(i));
            if (block != nullptr && block->officialName(true) == name) return true;
        }
        return false;
    };
    char buffer[Scene::kNameBufferSize] = "TextBlock";
    scene->makeUniqueNameInPlace(buffer);
    std::string name = buffer;
    for (int n = 2; taken(name); ++n)
        name = "TextBlock." + std::to_string(n);
    return name;
}

std::string uniqueName(SceneX* scene, const std::string& wanted) {
    char buffer[Scene::kNameBufferSize];
    NameTable::cutName(wanted.c_str(), buffer);
    scene->makeUniqueNameInPlace(buffer);
    return buffer;
}

TextBlock* blockOf(const NameHandle& handle) {
    return dynamic_cast<TextBlock*>(static_cast<SceneMember*>(handle.target()));
}

// The font the next text starts with, as a text's undo level gives it back: the project file
// keeps it beside the scene.
class LastFontUsed : public UndoSideValue {
  public:
    explicit LastFontUsed(std::string font) : font_(std::move(font)) {}
    std::unique_ptr<UndoSideValue> restore() override {
        LumiTextManager* texts = textManager();
        if (texts == nullptr) return nullptr;
        auto replaced = std::make_unique<LastFontUsed>(texts->lastFontUsed());
        texts->setLastFontUsed(font_.c_str());
        return replaced;
    }

  private:
    std::string font_;
};

}  // namespace lumi_object_manager_text_detail

namespace textcmd = lumi_object_manager_text_detail;

TextDialogDefaults& textDialogDefaults() {
    static TextDialogDefaults defaults;
    return defaults;
}

TextDialogRect placeTextDialog(int x, int y, int width, int height, int screenWidth,
                               int screenHeight) {
    width = std::min(width, screenWidth);
    height = std::min(height, screenHeight);
    x = std::max(0, std::min(x, screenWidth - width));
    y = std::max(0, std::min(y, screenHeight - height));
    TextDialogRect rect{x, y, width, std::min(y + height, screenHeight) - y};
    if (rect.width < textcmd::kMinDialogWidth) {
        rect.width = textcmd::kMinDialogWidth;
        // Widened, the dialog moves left as far as it must to stay on a screen that is wide
        // enough.
        rect.x = std::max(0, std::min(rect.x, screenWidth - rect.width));
    }
    return rect;
}

int LumiObjectManager::createTextObject(TextBlock* block, const double* position,
                                        bool temporaryBlock, const char* dialogText,
                                        bool dialogSwitch) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return 0;
    TextDialogDefaults& defaults = textDialogDefaults();
    // One window, one undo level: the scene as it was before the window opened, kept once the
    // window has written its text; a cancelled window leaves the history as it was.
    UndoAction level(UndoAction::Level::contentWhenKept, scene);

    LumiTextManager* texts = textManager_ != nullptr ? textManager_ : textcmd::textManager();
    int x = 100;
    int y = 100;
    int width = 990;
    int height = 500;
    if (texts != nullptr) {
        texts->dialogPosition(&x, &y);
        texts->dialogSize(&width, &height);
    }
    const TextDialogRect rect =
        placeTextDialog(x, y, width, height, plat::screenWidth(), plat::screenHeight());
    std::string startFont = texts != nullptr ? texts->lastFontUsed() : std::string();
    if (texts != nullptr) level.alsoGiveBack(std::make_unique<textcmd::LastFontUsed>(startFont));

    const bool existing = block != nullptr;
    bool fresh = false;
    if (!existing) {
        const std::string official = textcmd::freeOfficialName(scene);
        block = new TextBlock(scene, textcmd::uniqueName(scene, official + " Block").c_str());
        block->setOfficialName(official.c_str());
        block->setCreateWhitespaces(temporaryBlock ? false : defaults.whitespace);
        fresh = !temporaryBlock;
    } else {
        defaults.whitespace = block->createWhitespaces();
        if (tracks_ != nullptr && !tracks_->confirmConvertTrack(-1)) return 0;
        // The dialog numbers its own copies of the characters: the block stays as it was.
        // Characters deleted from the scene: the dialog must not make blanks of its own.
        std::vector<ObjectX*> characters;
        collectCharObjects(*block, characters);
        if (static_cast<int>(characters.size()) != block->charCount()) defaults.whitespace = false;
        startFont.clear();
    }
    if (position != nullptr)
        block->setOrigin(Vector3{position[0], position[1], position[2]});
    else if (!existing)
        block->setOrigin(Vector3{});
    const NameHandle blockName = block->nameHandle();

    if (textDialogOpen_) {
        // The open dialog takes the block once the user agreed to go on without the fonts that
        // are missing; a second modal loop would outlive the dialog.
        if (!reportMissingFonts(*block, true, false) ||
            !objectCommandServices().giveOpenTextDialog(*block, startFont)) {
            if (!existing) deleteSceneMember(block);
        }
        return 0;
    }

    bool secondSwitch = false;
    const bool playing = objectCommandServices().timelinePlaying(&secondSwitch);
    if (playing) objectCommandServices().stopTimeline();

    if (!fresh) {
        defaults.centre = block->centerTextBlock();
        defaults.lockBaseline = block->lockTopBaseline();
    }
    if (defaults.lockBaseline) {
        defaults.centre = true;
        block->setCenterTextBlock(true);
    }

    TextDialogSession session;
    session.x = rect.x;
    session.y = rect.y;
    session.width = rect.width;
    session.height = rect.height;
    session.block = block;
    session.startFont = startFont;
    session.origin = block->origin();
    session.dialogSwitch = dialogSwitch;
    session.temporaryBlock = temporaryBlock;
    session.dialogText = dialogText;
    session.centre = defaults.centre;
    session.whitespace = defaults.whitespace;
    session.rebuild = defaults.rebuild;
    session.linked = !existing || block->isLinked() != 2;
    block->updateTopBaseline();
    if (editorTextScene_ == nullptr) editorTextScene_ = std::make_unique<SceneX>("Text Editor");
    session.editorText = textcmd::blockOf(editorText_);
    session.editorValues[0] = editorValues_[0];
    session.editorValues[1] = editorValues_[1];
    session.editorTextScene = editorTextScene_.get();

    {
        // Open while the dialog runs, also when it leaves by an exception.
        struct OpenFlag {
            bool& open;
            explicit OpenFlag(bool& flag) : open(flag) { open = true; }
            ~OpenFlag() { open = false; }
            OpenFlag(const OpenFlag&) = delete;
            OpenFlag& operator=(const OpenFlag&) = delete;
        } flag(textDialogOpen_);
        objectCommandServices().runTextDialog(session);
    }

    // The dialog's builds may have deleted the block (a text left without characters).
    block = textcmd::blockOf(blockName);
    if (existing && block != nullptr) block->setIsLinked(session.linked ? 1 : 2);
    if (session.editorTextOut != nullptr) {
        if (TextBlock* old = textcmd::blockOf(editorText_);
            old != nullptr && old != session.editorTextOut)
            deleteSceneMember(old);
        editorText_ = session.editorTextOut->nameHandle();
        editorValues_[0] = session.editorValues[0];
        editorValues_[1] = session.editorValues[1];
    }
    if (session.placementAnswered && texts != nullptr) {
        texts->setDialogPosition(session.windowX, session.windowY);
        texts->setDialogSize(session.windowWidth,
                             session.windowHeight - TextDialogSession::kFrameHeight);
    }

    if (session.committed) level.keep();
    TextBlock* result = session.result;
    const NameHandle resultName = result != nullptr ? result->nameHandle() : NameHandle();
    if (result != nullptr) {
        if (session.applied) {
            result->setCenterTextBlock(session.centre);
            if (!temporaryBlock) {
                finishObjectCreation(false, false);
                refreshPanelsAfterCreation(false, 0);
            }
        }
        if (texts != nullptr) {
            const TextAttr* last =
                result->attrCount() > 0 ? result->attr(result->attrCount() - 1) : nullptr;
            texts->setLastFontUsed(last != nullptr ? last->Name.c_str() : "");
        }
    }
    defaults.centre = session.centre;
    defaults.rebuild = session.rebuild;
    defaults.whitespace = session.whitespace;
    if (TextBlock* kept = textcmd::blockOf(resultName)) kept->updateTopBaseline();

    finishObjectCreation(true, true);
    selectionChanged(false);

    if (temporaryBlock) {
        if (TextBlock* kept = textcmd::blockOf(resultName)) deleteSceneMember(kept);
        if (TextBlock* kept = textcmd::blockOf(blockName)) deleteSceneMember(kept);
    } else if (!existing && result == nullptr) {
        // A new text the dialog did not keep leaves no empty block behind.
        if (TextBlock* kept = textcmd::blockOf(blockName)) {
            std::vector<ObjectX*> characters;
            collectCharObjects(*kept, characters);
            if (characters.empty()) deleteSceneMember(kept);
        }
    }

    linkTextBlocks(true);
    finishObjectCreation(true, true);
    refreshPanelsAfterCreation(false, 0);
    if (scene->selectionCount() > 0 && isTextCharacterObject(scene->selected(0))) {
        // The text's group node joins its selected character.
        if (auto* character = asObject(scene->selected(0)); character != nullptr) {
            if (Object* group = asObject(character->parent()))
                scene->addToSelection(group, true, false, false);
        }
    }
    selectionChanged(false);
    // Playing goes on last: the timeline's refresh above rebuilds its rows, and a rebuild stops
    // the playback.
    if (playing)
        objectCommandServices().sendTimelineCommand(
            secondSwitch ? textcmd::kPlaySecondCommand : textcmd::kPlayCommand, 0,
            textcmd::kNotifyKind);
    return 0;
}

bool LumiObjectManager::editTextObject(Object* object) {
    TextBlock* block = textBlockOfObject(object);
    if (block == nullptr) return false;
    const NameHandle blockName = block->nameHandle();
    createTextObject(block, nullptr, false, nullptr, false);
    block = textcmd::blockOf(blockName);
    if (block != nullptr && tracks_ != nullptr) {
        std::vector<ObjectX*> characters;
        collectCharObjects(*block, characters);
        tracks_->recomputeTracksOfObjects(
            std::vector<Object*>(characters.begin(), characters.end()));
    }
    return true;
}

int LumiObjectManager::applyTextBatch() {
    SceneX* scene = currentScene();
    if (scene == nullptr || scene->textBlockCount() == 0) return 0;
    static const std::vector<std::string> kEmptyRow;
    LumiSceneManager* manager = sceneManager();
    ::applyTextBatch(*scene, manager != nullptr ? manager->textRowAt(-1) : kEmptyRow);
    // Groups of elements whose letters the row deleted go; orphan tracks go in the tail.
    if (tracks_ != nullptr) tracks_->removeUnusedElementGroups();
    finishObjectCreation(true, true);
    selectionChanged(false);
    return 0;
}
