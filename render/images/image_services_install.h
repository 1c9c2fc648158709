#pragma once

class ImageCache;

// Registers the image-file and image-map member classes and this library's process-wide image
// cache as the materials' ImageMediaCache. Called once at
// start-up, before scenes are read; calling it again changes nothing.
void installImageServices();

// The process-wide cache (made by installImageServices).
ImageCache* imageCache();
