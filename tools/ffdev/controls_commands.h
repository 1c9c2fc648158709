#pragma once

// ffdev controls-gallery OUT.png: every control of the toolkit in its normal, hot, pressed and
// disabled looks, one row a control, drawn in memory (no display needed).
int controlsGalleryCommand(int argc, char** argv);

// ffdev app-controls-gallery OUT.png: the application's controls as a user meets them (the tool
// shelves in each mode, a bin of material swatches, the channel rows, the text editor).
int appControlsGalleryCommand(int argc, char** argv);

// ffdev controls-goldens DIR: writes the golden pictures the control tests compare against,
// DIR/<control>-<look>.png (tools/make_control_goldens.sh runs it on purpose).
int controlsGoldensCommand(int argc, char** argv);
