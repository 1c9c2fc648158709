#pragma once

class LumiForcesManager;

// The forces of the flag simulation travel in project and "Prefs" files as a block of their own:
// registers the manager as the owner of "LumiForcesManager" blocks (none: the blocks are read
// and dropped). A block read whole replaces the settings, its wind preset's curve made again
// for the scene's frames; a damaged one leaves them as they were. Not owned. Main thread.
void registerForcesBlocks(LumiForcesManager* forces);
