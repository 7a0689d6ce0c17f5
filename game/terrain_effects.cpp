#include "game/terrain_effects.h"

#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_sprite.h"

namespace TerrainEffects
{

void Play(Sound Bundle_Sounds::*sound, float pitch, float volume)
{
    if (!gSounds) return;
    (gSounds->*sound).PlayPitched(pitch, volume);
}

Sprite* BlockSprite(int code)
{
    if (!gBundle_Tiles || code < 0 || code >= gBundle_Tiles->mBlocks.Size()) return nullptr;
    return &gBundle_Tiles->mBlocks[code];
}

// The effect objects come with the game's animation effects; until then the terrain rules run
// without their looks.
void SlidingPiece(World&, Sprite*, ZarnPoint, ZarnPoint, int) {}
void Evaporate(World&, Sprite*, ZarnPoint) {}
void Debris(World&, ZarnPoint, bool, float, float, float) {}
void CratePuff(World&, ZarnPoint) {}
void BrickPuff(World&, ZarnPoint) {}
void Blast(World&, ZarnPoint) {}

}  // namespace TerrainEffects
