/*
 * Runs one keyword command against an object and writes an object back as a begin/end block.
 * Handlers sit in the class's name table as untyped pointers, and processCommand casts them back
 * before the call. The stream carries the shared state: value failures, the current keyword and
 * the object stack, while messages go to the global commandErrorText.
 */
#include "core/command_enabler.h"

#include <cstring>
#include <string>

#include "core/command_io.h"

namespace command_enabler_detail {

// Stops a damaged text from spinning on unknown tokens.
constexpr int kMaxSkippedTokens = 100;

int writeBlock(CommandEnabler* object, CommandIO* io, bool indexed, int n) {
    const char* name = object->className();
    if (indexed) {
        io->printLine("begin %s %d\n", name, n);
    } else {
        io->printLine("begin %s\n", name);
    }
    // While the object is on the stack, topObject() answers it to whatever writeCommands calls;
    // the pop follows even a failed result, keeping the stack balanced.
    io->pushObject(object);
    int r = object->writeCommands(io);
    io->popObject();
    io->printLine("end %s\n", name);
    // A stream failure replaces only a 0, so the object's own failure code survives.
    if (r == 0 && io->writeFailed()) r = -1;
    return r;
}

}  // namespace command_enabler_detail

int CommandEnabler::processCommand(CommandIO* io) {
    commandErrorText[0] = 0;
    NameTable& table = commandTable();
    char token[CommandIO::kTokenMax];
    token[0] = 0;
    for (int i = 0; i < command_enabler_detail::kMaxSkippedTokens; ++i) {
        int r = io->readToken(token, CommandIO::kTokenMax);
        // Input that runs out gives 0; only the end marker gives -3, which stops the load loop.
        if (r == -3) return 0;
        if (r == 0 && std::strcmp(token, kEndOfStream) == 0) return -3;
        if (r == 0) {
            // Lock-free lookup: dispatch must not take the names' lock per token.
            NameEntry* entry = table.find(token);
            if (entry != nullptr && entry->value != nullptr) {
                auto handler = reinterpret_cast<CommandHandler>(entry->value);
                io->setCurrentKeyword(token);
                // Drops a failure left by earlier reads, so the check below sees only this
                // handler's.
                io->takeValueFailure(nullptr);
                int result = handler(io, this);
                std::string unread;
                const bool valueFailed = io->takeValueFailure(&unread);
                // failWith and countRecords set this flag after writing their own message, which
                // the general one would overwrite.
                if (result == -1 && !io->takeHandlerFailure()) {
                    setCommandError(CommandMessage::handlerFailed, token, className(),
                                    io->bytePosition());
                } else if (result != -1 && valueFailed && commandErrorText[0] == 0) {
                    // The handler kept its field (or a fallback) past a value it could not
                    // read: the load goes on, and says so.
                    io->warnUnreadableValue(unread.c_str());
                }
                return result;
            }
        }
        // Names only the first skipped token: with tokens x, y and then a known keyword, the
        // warning keeps x.
        if (commandErrorText[0] == 0) {
            setCommandError(CommandMessage::recovering, token, className(), io->bytePosition());
        }
    }
    setCommandError(CommandMessage::unknownCommand, token, className(), io->bytePosition());
    return -1;
}

int CommandEnabler::registerCommand(const char* keyword, CommandHandler handler) {
    commandTable().intern(keyword, reinterpret_cast<void*>(handler));
    return 0;
}

int CommandEnabler::writeObject(CommandIO* io) {
    return command_enabler_detail::writeBlock(this, io, false, 0);
}

int CommandEnabler::writeIndexedObject(CommandIO* io, int n) {
    return command_enabler_detail::writeBlock(this, io, true, n);
}
