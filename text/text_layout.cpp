/*
 * Lays out a text block in two passes. measureLines refreshes the fonts, stores each character's
 * width and metrics and breaks the text into lines; placeChars then walks the characters line by
 * line, justifies where the alignment asks for it and stores the positions. The second pass
 * depends on the line list and the CharWidth values left by the first, so the order is fixed.
 * Widths and baselines are cut to whole units at each step, and 5 units of the maximum width stay
 * free, 2.5 on either side.
 */
#include "text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_services.h"

namespace text_layout_detail {

// Truncation toward zero, kept in the int range.
int truncInt(double v) {
    // NaN is the one value unequal to itself. It and values beyond the int range are caught first
    // because converting them to int is undefined. Otherwise the fraction is dropped: 3.7 gives 3
    // and -3.7 gives -3.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

using L = TextLayout;

TextLine newLine(int start, double leading, bool paragraph) {
    TextLine line;
    line.LineCharStart = start;
    line.layoutDepth = leading;
    line.layoutFlag = paragraph;
    return line;
}

void raise(TextLine& line, L::LineValue v, int x) {
    if (x > L::value(line, v)) L::setValue(line, v, x);
}

// The metrics of one pass of measuring, kept per attribute and code: a text repeats few codes in
// few attributes, and asking the font for each character again costs far more than the lookup.
class MetricsCache {
  public:
    L::CharMetrics get(int32_t attrIndex, uint32_t code, const TextAttr& attr) {
        // The attribute index fills the upper 32 bits and the code the lower ones, so attribute 2
        // with code 65 gives 0x200000041 and no two pairs share a key.
        const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(attrIndex)) << 32 | code;
        const auto found = known_.find(key);
        if (found != known_.end()) return found->second;
        const L::CharMetrics m = L::charMetrics(code, attr);
        known_.emplace(key, m);
        return m;
    }

  private:
    std::unordered_map<uint64_t, L::CharMetrics> known_;
};

// Measures character i and stores its CharWidth and cached metrics; the metrics.
L::CharMetrics measureChar(TextBlock& block, int i, MetricsCache& cache) {
    TextChar* c = block.charAt(i);
    const TextAttr* attr = block.attrAt(i);
    L::CharMetrics m;
    if (c == nullptr) return m;
    if (attr != nullptr) m = cache.get(c->AttrIndex, c->Char, *attr);
    c->CharWidth = m.advance;
    // Spacing and kerning count in thousandths of EmWidth: an advance of 10 with Spacing 50,
    // Kerning 0 and EmWidth 40 gives 10 + 2 = 12. The returned metrics lack this addition, so line
    // widths are summed from CharWidth instead.
    if (attr != nullptr) c->CharWidth += (attr->Spacing + attr->Kerning) * attr->EmWidth / 1000.0;
    c->workValues[L::kCharAscent] = m.ascent;
    c->workValues[L::kCharDescent] = m.descent;
    c->workValues[L::kCharExternalLeading] = m.externalLeading;
    c->workValues[L::kCharMaxWidth] = m.maxCharWidth;
    return m;
}

double leadingOf(const TextAttr* attr) {
    return attr != nullptr ? attr->effectiveLeading() : 0.0;
}

uint32_t codeAt(const TextBlock& block, int i) {
    const TextChar* c = block.charAt(i);
    return c != nullptr ? c->Char : 0;
}

// Takes the blanks just before position `end` (within the line) out of the line's width.
void dropTrailingBlanks(TextBlock& block, TextLine& line, int end) {
    // The blanks keep their own CharWidth; only the line's total shrinks, and the walk stops at
    // the line's start. A width of 48 ending in two blanks of 4 becomes 40.
    for (int k = end - 1; k >= L::start(line) && TextChar::isBlank(codeAt(block, k)); --k)
        L::setValue(line, L::kWidth,
                    truncInt(L::value(line, L::kWidth) - block.charAt(k)->CharWidth));
}

// The attribute that aligns a line: its first character's, the line break's own for an empty
// last line, the default one for an empty block.
const TextAttr* lineAttr(const TextBlock& block, const TextLine& line,
                         const TextAttr& defaultAttr) {
    const int n = block.charCount();
    if (n == 0) return &defaultAttr;
    // A text ending in a return has a last line that starts one past the final character. With 6
    // characters that start is 6, and the clamp to 5 picks the return's attribute.
    const TextAttr* a = block.attrAt(std::min(L::start(line), n - 1));
    return a != nullptr ? a : &defaultAttr;
}

}  // namespace text_layout_detail

