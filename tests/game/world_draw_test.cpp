// The level drawing through the recording graphics core: which cells the tile pass draws for a
// camera and zoom, what each cell word draws, the animations by the update count, the crack
// marks, the object passes, the flash and shake settings, the HUD's hearts and timer texts, and
// that a frame changes no simulation state.
//
// The sheets are stand-ins: every sprite is a 40-unit square on a texture of its own, so each
// recorded quad tells by its texture which sprite was drawn and by its corners where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/internal/world_draw.h"
#include "game/world/player.h"
#include "game/robot/robot.h"
#include "game/screen/tile_layer.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "shell_fake.h"

namespace
{

using gametest::TextWorld;

// Texture ids of the stand-in sprites.
constexpr int kBlocksTex = 1000;   // + block code
constexpr int kTileSetTex = 2000;  // + set x 47 + tile
constexpr int kTubesTex = 3000;    // + tube value - 1
constexpr int kBeltTex = 4001;
constexpr int kTreadATex = 4002;
constexpr int kTreadBTex = 4003;
constexpr int kGlintTex = 4004;
constexpr int kColumnTex = 4005;
constexpr int kColumnTopTex = 4006;
constexpr int kBackgroundTex = 4007;
constexpr int kDecalTex = 5000;  // + hit count
constexpr int kSpeckTex = 5100;
constexpr int kHeartEmptyTex = 5200;
constexpr int kHeartFullTex = 5201;
constexpr int kMenuButtonTex = 5300;
constexpr int kTouchTex = 5400;  // + button
constexpr int kFontTex = 6000;   // big, big back, menu, menu back

void Fake(Sprite& s, int texture, float size = 40.0f)
{
    float h = size / 2.0f;
    s.mLoaded = true;
    s.mTexture = texture;
    s.mQuad[0] = ZarnPoint(-h, -h);
    s.mQuad[1] = ZarnPoint(h, -h);
    s.mQuad[2] = ZarnPoint(-h, h);
    s.mQuad[3] = ZarnPoint(h, h);
    s.mUV[0] = ZarnPoint(0, 0);
    s.mUV[1] = ZarnPoint(1, 0);
    s.mUV[2] = ZarnPoint(0, 1);
    s.mUV[3] = ZarnPoint(1, 1);
    s.mWidth = s.mHeight = static_cast<int>(size);
}

// Stand-ins of the tile and play sheets, sized as the made sheets are. The arrays are left
// unlocked, so that a read past their end would show as growth.
struct FakeSheets
{
    Bundle_Tiles tiles;
    Bundle_Play play;

