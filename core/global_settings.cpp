#include "core/global_settings.h"

bool gAsciiSaveMode = false;
bool gRealtimeSliders = true;

// Shadows are on until a preference or project key turns them off.
bool RenderShadows = true;
bool RayTraceShadows = false;
bool ShadowsHaveTransparency = false;
int NumShadowRays = 36;
