#pragma once

// Registers the materials library's part-material stacks as the objects' stack factory (every stack
// an object makes from now on is a MaterialStack) and the stack item's sampler behind the surface
// shading. Called once at start-up, on the main thread.
void installMaterialServices();