    FakeSheets()
    {
        tiles.mBlocks.GuaranteeSize(74, false);
        for (int i = 0; i < 74; i++) Fake(tiles.mBlocks[i], kBlocksTex + i);
        tiles.mTileSets.GuaranteeSize(10, false);
        for (int k = 0; k < 10; k++)
        {
            tiles.mTileSets[k].GuaranteeSize(47, false);
            for (int i = 0; i < 47; i++) Fake(tiles.mTileSets[k][i], kTileSetTex + k * 47 + i);
        }
        for (int k = 0; k < 10; k++)
            for (int i = 0; i < 47; i++) tiles.mTileIndex.Add(&tiles.mTileSets[k][i]);
        tiles.mTubes.GuaranteeSize(11, false);
        for (int i = 0; i < 11; i++) Fake(tiles.mTubes[i], kTubesTex + i);
        tiles.mBackgroundTiles.GuaranteeSize(1, false);
        Fake(tiles.mBackgroundTiles[0], kBackgroundTex, 128);
        Fake(tiles.mBelt, kBeltTex);
        Fake(tiles.mBeltTreadA, kTreadATex);
        Fake(tiles.mBeltTreadB, kTreadBTex);
        Fake(tiles.mGlint, kGlintTex);
        Fake(tiles.mColumn, kColumnTex);
        Fake(tiles.mColumnTop, kColumnTopTex);
        play.mDecals.GuaranteeSize(2, false);
        for (int i = 0; i < 2; i++) Fake(play.mDecals[i], kDecalTex + i);
        Fake(play.mSpeck, kSpeckTex, 6);
        Fake(play.mHeartEmpty, kHeartEmptyTex, 24);
        Fake(play.mHeartFull, kHeartFullTex, 24);
        Fake(play.mMenuButton, kMenuButtonTex, 48);
        Fake(play.mTouchPad, kTouchTex + 0, 160);
        Fake(play.mTouchJump, kTouchTex + 1, 96);
        Fake(play.mTouchShoot, kTouchTex + 2, 96);
        Fake(play.mTouchRocket, kTouchTex + 3, 96);
        Fake(play.mTouchRocketUp, kTouchTex + 4, 96);
        // The timer's fonts: digits and the colon, 10 units wide, on a texture per font.
        Font* fonts[4] = {&play.mFontBig, &play.mFontBigBack, &play.mFontMenu, &play.mFontMenuBack};
        for (int f = 0; f < 4; f++)
        {
            Fake(glyphs[f], kFontTex + f, 10);
            for (char c : std::string("0123456789:"))
                fonts[f]->ManualLoad(c, glyphs[f], ZarnPoint(5, -10), 10);
        }
    }
    Sprite glyphs[4];
};

using Quad = RecordedQuad;

// A shell with the play screen's settings.
class PlayShell : public gametest::ShellFake
{
public:
    bool TouchControls() override { return touch; }
    bool NoFlashes() override { return noFlashes; }
    ZarnRect SafeArea() override { return ZarnRect(0, 0, 800, 600); }
    bool touch = false;
    bool noFlashes = false;
};

class WorldDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = gGraphicsPtr;
        gGraphicsPtr = &recorded.g;
        gametest::InstallShellFake(&shell);
    }
    void TearDown() override
    {
        gametest::InstallShellFake(nullptr);
        gGraphicsPtr = previous;
    }

    // A frame of the world; the quads it drew, in order.
    std::vector<Quad> Frame(World& world)
    {
        recorded.g.BeginRender();
        recorded.core.Clear();
        world.Draw();
        recorded.g.FlushDrawBuffer();
        return Quads();
    }
    std::vector<Quad> Quads() { return recorded.core.Quads(); }
    static std::vector<Quad> With(std::vector<Quad> const& quads, int texture)
    {
        std::vector<Quad> out;
        for (Quad const& q : quads)
            if (q.texture == texture) out.push_back(q);
        return out;
    }
    // Places the camera so that the world point p shows at the page's (400, 160).
    static void Look(World& world, ZarnPoint p)
    {
        world.camera = p;
        world.cameraOffset = ZarnPoint();
        world.lookOffset = ZarnPoint();
        world.fade = 0.0f;
    }
    // Where the centre of a cell lands on the page (camera as Look placed it).
    static ZarnPoint OnPage(World& world, int col, int row)
    {
        return ZarnPoint(40.0f * col + 20.0f + 400.0f - world.camera.x,
                         40.0f * row + 20.5f + 160.0f - world.camera.y);
    }

    RecordedGraphics recorded;
    Graphics* previous = nullptr;
    PlayShell shell;
    FakeSheets sheets;
};

// A text world of solid rows, w x h, with the robot in its top-left corner.
std::vector<std::string> SolidRows(int w, int h)
{
    std::vector<std::string> rows(h, std::string(w, '#'));
    rows[0][0] = 'R';
    return rows;
}

TEST_F(WorldDrawTest, CellRangeFollowsTheCameraAndZoom)
{
    TextWorld t(SolidRows(60, 30));
    World& world = *t.world;
    for (float zoom : {1.0f, 2.0f, 0.5f})
    {
        Look(world, ZarnPoint(1000, 600));
        world.zoom = zoom;
        std::vector<Quad> quads = Frame(world);
        // The view around the camera grown by 100 / zoom.
        float hw = 400.0f / zoom;
        float hh = 160.0f / zoom;
        float m = 100.0f / zoom;
        EXPECT_FLOAT_EQ(world.drawRect.x, 1000 - hw - m) << zoom;
        EXPECT_FLOAT_EQ(world.drawRect.y, 600 - hh - m) << zoom;
        EXPECT_FLOAT_EQ(world.drawRect.w, 2 * hw + 2 * m) << zoom;
        EXPECT_FLOAT_EQ(world.drawRect.h, 2 * hh + 2 * m) << zoom;
        tilelayer::CellRange r = tilelayer::CellRangeOf(world.drawRect);
        std::set<std::pair<int, int>> expected;
        for (int col = std::max(r.firstColumn, 0); col <= std::min(r.lastColumn, 59); col++)
            for (int row = std::max(r.firstRow, 0); row <= std::min(r.lastRow, 29); row++)
                if (!(col == 0 && row == 0)) expected.insert({col, row});
        std::set<std::pair<int, int>> drawn;
        for (Quad const& q : With(quads, kBlocksTex + kBlockSolid))
        {
            // Back from the page to the cell; the zoom is in the view matrix, not the corners.
            int col = static_cast<int>(std::lround((q.centre.x - 400 + world.camera.x - 20) / 40));
            int row =
                static_cast<int>(std::lround((q.centre.y - 160.5f + world.camera.y - 20) / 40));
            EXPECT_FLOAT_EQ(q.centre.x, OnPage(world, col, row).x);
            EXPECT_FLOAT_EQ(q.centre.y, OnPage(world, col, row).y);
            drawn.insert({col, row});
        }
        EXPECT_EQ(drawn, expected) << zoom;
        // One column and row beyond the rectangle on the right and the bottom.
        EXPECT_EQ(r.lastColumn, tilelayer::CellIndexOf(world.drawRect.x + world.drawRect.w) + 1);
    }
    world.zoom = 1.0f;
}

