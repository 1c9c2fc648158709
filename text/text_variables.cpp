/*
 * Finds the "<<" and ">>" pairs in a block's characters, either to mark the variables or to
 * rebuild an object block from its editor block with field texts in their place. The rebuild
 * copies the editor block's content, empties the object block and appends characters one at a time
 * while a small state machine reads the editor text. On the way each editor character's OrigIndex
 * is set to the position of its object character, or to kVariableOrigIndex inside a variable.
 */
#include "text/text_variables.h"

#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_char.h"

namespace text_variables_detail {

// A missing character at either position counts as no pair, so markVariables can ask at the last
// character too.
bool isPair(const TextBlock& block, int i, uint32_t code) {
    const TextChar* a = block.charAt(i);
    const TextChar* b = block.charAt(i + 1);
    return a != nullptr && b != nullptr && a->Char == code && b->Char == code;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The field a variable's number text selects (counted from 1): leading blanks skipped, digits
// read up to the first other character; -1 when it does not start with a digit. Large numbers
// saturate, so any row count compares correctly.
long long fieldNumber(const std::u16string& number) {
    // For example, " 12a" gives 12, while "a1" and an empty text give -1.
    size_t k = 0;
    while (k < number.size() && TextChar::isBlank(static_cast<uint16_t>(number[k])))
        ++k;
    if (k == number.size() || !isDigit(number[k])) return -1;
    long long n = 0;
    for (; k < number.size() && isDigit(number[k]); ++k) {
        n = n * 10 + (number[k] - u'0');
        // Stopping here keeps n far below the limit of long long, however many digits follow.
        if (n > 1000000000) return n;
    }
    return n;
}

}  // namespace text_variables_detail

// In "a<<1>>b" the characters at 1 to 5 are marked, and those at 0 and 6 are cleared.
bool markVariables(TextBlock& block) {
    using text_variables_detail::isPair;
    bool found = false;
    bool inside = false;
    const int n = block.charCount();
    for (int i = 0; i < n; ++i) {
        TextChar* c = block.charAt(i);
        c->marked = false;
        if (!inside) {
            if (!isPair(block, i, '<')) continue;
            c->marked = true;
            // Stepping over the second "<" keeps it from opening another pair: in "<<<" the third
            // one is already text of the variable.
            block.charAt(++i)->marked = true;
            inside = true;
            found = true;
        } else {
            c->marked = true;
            if (!isPair(block, i, '>')) continue;
            block.charAt(++i)->marked = true;
            inside = false;
        }
    }
    return found;
}

bool substituteVariables(TextBlock& block, const std::vector<std::u16string>& fields,
                         std::u16string& pending) {
    using namespace text_variables_detail;
    TextBlock* editor = block.editorTextBlock();
    // An editor block that is the block itself is refused, since emptying the block would destroy
    // the text being read.
    if (editor == nullptr || editor == &block) return false;
    // Held by value across the copy and set again on both blocks, so both end up with this block's
    // name.
    const std::string official = block.officialName(false);
    const bool hasFields = !fields.empty();

    editor->setOrigin(block.origin());
    block.copyContentAndFonts(*editor);
    block.setOfficialName(official.c_str());
    editor->setOfficialName(official.c_str());
    // The attributes are taken from the editor block below: this block's own were copied from
    // them in the same order, and removing the characters may drop them.
    block.removeChars(0, block.charCount());

    TextAttr working;
    std::u16string number;
    std::u16string literal;
    block.setHasVariables(false);
    block.setEmptyPlaceholder(false);
    bool inVariable = false;
    bool colonSeen = false;

    // When the editor block has no attribute at that index, the working one keeps its last value.
    auto takeAttr = [&](const TextChar& from) {
        if (const TextAttr* a = editor->attr(from.AttrIndex)) working.copyFrom(*a);
    };
    auto place = [&](uint32_t code) {
        block.insertChar(block.charCount(), code, working, false);
        return block.charAt(block.charCount() - 1);
    };
    auto placeAll = [&](const std::u16string& text) {
        for (char16_t c : text)
            place(static_cast<uint16_t>(c));
    };

    const int count = editor->charCount();
    for (int i = 0; i < count; ++i) {
        TextChar* e = editor->charAt(i);
        const bool last = i == count - 1;
        if (!hasFields) {
            takeAttr(*e);
            TextChar* c = place(e->Char);
            if (c == nullptr) continue;
            // The copy below would bring the editor block's attribute index, which need not fit
            // this block's own list, so the index given at insertion is put back.
            const int32_t attrIndex = c->AttrIndex;
            c->copy(*e);
            c->AttrIndex = attrIndex;
            e->OrigIndex = block.charCount() - 1;
            continue;
        }
        if (!last && isPair(*editor, i, '<')) {
            // A new "<<" before the old variable closed turns the old one into plain text, still
            // in its own attribute: "<<1<<2>>" places "<<1" and then the second field.
            if (inVariable) placeAll(literal);
            block.setHasVariables(true);
            inVariable = true;
            colonSeen = false;
            number.clear();
            literal = u"<<";
            // The attribute of the first "<" is used for the whole replacement, whatever the
            // characters inside the variable carry.
            takeAttr(*e);
            e->OrigIndex = kVariableOrigIndex;
            editor->charAt(++i)->OrigIndex = kVariableOrigIndex;
            continue;
        }
        if (!inVariable) {
            takeAttr(*e);
            TextChar* c = place(e->Char);
            if (c == nullptr) continue;
            c->CharPosX = e->CharPosX;
            c->CharPosY = e->CharPosY;
            c->ProfileOffset = e->ProfileOffset;
            c->ProfileScale = e->ProfileScale;
            c->OrigIndex = -1;
            e->OrigIndex = block.charCount() - 1;
            continue;
        }
        if (!last && isPair(*editor, i, '>')) {
            inVariable = false;
            colonSeen = false;
            const long long n = fieldNumber(number);
            if (n >= 0) {
                // A number without a field, 0 or above the row's count, places nothing. With three
                // fields, "<<2:Name>>" gives the second and "<<4>>" vanishes.
                if (n >= 1 && n <= static_cast<long long>(fields.size()))
                    placeAll(fields[static_cast<size_t>(n - 1)]);
            } else {
                // Not a number: the variable stays as typed.
                literal += u">>";
                placeAll(literal);
            }
            e->OrigIndex = kVariableOrigIndex;
            editor->charAt(++i)->OrigIndex = kVariableOrigIndex;
            continue;
        }
        // Only the first colon ends the number; the label, with any further colons, is kept just
        // for the literal text.
        if (!colonSeen && e->Char == ':') {
            colonSeen = true;
            literal += u':';
        } else {
            literal += static_cast<char16_t>(e->Char);
            if (!colonSeen) number += static_cast<char16_t>(e->Char);
        }
        e->OrigIndex = kVariableOrigIndex;
    }

    bool closed = true;
    if (inVariable) {
        // pending is written only here, so it keeps its old content both on success and when there
        // is no editor block.
        pending = literal;
        closed = false;
    }
    // When variables leave no characters at all, as "<<5>>" does with two fields, a flagged space
    // in the variable's attribute keeps the block from being empty. A text that was empty from the
    // start stays empty.
    if (block.charCount() == 0 && block.hasVariables()) {
        block.insertChar(0, TextChar::kSpace, working, false);
        block.setEmptyPlaceholder(true);
    }
    return closed;
}
