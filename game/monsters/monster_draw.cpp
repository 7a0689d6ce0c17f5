/*
 * Turns an energy level or a frame number into a sprite pointer, and draws it if there is one. The
 * set functions hand their table of four bundle members to one helper, which clamps the level and
 * resolves the member in the loaded bundle. Their result goes through the frame lookup, which
 * passes a missing set on as a null frame, so callers can chain the steps without testing between
 * them.
 */
#include "game/monsters/monster_draw.h"

#include "game/monsters/monster_common.h"
#include "graphics/zarn_bundle_tiles.h"

namespace
{

// The set of a level among four members, the level clamped to 0..3.
Array<Sprite>* SetOf(Array<Sprite> Bundle_Play::*const sets[4], int energyLevel)
{
    if (!gBundle_Play) return nullptr;
    // The tables hold pointers to members, not addresses, so they can be static and still follow
    // whatever bundle gBundle_Play points at now. Level 7 picks sets[3] and level -2 picks
    // sets[0].
    return &(gBundle_Play->*sets[EnergySet(energyLevel)]);
}

}  // namespace

Array<Sprite>* RedGuySprites(int energyLevel)
{
    static Array<Sprite> Bundle_Play::*const sets[4] = {
        &Bundle_Play::mRedGuy, &Bundle_Play::mRedGuy1, &Bundle_Play::mRedGuy2,
        &Bundle_Play::mRedGuy3};
    return SetOf(sets, energyLevel);
}

Array<Sprite>* BlueGuySprites(int energyLevel)
{
    static Array<Sprite> Bundle_Play::*const sets[4] = {
        &Bundle_Play::mBlueGuy0, &Bundle_Play::mBlueGuy1, &Bundle_Play::mBlueGuy2,
        &Bundle_Play::mBlueGuy3};
    return SetOf(sets, energyLevel);
}

Array<Sprite>* BlueGuyBlinkSprites()
{
    return gBundle_Play ? &gBundle_Play->mBlueGuyBlink : nullptr;
}

Array<Sprite>* DripSprites(int energyLevel)
{
    static Array<Sprite> Bundle_Play::*const sets[4] = {&Bundle_Play::mDrip, &Bundle_Play::mDrip1,
                                                        &Bundle_Play::mDrip2, &Bundle_Play::mDrip3};
    return SetOf(sets, energyLevel);
}

Array<Sprite>* BuzzoidSprites(int energyLevel)
{
    static Array<Sprite> Bundle_Play::*const sets[4] = {
        &Bundle_Play::mBuzzoid, &Bundle_Play::mBuzzoid1, &Bundle_Play::mBuzzoid2,
        &Bundle_Play::mBuzzoid3};
    return SetOf(sets, energyLevel);
}

Array<Sprite>* PhageSprites()
{
    return gBundle_Play ? &gBundle_Play->mPhage : nullptr;
}

Sprite* EnergyBlockSprite()
{
    // Index 73 needs at least 74 entries, so the size is tested before the element is touched.
    if (!gBundle_Tiles || gBundle_Tiles->mBlocks.Size() <= 73) return nullptr;
    return &gBundle_Tiles->mBlocks[73];
}

void SetMatrixPosition(Matrix& m, ZarnPoint p)
{
    // Writes x and y of the translation row and leaves the rest of the matrix alone, so a rotation
    // or scale already built into it survives.
    m.mData.m[3][0] = p.x;
    m.mData.m[3][1] = p.y;
}

Sprite* Frame(Array<Sprite>* set, int i)
{
    if (!set || i < 0 || i >= set->Size()) return nullptr;
    return &(*set)[i];
}

void DrawFrame(Array<Sprite>* set, int i, Matrix& m)
{
    if (Sprite* sprite = Frame(set, i)) sprite->Draw(m);
}
