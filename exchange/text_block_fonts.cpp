#include "exchange/text_block_fonts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "text/fonts/font.h"
#include "text/screen_font_measurer.h"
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

// The names the question lists: three, and a fourth that stands for the rest.
constexpr size_t kKeptMissingNames = 4;

// The index when the installed-font list has such an entry, else -1.
int validInstalledIndex(int index) {
    return index >= 0 && index < installedFontCount() ? index : -1;
}

}  // namespace text_block_fonts_detail

std::string missingFontsQuestion(int count, const std::vector<std::string>& names) {
    std::string text = "\rUnable to find " + std::to_string(count) + " font" +
                       (count == 1 ? "" : "s") + ". A substitute will be used.\rMissing fonts:\r";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 3) {
            text += "    ...";
            break;
        }
        text += "  - " + names[i] + "\r";
    }
    return text;
}

bool reportMissingFonts(TextBlock& block, bool report, bool substitute) {
    using namespace text_block_fonts_detail;
    const InstalledFontService* fonts = installedFontService();
    std::vector<std::string> missing;
    std::vector<std::string> kept;
    for (int k = 0; k < block.attrCount(); ++k) {
        TextAttr* attr = block.attr(k);
        bool found = false;
        attr->Index = fonts != nullptr ? fonts->findInstalledFont(attr->Name.c_str(), &found) : 0;
        if (found) continue;
        // A font with an installed stand-in is set in it (the user was told when the text was
        // read): only a font nothing stands in for is missing, and its name is kept as it was.
        bool standsIn = false;
        const int standIn = installedFontForUse(attr->Name.c_str(), &standsIn);
        if (standsIn) {
            attr->Index = standIn;
            continue;
        }
        // A missing name counts once, however many runs use it.
        if (std::find(missing.begin(), missing.end(), attr->Name) == missing.end()) {
            missing.push_back(attr->Name);
            if (kept.size() < kKeptMissingNames) kept.push_back(attr->Name);
        }
        // A missing font has no entry: -1, never entry 0 (which an empty list does not have).
        attr->Index = -1;
        if (substitute) {
            attr->Name = kSubstituteFontName;
            attr->Index = validInstalledIndex(installedFontForUse(kSubstituteFontName, nullptr));
        }
    }
    if (!report || missing.empty()) return true;
    const std::string question = missingFontsQuestion(static_cast<int>(missing.size()), kept);
    // A question nobody answered is no agreement to go on.
    return objectCommandServices().askOkCancel(question.c_str()) == 1;
}

void loadTextBlockFonts(TextBlock& block) {
    block.clearFonts();
    for (const std::string& name : text_block_fonts_detail::fontNames(block)) {
        std::vector<uint32_t> codes;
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
        DynArray<uint32_t> list;
        for (uint32_t c : codes)
            list.append(c);
        // Text set in a font was measured in it first, which read the file for its first 256
        // codes with their outlines: the letters' font is taken from that read where it can be.
        const velloran::Font* measured = screenMeasuredFont(entry->filePath, entry->fullName);
        std::unique_ptr<velloran::Font> taken =
            measured != nullptr ? velloran::Font::ofFirstCodes(*measured, &list) : nullptr;
        auto* font = taken != nullptr ? taken.release()
                                      : new velloran::Font(false, type, entry->fullName.c_str(),
                                                           entry->filePath.c_str(),
                                                           type == kFontType1 ? nullptr : &list);
        // A file the reader refused, or broken glyphs of it, are said once; those characters then
        // count as missing.
        reportFontFileProblems(*font, entry->filePath);
        reportMissingCharacters(*font, entry->filePath, codes);
        block.addFont(font);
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
