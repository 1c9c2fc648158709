#pragma once

// The questions the libraries ask of the windows, answered by the application shell: the
// project commands' main window, screen, questions and file dialogs, the object commands'
// questions and keyboard, the model dialogs, and the track manager's questions and keyboard.
// The start-up unit registers them once.
void registerAppShellServices();

class ProjectWindows;
// The application's own answers to the project commands (main window, screen, questions, file
// dialogs), which the frame manager's answers pass the rest to.
ProjectWindows* appProjectWindows();

struct ProjectPrefs;
// The preferences dialog the File menu's Preferences opens on the record (its client size
// given): true when the record is to be taken. The start-up unit registers it; until then the
// command opens nothing and changes nothing.
using PreferencesEditor = bool (*)(int width, int height, ProjectPrefs& prefs);
PreferencesEditor registeredPreferencesEditor();
void setPreferencesEditor(PreferencesEditor editor);

// Maps an alert's answer (1 to count, or closed) onto a question of count buttons, counted from
// 0: a closed alert is the last button, which changes nothing.
int questionAnswer(int alertAnswer, int count);
