#pragma once

// The wind variation the views' heads-up display adds to their wind speed: the current flag's
// (the flag built last) at the frame truncated toward zero; 0 with no current flag.
double currentFlagWindVariation(double frame);

// Makes the views' clock reading carry the current flag's wind variation: the clock reader in
// place is kept and the variation is filled in after it. Installing again changes nothing.
void installViewWind();
