#pragma once

class MemberClassRegistry;

// Registers the extrusion style class ("ObjectXStyle") with the member class registry, so that
// scene blocks naming it can be read and styles copied between scenes.
void registerStyleClasses(MemberClassRegistry& registry);
