#pragma once

class MemberClassRegistry;

// Registers the profile member classes ("ProfileI", "ProfileL", "ProfileM") with the scene's
// member class registry, so that scene blocks naming them can be read; tools and tests call it at
// start-up.
void registerProfileClasses(MemberClassRegistry& registry);
// The same on the process-wide registry.
void registerProfileClasses();
