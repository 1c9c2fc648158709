#pragma once

// The views' way to bring self-simulating objects to the drawn frame, installed at start-up.
void installViewSimulations();
