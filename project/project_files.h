#pragma once

#include <string>

class LumiSceneManager;

// The startup project "Velloran Lumenbright Startup" in the program's folder.
std::string startupProjectPath();
// The per-user "Prefs" file of this version in the application-data folder.
std::string prefsFilePath();
// The file name a project is saved under: ".vlp" appended when no "." stands among the last
// four characters.
std::string projectSaveName(const std::string& path);

// Reads a project or "Prefs" file into the manager's scenes. With freshScenes the old project
// is closed and new empty scenes made first. A first command that fails gives the not-a-project
// message; later failures and warnings are told in one notice naming the file. A fresh project
// without its main camera "dflt_cam" gets one (a copy of its first camera, or a new one), and the
// notice says so. On success the scene is fixed up
// and purged, and swatches new in the library folders are reported unless noNewSwatchReport
// (they are even then for a project of an older program). With repairMaps the scene's pictures
// are resolved again, missing ones through the picture locator. 0 or -3 on success, -1 when the
// file cannot be opened, else the failing result.
int loadProject(LumiSceneManager& manager, const char* path, bool freshScenes,
                bool noNewSwatchReport, bool repairMaps = false);
// Reads the "Prefs" file into the manager's scenes. A damaged line costs only its setting: the
// reading goes on past it. What it met is told in one notice naming the file, and a damaged file
// is copied beside itself (" (damaged)" added to its name) before anything writes over it; each
// notice of the keyword reader begins with the line it was met on. 0 or -3 when the file was read
// (a damaged one told, with keptDamaged set when its copy was made), -1 when it cannot be opened.
int loadPrefsFile(LumiSceneManager& manager, const char* path, bool* keptDamaged = nullptr);
// The same without the report (unless the project is older).
int loadProject(LumiSceneManager& manager, const char* path, bool freshScenes);

// Writes the project (or, with the manager's writingPrefs, the preferences) as a safe save: the
// old file is replaced only when every byte was written and synced. Unless keepHistory, the undo
// history is emptied and a project other than the startup and preference files goes to the
// front of the recent projects, then the preferences are saved. 0, or -1 after an alert naming
// the file and the reason.
int writeProjectFile(LumiSceneManager& manager, const char* path, bool keepHistory);
// Writes the preferences (the manager's user settings, the scene's members left out) to path:
// 0, or the write's failure.
int writePrefsFile(LumiSceneManager& manager, const char* path);
// Saves the preferences to prefsFilePath(); an alert when it cannot be written.
void savePrefs(LumiSceneManager& manager);
// Saves the project under the chosen name (projectSaveName); the writer's result.
int saveProjectAs(LumiSceneManager& manager, const std::string& chosenPath, bool keepHistory);

// newProject's answer for a file refused while the current project stayed open.
constexpr int kProjectKept = -2;

// Empties the undo history and releases both scenes.
void closeProject(LumiSceneManager& manager, bool clearImageCache);
// Starts a project: the startup project and the "Prefs" file (unless skipDefaults, or Control and
// Shift are held without Alt), then the project at path when given. Without a usable project the
// default "Untitled" project is built.
// The project at path is read before the current one closes: 0, or the error of the preference
// file or of the project; kProjectKept when the reader refused the file past its read budget
// (ReadLimits): the current project then stays as it was, with its history, and one notice names
// the file and the budget.
// opened, when given, tells whether the project at path was read.
// refreshViews and keepWorkspace are handed to the activation; without keepWorkspace the panels'
// views are refreshed at the end.
int newProject(LumiSceneManager& manager, const char* path, bool clearImageCache,
               bool skipDefaults = false, bool* opened = nullptr, bool refreshViews = true,
               bool keepWorkspace = false);
// The activation after a load: undo depth, batch reset for a new file, the windows placed from
// the file, text blocks linked, the views and panels refreshed (refreshViews; the layout
// restored unless keepWorkspace), the older-project notice.
void warnOlderProject(LumiSceneManager& manager, bool newFile, bool refreshViews = true,
                      bool keepWorkspace = false);
// File > Open: the open dialog; a chosen project is opened after the preferences were saved.
// True when the chosen project was read; false on Cancel and when it could not be read (the
// default project then stands).
bool openProjectDialog(LumiSceneManager& manager);
// File > Preferences: the dialog edits a copy of the preferences, applied only on OK; the 3D
// Preview updates either way.
void showPreferencesDialog();
// After a project's windows were placed: a document window that lies off the screen asks
// whether to reset the window rectangles (once per project, while the preference allows it);
// Control held alone resets them without asking.
void checkOffscreenWindows(LumiSceneManager& manager);
