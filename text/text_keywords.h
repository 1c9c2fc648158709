#pragma once

#include <cstdint>
#include <cstring>

#include "core/command_enabler.h"
#include "core/command_io.h"

// Keyword handlers shared by the text block's saved classes; each stores one public field of T.
namespace text_keywords {

// A real: the stream's result passed through.
template <class T, double T::*Field>
int readDouble(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&(static_cast<T*>(object)->*Field));
}

// An integer ("on" 1, "off" 0, else decimal); a failed read keeps the field.
template <class T, int32_t T::*Field>
int readInt(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<T*>(object)->*Field = value;
    return 0;
}

// "end <class>": leaves the block when the name is the object's own class.
inline int readEnd(CommandIO* io, CommandEnabler* object) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

}  // namespace text_keywords
