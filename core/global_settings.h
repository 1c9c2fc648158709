#pragma once

// Process-wide switches that the command stream writers and the renderers read. They are set by
// the preference and project keys and by the panels; nothing here locks, so they are changed on
// the main thread only.

// On: picture thumbnails are written as hexadecimal digit lines ("JPEGThumbnail"); off: as raw
// bytes ("JPEGBinaryThumbnail"). Memory snapshots clear it while they write.
extern bool gAsciiSaveMode;

// On: sliders and the other dragging controls report every step of a drag; off: only its end.
// Holding Shift reverses it for one drag. Starts on; the "RealtimeSliders" key sets it.
extern bool gRealtimeSliders;

// Off makes every shadow factor 1.
extern bool RenderShadows;
// On: shadows by rays; off: shadow maps.
extern bool RayTraceShadows;
// On: transparent blockers let light through.
extern bool ShadowsHaveTransparency;
// Soft-shadow rays per sample; 1, 4, 16, 36, 64, 144 and 256 have sample tables.
extern int NumShadowRays;
