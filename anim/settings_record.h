#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CommandEnabler;
class CommandIO;

// The rules the settings records nested in a segment (pose settings, sequence parameters) share
// for their saved form: ids saved by name, on/off flags, whole numbers, the animVersion line and
// the closing line.

struct NamedRecordId {
    int32_t id;
    const char* name;
};

// The name of id in the table, or null.
template <size_t N>
const char* recordIdName(const NamedRecordId (&table)[N], int32_t id) {
    for (const NamedRecordId& entry : table)
        if (entry.id == id) return entry.name;
    return nullptr;
}

// The entry of the table with exactly this name, or null.
template <size_t N>
const NamedRecordId* recordIdNamed(const NamedRecordId (&table)[N], const char* name) {
    for (const NamedRecordId& entry : table)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// An on/off value (a number or a word) into a flag; -1, flag unchanged, when there is none.
int readSettingsFlag(CommandIO* io, bool* flag);
// An on/off value as a whole number; -1, value unchanged, when there is none.
int readSettingsInt(CommandIO* io, int32_t* out);
// The animVersion line: a version newer than this program reads is refused with the alert.
int readSettingsVersion(CommandIO* io, CommandEnabler* record);
// The same, the alert's text after the prefix (the path actions start it on a new line).
int readSettingsVersionPrefixed(CommandIO* io, const char* prefix);
// The closing line: "end" with the record's own class name leaves the record; any other name is
// refused.
int readSettingsEnd(CommandIO* io, CommandEnabler* record);
