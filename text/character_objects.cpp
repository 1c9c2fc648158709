/*
 * Names the objects that make up a text block's characters, finds them in the scene, and walks
 * them by paragraph, line or word. The tie is the object's face profile, which records the block
 * and the character index, so most functions start from characterFace. The three group walks share
 * groupStart, which collects the block's objects again on a call and resumes after the last object
 * of the group passed in. No position is kept between calls: a caller loops by handing the same
 * vector back until the result is false.
 */
#include "text/character_objects.h"

#include <cstdio>
#include <cstring>

#include "objects/object_x.h"
#include "objects/profile_t.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "text/text_block.h"
#include "text/text_char.h"

namespace character_objects_detail {

// Both casts accept a null pointer and give null, so callers may pass a null member, a member of
// another kind, or an object without a face profile.
ProfileT* characterFace(SceneMember* member) {
    auto* object = dynamic_cast<ObjectX*>(member);
    if (object == nullptr) return nullptr;
    return dynamic_cast<ProfileT*>(object->faceProfile());
}

// The longest name a character object is given: a member name with room left for the number
// that makes it free, so the number never eats into the suffix.
constexpr size_t kMaxName = Scene::kNameBufferSize - 1 - 8;

// stem + suffix, the stem cut (at a character boundary) so that the whole fits a member name.
std::string boundedName(const std::string& stem, const char* suffix) {
    // Lengths here are bytes, not characters. With the suffix " Char" (5 bytes) the stem may keep
    // kMaxName - 5 bytes. If the first byte cut off is a UTF-8 continuation byte, as A9 in the
    // pair C3 A9, keep steps back so that C3 goes too.
    const size_t suffixLength = std::strlen(suffix);
    size_t keep = stem.size();
    if (keep + suffixLength > kMaxName) {
        keep = kMaxName > suffixLength ? kMaxName - suffixLength : 0;
        // Never leave half of a multi-byte character.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return stem.substr(0, keep) + suffix;
}

// The name is made unique in place, in a buffer of the scene's own name size; a block outside a
// scene gets the candidate as it is.
std::string madeFree(Scene* scene, const std::string& candidate) {
    char buffer[Scene::kNameBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", candidate.c_str());
    if (scene != nullptr) scene->makeUniqueName(nullptr, buffer);
    return buffer;
}

// ok stays false when there is no next group: the block has no objects, the previous group ended
// with the last one, or its last object was not found.
struct GroupStart {
    std::vector<ObjectX*> all;
    size_t start = 0;
    bool ok = false;
};

// The common start of the group walks: the objects of the block and where the next group
// begins.
GroupStart groupStart(const TextBlock& block, const std::vector<ObjectX*>& group) {
    GroupStart g;
    collectCharObjects(block, g.all);
    if (!group.empty()) {
        size_t at = 0;
        // Only the last object of the previous group matters; the others are not looked at.
        while (at < g.all.size() && g.all[at] != group.back())
            ++at;
        if (at >= g.all.size()) return g;
        g.start = at + 1;
    }
    g.ok = g.start < g.all.size();
    return g;
}

int charIndexOf(ObjectX* object) {
    ProfileT* face = characterFace(object);
    return face != nullptr ? face->charIndex() : -1;
}

// Zero stands for an index outside the text, so callers can compare codes without a range check of
// their own.
uint32_t codeAt(const TextBlock& block, int i) {
    const TextChar* c = block.charAt(i);
    return c != nullptr ? c->Char : 0;
}

// Both ends are included, and a range with first above last holds no break.
bool lineBreakAmong(const TextBlock& block, int first, int last) {
    for (int i = first; i <= last; ++i) {
        if (codeAt(block, i) == TextChar::kLineBreak) return true;
    }
    return false;
}

}  // namespace character_objects_detail

bool isTextCharacterObject(SceneMember* member, TextBlock** blockOut) {
    ProfileT* face = character_objects_detail::characterFace(member);
    if (face == nullptr) return false;
    // blockOut is written only on success; after a false result it still holds what the caller put
    // there.
    if (blockOut != nullptr) *blockOut = dynamic_cast<TextBlock*>(face->textBlock());
    return true;
}

TextBlock* textBlockOfObject(SceneMember* member) {
    if (member == nullptr) return nullptr;
    if (isTextBlockNull(member)) {
        Scene* scene = member->scene();
        if (scene == nullptr) return nullptr;
        return dynamic_cast<TextBlock*>(scene->findTextBlockByOfficialName(member->name()));
    }
    TextBlock* block = nullptr;
    return isTextCharacterObject(member, &block) ? block : nullptr;
}

int charIndexOfObject(SceneMember* member) {
    ProfileT* face = character_objects_detail::characterFace(member);
    return face != nullptr ? face->charIndex() : -1;
}

bool charObjectName(const TextBlock& block, uint32_t code, std::string& name, bool rename) {
    using namespace character_objects_detail;
    enum class Kind { Placeholder, Char, Space, Quote, Letter };
    // Done before the candidate is built, so a backslash and a slash lead to the same name.
    if (code == '\\') code = '/';
    const std::string stem = block.officialName(true);
    Kind kind = Kind::Letter;
    std::string candidate;
    if (block.isEmptyPlaceholder()) {
        kind = Kind::Placeholder;
        candidate = boundedName(stem, " Empty Placeholder");
    } else if (code < 32 || code > 126) {
        kind = Kind::Char;
        candidate = boundedName(stem, " Char");
    } else if (code == 32) {
        kind = Kind::Space;
        candidate = boundedName(stem, " space");
    } else if (code == '"') {
        kind = Kind::Quote;
        candidate = boundedName(stem, " ''");
    } else {
        const char suffix[3] = {' ', static_cast<char>(code), 0};
        candidate = boundedName(stem, suffix);
    }
    // A prefix test rather than equality, so an object that was numbered to make its name free
    // keeps it: the candidate "Title A" accepts an existing "Title A2".
    if (name.compare(0, candidate.size(), candidate) == 0) return false;

    Scene* scene = block.scene();
    switch (kind) {
        case Kind::Space:
            name = madeFree(scene, candidate);
            break;
        case Kind::Char:
        case Kind::Placeholder:
            if (rename) name = madeFree(scene, candidate);
            break;
        case Kind::Quote:
        case Kind::Letter: {
            NameTable* table = scene != nullptr ? scene->nameTable() : nullptr;
            const bool taken = table != nullptr && table->contains(candidate.c_str(), false, true);
            name = rename && taken ? madeFree(scene, candidate) : candidate;
            break;
        }
    }
    return true;
}

// Appends to out without emptying it, so a caller that wants just this block's objects passes an
// empty vector. A block outside a scene adds nothing and still gives true.
bool collectCharObjects(const TextBlock& block, std::vector<ObjectX*>& out) {
    Scene* scene = block.scene();
    if (scene == nullptr) return true;
    const int count = scene->objectCount();
    for (int i = 0; i < count; ++i) {
        auto* object = dynamic_cast<ObjectX*>(scene->object(i));
        ProfileT* face = character_objects_detail::characterFace(object);
        if (face != nullptr && face->textBlock() == &block) out.push_back(object);
    }
    return true;
}

// Line breaks may or may not have objects, and both cases end the group. For "ab", two breaks and
// "cd" with objects at 0, 1, 4 and 5, the walk takes 0 and 1, expects 2, meets 4, finds a break
// among 2 to 3 and stops. Where a break does have an object, it stays with the paragraph it ends,
// and the next other character starts a new group.
bool nextParagraphGroup(const TextBlock& block, std::vector<ObjectX*>& group) {
    using namespace character_objects_detail;
    GroupStart g = groupStart(block, group);
    group.clear();
    if (!g.ok) return false;
    int expected = charIndexOf(g.all[g.start]);
    bool breakNoted = false;
    for (size_t k = g.start; k < g.all.size(); ++k) {
        const int ci = charIndexOf(g.all[k]);
        // A line break without an object between the last object and this one.
        if (ci > expected && lineBreakAmong(block, expected, ci - 1)) break;
        if (codeAt(block, ci) == TextChar::kLineBreak) {
            breakNoted = true;
        } else if (breakNoted) {
            break;
        }
        group.push_back(g.all[k]);
        // Counts objects, not characters, so it lags after a character that has no object, such as
        // a space. The range checked next then merely covers some characters already passed.
        ++expected;
    }
    return true;
}

bool nextLineGroup(const TextBlock& block, std::vector<ObjectX*>& group) {
    using namespace character_objects_detail;
    GroupStart g = groupStart(block, group);
    group.clear();
    if (!g.ok) return false;
    // The first object is taken without the line-start test, because it usually starts a line
    // itself and would stop the walk at once. With lines starting at 0 and 5, a walk from 3 takes
    // 3 and 4 and stops at 5.
    group.push_back(g.all[g.start]);
    for (size_t k = g.start + 1; k < g.all.size(); ++k) {
        const int ci = charIndexOf(g.all[k]);
        bool lineStart = false;
        for (int l = 0; l < block.lineCount() && !lineStart; ++l)
            lineStart = block.line(l).LineCharStart == ci;
        if (lineStart) break;
        group.push_back(g.all[k]);
    }
    return true;
}

// A word keeps the blanks that follow it when they have objects. For "ab cd" with five objects the
// groups are 0 to 2 and 3 to 4; if the space has none, the walk expects 2, meets 3 and ends the
// word there.
bool nextWordGroup(const TextBlock& block, std::vector<ObjectX*>& group) {
    using namespace character_objects_detail;
    GroupStart g = groupStart(block, group);
    group.clear();
    if (!g.ok) return false;
    int expected = charIndexOf(g.all[g.start]);
    bool blankNoted = false;
    for (size_t k = g.start; k < g.all.size(); ++k) {
        const int ci = charIndexOf(g.all[k]);
        // A character without an object lies between.
        if (ci > expected) break;
        if (TextChar::isBlank(codeAt(block, ci))) {
            blankNoted = true;
        } else if (blankNoted) {
            break;
        }
        group.push_back(g.all[k]);
        ++expected;
    }
    return true;
}
