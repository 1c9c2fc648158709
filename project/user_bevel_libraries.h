#pragma once

#include <memory>
#include <string>

class ProfileI;
class SceneX;

// The user's own bevel libraries, which the preferences keep: the edge styles read from the
// Illustrator files of the libraries' "Custom Edges" folder (scene "UserEdgeStyles") and the
// bevels the user drew, kept in the per-user file "Velloran User-Drawn Bevels" (scene
// "UserDrawnBevelsStyles"). The bevel menus and the object manager number their profiles ahead
// of the built-in bevel library. Main thread only.
class UserBevelLibraries {
  public:
    UserBevelLibraries();
    ~UserBevelLibraries();
    UserBevelLibraries(const UserBevelLibraries&) = delete;
    UserBevelLibraries& operator=(const UserBevelLibraries&) = delete;

    // Both start empty.
    SceneX* userEdgeStyles() const { return userEdgeStyles_.get(); }
    SceneX* userDrawnBevels() const { return userDrawnBevels_.get(); }

    // A fresh "UserEdgeStyles" scene filled from every file of the "Custom Edges" folder, in
    // name order; a file that is no readable artwork adds nothing. True.
    bool rescanUserEdgeStyles();
    // Every visible layer of the artwork file becomes a profile of the edge styles scene, its
    // curves normalised.
    void importEdgeStyle(const char* path);
    // The edge style whose source file (name and extension) is fileName, or none.
    ProfileI* findUserEdgeStyle(const char* fileName) const;
    // A fresh "UserDrawnBevelsStyles" scene read from the user-drawn bevels file; a missing file
    // leaves it empty. Each error text of the reading is shown. 0, or the failing command's
    // result.
    int loadUserDrawnBevels();
    // Writes every user-drawn bevel, in order, to the user-drawn bevels file in text form (the
    // program's save mode is left as it was), under a temporary name renamed over the old file
    // once whole. Without bevels the file is written empty, so that a deleted last bevel stays
    // deleted, once these libraries have read or written the file (before that there is nothing
    // they could have deleted, and the file stays as it is). 0, or -1 after telling the user the
    // file could not be written (the bevels stay in memory, the old file as it was).
    int writeUserBevelSettings();
    // Both libraries as the start of the program reads them, once; later calls do nothing.
    void loadOnce();

    // The user-drawn bevels file in the per-user application folder, however long; empty when
    // that folder's own path is too long to be named.
    static std::string userDrawnBevelsPath();

  private:
    std::unique_ptr<SceneX> userEdgeStyles_;
    std::unique_ptr<SceneX> userDrawnBevels_;
    bool loaded_ = false;
    // The user-drawn bevels were read from the file or written to it.
    bool fileKnown_ = false;
};

// The program's libraries.
UserBevelLibraries& userBevelLibraries();
