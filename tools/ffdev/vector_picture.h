#pragma once

// ffdev vector-picture OUT.png: the vector views in their stand-in host window on the X display
// (DISPLAY), a star outline selected in the drawing view with its frame and handles, and the
// selected object's bevels in the bevel view; the window's pixels are saved as a PNG.
int vectorPictureCommand(int argc, char** argv);