TextLayout::CharMetrics TextLayout::charMetrics(uint32_t code, const TextAttr& attr) {
    CharMetrics m;
    const InstalledFontFace* entry = attr.Index >= 0 && attr.Index < installedFontCount()
                                         ? installedFontAt(attr.Index)
                                         : nullptr;
    if (entry == nullptr || entry->fullName.empty() || attr.fontHandle == nullptr) return m;
    plat::ScreenTextMetrics metrics;
    int width = 0;
    if (!attr.fontHandle->textMetrics(&metrics)) return m;
    // A failed width query costs only the advance; ascent, descent and the other metrics are still
    // returned.
    if (!attr.fontHandle->charWidths(code, code, &width)) width = 0;
    m.ascent = metrics.ascent;
    m.descent = metrics.descent;
    // WidthScale is a percentage and the result is cut to whole units: a width of 11 at 80 percent
    // is 8.8, stored as 8. Ascent and descent are not scaled.
    m.advance = text_layout_detail::truncInt(0.01 * attr.WidthScale * width);
    m.maxCharWidth = text_layout_detail::truncInt(attr.WidthScale * 0.01 * metrics.maxCharWidth);
    m.externalLeading = metrics.externalLeading;
    return m;
}

void TextLayout::layoutText(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                            TextAttr& defaultAttr) {
    measureLines(block, lines, maxWidth, defaultAttr);
    placeChars(block, lines, maxWidth, defaultAttr);
}

void TextLayout::measureLines(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                              TextAttr& defaultAttr) {
    using namespace text_layout_detail;
    // Every attribute finds its installed font again (a missing one its stand-in, as its screen
    // font does) and measures with a fresh screen font.
    for (int k = 0; k < block.attrCount(); ++k) {
        TextAttr* a = block.attr(k);
        // The index has to be set before any measuring, since charMetrics returns zeros for an
        // index outside the installed list.
        a->Index = installedFontForUse(a->Name.c_str());
        a->rebuildFont();
    }
    // The default attribute is the layout's fallback, not a font the text chose: a stand-in for
    // it is not told of.
    defaultAttr.Index = installedFontQuietly(defaultAttr.Name.c_str());
    if (defaultAttr.fontHandle == nullptr) defaultAttr.rebuildFont();

    // Made only after the fonts are rebuilt and dropped at the end of the pass: its keys hold an
    // attribute's index, not its font, so it would give stale metrics once a font changes.
    MetricsCache cache;
    lines.clear();
    // One line exists from the start, so lines.back() is valid below and an empty block still gets
    // a line.
    lines.push_back(newLine(0, 0.0, true));
    const int n = block.charCount();
    {
        const TextAttr* first = n > 0 ? block.attrAt(0) : &defaultAttr;
        if (first == nullptr) first = &defaultAttr;
        // The first line borrows the height of a space, which gives an empty block a height. If
        // the font has no metrics, the line stays at zero.
        const CharMetrics m = charMetrics(TextChar::kSpace, *first);
        if (m.ascent != 0 || m.descent != 0 || m.maxCharWidth != 0) {
            TextLine& line = lines.back();
            setValue(line, kAscent, m.ascent);
            // Descent includes the external leading here and below, so the ascent and descent set
            // here add up to the height.
            setValue(line, kDescent, m.descent + m.externalLeading);
            setValue(line, kHeight, m.ascent + m.descent + m.externalLeading);
            line.layoutDepth = leadingOf(first);
        }
    }

    int i = 0;
    while (i < n) {
        // Each pass takes spaces, one word, returns, then line feeds and placeholders, and any of
        // these runs may be empty. "ab cd" plus a return takes two passes: "ab", then the space,
        // "cd" and the return.
        const int before = i;
        // Spaces.
        while (i < n && codeAt(block, i) == TextChar::kSpace) {
            TextLine& line = lines.back();
            // A line without width may still carry the height given by an earlier return or the
            // first attribute. It is cleared so that a small space at the start does not inherit a
            // taller height.
            if (value(line, kWidth) == 0) {
                setValue(line, kHeight, 0);
                setValue(line, kAscent, 0);
                setValue(line, kDescent, 0);
            }
            const CharMetrics m = measureChar(block, i, cache);
            // Spaces never start a new line, even past the maximum width; the next word decides
            // that. The sum is cut at each step: 10 plus two spaces of 4.6 gives 14, then 18, not
            // 19.
            setValue(line, kWidth, truncInt(value(line, kWidth) + block.charAt(i)->CharWidth));
            raise(line, kHeight, m.ascent + m.descent + m.externalLeading);
            raise(line, kAscent, m.ascent);
            raise(line, kDescent, m.descent + m.externalLeading);
            const double lead = leadingOf(block.attrAt(i));
            line.layoutDepth = i == start(line) ? lead : std::max(line.layoutDepth, lead);
            ++i;
        }
        // A word: the run of non-blank characters.
        int wordWidth = 0;
        int wordHeight = 0;
        int wordAscent = 0;
        int wordDescent = 0;
        double wordLeading = 0.0;
        int end = i;
        for (; end < n && !TextChar::isBlank(codeAt(block, end)); ++end) {
            const CharMetrics m = measureChar(block, end, cache);
            wordWidth = truncInt(wordWidth + block.charAt(end)->CharWidth);
            wordHeight = std::max(wordHeight, m.ascent + m.descent + m.externalLeading);
            wordAscent = std::max(wordAscent, m.ascent);
            wordDescent = std::max(wordDescent, m.descent + m.externalLeading);
            wordLeading = truncInt(std::max(wordLeading, leadingOf(block.attrAt(end))));
        }
        if (end > i) {
            // Wrapping: a word alone on its line is never broken.
            if (i != start(lines.back()) &&
                value(lines.back(), kWidth) + wordWidth > maxWidth - 5) {
                // With maxWidth 100 the limit is 95: a line of 60 and a word of 36 make 96, so the
                // word opens a new line. The spaces before it stay on the old line but leave its
                // width, which alignment uses.
                dropTrailingBlanks(block, lines.back(), i);
                lines.push_back(newLine(i, wordLeading, false));
            }
            TextLine& line = lines.back();
            setValue(line, kWidth, value(line, kWidth) + wordWidth);
            raise(line, kHeight, wordHeight);
            raise(line, kAscent, wordAscent);
            raise(line, kDescent, wordDescent);
            // The first character's leading replaces whatever the line was created with; later
            // ones can only raise it.
            line.layoutDepth =
                i == start(line) ? wordLeading : std::max(line.layoutDepth, wordLeading);
            i = end;
        }
        // Carriage returns.
        while (i < n && codeAt(block, i) == TextChar::kLineBreak) {
            const CharMetrics m = measureChar(block, i, cache);
            // Must follow measureChar, which has just stored the font's width for the return.
            block.charAt(i)->CharWidth = 0.0;
            dropTrailingBlanks(block, lines.back(), i);
            // A line holding nothing but this return (the empty line between two returns) is as
            // high as the return itself, not as the return before it.
            if (TextLine& empty = lines.back(); i == start(empty)) {
                setValue(empty, kHeight, m.ascent + m.descent + m.externalLeading);
                setValue(empty, kAscent, m.ascent);
                setValue(empty, kDescent, m.descent + m.externalLeading);
                empty.layoutDepth = leadingOf(block.attrAt(i));
            }
            // The next line starts with the return's metrics, so that a final empty line has a
            // height. A line feed after the return becomes the first character of this new line.
            TextLine line = newLine(i + 1, leadingOf(block.attrAt(i)), true);
            setValue(line, kHeight, m.ascent + m.descent + m.externalLeading);
            setValue(line, kAscent, m.ascent);
            setValue(line, kDescent, m.descent + m.externalLeading);
            lines.push_back(line);
            ++i;
        }
        // Line feeds and placeholders are blanks that take no room.
        while (i < n && (codeAt(block, i) == TextChar::kLineFeed ||
                         codeAt(block, i) == TextChar::kPlaceholder)) {
            measureChar(block, i, cache);
            block.charAt(i)->CharWidth = 0.0;
            ++i;
        }
        if (i == before) ++i;  // never reached: every code belongs to one of the runs above
    }
}

