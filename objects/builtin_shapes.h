#pragma once

class Profile;

// Replaces the profile's outline with one built-in shape, sized width x height in outline units:
// 1 arch or bulge, 2 straight line, 3 straight line as a cubic, 4 rectangle, 5 rounded
// rectangle, 6 ellipse, 7 triangle, 8 hexagon, 9 star, 10 plus. Any other number leaves one
// empty shape. paintMode becomes 0 for the plain line (stroked only) and 2 otherwise; the
// outline is then oriented as a bevel outline. Nothing happens for a profile without an outline.
void makeBuiltinShape(Profile* profile, int shape, int width, int height);
