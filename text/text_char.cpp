#include "text/text_char.h"

#include <cstring>

#include "core/command_io.h"

namespace text_char_detail {

TextChar* self(CommandEnabler* object) {
    return static_cast<TextChar*>(object);
}

int readChar(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Only the low 16 bits make a character code.
    self(object)->Char = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
    return 0;
}

int readAttrIndex(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->AttrIndex = value;
    return 0;
}

int readOrigIndex(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->OrigIndex = value;
    return 0;
}

int readCharPosX(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->CharPosX);
}
int readCharPosY(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->CharPosY);
}
int readCharWidth(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->CharWidth);
}
int readCharBaseY(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->CharBaseY);
}
int readCharBaseShift(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->CharBaseShift);
}

int readVector(CommandIO* io, Vector3& to) {
    double v[3] = {to.x, to.y, to.z};
    const int result = io->readVector3(v);
    if (result != 0) return -1;
    to = Vector3{v[0], v[1], v[2]};
    return 0;
}
int readProfileOffset(CommandIO* io, CommandEnabler* object) {
    return readVector(io, self(object)->ProfileOffset);
}
int readProfileScale(CommandIO* io, CommandEnabler* object) {
    return readVector(io, self(object)->ProfileScale);
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

}  // namespace text_char_detail

TextChar::TextChar() {
    registerCommands();
}

TextChar::TextChar(uint16_t code) : Char(code) {
    registerCommands();
}

TextChar::TextChar(const TextChar& other) : CommandEnabler(other) {
    registerCommands();
    copy(other);
}

TextChar& TextChar::operator=(const TextChar& other) {
    if (this != &other) copy(other);
    return *this;
}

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
    using namespace text_char_detail;
    registerCommand("Char", readChar);
    registerCommand("AttrIndex", readAttrIndex);
    registerCommand("CharPosX", readCharPosX);
    registerCommand("CharPosY", readCharPosY);
    registerCommand("CharWidth", readCharWidth);
    registerCommand("CharBaseY", readCharBaseY);
    registerCommand("CharBaseShift", readCharBaseShift);
    registerCommand("CharBaseY", readCharBaseY);
    registerCommand("OrigIndex", readOrigIndex);
    registerCommand("ProfileOffset", readProfileOffset);
    registerCommand("ProfileScale", readProfileScale);
    registerCommand("end", readEnd);
}

int TextChar::writeCommands(CommandIO* io) {
    io->printLine("Char %d\n", static_cast<int>(Char));
    io->printLine("AttrIndex %d\n", AttrIndex);
    io->printLine("CharPosX %f\n", CharPosX);
    io->printLine("CharPosY %f\n", CharPosY);
    io->printLine("CharWidth %f\n", CharWidth);
    io->printLine("CharBaseY %f\n", CharBaseY);
    io->printLine("CharBaseShift %f\n", CharBaseShift);
    io->printLine("OrigIndex %d\n", OrigIndex);
    io->printLine("ProfileOffset %g %g %g\n", ProfileOffset.x, ProfileOffset.y, ProfileOffset.z);
    io->printLine("ProfileScale %g %g %g\n", ProfileScale.x, ProfileScale.y, ProfileScale.z);
    return io->writeFailed() ? -1 : 0;
}