void TextLayout::placeChars(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                            const TextAttr& defaultAttr) {
    using namespace text_layout_detail;
    if (lines.empty()) return;
    const int n = block.charCount();
    const int lastLine = static_cast<int>(lines.size()) - 1;

    // Runs before any character of the line is placed, because justifyLine changes the CharWidth
    // values that the placing loop adds up. The alignment is that of the line's first character.
    auto enterLine = [&](int k) {
        TextLine& line = lines[static_cast<size_t>(k)];
        const TextAttr* a = lineAttr(block, line, defaultAttr);
        const int width = value(line, kWidth);
        int offset = 0;
        // With maxWidth 200 and a line width of 95, centring gives (200 - 95 - 5) / 2 = 50 and
        // right alignment gives 100.
        if (a->Alignment == 1) offset = truncInt((maxWidth - width - 5) * 0.5);
        if (a->Alignment == 2) offset = maxWidth - width - 5;
        setValue(line, kOffset, offset);
        const int nextStart = k < lastLine ? start(lines[static_cast<size_t>(k) + 1]) : n;
        if (a->Alignment == 3) {
            // Alignment 3 leaves the last line of a paragraph as it is, whether it ends in a
            // return or ends the text. Alignment 4 stretches every line.
            if (k < lastLine && codeAt(block, nextStart - 1) != TextChar::kLineBreak)
                justifyLine(maxWidth, block, start(line), nextStart - 1, false);
        } else if (a->Alignment == 4) {
            justifyLine(maxWidth, block, start(line), nextStart - 1, true);
        }
    };

    // Each line adds its own leading to y, so leadings of 14, 14 and 20 put the baselines at 14,
    // 28 and 48.
    int y = truncInt(leading(lines[0]));
    int k = 0;
    int advance = 0;
    auto nextLine = [&]() {
        ++k;
        y = truncInt(y + leading(lines[static_cast<size_t>(k)]));
        advance = 0;
        enterLine(k);
    };
    enterLine(0);
    for (int i = 0; i < n; ++i) {
        TextChar* c = block.charAt(i);
        const bool lineBreak = c->Char == TextChar::kLineBreak;
        // A wrapped line is entered at its first character. A line after a return is entered right
        // after that return, further down, so that empty lines get their offset too, even with no
        // character to trigger it.
        if (!lineBreak && k < lastLine && i == start(lines[static_cast<size_t>(k) + 1])) nextLine();
        const TextLine& line = lines[static_cast<size_t>(k)];
        const TextAttr* a = block.attrAt(i);
        if (a == nullptr) a = &defaultAttr;
        const int width = value(line, kWidth);
        int x = advance;
        // The character's own alignment counts here, while the line's stored offset follows its
        // first character.
        if (a->Alignment == 1) x = truncInt((maxWidth - width - 5) * 0.5 + advance);
        if (a->Alignment == 2) x = advance + maxWidth - width - 5;
        // BaseShift is a percentage of the line height and moves the character up: with y 60,
        // height 50 and BaseShift 20, the result is 50 and CharBaseShift is 10.
        const int shifted = truncInt(y - a->BaseShift * 0.01 * value(line, kHeight));
        // x is measured from the middle of the width: at maxWidth 200 the leftmost character sits
        // at -97.5.
        c->CharPosX = x + 2.5 - maxWidth * 0.5;
        c->CharPosY = shifted;
        c->CharBaseY = y - leading(line);
        c->CharBaseShift = y - shifted;
        // The vertical direction flips here. With leadings of 14 and no shift, the first line gets
        // 14 - 14 = 0 and the second 14 - 28 = -14.
        c->ProfileOffset = Vector3{c->CharPosX, leading(line) - c->CharPosY, 0.0};
        c->ProfileScale =
            Vector3{a->WidthScale * 0.01 * a->Size, a->HeightScale * 0.01 * a->Size, 1.0};
        if (lineBreak) {
            if (k < lastLine && i + 1 == start(lines[static_cast<size_t>(k) + 1])) nextLine();
        } else {
            advance = truncInt(advance + c->CharWidth);
        }
    }
}

