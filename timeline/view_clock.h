#pragma once

// What the OpenGL views read of the scene's time: the heads-up display's clock reader, installed
// at start-up over the scene's animation settings.
void installViewClock();
