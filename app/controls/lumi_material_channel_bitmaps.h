#pragma once

// The bitmaps of the Material Editor's rows and shader block controls (the add, delete, move,
// settings, transform, blur, invert and repeat buttons, the connectors and the blank channel
// thumbnail), drawn by the program and put into the shared picture cache under their resource
// ids when the cache has no picture for them. Called by the controls before they use them.
void installMaterialChannelBitmaps();
