#pragma once

// Hands the scene manager's current scene to the libraries below that ask for it (undo) and
// the missing-picture locator to the image files.
void registerProjectServices();
