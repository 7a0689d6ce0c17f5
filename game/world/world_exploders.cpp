// The explosion queue and the ambient housekeeping of the tick, both run after the robot has
// taken its actions and before the camera moves.
//
// An explosion empties its cell, sets off the explosive blocks around it (so chains burn through
// a wall of them), smashes the bricks next to it, starts acid on meltable blocks and breaks the
// crates in reach. The ambient update lets the bubble emitters near the camera emit, changes the
// music track after a music marker, removes boss blocks one at a time after a boss died, and
// opens the coin gates once every coin is taken.
#include <algorithm>

#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/effects/terrain_effects.h"
#include "game/game_links.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

namespace
{

// Every neighbour walk here goes row by row, the centre left out.
constexpr IPoint kNeighbors8[8] = {IPoint(-1, -1), IPoint(0, -1), IPoint(1, -1), IPoint(-1, 0),
                                   IPoint(1, 0),   IPoint(-1, 1), IPoint(0, 1),  IPoint(1, 1)};

}  // namespace

void World::UpdateExploders()
{
    // By index, re-reading the count: the chained explosions appended meanwhile are walked in
    // the same pass (their countdowns of 10 or more keep them waiting).
    for (int i = 0; i < exploders.GetCount();)
    {
        Exploder* e = exploders[i];
        int was = e->countdown;
        e->countdown -= 1;
        if (was > 1)
        {
            i++;
            continue;
        }
        IPoint cell = e->cell;
        ClearCell(cell.x, cell.y);
        ZarnPoint p = gridOrigin + ZarnPoint(static_cast<float>(cell.x * kCellSize),
                                             static_cast<float>(cell.y * kCellSize));
        GameEffects().PlaySound(&Bundle_Sounds::mSndExplodeCrate, 0.75f + 0.75f * RandomFraction(),
                                GetVolume(p));
        TerrainEffects::Blast(*this, p);
        flash = 0.75f;
        shake = 20.0f;

        for (IPoint const& offset : kNeighbors8)
        {
            IPoint n(cell.x + offset.x, cell.y + offset.y);
            if (!IsInsideGrid(n.x, n.y)) continue;
            int code = GetGrid(n.x, n.y);
            if (code == kBlockExplosive || code == kBlockExplosive2)
            {
                bool waiting = false;
                for (int k = 0; k < exploders.GetCount() && !waiting; k++)
                    waiting = exploders[k]->cell == n;
                if (!waiting) exploders.Add(new Exploder{n, 10 + gPhysicsRand.Get(5)});
            }
            else if (code == kBlockBrick)
            {
                Smash(GridToWorld(n.x, n.y));
            }
            else if (code == kBlockMeltable)
            {
                Melt(n.x, n.y);
            }
        }
        BreakCrateIn(ZarnRect(static_cast<float>(cell.x * kCellSize - kCellSize),
                              static_cast<float>(cell.y * kCellSize - kCellSize),
                              static_cast<float>(3 * kCellSize),
                              static_cast<float>(3 * kCellSize)));
        exploders.Remove(e);
        delete e;
    }
}

void World::UpdateAmbient()
{
    // Bubblers of the viewed point's super-grid block and its neighbours, that block first.
    IPoint viewed = WorldToGrid(camera + cameraOffset);
    int bx = viewed.x / kSuperColumns;
    int by = viewed.y / kSuperRows;
    PointerList<Object*>* buckets[9];
    int bucketCount = 0;
    auto collect = [&](int x, int y) {
        PointerList<Object*>* bucket = GetSuperGrid(x, y);
        if (bucket && bucket->GetCount() > 0) buckets[bucketCount++] = bucket;
    };
    collect(bx, by);
    for (IPoint const& offset : kNeighbors8) collect(bx + offset.x, by + offset.y);
    for (int b = 0; b < bucketCount; b++)
        for (int i = 0; i < buckets[b]->GetCount(); i++) (*buckets[b])[i]->Update();

    // Music: one change at most every 250 ticks.
    int hold = musicHold;
    musicHold = hold >= 2 ? hold - 1 : 0;
    if (musicChangePending && hold < 2)
    {
        musicChangePending = false;
        if (pendingTrack != musicTrack)
        {
            musicTrack = pendingTrack;
            musicHold = 250;
            if (controlsMusic)
                GameShellMusic().FadeInMusicSlot(std::min(std::max(musicTrack, 0), 4), 0.1f);
            else
                GameShellMusic().FadeOutAllMusic(1.0f);
        }
    }

    // Boss blocks: one removal per tick once the countdown has run out.
    if (bossBlockQueue.Size() > 0)
    {
        int was = bossBlockCountdown;
        bossBlockCountdown -= 1;
        if (was <= 1)
        {
            IPoint q = bossBlockQueue[0];
            bossBlockQueue.DeleteElement(0);
            if (bossBlocks.GetCount() > 0)
            {
                IPoint nearest = *bossBlocks[0];
                int64_t best = INT64_MAX;
                for (int i = 0; i < bossBlocks.GetCount(); i++)
                {
                    IPoint c = *bossBlocks[i];
                    int64_t dx = static_cast<int64_t>(c.x) - q.x;
                    int64_t dy = static_cast<int64_t>(c.y) - q.y;
                    int64_t d = dx * dx + dy * dy;
                    if (d < best)
                    {
                        best = d;
                        nearest = c;
                    }
                }
                if (RemoveBossBlock(nearest))
                    GameEffects().PlaySound(&Bundle_Sounds::mSndEvaporate, 1.0f, 1.0f);
            }
        }
    }

    // Coin gates: the check runs when the countdown a taken coin started reaches 0.
    if (coinCheckCountdown > 0)
    {
        coinCheckCountdown -= 1;
        if (coinCheckCountdown == 0 && AllBitcoins())
            GameEffects().PlaySound(&Bundle_Sounds::mSndEvaporate, 1.5f, 1.0f);
    }
}