void TextLayout::justifyLine(int maxWidth, TextBlock& block, int first, int last, bool spread) {
    using namespace text_layout_detail;
    first = std::max(first, 0);
    last = std::min(last, block.charCount() - 1);
    // Blanks at the end get no share of the extra room, so the last visible character reaches the
    // right edge.
    while (last >= first && TextChar::isBlank(codeAt(block, last)))
        --last;
    int blanks = 0;
    int letters = 0;
    int total = 0;
    for (int i = first; i <= last; ++i) {
        if (TextChar::isBlank(codeAt(block, i))) {
            ++blanks;
        } else {
            ++letters;
        }
        total = truncInt(total + block.charAt(i)->CharWidth);
    }
    if (total == 0) return;
    const double extra = maxWidth - total - 5;
    const double perBlank = blanks > 0 ? extra / blanks : 0.0;
    // Letters are spread only when there is no blank to widen. The last letter is left out, hence
    // letters - 1 shares.
    const double perLetter = spread && blanks == 0 && letters > 1 ? extra / (letters - 1) : 0.0;
    double blankSum = 0.0;
    int blankGiven = 0;
    double letterSum = 0.0;
    int letterGiven = 0;
    for (int i = first; i <= last; ++i) {
        TextChar* c = block.charAt(i);
        if (c->isBlank()) {
            blankSum += perBlank;
            // Rounding losses carry over to the next blank: 7 extra units over two blanks are 3.5
            // each, so the first grows by 3 and the second by 4.
            const int grow = truncInt(blankSum - blankGiven);
            c->CharWidth += grow;
            blankGiven += grow;
        } else if (perLetter > 0.0 && i != last) {
            letterSum += perLetter;
            const int grow = truncInt(letterSum - letterGiven);
            c->CharWidth += grow;
            letterGiven += grow;
        }
    }
}

void TextLayout::layoutBlock(TextBlock& block, int maxWidth) {
    // layoutText changes the default attribute it is given, so a local one takes those changes.
    TextAttr fresh;
    layoutText(block, block.lines(), maxWidth, fresh);
}
