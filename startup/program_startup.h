#pragma once

#include <string>
#include <vector>

class LumiTextManager;

// Puts the program together: every library's member classes and services registered in
// subsystem order, the built-in profile library and the installed-font list, then a check that
// every service the program needs is present. The tools, the tests, the benchmarks and the
// application start through here, so what runs in a test is what runs for a user.

// Starts the program once per process: the empty text when every required service is present,
// otherwise the message naming the first missing one (later calls give the same answer).
const std::string& startProgram();

// Like startProgram, but a failed start is printed to standard error and ends the process: for
// programs that cannot do anything useful without the whole system.
void startProgramOrExit();

// The names of the required services that are empty now ("InstalledFontService"), in
// subsystem order.
std::vector<std::string> missingRequiredServices();

// The message a start with that missing service fails with.
std::string missingServiceMessage(const std::string& name);

// The application's start, called first: the OpenGL driver is loaded, the shared contexts made
// and the views' shader program compiled on a thread of their own while the start goes on (the
// splash, the project, the panels); the first drawing takes what the thread made and meets a
// failure there as its own. The returned guard waits for the thread when it goes, so that no way
// out of the program ends the process with the driver half loaded.
class OpenGLStartedAhead {
  public:
    OpenGLStartedAhead() = default;
    ~OpenGLStartedAhead();
    OpenGLStartedAhead(const OpenGLStartedAhead&) = delete;
    OpenGLStartedAhead& operator=(const OpenGLStartedAhead&) = delete;
};
[[nodiscard]] OpenGLStartedAhead startOpenGLAhead();

// A run nobody watches (the program's --screenshot run): every question is answered at once as
// one that could not be shown, and it and every notice are written to standard error.
void answerDialogsUnattended();

// The text manager that serves the installed-font list to the text library.
LumiTextManager& programTextManager();
