// The text block's metrics queries and character editing: what the layout and the text editors
// ask of a block, and edits that keep the attribute runs consistent.

#include <algorithm>

#include "text/text_block.h"

// --- queries ---

TextAttr* TextBlock::attrAt(int i) const {
    // Both lookups are bounds-checked, so a bad character index and a character whose AttrIndex
    // names no attribute both give null. The pointer belongs to attrs_ and dies when
    // purgeUnusedAttrs erases that entry.
    const TextChar* textChar = charAt(i);
    return textChar != nullptr ? attr(textChar->AttrIndex) : nullptr;
}

TextAttr* TextBlock::displayAttrAt(int i) const {
    const TextChar* textChar = charAt(i);
    if (textChar == nullptr) return nullptr;
    if (textChar->Char == TextChar::kLineBreak && validChar(i + 1)) return attrAt(i + 1);
    return attr(textChar->AttrIndex);
}

int16_t TextBlock::kernAmount(int i) const {
    // The last character has no right-hand neighbour to kern against, so it gets 0 along with
    // indices outside the list.
    if (i < 0 || i >= charCount() - 1) return 0;
    const TextAttr* a = attrAt(i);
    const TextAttr* b = attrAt(i + 1);
    // The pair table is read from the left character's attribute, so characters whose attributes
    // differ in Index get no kerning.
    if (a == nullptr || b == nullptr || a->Index != b->Index) return 0;
    const uint32_t first = chars_[static_cast<size_t>(i)]->Char;
    const uint32_t second = chars_[static_cast<size_t>(i) + 1]->Char;
    for (const KernPair& pair : a->kernPairs) {
        if (pair.first == first && pair.second == second) return pair.amount;
    }
    return 0;
}

int TextBlock::countBlankChars() const {
    return static_cast<int>(
        std::count_if(chars_.begin(), chars_.end(), [](const auto& c) { return c->isBlank(); }));
}

int TextBlock::countVisibleChars() const {
    return charCount() - countBlankChars();
}

bool TextBlock::isBlank() const {
    return countVisibleChars() == 0;
}

int TextBlock::commonAlignment() const {
    // Without this return an empty block would leave both flags true and report left alignment.
    if (chars_.empty()) return 0;
    bool allLeft = true;
    bool allRight = true;
    for (int i = 0; i < charCount(); ++i) {
        const TextAttr* a = attrAt(i);
        // -1 matches neither tested value, so a single character without an attribute makes the
        // result 0.
        const int alignment = a != nullptr ? a->Alignment : -1;
        allLeft = allLeft && alignment == 0;
        allRight = allRight && alignment == 2;
    }
    if (allLeft) return 1;
    if (allRight) return 2;
    return 0;
}

// Both bounds are inclusive. In "ab cd", i = 3 gives 3 and 4, while i = 2, the blank itself, gives
// 0 and 1, the word to its left. The backward scan starts at i - 1, so a blank at i does not
// become its own start.
void TextBlock::wordBounds(int i, int* first, int* last) const {
    const int count = charCount();
    auto blank = [this](int k) { return chars_[static_cast<size_t>(k)]->isBlank(); };
    int end = count;
    for (int k = std::max(i, 0); k < count; ++k) {
        if (blank(k)) {
            end = k - 1;
            break;
        }
    }
    int start = -1;
    for (int k = std::min(i - 1, count - 1); k >= 0; --k) {
        if (blank(k)) {
            start = k + 1;
            break;
        }
    }
    // Keeps both results at 0 for an empty block, so callers cannot tell it from a one-character
    // block by the bounds alone.
    const int top = std::max(count - 1, 0);
    if (last != nullptr) *last = std::clamp(end, 0, top);
    if (first != nullptr) *first = std::clamp(start, 0, top);
}

