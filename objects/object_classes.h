#pragma once

class MemberClassRegistry;

// Registers the object member classes ("ObjectP", "ObjectX") with the scene's member class
// registry and installs the object port factory, so that scene blocks naming them can be read and
// new objects get their ports; tools and tests call it at start-up.
void registerObjectClasses(MemberClassRegistry& registry);
// The same on the process-wide registry.
void registerObjectClasses();
