#pragma once

// Deletes the textures every view and renderer shares (the background checkerboard, the offline
// banner, the label font and the material pictures) in the master context, then makes the
// context that was current before current again. Nothing happens while OpenGL is not started:
// releasing never starts it.
void releaseGLResources();