// Unlike wordBounds, the end is exclusive: it is the index of the closing break, or the character
// count on the last line. With a break at index 2 of five characters, i = 1 or 2 gives 0 and 2,
// and i = 4 gives 3 and 5. Soft wraps and kLineFeed do not end a line here.
void TextBlock::lineBounds(int i, int* first, int* end) const {
    const int count = charCount();
    auto isBreak = [this](int k) {
        return chars_[static_cast<size_t>(k)]->Char == TextChar::kLineBreak;
    };
    int stop = count;
    for (int k = std::max(i, 0); k < count; ++k) {
        if (isBreak(k)) {
            stop = k;
            break;
        }
    }
    int start = -1;
    for (int k = std::min(i - 1, count - 1); k >= 0; --k) {
        if (isBreak(k)) {
            start = k + 1;
            break;
        }
    }
    if (end != nullptr) *end = std::clamp(stop, 0, count);
    if (first != nullptr) *first = std::clamp(start, 0, count);
}

void TextBlock::plainText(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) return;
    if (size < 2) {
        buffer[0] = 0;
        return;
    }
    int written = 0;
    // Index of the line record expected to start next. With "abcd" and lines starting at 0 and 2,
    // it becomes 1 after 'a', matches at k = 2 and yields "ab", a carriage return, "cd".
    int lineIndex = 0;
    const int room = size - 1;
    for (int k = 0; k < charCount() && written < room; ++k) {
        const uint32_t code = chars_[static_cast<size_t>(k)]->Char;
        if (code == TextChar::kLineBreak || code == TextChar::kLineFeed) {
            buffer[written++] = '\r';
            // Steps past the record of the line that follows the hard break, so its first
            // character does not add a second carriage return.
            ++lineIndex;
        } else {
            // A line record starting here is a soft wrap.
            if (k != 0 && lineIndex < lineCount() &&
                lines_[static_cast<size_t>(lineIndex)].LineCharStart == k) {
                buffer[written++] = '\r';
                ++lineIndex;
                // The wrap has used a byte, so the room is checked again to keep the last byte for
                // the terminator.
                if (written >= room) break;
            }
            buffer[written++] = static_cast<char>(code & 0xFF);
        }
        // Line 0 starts at character 0.
        if (k == 0) ++lineIndex;
    }
    buffer[written] = 0;
}

std::string TextBlock::lastFontName() const {
    return fonts_.empty() ? std::string() : fonts_.back()->fontName;
}

// --- editing ---

TextAttr* TextBlock::attrBefore(int p) const {
    // At the start of a line the break's own attribute is passed over for that of the character at
    // p. A break that ends the text has no follower and answers with its own.
    const TextChar* before = charAt(p - 1);
    if (before == nullptr) return nullptr;
    if (before->Char == TextChar::kLineBreak && p < charCount()) return attrAt(p);
    return attr(before->AttrIndex);
}

TextAttr* TextBlock::attrShownAt(int p) const {
    return displayAttrAt(p);
}

// Stops at the first character with another index, so later characters that reuse the index stay
// on the old attribute. The end must not exceed the character count, because the loop indexes
// chars_ directly.
void TextBlock::splitRun(const TextAttr& source, int from, int end, int32_t index) {
    auto copy = std::make_unique<TextAttr>();
    copy->copyFrom(source);
    attrs_.push_back(std::move(copy));
    const auto newIndex = static_cast<int32_t>(attrs_.size() - 1);
    for (int k = from; k < end && chars_[static_cast<size_t>(k)]->AttrIndex == index; ++k)
        chars_[static_cast<size_t>(k)]->AttrIndex = newIndex;
}

