/*
 * Defines the shared shading settings with their starting values.
 */
#include "materials/material_settings.h"

#include "materials/colour_blend.h"

int MaxBounces = 2;
int MaxShadowBounces = 2;
int ReflectivityBlendingStyle = kBlendAdd;
bool InteractiveGLShaders = false;
