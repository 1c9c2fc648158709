#pragma once

// ffdev menu-commands: the main window's menu items and command keys as the program defines them,
// one a line, so that the user's pages can be held to them.
int menuCommandsCommand(int argc, char** argv);