TEST_F(WorldDrawTest, CellIndexOfCoordinates)
{
    struct Case
    {
        float v;
        int index;
    } cases[] = {{20, 0},       {59.9f, 0},       {60, 1},       {19.9f, -1},
                 {-3980, -100}, {-3980.5f, -101}, {-4000, -101}, {1e30f, 1000000000 - 100 + 100}};
    for (Case const& c : cases)
    {
        if (c.v > 1e20f)
            EXPECT_GT(tilelayer::CellIndexOf(c.v), 100000000);
        else
            EXPECT_EQ(tilelayer::CellIndexOf(c.v), c.index) << c.v;
    }
    EXPECT_LT(tilelayer::CellIndexOf(-1e30f), -100000000);
}

TEST_F(WorldDrawTest, EachCellWordDrawsItsGraphic)
{
    TextWorld t({"R......."});
    World& world = *t.world;
    Look(world, world.GridToWorld(4, 0));
    uint32_t* cell = &world.cells[0];
    world.tubes.assign(world.cells.size(), 0);
    struct Case
    {
        uint32_t word;
        int8_t tube;
        std::vector<int> textures;  // the sprites this cell draws, in order
    } cases[] = {
        {0, 0, {}},
        {kBlockBrick, 0, {kBlocksTex + kBlockBrick}},
        // A painted cell shows its tile, also with block code 0, never an animation.
        {Cell::kPaintedBit | (469u << 7), 0, {kTileSetTex + 469}},
        {Cell::kPaintedBit | (5u << 7) | kBlockBeltRight | Cell::kSurfaceBit, 0, {kTileSetTex + 5}},
        // Faults: a tile index past the terrain sets and block codes past the sheet draw nothing.
        {Cell::kPaintedBit | (470u << 7), 0, {}},
        {Cell::kPaintedBit | (511u << 7), 0, {}},
        {74, 0, {}},
        {127, 0, {}},
        // Code 54 without the surface bit shows its plain tile; 56 with the bit shows nothing.
        {kBlockOneWayLeft, 0, {kBlocksTex + kBlockOneWayLeft}},
        {56 | Cell::kSurfaceBit, 0, {}},
        {kBlockMusic1, 0, {}},
        {kBlockSolid | Cell::kSurfaceBit, 0, {}},
        // Tubes: 1-11 draw their piece; 12-63, 0 and 64-255 draw nothing.
        {0, 1, {kTubesTex}},
        {kBlockSolid, 11, {kBlocksTex + kBlockSolid, kTubesTex + 10}},
        {0, 12, {}},
        {0, 63, {}},
        {0, 64, {}},
        {0, -1, {}},
    };
    for (Case const& c : cases)
    {
        cell[1] = c.word;
        world.tubes[1] = c.tube;
        std::vector<int> drawn;
        for (Quad const& q : Frame(world))
            if (std::fabs(q.centre.x - OnPage(world, 1, 0).x) < 0.01f && q.texture < kDecalTex)
                drawn.push_back(q.texture);
        EXPECT_EQ(drawn, c.textures) << std::hex << c.word << " tube " << int(c.tube);
    }
    // Drawing never grew a sprite list.
    EXPECT_EQ(sheets.tiles.mBlocks.Size(), 74);
    EXPECT_EQ(sheets.tiles.mTileIndex.Size(), 470);
    EXPECT_EQ(sheets.tiles.mTubes.Size(), 11);
}

