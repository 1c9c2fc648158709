#pragma once

// The five check boxes of the Illustrator open dialog, in the order the import takes them.
struct IllustratorImportSwitches {
    bool byLayers = false;         // "Open as Layers"
    bool layerCycle = false;       // "Open as Layer Cycle Object"
    bool useColors = false;        // "Use Illustrator Colors"
    bool dismantleGroups = false;  // "Dismantle Incoming Groups"
    bool centre = true;            // "Move Objects to Center"
};