void TextBlock::insertChar(int position, uint32_t code, const TextAttr& wanted, bool forceNewAttr) {
    const int p = position;
    if (p < 0 || p > charCount()) return;
    auto fresh = std::make_unique<TextChar>(code);
    // Both neighbours are looked up before anything is inserted, so p still names the character
    // that will follow the new one.
    TextAttr* prev = attrBefore(p);
    TextAttr* next = attrShownAt(p);
    bool placed = false;
    if (!forceNewAttr) {
        if (prev != nullptr && TextAttr::equals(*prev, wanted)) {
            // The index of the character whose attribute prev is: after a line break that is
            // the character at p, not the break.
            const TextChar* before = chars_[static_cast<size_t>(p) - 1].get();
            fresh->AttrIndex = attr(before->AttrIndex) == prev
                                   ? before->AttrIndex
                                   : chars_[static_cast<size_t>(p)]->AttrIndex;
            placed = true;
        } else if (next != nullptr && TextAttr::equals(*next, wanted)) {
            fresh->AttrIndex = chars_[static_cast<size_t>(p)]->AttrIndex;
            placed = true;
        }
    }
    if (!placed) {
        auto copy = std::make_unique<TextAttr>();
        copy->copyFrom(wanted);
        attrs_.push_back(std::move(copy));
        // Must be taken before splitRun, which appends another attribute. Inserting a differing
        // character at 2 into four characters on attribute 0 gives the indices 0 0 1 2 2.
        fresh->AttrIndex = static_cast<int32_t>(attrs_.size() - 1);
        // Inside one run: the part after the new character gets a run of its own.
        if (prev != nullptr && prev == next)
            splitRun(*prev, p, charCount(), chars_[static_cast<size_t>(p) - 1]->AttrIndex);
    }
    // Comes last because splitRun and the lookups above work with positions from before the
    // insertion.
    chars_.insert(chars_.begin() + p, std::move(fresh));
}

void TextBlock::removeChars(int first, int count) {
    // The range is clipped, not rejected: first = -2 with count = 5 removes characters 0 to 2.
    const int from = std::max(first, 0);
    const int to = std::min(first + count, charCount());  // one past the last removed
    if (count <= 0 || from >= to) return;
    chars_.erase(chars_.begin() + from, chars_.begin() + to);
    purgeUnusedAttrs();
}

void TextBlock::removeCharBefore(int position) {
    if (position < 1 || position > charCount()) return;
    chars_.erase(chars_.begin() + (position - 1));
    purgeUnusedAttrs();
}

// Gives the range an attribute its neighbours do not share, so it can be changed alone. For six
// characters on attribute 0, first = 2 and count = 2 gives 0 0 1 1 0 0; the second test then finds
// differing attributes and splits nothing. With first = 0, the tail is moved to the new attribute
// instead.
void TextBlock::isolateAttrRuns(int first, int count) {
    const int f = first;
    const int e = first + count;
    if (f > 0 && f < charCount()) {
        TextAttr* before = attrBefore(f);
        if (before != nullptr && before == attrShownAt(f))
            splitRun(*before, f, e, chars_[static_cast<size_t>(f)]->AttrIndex);
    }
    if (e > 0 && e < charCount()) {
        TextAttr* before = attrBefore(e);
        if (before != nullptr && before == attrShownAt(e))
            splitRun(*before, e, charCount(), chars_[static_cast<size_t>(e)]->AttrIndex);
    }
}

void TextBlock::purgeUnusedAttrs() {
    std::vector<bool> used(attrs_.size(), false);
    size_t unmarked = attrs_.size();
    for (const auto& textChar : chars_) {
        if (unmarked == 0) break;
        const int32_t index = textChar->AttrIndex;
        // Indices that name no attribute are skipped, as they keep nothing in use.
        if (index < 0 || index >= attrCount() || used[static_cast<size_t>(index)]) continue;
        used[static_cast<size_t>(index)] = true;
        --unmarked;
    }
    // Going downwards keeps the flags in used aligned with the entries still to be visited.
    for (int a = attrCount() - 1; a >= 0; --a) {
        if (used[static_cast<size_t>(a)]) continue;
        attrs_.erase(attrs_.begin() + a);
        for (auto& textChar : chars_) {
            // Closes the gap left by the erased entry. With three attributes of which 1 is unused,
            // characters on 2 move to 1 and those on 0 stay.
            if (textChar->AttrIndex >= a) --textChar->AttrIndex;
        }
    }
}
