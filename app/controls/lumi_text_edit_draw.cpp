// The text editor's painting: the field, the band beyond the maximum width, the selection, the
// characters in their own fonts and the caret.

#include <algorithm>

#include "app/controls/lumi_text_edit.h"
#include "platform/draw/canvas.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_services.h"
#include "text/text_variables.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_window.h"

namespace lumi_text_edit_draw_detail {

constexpr plat::Rgb kField{238, 238, 238};
constexpr plat::Rgb kFrame{100, 100, 100};
constexpr plat::Rgb kBand{128, 128, 128};
constexpr plat::Rgb kBandEdge{223, 223, 223};
constexpr plat::Rgb kSelection{197, 197, 197};
constexpr plat::Rgb kVariable{192, 64, 64};
constexpr plat::Rgb kDisabledText{128, 128, 128};

// The installed font file of an attribute, or null when its font is missing.
const InstalledFontFace* fontFileOf(const TextAttr& attr) {
    // Three cases give null: an index outside the installed list, a null entry, and an entry
    // lacking its full name or its file path. Callers skip the character then, since drawing needs
    // both strings.
    if (attr.Index < 0 || attr.Index >= installedFontCount()) return nullptr;
    const InstalledFontFace* face = installedFontAt(attr.Index);
    return face != nullptr && !face->fullName.empty() && !face->filePath.empty() ? face : nullptr;
}

int pixelsPerEm(const TextAttr& attr) {
    // The screen height is negated, so -24 gives 24 pixels; a zero or positive height is raised to
    // 1 to keep the size positive.
    return std::max(1, -attr.screenFontHeight());
}

void fill(vlDevice& device, int left, int top, int right, int bottom, plat::Rgb color) {
    // Empty or inverted boxes are dropped here, so callers may pass computed edges unchecked: with
    // a field 200 wide and the band starting at 253, nothing is filled.
    if (right <= left || bottom <= top) return;
    device.fillRect(vlRect(left, top, right, bottom), vl_control_paint::brushOf(color));
}

}  // namespace lumi_text_edit_draw_detail

void LumiTextEdit::drawScaledChar(vlDevice& device, uint32_t code, int ascent, const TextAttr& attr,
                                  const vlRect& rect) {
    using namespace lumi_text_edit_draw_detail;
    plat::Canvas* canvas = device.dc();
    const InstalledFontFace* face = fontFileOf(attr);
    if (canvas == nullptr || face == nullptr || rect.width() <= 0 || rect.height() <= 0) return;
    // White on black off screen, then stretched so that the baseline stays in place.
    plat::Surface glyph(rect.width(), rect.height());
    {
        plat::Canvas off(&glyph);
        off.fillRect(0, 0, rect.width(), rect.height(), plat::Rgb{0, 0, 0});
        off.drawFontChar(code, face->filePath, face->fullName, pixelsPerEm(attr),
                         plat::Rgb{255, 255, 255}, 0, ascent);
    }
    // The top moves so that the scaled ascent still ends on the baseline: with an ascent of 20 and
    // a HeightScale of 50 it drops by 10, and the remaining 10 pixels of ascent reach the same
    // line.
    const int top = rect.top() + static_cast<int>(ascent * (1.0 - attr.HeightScale * 0.01));
    const int width = static_cast<int>(0.01 * attr.WidthScale * rect.width());
    const int height = static_cast<int>(rect.height() * attr.HeightScale * 0.01);
    canvas->xorStretch(glyph, rect.left(), top, width, height);
}

// Reads the positions stored in the characters, so the block must have been placed before this
// runs.
void LumiTextEdit::drawChars(vlDevice& device, const TextBlock& block, int maxWidth, bool enabled,
                             int yOffset, int scrollX, int scrollY) {
    using namespace lumi_text_edit_draw_detail;
    plat::Canvas* canvas = device.dc();
    if (canvas == nullptr) return;
    for (int i = 0; i < block.charCount(); ++i) {
        const TextChar* c = block.charAt(i);
        if (c->Char == TextChar::kLineBreak || c->isBlank()) continue;
        const TextAttr* attr = block.attrAt(i);
        if (attr == nullptr) continue;
        const InstalledFontFace* face = fontFileOf(*attr);
        if (face == nullptr) continue;
        // Half the maximum width is added to the stored position: with maxWidth 400, a CharPosX of
        // -200 gives -2.5, cut to -2, and so a left edge of 3 when nothing is scrolled.
        const int x = static_cast<int>(c->CharPosX - 2.5 + maxWidth * 0.5);
        const int left = x - scrollX + 5;
        const int baseline = static_cast<int>(c->CharPosY) - scrollY + yOffset + 5;
        const plat::Rgb color =
            c->marked ? kVariable : (enabled ? plat::Rgb{0, 0, 0} : kDisabledText);
        // Unscaled characters are drawn directly in their colour; a scale other than exactly 100
        // in either direction takes the off-screen path.
        if (attr->WidthScale == 100.0 && attr->HeightScale == 100.0) {
            canvas->drawFontChar(c->Char, face->filePath, face->fullName, pixelsPerEm(*attr), color,
                                 left, baseline);
        } else {
            // The cell reaches from the ascent above the baseline to the descent below it;
            // drawScaledChar relies on its top plus the ascent being the baseline.
            const vlRect rect(left, baseline - attr->ascent, left + attr->maxCharWidth,
                              baseline + attr->descent);
            drawScaledChar(device, c->Char, attr->ascent, *attr, rect);
        }
    }
}