TEST_F(WorldDrawTest, PaintedGooShowsAGreenWashAndARollingSurface)
{
    // Column 1: painted goo two deep under open air; column 2: painted solid of the same set;
    // column 3: plain goo.
    TextWorld t({"R...", "....", "...."});
    World& world = *t.world;
    Look(world, world.GridToWorld(2, 1));
    uint32_t const set4 = 4u * 47u + 10u;
    world.cells[world.CellIndex(1, 1)] = Cell::kPaintedBit | (set4 << 7) | kBlockGoo;
    world.cells[world.CellIndex(1, 2)] = Cell::kPaintedBit | (set4 << 7) | kBlockGoo;
    world.cells[world.CellIndex(2, 2)] = Cell::kPaintedBit | (set4 << 7) | kBlockSolid;
    world.cells[world.CellIndex(3, 2)] = kBlockGoo;
    // The plain fills (no stand-in sprite's texture) inside a cell, or in its top eight units.
    auto fills = [&](std::vector<Quad> const& quads, int col, int row, bool topOnly) {
        ZarnPoint c = OnPage(world, col, row);
        std::vector<Quad> out;
        for (Quad const& q : quads)
            if (q.texture < kBlocksTex && std::fabs(q.centre.x - c.x) < 20.0f &&
                std::fabs(q.centre.y - c.y) < 20.0f && (!topOnly || q.centre.y < c.y - 12.0f))
                out.push_back(q);
        return out;
    };
    t.app.mUpdateCount = 0;
    std::vector<Quad> quads = Frame(world);
    EXPECT_EQ(With(quads, kTileSetTex + static_cast<int>(set4)).size(), 3u);
    // The wash over each goo cell, green.
    for (int row : {1, 2})
    {
        std::vector<Quad> cell = fills(quads, 1, row, false);
        ASSERT_FALSE(cell.empty()) << "row " << row;
        uint32_t c = cell[0].color;
        EXPECT_GT((c >> 8) & 0xff, (c >> 16) & 0xff) << std::hex << c << ": more green than blue";
        EXPECT_GT((c >> 8) & 0xff, c & 0xff) << std::hex << c << ": more green than red";
    }
    // A surface along the top of the upper goo cell only; none on the solid or the plain goo.
    std::vector<Quad> surface = fills(quads, 1, 1, true);
    EXPECT_GE(surface.size(), 8u);
    EXPECT_TRUE(fills(quads, 1, 2, true).empty()) << "goo under goo has no surface";
    EXPECT_TRUE(fills(quads, 2, 2, false).empty()) << "painted solid is its tile alone";
    EXPECT_TRUE(fills(quads, 3, 2, false).empty()) << "plain goo is its block picture alone";
    EXPECT_EQ(With(quads, kBlocksTex + kBlockGoo).size(), 1u);
    // The surface rolls: a few updates later its crests stand elsewhere.
    t.app.mUpdateCount = 7;
    std::vector<Quad> later = fills(Frame(world), 1, 1, true);
    ASSERT_EQ(later.size(), surface.size());
    bool moved = false;
    for (size_t i = 0; i < later.size(); i++)
        moved = moved || std::fabs(later[i].centre.y - surface[i].centre.y) > 0.1f;
    EXPECT_TRUE(moved);
}

TEST_F(WorldDrawTest, BackgroundTileOutsideItsListDrawsNothing)
{
    for (int n : {1, 7, -1})
    {
        recorded.core.Clear();
        sheets.tiles.DrawBKGTile(0, 0, n);
        recorded.g.FlushDrawBuffer();
        EXPECT_TRUE(Quads().empty()) << n;
    }
    EXPECT_EQ(sheets.tiles.mBackgroundTiles.Size(), 1);
    sheets.tiles.DrawBKGTile(0, 0, 0);
    recorded.g.FlushDrawBuffer();
    ASSERT_EQ(Quads().size(), 1u);
    EXPECT_EQ(Quads()[0].texture, kBackgroundTex);
}

TEST_F(WorldDrawTest, AnimationPhasesAtUpdateCounts)
{
    tilelayer::Animation a0 = tilelayer::AnimationAt(0);
    tilelayer::Animation a4 = tilelayer::AnimationAt(4);
    float p0[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    float p4[4] = {0.05f, 0.3f, 0.55f, 0.8f};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(a0.p[i], p0[i]);
        EXPECT_FLOAT_EQ(a4.p[i], p4[i]);
        EXPECT_FLOAT_EQ(a4.q[i], 40 * p4[i]);
        EXPECT_FLOAT_EQ(a4.a[i], 1 - 2 * p4[i]);
    }
    EXPECT_EQ(a0.s[0], 0.0f);
    EXPECT_NEAR(a0.s[2], std::sin(0.25 * 3.14159265), 1e-6);
    // One cycle every 80 updates.
    EXPECT_EQ(tilelayer::AnimationAt(80).p[1], a0.p[1]);
    EXPECT_FLOAT_EQ(tilelayer::AnimationAt(79).p[0], 0.95f);
}

TEST_F(WorldDrawTest, BouncedColumnTopSinksBackOverItsTimer)
{
    // Bounced at update count 100: raised 14 at 100-107, then 6 ... 1, at rest from 114.
    std::vector<float> expected = {-14, -14, -14, -14, -14, -14, -14, -14,
                                   -6,  -5,  -4,  -3,  -2,  -1,  0,   0};
    for (int count = 100; count < 116; count++)
        EXPECT_EQ(tilelayer::ColumnTopOffset(count - 100), expected[count - 100]) << count;

    TextWorld t({"R..", "..."});
    World& world = *t.world;
    Look(world, world.GridToWorld(1, 0));
    world.cells[world.CellIndex(1, 0)] = kBlockZoing | Cell::kSurfaceBit | Cell::kColumnTop;
    world.cells[world.CellIndex(1, 1)] = kBlockZoing | Cell::kSurfaceBit;
    SmartPointer<ZoingTimer> timer(new ZoingTimer);
    timer->cell = IPoint(1, 0);
    timer->stamp = 100;
    world.zoingTimers.Add(timer);
    for (int count : {100, 107, 108, 113, 114})
    {
        t.app.mUpdateCount = count;
        std::vector<Quad> quads = Frame(world);
        std::vector<Quad> tops = With(quads, kColumnTopTex);
        ASSERT_EQ(tops.size(), 1u) << "only the top cell of the column has a top";
        EXPECT_FLOAT_EQ(tops[0].centre.y, OnPage(world, 1, 0).y + expected[count - 100]) << count;
        EXPECT_EQ(With(quads, kColumnTex).size(), 2u);
    }
}

