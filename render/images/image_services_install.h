#pragma once

class ImageCache;

// Registers the image-file and image-map member classes and fills in the image hooks of the
// materials (imageServices) with the process-wide image cache of this library. Called once at
// start-up, before scenes are read; calling it again changes nothing.
void installImageServices();

// The process-wide cache the hooks use (made by installImageServices).
ImageCache* imageCache();
