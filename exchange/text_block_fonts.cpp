#include "exchange/text_block_fonts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "text/fonts/font.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_services.h"

namespace text_block_fonts_detail {

// The distinct font names of the block's attribute runs, in order of first appearance.
std::vector<std::string> fontNames(const TextBlock& block) {
    std::vector<std::string> names;
    for (int k = 0; k < block.attrCount(); ++k) {
        const std::string& name = block.attr(k)->Name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

}  // namespace text_block_fonts_detail

void loadTextBlockFonts(TextBlock& block) {
    block.clearFonts();
    for (const std::string& name : text_block_fonts_detail::fontNames(block)) {
        std::vector<uint16_t> codes;
        for (int i = 0; i < block.charCount(); ++i) {
            const TextAttr* a = block.attrAt(i);
            if (a != nullptr && a->Name == name) codes.push_back(block.charAt(i)->Char);
        }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        // A font that is not installed is read from its stand-in, and the user is told once.
        const InstalledFontFace* entry = installedFontAt(installedFontForUse(name.c_str()));
        if (entry == nullptr) {
            block.addFont(new velloran::Font());
            continue;
        }
        const auto type = static_cast<FontFileType>(entry->kind);
        DynArray<uint16_t> list;
        for (uint16_t c : codes)
            list.append(c);
        block.addFont(new velloran::Font(false, type, entry->fullName.c_str(),
                                         entry->filePath.c_str(),
                                         type == kFontType1 ? nullptr : &list));
    }
}

velloran::Font* fontOfAttr(const TextBlock& block, const TextAttr& attr) {
    for (int k = 0; k < block.fontCount(); ++k) {
        if (block.font(k)->fontName == attr.Name) return block.font(k);
    }
    const std::vector<std::string> names = text_block_fonts_detail::fontNames(block);
    const auto at = std::find(names.begin(), names.end(), attr.Name);
    if (at != names.end() && block.font(static_cast<int>(at - names.begin())) != nullptr)
        return block.font(static_cast<int>(at - names.begin()));
    return block.font(attr.Index);
}