TEST_F(WorldDrawTest, BeltTreadsFollowTheirPhase)
{
    TextWorld t({"R..", "..."});
    World& world = *t.world;
    Look(world, world.GridToWorld(1, 0));
    world.cells[world.CellIndex(1, 0)] = kBlockBeltRight | Cell::kSurfaceBit;
    world.cells[world.CellIndex(2, 0)] = kBlockBeltLeft | Cell::kSurfaceBit;
    // A switch id without a keyed-belt entry runs with the global phase.
    world.switchIds.assign(world.cells.size(), 0);
    world.switchIds[world.CellIndex(1, 0)] = 9;
    world.beltPhase = -27.5f;
    world.keyedBelts.push_back(World::KeyedBelts{3, 0.5f, 0.5f, 4.0f});
    world.switchIds[world.CellIndex(2, 0)] = 3;
    std::vector<Quad> quads = Frame(world);
    std::vector<Quad> a = With(quads, kTreadATex);
    std::vector<Quad> b = With(quads, kTreadBTex);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    ZarnPoint right = OnPage(world, 1, 0);
    ZarnPoint left = OnPage(world, 2, 0);
    EXPECT_FLOAT_EQ(b[0].centre.x, right.x - 7);  // B at X + d with d = -7
    EXPECT_FLOAT_EQ(a[0].centre.x, right.x + 7);
    EXPECT_FLOAT_EQ(b[1].centre.x, left.x - 4);  // the keyed belt's phase 4, running left
    EXPECT_FLOAT_EQ(a[1].centre.x, left.x + 4);
    // Each belt cell clips the treads to its square.
    EXPECT_EQ(recorded.core.Count("Clip("), 4);
}

TEST_F(WorldDrawTest, CrackMarksDrawForEveryEntryEvenOutOfView)
{
    TextWorld t({"RBB", "..."});
    World& world = *t.world;
    Look(world, ZarnPoint(90000, 90000));  // the grid lies wholly outside the view
    auto crack = [&](int col, int row, int hits) {
        struct World::Crack* c = new struct World::Crack;
        c->cell = IPoint(col, row);
        c->hits = hits;
        world.crackedBricks.Add(c);
    };
    crack(1, 0, 0);
    crack(2, 0, 1);
    crack(2, 1, 2);  // no decal for a third hit: nothing, and the list does not grow
    std::vector<Quad> quads = Frame(world);
    EXPECT_TRUE(With(quads, kBlocksTex + kBlockBrick).empty());
    std::vector<Quad> decals;
    for (Quad const& q : quads)
        if (q.texture >= kDecalTex && q.texture < kDecalTex + 10) decals.push_back(q);
    ASSERT_EQ(decals.size(), 2u);
    EXPECT_EQ(decals[0].texture, kDecalTex);
    EXPECT_EQ(decals[1].texture, kDecalTex + 1);
    EXPECT_FLOAT_EQ(decals[1].centre.x, OnPage(world, 2, 0).x);
    EXPECT_EQ(sheets.play.mDecals.Size(), 2);
}

TEST_F(WorldDrawTest, DisplayTileOfCells)
{
    TextWorld t({"R#."});
    World& world = *t.world;
    world.cells[world.CellIndex(2, 0)] = Cell::kPaintedBit | (30u << 7) | kBlockSolid;
    EXPECT_EQ(world.GetDisplayTile(IPoint(-1, 0)), &sheets.tiles.mBlocks[0]);
    EXPECT_EQ(world.GetDisplayTile(IPoint(1, 0)), &sheets.tiles.mBlocks[1]);
    EXPECT_EQ(world.GetDisplayTile(IPoint(2, 0)), sheets.tiles.mTileIndex[30]);
    // A cell the sheet has no tile for hands out an unloaded sprite that stays valid.
    world.cells[world.CellIndex(1, 0)] = 100;
    Sprite* none = world.GetDisplayTile(IPoint(1, 0));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->mLoaded);
    EXPECT_EQ(world.GetDisplayTile(IPoint(1, 0)), none);
    EXPECT_EQ(sheets.tiles.mBlocks.Size(), 74);
}