void LumiTextEdit::layoutText(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                              TextAttr& defaultAttr, bool drawIt, int yOffset, int scrollX,
                              int scrollY, vlDevice* device) {
    TextLayout::measureLines(block, lines, maxWidth, defaultAttr);
    placeChars(device, block, lines, maxWidth, defaultAttr, drawIt, true, yOffset, scrollX,
               scrollY);
}

void LumiTextEdit::placeChars(vlDevice* device, TextBlock& block, std::vector<TextLine>& lines,
                              int maxWidth, const TextAttr& defaultAttr, bool drawIt, bool enabled,
                              int yOffset, int scrollX, int scrollY) {
    // Positions are refreshed even when nothing is drawn, which is how draw() gets them before it
    // paints the selection.
    TextLayout::placeChars(block, lines, maxWidth, defaultAttr);
    if (drawIt && device != nullptr)
        drawChars(*device, block, maxWidth, enabled, yOffset, scrollX, scrollY);
}

// Composes the picture off screen and copies it once at the end. The order counts: lines are
// measured, characters placed, then selection, characters and caret painted over one another.
bool LumiTextEdit::draw(vlEvent&) {
    using namespace lumi_text_edit_draw_detail;
    if (block_ == nullptr || isHidden()) return true;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    const int h = client.height();
    fill(off, 0, 0, w, h, kField);
    off.frameRect(vlRect(0, 0, w, h), vl_control_paint::brushOf(kFrame));
    if (maxWidth_ > 0) {
        // With a maximum width of 300 and a scroll of 50, the light edge is the single column 252
        // and the band starts at 253.
        const int edge = maxWidth_ - scrollX_;
        fill(off, edge + 3, 1, w - 1, h - 1, kBand);
        fill(off, edge + 2, 1, edge + 3, h + 1, kBandEdge);
    }
    TextLayout::measureLines(*block_, lines_, maxWidth_, *typingAttr_);
    // Must come before drawChars, which picks the variable colour from each character's mark.
    markVariables(*block_);
    placeChars(&off, *block_, lines_, maxWidth_, *typingAttr_, false, hasFocus_, 0, scrollX_,
               scrollY_);
    updateCaretGeometry();
    // The selection's boxes, under the characters.
    const int end = std::min(caret_ + selectionLength_, block_->charCount());
    // The selection runs forward from caret_ and is clipped to the text: caret 5, length 10 and 8
    // characters cover 5 to 7.
    for (int i = caret_; i < end; ++i) {
        const TextChar* c = block_->charAt(i);
        if (c->Char == TextChar::kLineBreak || c->CharWidth <= 0.0) continue;
        const TextLine& line = lines_[static_cast<size_t>(lineOf(i))];
        const int left = static_cast<int>(leftEdge(i)) - scrollX_ + 5;
        // Top and height come from the line, not the character, so boxes on a line of mixed fonts
        // are equally tall.
        const int top = static_cast<int>(c->CharPosY) -
                        TextLayout::value(line, TextLayout::kAscent) - scrollY_ + 5;
        fill(off, left, top, left + static_cast<int>(c->CharWidth + 1),
             top + TextLayout::value(line, TextLayout::kHeight), kSelection);
    }
    drawChars(off, *block_, maxWidth_, hasFocus_, 0, scrollX_, scrollY_);
    // The caret gives way to a selection; in its hidden phase it is painted in the field colour.
    if (hasFocus_ && selectionLength_ == 0) {
        const int x = caretX_ - scrollX_ + 5;
        const int baseline = caretBaseline_ - scrollY_ + 5;
        fill(off, x, baseline - caretHeight_, x + 1, baseline,
             caretVisible_ ? plat::Rgb{0, 0, 0} : kField);
    }
    off.copyTo(&paint);
    return true;
}
