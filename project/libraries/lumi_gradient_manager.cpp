/*
 * Writes and reads the gradient editor's unit as a version line followed by an object block. On
 * reading, readBegin pushes the existing unit on the CommandIO's stack and creates none, so
 * setUnit must come before a read.
 */
#include "project/libraries/lumi_gradient_manager.h"

#include <cstring>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "materials/shaders/gradient_unit.h"

LumiGradientManager::LumiGradientManager() {
    registerCommand("Version", readVersion);
    registerCommand("begin", readBegin);
}

NameTable& LumiGradientManager::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int LumiGradientManager::writeCommands(CommandIO* io) {
    int result = io->printLine("Version \"%s\"\n", kVersion);
    if (unit_ != nullptr && unit_->writeObject(io) != 0) result = -1;
    return result != 0 || io->writeFailed() ? -1 : 0;
}

// The match is exact: an older version string is refused with the same message and -2 as a newer
// one, and so is a token that cannot be read.
int LumiGradientManager::readVersion(CommandIO* io, CommandEnabler*) {
    char text[256];
    if (io->readToken(text, sizeof text) == 0 && std::strcmp(text, kVersion) == 0) return 0;
    alertMessage(
        "\rFile version error. This file may have been created with a newer version of the "
        "software.");
    return -2;
}

int LumiGradientManager::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* manager = static_cast<LumiGradientManager*>(self);
    char name[64];
    if (io->readToken(name, sizeof name) != 0 || manager->unit_ == nullptr) return -1;
    if (std::strcmp(name, "GradientUnit") != 0)
        return io->failWith(CommandMessage::unknownClass, name);
    io->pushObject(manager->unit_);
    return 0;
}