TEST_F(WorldDrawTest, InDrawViewBoundsAreInclusiveAndNaNIsOutside)
{
    TextWorld t({"R"});
    World& world = *t.world;
    world.drawRect = ZarnRect(0, 0, 100, 50);
    EXPECT_TRUE(world.InDrawView(ZarnPoint(-300, -300), 300));
    EXPECT_TRUE(world.InDrawView(ZarnPoint(400, 350), 300));
    EXPECT_FALSE(world.InDrawView(ZarnPoint(-301, 0), 300));
    EXPECT_FALSE(world.InDrawView(ZarnPoint(0, 351), 300));
    EXPECT_FALSE(world.InDrawView(ZarnPoint(NAN, 0), 300));
    gDrawEverything = true;
    EXPECT_TRUE(world.InDrawView(ZarnPoint(1e9f, -1e9f), 0));
    gDrawEverything = false;
}

// Counts its drawings; answers CanDraw as asked.
class Counter : public Player
{
public:
    Counter(int type, bool canDraw) : canDraw(canDraw) { typeId = type; }
    void Draw() override { draws++; }
    bool CanDraw() override { return canDraw; }
    bool canDraw;
    int draws = 0;
};

TEST_F(WorldDrawTest, TelepadsAndCrateButtonsDrawInTheirOwnPasses)
{
    for (int physics : {1, 2})
    {
        TextWorld t({"R..."}, physics);
        World& world = *t.world;
        Look(world, world.GridToWorld(1, 0));
        Counter* pad = new Counter(kTypeTelepad, false);
        Counter* killedPad = new Counter(kTypeTelepad, false);
        Counter* farPad = new Counter(kTypeTelepad, false);
        Counter* button = new Counter(kTypeCrateButton, false);
        Counter* plain = new Counter(kTypePlayer, true);
        for (Counter* c : {pad, killedPad, farPad, button, plain})
        {
            c->position = world.GridToWorld(2, 0);
            world.objects.Add(c);
        }
        farPad->position = ZarnPoint(1e6f, 0);
        killedPad->Kill();
        button->mFlags |= Object::kNotInitialized;  // a crate button not yet initialised draws
        Frame(world);
        EXPECT_EQ(pad->draws, 1);
        EXPECT_EQ(killedPad->draws, 0);
        EXPECT_EQ(farPad->draws, 0);
        EXPECT_EQ(button->draws, physics >= 2 ? 1 : 0) << physics;
        EXPECT_EQ(plain->draws, 1);
    }
}

TEST_F(WorldDrawTest, AFrameChangesNoSimulationState)
{
    TextWorld t({"R#[]><-~", "B......."}, 2, {{'O', {kBlockWater, nullptr}}});
    World& world = *t.world;
    world.cells[world.CellIndex(5, 1)] = kBlockWater | Cell::kSurfaceBit;
    world.cells[world.CellIndex(6, 1)] = kBlockZoing | Cell::kSurfaceBit | Cell::kColumnTop;
    t.Run(20);
    world.shake = 5;
    world.flash = 0.5f;
    world.AddMessage(String("TEXT"), String("TITLE"), 0);
    uint64_t before = gametest::StateHash(world);
    ZarnRandom physics = gPhysicsRand;
    for (int i = 0; i < 3; i++) Frame(world);
    EXPECT_EQ(gametest::StateHash(world), before);
    EXPECT_EQ(0, std::memcmp(&physics, &gPhysicsRand, sizeof physics));
    EXPECT_EQ(world.zoom, 1.0f);
}

TEST_F(WorldDrawTest, ReplayViewerZoomLastsOneFrame)
{
    struct Viewing : public gametest::ScriptedReplay
    {
        bool ReplayViewing() override { return true; }
    } viewing;
    TextWorld t({"R###"});
    World& world = *t.world;
    InstallGameReplayLink(&viewing);
    Look(world, world.GridToWorld(1, 0));
    world.zoom = 0.9f;
    gViewZoom = 1.3f;
    Frame(world);
    EXPECT_FLOAT_EQ(world.drawRect.w, 2 * 400 / 1.3f + 2 * 100 / 1.3f);
    EXPECT_EQ(world.zoom, 0.9f);
    gViewZoom = 0;
    Frame(world);
    EXPECT_FLOAT_EQ(world.drawRect.w, 2 * 400 / 0.9f + 2 * 100 / 0.9f);
    // A stored zoom of 0 becomes 1 for good.
    world.zoom = 0;
    Frame(world);
    EXPECT_EQ(world.zoom, 1.0f);
    InstallGameReplayLink(&t.replay);
}

