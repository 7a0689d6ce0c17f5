// The tile pass: for every cell of the draw rectangle the graphic its cell word selects (a
// painted tile, a block tile, or the animated drawing of one-way walls, belts, bounce columns,
// rising specks and platforms), then the tube piece lying in it; after the cells, the crack
// marks of every damaged brick.
//
// Everything drawn comes from the made sheets. An index the sheet has no sprite for (a tile
// index past the terrain sets, a block code of 74 or more, a tube value past the tube pieces, a
// crack count past the decals) draws nothing: the sprite arrays are only read within their
// size, so drawing never grows them.
#include "game/screen/tile_layer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/internal/world_draw.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"

namespace tilelayer
{

Animation AnimationAt(int updateCount)
{
    Animation anim;
    int k = updateCount / 4;
    for (int i = 0; i < 4; i++)
    {
        float p = static_cast<float>((k + 5 * i) % 20) / 20.0f;
        anim.p[i] = p;
        anim.q[i] = 40.0f * p;
        anim.a[i] = 1.0f - 2.0f * p;
        anim.s[i] = cr_sinf(p * p * 180.0f * std::numbers::pi_v<float> / 180.0f);
    }
    return anim;
}

int CellIndexOf(float v)
{
    float s = v - 20.0f + 4000.0f;
    if (s < 0.0f) s -= 40.0f;
    float q = std::trunc(s / 40.0f);
    // Far outside every grid either way; keeps the range arithmetic inside int.
    if (!(q > -1.0e9f)) return -1000000000;
    if (!(q < 1.0e9f)) return 1000000000;
    return static_cast<int>(q) - 100;
}

CellRange CellRangeOf(ZarnRect const& r)
{
    CellRange range;
    range.firstColumn = CellIndexOf(r.x);
    range.lastColumn = CellIndexOf(r.x + r.w) + 1;
    range.firstRow = CellIndexOf(r.y);
    range.lastRow = CellIndexOf(r.y + r.h) + 1;
    return range;
}

float ColumnTopOffset(int age)
{
    if (age < 8) return -14.0f;
    return static_cast<float>(std::min(age, 14) - 14);
}

}  // namespace tilelayer

namespace
{

using tilelayer::Animation;

// An unloaded sprite that lives as long as the program: what GetDisplayTile hands out when the
// sheet has no sprite for a cell, so that an effect's pointer never dangles.
Sprite& NoSprite()
{
    static Sprite* none = new Sprite;
    return *none;
}

// Element i of a sheet array, or null when the array has none (never grows the array).
Sprite* Entry(Array<Sprite>& list, int i)
{
    return i >= 0 && i < list.Size() ? &list[i] : nullptr;
}

void CenterIf(Sprite* s, float x, float y)
{
    if (s) s->Center(x, y);
}

int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The speck scatter's own generator, kept for the program's life and reseeded for every speck;
// it never touches gRandom or gPhysicsRand.
ZarnRandom& SpeckRandom()
{
    static ZarnRandom* generator = new ZarnRandom;
    return *generator;
}

// The per-pass state of the tile pass.
class TilePass
{
public:
    TilePass(World& world, Graphics& g, Bundle_Tiles& tiles)
        : world(world),
          g(g),
          tiles(tiles),
          clock(worlddraw::AnimationClock()),
          anim(tilelayer::AnimationAt(clock))
    {
    }

    void DrawCell(int col, int row, uint32_t word);

private:
    void DrawAnimated(int code, int col, int row, uint32_t word, float x, float y);
    void DrawGlints(float x, float y, float sign);
    void DrawBelt(int col, int row, float x, float y, bool right);
    void DrawColumn(int col, int row, uint32_t word, float x, float y);
    void DrawWater(int col, int row, float x, float y);
    void DrawGooGlow(int col, int row, float x, float y);
    void DrawSpecks(int col, int row, float x, float y);
    void DrawPlatform(int col, float x, float y);
    float BeltPhaseAt(int col, int row);

