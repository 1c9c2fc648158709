#pragma once

class MemberClassRegistry;

// Registers the text member class ("TextBlock") with the scene's member class registry, fills
// the scene's text hooks and installs the screen-font measurer, so that scene blocks naming text
// blocks can be read; tools and tests call it at start-up, after registerObjectClasses.
void registerTextClasses(MemberClassRegistry& registry);
// The same on the process-wide registry.
void registerTextClasses();
