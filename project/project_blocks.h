#pragma once

#include <memory>
#include <string>
#include <vector>

class CommandEnabler;
class CommandIO;
class LumiSceneManager;

// A copy of what a block owner keeps, taken while the current project is set aside for the read
// of another.
class KeptProjectRecords {
  public:
    virtual ~KeptProjectRecords() = default;
    // The copy back in place of what the reads since gave.
    virtual void putBack() = 0;
    // Around the close of the project set aside, once the read is taken: what the copy holds
    // goes with that project, what the read gave stays.
    virtual void beforeClose() {}
    virtual void afterClose() {}
};

// The records that project and "Prefs" files carry in blocks of their own beside the scene
// (camera views, swatch records, the forces, the window layout). The part of the program that
// keeps a kind of record registers itself as the owner of its class name; the scene manager's
// reader hands each such block to its owner and skips, whole, a block whose class has none (the
// swatch libraries register today; the camera views and the window layout once their managers
// exist).
class ProjectBlockOwner {
  public:
    virtual ~ProjectBlockOwner() = default;

    // Reads the block whose "begin" line was just read, up to and with its "end" line, into the
    // record kept for it: 0, or the failing result with the stream's error text set.
    virtual int readBlock(CommandIO& io, LumiSceneManager& manager) = 0;
    // Writes the owner's blocks in the mode of the manager's writer: 0 or -1.
    virtual int writeBlocks(CommandIO& /*io*/, const LumiSceneManager& /*manager*/) { return 0; }
    // Around the reading of a whole file (pairs, nesting as reads do): what an owner keeps for
    // the read's blocks between the two.
    virtual void beginFileRead() {}
    virtual void endFileRead() {}
    // What the owner keeps now, for the current project set aside while another is read (with
    // the startup project and the preferences before it): put back when that read is refused.
    // None when no read changes what the owner keeps.
    virtual std::unique_ptr<KeptProjectRecords> keepRecords() { return nullptr; }

  protected:
    ProjectBlockOwner() = default;
    ProjectBlockOwner(const ProjectBlockOwner&) = default;
    ProjectBlockOwner& operator=(const ProjectBlockOwner&) = default;
};

// The owner of the class's blocks, or none. Main thread.
ProjectBlockOwner* projectBlockOwner(const std::string& className);
// Registers (or, with none, removes) the owner of the class's blocks; not owned.
void registerProjectBlockOwner(const std::string& className, ProjectBlockOwner* owner);

// The copies of what every registered owner keeps (each owner once).
std::vector<std::unique_ptr<KeptProjectRecords>> keepProjectRecords();

// While it lives, a file's reading: every owner registered when it began is told of the
// beginning and then of the end.
class ProjectFileRead {
  public:
    ProjectFileRead();
    ~ProjectFileRead();
    ProjectFileRead(const ProjectFileRead&) = delete;
    ProjectFileRead& operator=(const ProjectFileRead&) = delete;

  private:
    std::vector<ProjectBlockOwner*> owners_;
};

// Reads the block whose "begin" line was just read into the record, up to and with its "end"
// line; a warning of one of its lines is shown as the loader shows the manager's own. Input
// that ends inside the block fails it. 0 or the failing result.
int readRecordBlock(CommandIO& io, CommandEnabler& record);

// Whether the scene manager's reader takes blocks of the class besides the scene's.
bool isProjectRecordClass(const char* className);
// Reads one such block: through its owner, or, for a record nobody keeps, into a record of
// its class that is then released (the block's lines are checked as its class reads them), or,
// for a class whose reader is not part of the program, passed over up to its matching "end"
// line, nested blocks included. A block cut short fails the load. 0 or the failing result.
int readProjectRecordBlock(CommandIO& io, LumiSceneManager& manager, const char* className);
