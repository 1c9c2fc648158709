#pragma once

// Hands the scene manager's current scene to the libraries below that ask for it (undo), its
// camera records to the track manager and the missing-picture locator to the image files.
void registerProjectServices();
