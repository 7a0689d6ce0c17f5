// The monsters' pictures: their sprite sets in the play sheet, picked by energy level (clamped
// to 0..3, so a level read from a file can never pick outside the four sets), and the small
// drawing steps they share. Every function answers null while the sheets are not loaded
// (tests, tools), and drawing then does nothing.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_point.h"
#include "game/effects/anim_effect.h"
#include "graphics/zarn_bundle_play.h"

Array<Sprite>* RedGuySprites(int energyLevel);
Array<Sprite>* BlueGuySprites(int energyLevel);
Array<Sprite>* BlueGuyBlinkSprites();
Array<Sprite>* DripSprites(int energyLevel);
Array<Sprite>* BuzzoidSprites(int energyLevel);
Array<Sprite>* PhageSprites();
// Entry 73 of the tile sheet's block pictures: the energy pellet.
Sprite* EnergyBlockSprite();

// Sets the matrix's translation row to the point.
void SetMatrixPosition(Matrix& m, ZarnPoint p);
// Frame i of a set, or null when the set is missing or i lies outside it (an index never grows
// the set).
Sprite* Frame(Array<Sprite>* set, int i);
// Draws frame i of a set with the matrix, when it exists.
void DrawFrame(Array<Sprite>* set, int i, Matrix& m);
