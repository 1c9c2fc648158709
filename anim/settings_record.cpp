/*
 * Reads the pieces that nested settings records have in common, returning 0 on success and -1 on
 * failure, and fills the caller's variable only after the value was read.
 */
#include "anim/settings_record.h"

#include <string>

#include "anim/anim_version.h"
#include "core/alert_message.h"
#include "core/command_enabler.h"
#include "core/command_io.h"

int readSettingsFlag(CommandIO* io, bool* flag) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    *flag = value != 0;
    return 0;
}

int readSettingsInt(CommandIO* io, int32_t* out) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    *out = value;
    return 0;
}

int readSettingsVersion(CommandIO* io, CommandEnabler*) {
    return readSettingsVersionPrefixed(io, "");
}

int readSettingsVersionPrefixed(CommandIO* io, const char* prefix) {
    double version = 0.0;
    if (io->readDouble(&version) != 0) return -1;
    if (!isAnimVersionTooNew(version)) return 0;
    alertMessage(
        (std::string(prefix != nullptr ? prefix : "") + kAnimVersionIncompatibleText).c_str());
    return -1;
}

int readSettingsEnd(CommandIO* io, CommandEnabler* record) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, CommandIO::kTokenMax) != 0) return -1;
    // On a mismatch the record stays on the stack, since popObject is reached only once the name
    // has matched; the caller sees just the -1.
    if (std::strcmp(name, record->className()) != 0) return -1;
    io->popObject();
    return 0;
}
