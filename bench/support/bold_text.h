#pragma once

// What the text benchmarks share: the classes registered as at start-up and DejaVu Sans Bold as
// the one installed font, so that no benchmark depends on the machine's font list.

#include <string>
#include <vector>

#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "text/character_objects.h"
#include "text/installed_fonts.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_layout.h"
#include "text/text_services.h"

namespace bench_text {

inline std::vector<InstalledFontFace>& fonts() {
    static std::vector<InstalledFontFace> list;
    return list;
}

// The bold face as the whole installed-font list; any other name takes it without a notice.
class BoldFontService : public InstalledFontService {
  public:
    int installedFontCount() const override { return 1; }
    int findInstalledFont(const char* name, bool* found) const override {
        *found = fonts()[0].fullName == name;
        return 0;
    }
    const InstalledFontFace* installedFont(int i) override {
        return i == 0 ? &fonts()[0] : nullptr;
    }
    void ensureFontList() override {}
    int substituteFont(const char*, std::string*) override { return -1; }
};

inline void installBoldFont() {
    InstalledFontFace f;
    f.kind = 1;
    f.fullName = "DejaVu Sans Bold";
    f.faceName = "DejaVu Sans";
    f.weight = 700;
    f.filePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    fonts() = {f};
    static BoldFontService service;
    setInstalledFontService(&service);
}

// Scene, object and text classes and the built-in profile library, once per process. The start
// lists the installed fonts on a thread of its own, which a user's first build does not run
// beside: the build needs the list and waits for it. The benchmarks' own font service needs none,
// so they take the list in before they time: a build beside the listing (10 to 20 ms of
// fontconfig's work on a loaded machine) took half as long again at 26 letters.
inline void start() {
    static const bool started = [] {
        startProgramOrExit();
        installedFontList();
        installBoldFont();
        return true;
    }();
    (void)started;
}

// Sets the text in DejaVu Sans Bold in a new text block of the scene and builds its letters with
// the style; answers the letters' objects.
inline std::vector<ObjectX*> buildLetters(SceneX& scene, ObjectXStyle* style,
                                          const std::string& text, bool centred) {
    auto* block = new TextBlock(&scene, "TextBlock Block");
    block->setOfficialName("TextBlock");
    block->setCenterTextBlock(centred);
    TextAttr attr;
    attr.Name = "DejaVu Sans Bold";
    for (char c : text)
        block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
    TextAttr fresh;
    TextLayout::layoutText(*block, block->lines(), block->maxWidth(), fresh);
    loadTextBlockFonts(*block);
    CharacterBuildOptions options;
    buildCharacterObjects(*block, *block, style, options);
    std::vector<ObjectX*> objects;
    collectCharObjects(*block, objects);
    return objects;
}

}  // namespace bench_text