TEST_F(WorldDrawTest, FlashAndShakeFollowNoFlashes)
{
    TextWorld t({"R#"});
    World& world = *t.world;
    Look(world, world.GridToWorld(1, 0));
    auto tileAt = [&](std::vector<Quad> const& q) {
        return With(q, kBlocksTex + kBlockSolid).at(0).centre;
    };
    ZarnPoint still = tileAt(Frame(world));

    // Flashes on: the shake moves the world layer; a white fill covers the screen.
    world.shake = 10;
    world.flash = 0.5f;
    std::vector<Quad> shaken = Frame(world);
    ZarnPoint moved = tileAt(shaken);
    EXPECT_NEAR(std::hypot(moved.x - still.x, moved.y - still.y), 5.0f, 1e-3f);
    bool whiteFill = false;
    for (Quad const& q : shaken)
        if (q.color == PackColor(1, 1, 1, 0.5f)) whiteFill = true;
    EXPECT_TRUE(whiteFill);

    // NoFlashes: nothing moves and the flash becomes four edge bands whose outer alpha is 0.4.
    shell.noFlashes = true;
    std::vector<Quad> calm = Frame(world);
    EXPECT_EQ(tileAt(calm).x, still.x);
    EXPECT_EQ(tileAt(calm).y, still.y);
    int outer = 0;
    for (Quad const& q : calm)
        if (q.color == PackColor(1, 1, 1, 0.5f)) ADD_FAILURE() << "a full flash was drawn";
    for (RecordedDraw const& d : recorded.core.draws)
        for (Vertex2D const& v : d.vertices)
            if (v.color == PackColor(1, 1, 1, 0.4f)) outer++;
    EXPECT_EQ(outer, 8);  // two outer corners of each of the four bands
    world.flash = 2.5f;
    Frame(world);
    outer = 0;
    for (RecordedDraw const& d : recorded.core.draws)
        for (Vertex2D const& v : d.vertices)
            if (v.color == PackColor(1, 1, 1, 0.8f)) outer++;
    EXPECT_EQ(outer, 8);
}

TEST_F(WorldDrawTest, HeartsFromTheRightEdge)
{
    struct Case
    {
        int maxHearts, hitPoints;
        int places, full;
    } cases[] = {{1, 1, 0, 0}, {2, 2, 1, 1}, {3, 2, 2, 1}, {11, 11, 10, 10}, {20, 5, 10, 4}};
    for (Case const& c : cases)
    {
        TextWorld t({"R."});
        World& world = *t.world;
        Look(world, world.GridToWorld(0, 0));
        t.robot->maxHearts = c.maxHearts;
        t.robot->hitPoints = c.hitPoints;
        std::vector<Quad> quads = Frame(world);
        std::vector<Quad> empty = With(quads, kHeartEmptyTex);
        std::vector<Quad> full = With(quads, kHeartFullTex);
        ASSERT_EQ(static_cast<int>(empty.size()), c.places) << c.maxHearts;
        EXPECT_EQ(static_cast<int>(full.size()), c.full) << c.maxHearts;
        EXPECT_EQ(worlddraw::HeartPlaces(c.maxHearts), c.places);
        for (int i = 0; i < c.places; i++)
        {
            EXPECT_FLOAT_EQ(empty[i].centre.x, world.w - 16 - 21 * i);
            EXPECT_FLOAT_EQ(empty[i].centre.y, 37);
        }
        if (c.full > 0)
        {
            EXPECT_FLOAT_EQ(full[0].centre.x, world.w - 16);  // the right one first
        }
    }
}

TEST_F(WorldDrawTest, PausedWorldDrawsTheFadeButNoHud)
{
    TextWorld t({"R."});
    World& world = *t.world;
    Look(world, world.GridToWorld(0, 0));
    t.robot->maxHearts = 3;
    world.fade = 0.5f;
    world.paused = true;
    std::vector<Quad> quads = Frame(world);
    EXPECT_TRUE(With(quads, kHeartEmptyTex).empty());
    EXPECT_TRUE(With(quads, kMenuButtonTex).empty());
    bool fade = false;
    for (Quad const& q : quads)
        if (q.color == PackColor(0, 0, 0, 0.5f)) fade = true;
    EXPECT_TRUE(fade);
    world.paused = false;
    quads = Frame(world);
    ASSERT_EQ(With(quads, kMenuButtonTex).size(), 1u);
    // The default button hugs the top-left corner; the stand-in's 48-unit sprite is moved in
    // to be whole.
    EXPECT_FLOAT_EQ(With(quads, kMenuButtonTex)[0].centre.x, 25);
    EXPECT_FLOAT_EQ(With(quads, kMenuButtonTex)[0].centre.y, 25);
}

TEST_F(WorldDrawTest, TouchControlsByTheRobotsApps)
{
    TextWorld t({"R."});
    World& world = *t.world;
    Look(world, world.GridToWorld(0, 0));
    shell.touch = true;
    t.robot->apps[Robot::kAppJump] = true;
    t.robot->apps[Robot::kAppRocket] = true;
    world.PositionButtons();
    std::vector<Quad> quads = Frame(world);
    std::vector<int> drawn;
    for (Quad const& q : quads)
        if (q.texture >= kTouchTex && q.texture < kTouchTex + 5)
            drawn.push_back(q.texture - kTouchTex);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 3}));
    // Each is drawn with its top-left corner at its button's corner.
    ZarnRect jump = world.touchButtons.GetButtonRect(1);
    EXPECT_FLOAT_EQ(With(quads, kTouchTex + 1)[0].centre.x, jump.x + 48);
    EXPECT_FLOAT_EQ(With(quads, kTouchTex + 1)[0].centre.y, jump.y + 48);
}

