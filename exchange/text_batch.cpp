#include "exchange/text_batch.h"

#include <memory>

#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x_style.h"
#include "project/lumi_scene_manager.h"
#include "project/render_queue.h"
#include "scene/scene_x.h"
#include "text/text_block.h"
#include "text/text_char.h"
#include "text/text_variables.h"

namespace text_batch_detail {

// UTF-8 to UTF-16; a malformed byte stands for itself so that no field text is lost.
std::u16string utf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80    ? 0
                          : b >= 0xF8 ? -1
                          : b >= 0xF0 ? 3
                          : b >= 0xE0 ? 2
                          : b >= 0xC0 ? 1
                                      : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        char32_t code = extra == 3   ? b & 0x07u
                        : extra == 2 ? b & 0x0Fu
                        : extra == 1 ? b & 0x1Fu
                                     : b;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            code = (code << 6) | (c & 0x3Fu);
        }
        if (code > 0x10FFFF) ok = false;
        if (!ok) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Only editor texts holding "<<" are substituted: the others keep their object text and objects.
bool holdsVariable(const TextBlock& block) {
    const TextBlock* editor = block.editorTextBlock();
    if (editor == nullptr) return false;
    for (int i = 0; i + 1 < editor->charCount(); ++i)
        if (editor->charAt(i)->Char == '<' && editor->charAt(i + 1)->Char == '<') return true;
    return false;
}

void queueHook(LumiSceneManager& manager, const TextRow& row) {
    if (manager.scene() != nullptr) applyTextBatch(*manager.scene(), row);
}

}  // namespace text_batch_detail

int applyTextBatch(SceneX& scene, const std::vector<std::string>& row) {
    std::vector<std::u16string> fields;
    fields.reserve(row.size());
    for (const std::string& field : row)
        fields.push_back(text_batch_detail::utf16(field));
    std::vector<TextBlock*> blocks;
    for (int i = 0; i < scene.textBlockCount(); ++i) {
        auto* block = dynamic_cast<TextBlock*>(scene.textBlock(i));
        if (block != nullptr && block->hasEditorTextBlock() &&
            text_batch_detail::holdsVariable(*block))
            blocks.push_back(block);
    }
    int rebuilt = 0;
    for (TextBlock* block : blocks) {
        // The block as it was tells the build which character objects survive the new row.
        std::unique_ptr<TextBlock, void (*)(TextBlock*)> previous(
            TextBlock::copyOf(*block), [](TextBlock* b) { deleteSceneMember(b); });
        std::u16string pending;
        substituteVariables(*block, fields, pending);
        if (!block->hasVariables()) continue;
        auto* home = dynamic_cast<SceneX*>(block->scene());
        auto* style = dynamic_cast<ObjectXStyle*>(
            home != nullptr ? home->findObjectStyle("defaultObjXStyle") : nullptr);
        if (style == nullptr) continue;
        if (TextLayoutHook layout = textLayoutHook()) layout(*block, block->maxWidth());
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        options.createWhitespaces = block->createWhitespaces();
        buildCharacterObjects(*block, *previous, style, options);
        ++rebuilt;
    }
    return rebuilt;
}

void installTextBatchHook() {
    queueRenderHooks().applyTextBatch = text_batch_detail::queueHook;
}