    World& world;
    Graphics& g;
    Bundle_Tiles& tiles;
    int clock;
    Animation anim;
};

void TilePass::DrawCell(int col, int row, uint32_t word)
{
    float x = static_cast<float>(40 * col + 20);
    float y = static_cast<float>(40 * row + 20) + 0.5f;
    if (word >= Cell::kPaintedBit)
    {
        int index = static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
        if (index < tiles.mTileIndex.Size()) CenterIf(tiles.mTileIndex[index], x, y);
        if ((word & Cell::kBlockCode) == kBlockGoo) DrawGooGlow(col, row, x, y);
    }
    else
    {
        int code = static_cast<int>(word & Cell::kBlockCode);
        if (code == kBlockEmpty)
        {
        }
        else if (code == kBlockMusic1 || code == kBlockMusic2 || code == kBlockMusic3 ||
                 (word & Cell::kSurfaceBit))
        {
            DrawAnimated(code, col, row, word, x, y);
        }
        else
        {
            CenterIf(Entry(tiles.mBlocks, code), x, y);
        }
    }
    if (!world.tubes.empty())
    {
        size_t index = world.CellIndex(col, row);
        if (index < world.tubes.size())
        {
            int t = static_cast<uint8_t>(world.tubes[index]);
            if (t >= 1 && t <= 63) CenterIf(Entry(tiles.mTubes, t - 1), x, y);
        }
    }
}

void TilePass::DrawAnimated(int code, int col, int row, uint32_t word, float x, float y)
{
    switch (code)
    {
    case kBlockOneWayLeft: DrawGlints(x + 20.0f, y, -1.0f); break;
    case kBlockOneWayRight: DrawGlints(x - 20.0f, y, 1.0f); break;
    case kBlockBeltRight: DrawBelt(col, row, x, y, true); break;
    case kBlockBeltLeft: DrawBelt(col, row, x, y, false); break;
    case kBlockZoing: DrawColumn(col, row, word, x, y); break;
    case kBlockWater:
        DrawWater(col, row, x, y);
        DrawSpecks(col, row, x, y);
        break;
    case kBlockSlow: DrawPlatform(col, x, y); break;
    default: break;  // markers and surface cells of other codes show nothing
    }
}

// Glints of the one-way walls: they enter at one edge and travel across, swelling and fading.
void TilePass::DrawGlints(float startX, float y, float sign)
{
    for (int i = 0; i < 4; i++)
    {
        g.SetColor(1.0f, 1.0f, 1.0f, anim.s[i]);
        tiles.mGlint.Center(startX + sign * anim.q[i], y);
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

float TilePass::BeltPhaseAt(int col, int row)
{
    if (!world.switchIds.empty())
    {
        size_t index = world.CellIndex(col, row);
        int id = index < world.switchIds.size() ? world.switchIds[index] : 0;
        if (id != 0)
        {
            for (World::KeyedBelts const& belt : world.keyedBelts)
                if ((belt.key & 0xff) == id) return belt.phase;
        }
    }
    return world.beltPhase;
}

void TilePass::DrawBelt(int col, int row, float x, float y, bool right)
{
    tiles.mBelt.Center(x, y);
    g.PushClip();
    g.Clip(x - 20.0f, y - 20.0f, 40.0f, 40.0f);
    float d = std::fmod(std::trunc(BeltPhaseAt(col, row)), 20.0f);
    if (!(d == d)) d = 0.0f;  // a phase that is not a number stands still
    float sign = right ? 1.0f : -1.0f;
    tiles.mBeltTreadB.Center(x + sign * d, y);
    tiles.mBeltTreadA.Center(x - sign * d, y);
    g.PopClip();
}

void TilePass::DrawColumn(int col, int row, uint32_t word, float x, float y)
{
    tiles.mColumn.Center(x, y);
    if ((word & Cell::kColumnField) != Cell::kColumnTop) return;
    float dy = 0.0f;
    for (int i = 0; i < world.zoingTimers.GetCount(); i++)
    {
        ZoingTimer* timer = world.zoingTimers[i].GetPointer();
        if (!timer || timer->cell.x != col || timer->cell.y != row) continue;
        dy = tilelayer::ColumnTopOffset(clock - timer->stamp);
        break;
    }
    tiles.mColumnTop.Center(x, y + dy);
}

// The water's body, and a light surface line along its top where no water lies above.
void TilePass::DrawWater(int col, int row, float x, float y)
{
    CenterIf(Entry(tiles.mBlocks, kBlockWater), x, y);
    if (world.GetGrid(col, row - 1) == kBlockWater) return;
    g.SetColor(0.72f, 0.9f, 1.0f, 0.85f);
    g.FillRect(x - 20.0f, y - 20.0f, 40.0f, 3.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 0.45f);
    g.FillRect(x - 20.0f, y - 17.0f, 40.0f, 1.5f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// Goo painted with a terrain set keeps the set's picture under a pulsing green wash, and where
// no goo lies above it a bright lime surface rolls along its top, so that it reads as goo (and
// not as the set's floor) whatever the set.
void TilePass::DrawGooGlow(int col, int row, float x, float y)
{
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    float pulse = cr_sinf(static_cast<float>(clock % 90) * 4.0f * kDegrees);
    g.SetColor(0.45f, 1.0f, 0.15f, 0.36f + 0.06f * pulse);
    g.FillRect(x - 20.0f, y - 20.0f, 40.0f, 40.0f);
    if (world.GetGrid(col, row - 1) != kBlockGoo)
    {
        // Eight slices of five units; the crest's height runs along the level and in time.
        for (int i = 0; i < 8; i++)
        {
            float along = static_cast<float>((40 * col + 5 * i + clock) % 360);
            float crest = 2.5f + 2.0f * cr_sinf(along * 9.0f * kDegrees);
            float left = x - 20.0f + 5.0f * static_cast<float>(i);
            g.SetColor(0.55f, 1.0f, 0.2f, 0.95f);
            g.FillRect(left, y - 20.0f + crest, 5.0f, 7.0f - crest + 1.0f);
            g.SetColor(0.9f, 1.0f, 0.7f, 0.9f);
            g.FillRect(left, y - 20.0f + crest, 5.0f, 1.5f);
        }
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// Three specks rising through the cell, each cycle scattered anew by a reseeded generator.
void TilePass::DrawSpecks(int col, int row, float x, float y)
{
    if (!gBundle_Play) return;
    Sprite& speck = gBundle_Play->mSpeck;
    ZarnRandom& random = SpeckRandom();
    int32_t c = col + 100;
    int32_t r = row + 100;
    static constexpr float kScales[3] = {1.0f, 0.75f, 0.5625f};
    for (int i = 0; i < 3; i++)
    {
        int32_t h = static_cast<int32_t>(
            ScrambleInt(WrapAdd(WrapMul(WrapMul(WrapMul(2, c), r), i + 2), 1)));
        int32_t th = WrapAdd(clock, h);
        random.Seed(WrapAdd(th / 40, WrapMul(r, c)));
        float f = static_cast<float>((th / 2) % 20) / 20.0f;
        g.SetColor(1.0f, 1.0f, 1.0f,
                   0.5f * cr_sinf(f * 180.0f * std::numbers::pi_v<float> / 180.0f));
        ZarnPoint v = gMath.AngleToVector(&random);
        float dist = 25.0f * random.Fraction();
        speck.DrawScaled(x + v.x * dist, y + 20.0f - 35.0f * f + v.y * dist, kScales[i]);
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// The platform's green shimmer: one stretched glint that flickers alike down the column, and
// four glints spreading from the middle.
void TilePass::DrawPlatform(int col, float x, float y)
{
    g.SetClipColor(0.0f, 1.0f, 0.5f, 0.5f);
    uint32_t n = ScrambleInt(WrapAdd(WrapAdd(clock, col), 101));
    float sx = 1.0f + 0.5f * static_cast<float>(n % 1000000u) / 1000000.0f;
    tiles.mGlint.DrawScaled(x, y, ZarnPoint(sx, 1.0f));
    for (int i = 0; i < 4; i++)
    {
        g.SetColor(1.0f, 1.0f, 1.0f, anim.a[i]);
        tiles.mGlint.Center(x - anim.q[i], y);
        tiles.mGlint.Center(x + anim.q[i], y);
    }
    g.SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void World::DrawTileLayer()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !gBundle_Tiles) return;
    TilePass pass(*this, *g, *gBundle_Tiles);
    tilelayer::CellRange range = tilelayer::CellRangeOf(drawRect);
    if (!cells.empty() && gridWidth > 0 && gridHeight > 0)
    {
        // Cells outside the grid are skipped: the walk covers the range's part inside it.
        int c0 = std::max(range.firstColumn, 0);
        int c1 = std::min(range.lastColumn, gridWidth - 1);
        int r0 = std::max(range.firstRow, 0);
        int r1 = std::min(range.lastRow, gridHeight - 1);
        for (int col = c0; col <= c1; col++)
            for (int row = r0; row <= r1; row++)
                pass.DrawCell(col, row, cells[CellIndex(col, row)]);
    }
    // Crack marks: every entry, in list order, not culled.
    if (!gBundle_Play) return;
    for (int i = 0; i < crackedBricks.GetCount(); i++)
    {
        struct Crack* crack = crackedBricks[i];
        if (!crack) continue;
        Sprite* decal = Entry(gBundle_Play->mDecals, crack->hits);
        CenterIf(decal, static_cast<float>(40 * crack->cell.x + 20),
                 static_cast<float>(40 * crack->cell.y + 20) + 0.5f);
    }
}

Sprite* World::GetDisplayTile(IPoint cell)
{
    if (!gBundle_Tiles) return &NoSprite();
    Bundle_Tiles& tiles = *gBundle_Tiles;
    Sprite* s = nullptr;
    if (IsInsideGrid(cell.x, cell.y) && !cells.empty())
    {
        uint32_t word = cells[CellIndex(cell.x, cell.y)];
        if (word >= Cell::kPaintedBit)
        {
            int index = static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
            if (index < tiles.mTileIndex.Size()) s = tiles.mTileIndex[index];
        }
        else
        {
            s = Entry(tiles.mBlocks, static_cast<int>(word & Cell::kBlockCode));
        }
    }
    else
    {
        s = Entry(tiles.mBlocks, 0);
    }
    return s ? s : &NoSprite();
}
