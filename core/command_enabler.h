#pragma once

#include "core/name_table.h"

class CommandIO;
class CommandEnabler;

// A keyword handler: reads its arguments from io and stores them into object (the class that
// registered it casts the pointer back). 0 for success, -1 for failure; other values are passed
// through unchanged.
using CommandHandler = int (*)(CommandIO* io, CommandEnabler* object);

// Buckets of every keyword table (the animation globals use 4096).
inline constexpr int kCommandTableBuckets = 4093;

// Base of every persistent class: the object writes itself as keyword lines and reads itself back
// by looking each keyword up in its class's keyword table and running the registered handler.
//
// How a class plugs in:
//
//   class Lamp : public Fixture {
//     public:
//       Lamp() { registerLampCommands(); }  // concrete classes only, see below
//       NameTable& commandTable() override { return lampTable(); }
//       const char* className() const override { return "Lamp"; }
//       int writeCommands(CommandIO* io) override {
//           Fixture::writeCommands(io);
//           return io->printLine("power %g\n", power);
//       }
//     protected:
//       // Bases first, so that a keyword registered again here replaces the base's handler.
//       void registerLampCommands() {
//           registerFixtureCommands();
//           registerCommand("power", readPower);
//       }
//     private:
//       static NameTable& lampTable() {
//           static NameTable table(kCommandTableBuckets);
//           return table;
//       }
//       static int readPower(CommandIO* io, CommandEnabler* self) {
//           return io->readDouble(&static_cast<Lamp*>(self)->power);
//       }
//       double power = 60;
//   };
//
// The constructor of a concrete class calls its registration routine: by then the object's
// dynamic type is the class itself, so commandTable() is its own table. An abstract base (whose
// commandTable is still pure while its constructor runs) only provides the routine.
//
// Blocks: a parent's "begin" handler reads the class name, makes the child and pushes it on the
// stack; the child's "end" handler reads the class name and pops when it equals className(),
// otherwise fails without popping. Children are written with writeObject or writeIndexedObject.
// Quoted texts are written through CommandIO::quoted so that they read back unchanged.
class CommandEnabler {
  public:
    virtual ~CommandEnabler() = default;

    // Writes the object's keyword lines (and its children's blocks): 0, or a failure.
    virtual int writeCommands(CommandIO* io) = 0;
    // The class's keyword table: one function-local static NameTable per class.
    virtual NameTable& commandTable() = 0;
    // The class name written after "begin" and "end".
    virtual const char* className() const = 0;

    // Reads and runs one command addressed to this object. Unknown keywords are skipped token by
    // token, up to 100 tokens. 0, -3 for "**EndOfStream**", or the handler's failure, with
    // commandErrorText set.
    int processCommand(CommandIO* io);
    // Adds or replaces the keyword's handler in commandTable(); 0.
    int registerCommand(const char* keyword, CommandHandler handler);
    // "begin <class>", the object's lines one level deeper, "end <class>". The result of
    // writeCommands (the "end" line is written in any case), or -1 when the stream could not write.
    int writeObject(CommandIO* io);
    // The same with "begin <class> <n>".
    int writeIndexedObject(CommandIO* io, int n);

  protected:
    CommandEnabler() = default;
    CommandEnabler(const CommandEnabler&) = default;
    CommandEnabler& operator=(const CommandEnabler&) = default;
};
