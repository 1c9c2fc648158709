#pragma once

// The views' reading of the scene's track solo and vis switches, installed at start-up.
void installTrackSoloReader();
