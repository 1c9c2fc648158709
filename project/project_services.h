#pragma once

// Hands the scene manager's current scene to the libraries below that ask for it (undo).
void registerProjectServices();
