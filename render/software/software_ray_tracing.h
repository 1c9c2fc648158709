#pragma once

// Connects the software frame to the ray tracer: ray trees for the frame's objects, ray-traced
// frames (render type 3), ambient occlusion and the secondary-ray question of the materials. Also
// installs the ray tracer's own hooks (rays of materials and lights). Main thread, before
// rendering; calling it again changes nothing.
void installSoftwareRayTracing();