TEST_F(WorldDrawTest, TimerSitsAtTheSafeAreaAndBlinksWhileABonusIsAbsorbed)
{
    TextWorld t({"R"});
    World& world = *t.world;
    auto draw = [&] {
        recorded.g.BeginRender();
        recorded.core.Clear();
        world.DrawTimer();
        recorded.g.FlushDrawBuffer();
        return Quads();
    };
    auto rightEnd = [&](int texture) {
        float right = -1e9f;
        for (RecordedDraw const& d : recorded.core.draws)
            if (d.texture == texture)
                for (Vertex2D const& v : d.vertices) right = std::max(right, v.x);
        return right;
    };
    world.shownTime = world.rawTime = 179999;
    std::vector<Quad> quads = draw();
    EXPECT_EQ(With(quads, kFontTex).size(), 5u);      // "59:59"
    EXPECT_EQ(With(quads, kFontTex + 1).size(), 5u);  // and its shadow
    EXPECT_EQ(With(quads, kFontTex + 2).size(), 3u);  // ":98"
    // Right-aligned: the hundredths end 5 inside the safe area's right edge (800), the main
    // text 44 further left.
    EXPECT_NEAR(rightEnd(kFontTex + 2), 795, 10);
    EXPECT_NEAR(rightEnd(kFontTex), 751, 10);
    EXPECT_NEAR(rightEnd(kFontTex + 2) - rightEnd(kFontTex), 44, 0.01);
    EXPECT_EQ(With(quads, kFontTex)[0].color, PackColor(1, 1, 1, 1));
    EXPECT_EQ(With(quads, kFontTex + 1)[0].color, PackColor(0.18f, 0.73f, 0.8f, 1));

    // A bonus held above the real time blinks the timer: off while the count div 5 is odd.
    world.timeBonus = 100;
    t.app.mUpdateCount = 5;
    EXPECT_TRUE(draw().empty());
    t.app.mUpdateCount = 10;
    EXPECT_FALSE(draw().empty());
    world.won = true;
    t.app.mUpdateCount = 5;
    EXPECT_FALSE(draw().empty());
    // Catching up after a penalty tints the timer red, and only the timer.
    world.timeCatchUp = 9;
    quads = draw();
    EXPECT_EQ(With(quads, kFontTex)[0].color, PackColor(1, 0, 0, 1));
    recorded.g.SetColor(1, 1, 1, 1);
    EXPECT_EQ(recorded.g.GetPackedColor(), PackColor(1, 1, 1, 1));
}

TEST(WorldTimerText, HoursMinutesSecondsAndHundredths)
{
    struct Case
    {
        int shownTime;
        char const* main;
        char const* hundredths;
    } cases[] = {{0, "0:00", ":00"},          {179999, "59:59", ":98"},
                 {180000, "1:00:00", ":00"},  {12349, "4:06", ":98"},
                 {3 * 50 + 1, "0:03", ":02"}, {(3600 + 120 + 3) * 50, "1:02:03", ":00"}};
    for (Case const& c : cases)
    {
        EXPECT_STREQ(worlddraw::TimerMainText(c.shownTime).c(), c.main) << c.shownTime;
        EXPECT_STREQ(worlddraw::TimerHundredthsText(c.shownTime).c(), c.hundredths) << c.shownTime;
    }
}

TEST(WorldMenuButton, TheWholeSpriteStaysOnThePage)
{
    struct Case
    {
        int width;
        int height;
        float x;
        float y;
    } cases[] = {{20, 20, 15.0f, 16.0f}, {32, 32, 17.0f, 17.0f}, {48, 44, 25.0f, 23.0f}};
    for (Case const& c : cases)
    {
        ZarnPoint centre = worlddraw::MenuButtonCentre(nullptr, c.width, c.height);
        EXPECT_FLOAT_EQ(centre.x, c.x) << c.width;
        EXPECT_FLOAT_EQ(centre.y, c.y) << c.height;
        EXPECT_GE(centre.x - c.width * 0.5f, 0.0f);
        EXPECT_GE(centre.y - c.height * 0.5f, 0.0f);
    }
    // A button of its own: its rectangle's centre when the sprite fits there.
    CPU button;
    button.x = 100.0f;
    button.y = 50.0f;
    button.w = 40.0f;
    button.h = 40.0f;
    ZarnPoint centre = worlddraw::MenuButtonCentre(&button, 48, 48);
    EXPECT_FLOAT_EQ(centre.x, 120.0f);
    EXPECT_FLOAT_EQ(centre.y, 70.0f);
}

}  // namespace
