/*
 * Reads and writes one character of a text as keyword lines. The first character constructed fills
 * a keyword table that the whole class shares, and the readers in it cast the object to TextChar
 * before storing a field, so the table fits TextChar objects only. writeCommands prints the same
 * field keywords, but no "end" line, although the table has a reader for one. Copying goes through
 * copy for both the copy constructor and assignment.
 */
#include "text/text_char.h"

#include "core/command_io.h"
#include "text/text_keywords.h"

namespace text_char_detail {

int readChar(CommandIO* io, CommandEnabler* object) {
    // A failed read returns before Char is touched. A value past 16 bits loses its upper part:
    // 65601 (0x10041) is stored as 65, the letter A.
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Only the low 16 bits make a character code.
    static_cast<TextChar*>(object)->Char = static_cast<uint32_t>(value) & 0xFFFFu;
    return 0;
}

// ProfileOffset and ProfileScale: three reals; a failed read keeps the vector.
template <Vector3 TextChar::*Field>
int readVector(CommandIO* io, CommandEnabler* object) {
    Vector3& to = static_cast<TextChar*>(object)->*Field;
    // The numbers land in a local array first, so a read that fails part-way cannot mix new
    // components with old ones.
    double v[3] = {to.x, to.y, to.z};
    const int result = io->readVector3(v);
    if (result != 0) return -1;
    to = Vector3{v[0], v[1], v[2]};
    return 0;
}

}  // namespace text_char_detail

TextChar::TextChar() {
    registerCommands();
}

TextChar::TextChar(uint32_t code) : Char(code) {
    registerCommands();
}

// The base part is copied here, while marked keeps its default of false because copy leaves it
// out.
TextChar::TextChar(const TextChar& other) : CommandEnabler(other) {
    registerCommands();
    copy(other);
}

// Only copy runs, so the target keeps its own CommandEnabler part as well as its marked flag.
TextChar& TextChar::operator=(const TextChar& other) {
    if (this != &other) copy(other);
    return *this;
}

// The list is kept by hand: a field added to the class is lost in every copy until it is added
// here.
void TextChar::copy(const TextChar& other) {
    const bool keepMarked = marked;
    Char = other.Char;
    AttrIndex = other.AttrIndex;
    OrigIndex = other.OrigIndex;
    changed = other.changed;
    CharPosX = other.CharPosX;
    CharPosY = other.CharPosY;
    ProfileOffset = other.ProfileOffset;
    ProfileScale = other.ProfileScale;
    CharWidth = other.CharWidth;
    for (int i = 0; i < 5; ++i)
        workValues[i] = other.workValues[i];
    CharBaseY = other.CharBaseY;
    CharBaseShift = other.CharBaseShift;
    marked = keepMarked;
}

NameTable& TextChar::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void TextChar::registerCommands() {
    // The keywords and their readers are the class's, in its one table: the first character made
    // registers them, where every character (and every copy of one) hashed them all again.
    static const bool registered = (registerKeywords(), true);
    (void)registered;
}

// Runs once per process, on whichever character comes first, so nothing registered here may depend
// on that object's own values.
void TextChar::registerKeywords() {
    using namespace text_keywords;
    using text_char_detail::readChar;
    using text_char_detail::readVector;
    registerCommand("Char", readChar);
    registerCommand("AttrIndex", readInt<TextChar, &TextChar::AttrIndex>);
    registerCommand("CharPosX", readDouble<TextChar, &TextChar::CharPosX>);
    registerCommand("CharPosY", readDouble<TextChar, &TextChar::CharPosY>);
    registerCommand("CharWidth", readDouble<TextChar, &TextChar::CharWidth>);
    registerCommand("CharBaseY", readDouble<TextChar, &TextChar::CharBaseY>);
    registerCommand("CharBaseShift", readDouble<TextChar, &TextChar::CharBaseShift>);
    registerCommand("OrigIndex", readInt<TextChar, &TextChar::OrigIndex>);
    registerCommand("ProfileOffset", readVector<&TextChar::ProfileOffset>);
    registerCommand("ProfileScale", readVector<&TextChar::ProfileScale>);
    registerCommand("end", readEnd);
}

int TextChar::writeCommands(CommandIO* io) {
    // The field holds 16 bits: a character past them is written as the replacement character.
    io->printLine("Char %d\n", static_cast<int>(Char > 0xFFFF ? 0xFFFDu : Char));
    io->printLine("AttrIndex %d\n", AttrIndex);
    io->printLine("CharPosX %f\n", CharPosX);
    io->printLine("CharPosY %f\n", CharPosY);
    io->printLine("CharWidth %f\n", CharWidth);
    io->printLine("CharBaseY %f\n", CharBaseY);
    io->printLine("CharBaseShift %f\n", CharBaseShift);
    io->printLine("OrigIndex %d\n", OrigIndex);
    io->printLine("ProfileOffset %g %g %g\n", ProfileOffset.x, ProfileOffset.y, ProfileOffset.z);
    io->printLine("ProfileScale %g %g %g\n", ProfileScale.x, ProfileScale.y, ProfileScale.z);
    // Failure is checked once, after all lines have been printed.
    return io->writeFailed() ? -1 : 0;
}
