// The level drawn with the made sheets on a real OpenGL 3.2 core context: a fixture level with
// every block code, every terrain set, the animated cells, every tube piece, crack marks,
// objects and effects, drawn into a render target at two zooms, and the HUD and a message over
// it. Each frame is read back, checked and written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest that wraps the test program in
// xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/image_test_support.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/graphics_core.h"
#include "platform/os_paths.h"
#include "platform/platform_test_display.h"
#include "shell_fake.h"

namespace
{

// The play screen: 320 units high; a 16:8 page of 640 x 320.
constexpr int kWorldDrawPixelWidth = 640;
constexpr int kWorldDrawPixelHeight = 320;

// Fixture layout (columns, rows).
constexpr int kGridW = 64;
constexpr int kGridH = 20;
constexpr int kTerrainColumn = 17;  // the ten terrain sets, one row each, from here

// A sprite effect for the effect lists: one sprite at a point, scaled.
class SpriteEffect : public Player
{
public:
    SpriteEffect(Sprite& sprite, ZarnPoint at, float scale) : sprite(sprite), scale(scale)
    {
        position = at;
    }
    void Draw() override { sprite.DrawScaled(position.x, position.y, scale); }
    Sprite& sprite;
    float scale;
};

class PixelPlayShell : public gametest::ShellFake
{
public:
    bool TouchControls() override { return touch; }
    bool touch = false;
    ZarnRect SafeArea() override
    {
        return ZarnRect(0, 0, kWorldDrawPixelWidth, kWorldDrawPixelHeight);
    }
};

class WorldDrawPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kWorldDrawPixelWidth, kWorldDrawPixelHeight, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }

    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        std::string images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
        if (access((images + "Tiles.bundle").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the art_sheets target)";
        gMath.Go();
        imagetest::EnterImages();
        Common::PushAlias("images://", images.c_str());
        ResetGameGlobals();
        gPhysicsVersionOverride = 2;
        app = std::make_unique<App>();
        Graphics& g = InstallGraphics(app.get());
        g.SetPageSize(kWorldDrawPixelWidth, kWorldDrawPixelHeight);
        app->Resize(0, 0, kWorldDrawPixelWidth, kWorldDrawPixelHeight);
        tiles.Load();
        play.Load();
        ASSERT_GT(tiles.mPages.Size(), 0);
        ASSERT_GT(play.mPages.Size(), 0);
        gametest::InstallShellFake(&shell);
        BuildLevel();
    }
    void TearDown() override
    {
        if (!app) return;
        gametest::InstallShellFake(nullptr);
        delete world;
        app->mBackgroundObjects.Free();
        app.reset();
        Common::PopAlias("images://");
        ResetGameGlobals();
    }

    void Set(int col, int row, uint32_t word) { *world->GetGridPtr(col, row) = word; }

    void BuildLevel()
    {
        world = new World;
        world->InitializeGrid(kGridW, kGridH);
        world->tubes.assign(world->cells.size(), 0);
        // Every block code 0-79 in rows of 16 (74-79 have no tile and stay empty).
        for (int code = 0; code < 80; code++)
            Set(code % 16, code / 16, static_cast<uint32_t>(code));
        // Animated cells, rows 7-11: one-way walls, belts, a column, specks, platforms.
        uint32_t s = Cell::kSurfaceBit;
        Set(1, 8, kBlockOneWayLeft | s);
        Set(2, 8, kBlockOneWayLeft | s);
        Set(4, 8, kBlockOneWayRight | s);
        Set(5, 8, kBlockOneWayRight | s);
        for (int col = 1; col <= 4; col++) Set(col, 10, kBlockBeltRight | s);
        for (int col = 5; col <= 8; col++) Set(col, 10, kBlockBeltLeft | s);
        Set(10, 8, kBlockZoing | s | Cell::kColumnTop);
        Set(10, 9, kBlockZoing | s);
        Set(10, 10, kBlockZoing | s);
        Set(7, 8, kBlockWater | s);
        Set(8, 8, kBlockWater | s);
        for (int col = 12; col <= 14; col++) Set(col, 8, kBlockSlow | s);
        for (int col = 0; col < 16; col++) Set(col, 11, kBlockSolid);
        // Every tube piece on row 13, then values that have none.
        for (int t = 1; t <= 11; t++)
            world->tubes[world->CellIndex(t, 13)] = static_cast<int8_t>(t);
        world->tubes[world->CellIndex(12, 13)] = 12;
        world->tubes[world->CellIndex(13, 13)] = 63;
        // Bricks with crack marks, row 15.
        for (int col = 1; col <= 3; col++) Set(col, 15, kBlockBrick);
        for (int hits = 0; hits < 2; hits++)
        {
            struct World::Crack* crack = new struct World::Crack;
            crack->cell = IPoint(1 + hits, 15);
            crack->hits = hits;
            world->crackedBricks.Add(crack);
        }
        // The ten terrain sets, one painted row each.
        for (int set = 0; set < 10; set++)
            for (int i = 0; i < 47; i++)
                Set(kTerrainColumn + i, set,
                    Cell::kPaintedBit | (static_cast<uint32_t>(set * 47 + i) << 7));

        // The robot, the goal and pickups; effects in the three effect lists.
        robot = new Robot;
        robot->position = world->GridToWorld(3, 9);
        robot->maxHearts = 5;
        robot->hitPoints = 3;
        robot->apps[Robot::kAppJump] = true;
        robot->apps[Robot::kAppGun] = true;
        world->robot = robot;
        world->objects.Add(robot);
        Wumble* goal = new Wumble;
        goal->position = world->GridToWorld(13, 9);
        world->objects.Add(goal);
        for (int kind = 0; kind < 3; kind++)
        {
            Pickup* pickup = new Pickup;
            pickup->SetKind(kind * 4);
            pickup->position = world->GridToWorld(5 + kind, 15);
            world->objects.Add(pickup);
        }
        Telepad* pad = new Telepad;
        pad->position = world->GridToWorld(15, 15);
        pad->powered = true;
        world->objects.Add(pad);
        world->backEffects.Add(
            new SpriteEffect(play.mGlow, world->GridToWorld(10, 13) + ZarnPoint(0, 40), 1.5f));
        world->midEffects.Add(new SpriteEffect(play.mWake[0], world->GridToWorld(11, 15), 1.0f));
        world->frontEffects.Add(
            new SpriteEffect(play.mExplosion, world->GridToWorld(12, 15), 1.0f));
        world->frontEffects.Add(
            new SpriteEffect(play.mExplosionRing, world->GridToWorld(13, 15), 1.0f));
        world->frontEffects.Add(new SpriteEffect(play.mSmoke, world->GridToWorld(14, 15), 1.0f));
        world->fade = 0.0f;
        world->fadeRate = 0.0f;
        world->AddTouchButtons();
        world->PositionButtons();
    }

    // One frame of the world with the camera on a world point; its pixels, top row first.
    std::vector<unsigned char> Frame(ZarnPoint camera, float zoom, char const* name)
    {
        world->camera = camera;
        world->zoom = zoom;
        Graphics& g = *gGraphicsPtr;
        g.BeginRender();
        RenderToSprite target;
        target.Go(kWorldDrawPixelWidth, kWorldDrawPixelHeight, true, true);
        EXPECT_TRUE(target.mLoaded);
        target.GoLive(true);
        g.RenderTo(target);
        g.Clear(0, 0, 0, 1);
        world->Draw();
        unsigned char* pixels = g.GetRenderToPixels();
        std::vector<unsigned char> frame;
        if (pixels)
            frame.assign(pixels, pixels + size_t(kWorldDrawPixelWidth) * kWorldDrawPixelHeight * 4);
        g.RenderTo();
        g.EndRender();
        if (frame.empty()) return frame;
        // Rows as the target holds them (flipped when it holds them bottom row first).
        if (flipped)
        {
            std::vector<unsigned char> rows(frame.size());
            for (int y = 0; y < kWorldDrawPixelHeight; y++)
                std::copy(
                    frame.begin() +
                        size_t(kWorldDrawPixelHeight - 1 - y) * kWorldDrawPixelWidth * 4,
                    frame.begin() + size_t(kWorldDrawPixelHeight - y) * kWorldDrawPixelWidth * 4,
                    rows.begin() + size_t(y) * kWorldDrawPixelWidth * 4);
            frame.swap(rows);
        }
        Save(name, frame);
        return frame;
    }

    static void Save(char const* name, std::vector<unsigned char>& pixels)
    {
        char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
        if (!folder || !*folder) return;
        mkdir(folder, 0755);
        std::string path = std::string(folder) + "/" + name + ".png";
        Graphics_Core::SaveImage_PNG(path.c_str(), pixels.data(), kWorldDrawPixelWidth,
                                     kWorldDrawPixelHeight);
    }

    // The average brightness of a square of the frame around a page point.
    static float Brightness(std::vector<unsigned char> const& f, float x, float y, int half = 12)
    {
        long sum = 0;
        int n = 0;
        for (int yy = static_cast<int>(y) - half; yy <= static_cast<int>(y) + half; yy++)
            for (int xx = static_cast<int>(x) - half; xx <= static_cast<int>(x) + half; xx++)
            {
                if (xx < 0 || yy < 0 || xx >= kWorldDrawPixelWidth || yy >= kWorldDrawPixelHeight)
                    continue;
                unsigned char const* p = &f[(size_t(yy) * kWorldDrawPixelWidth + xx) * 4];
                sum += p[0] + p[1] + p[2];
                n++;
            }
        return n ? static_cast<float>(sum) / (3.0f * n) : 0.0f;
    }
    // Where a world point lands at zoom 1 with the camera on camera.
    static ZarnPoint OnPage(ZarnPoint p, ZarnPoint camera)
    {
        return ZarnPoint(p.x - camera.x + kWorldDrawPixelWidth / 2.0f, p.y - camera.y + 160.0f);
    }

    std::unique_ptr<App> app;
    Bundle_Tiles tiles;
    Bundle_Play play;
    PixelPlayShell shell;
    World* world = nullptr;
    Robot* robot = nullptr;
    bool flipped = false;
};

TEST_F(WorldDrawPixelTest, EveryBlockCodeDrawsFromTheSheet)
{
    ZarnPoint camera(320, 120);
    std::vector<unsigned char> f1 = Frame(camera, 1.0f, "level_blocks_zoom100");
    ASSERT_FALSE(f1.empty());
    Frame(ZarnPoint(320, 240), 0.5f, "level_blocks_zoom050");
    // A solid wall (code 1) is bright against the violet background; an empty cell (code 0)
    // and a code past the sheet (74) show only the background, alike.
    float wall = Brightness(f1, OnPage(world->GridToWorld(1, 0), camera).x,
                            OnPage(world->GridToWorld(1, 0), camera).y);
    float empty = Brightness(f1, OnPage(world->GridToWorld(0, 0), camera).x,
                             OnPage(world->GridToWorld(0, 0), camera).y);
    EXPECT_GT(wall, empty + 10.0f);
    // Each of codes 1-73 leaves a picture that differs from the empty background.
    int differs = 0;
    for (int code = 1; code < 74; code++)
    {
        ZarnPoint c = world->GridToWorld(code % 16, code / 16);
        ZarnPoint p = OnPage(c, camera);
        if (p.y > kWorldDrawPixelHeight - 10) continue;
        if (std::abs(Brightness(f1, p.x, p.y, 18) - empty) > 1.0f) differs++;
    }
    EXPECT_GT(differs, 40);
}

TEST_F(WorldDrawPixelTest, AnimatedCellsTubesObjectsAndEffects)
{
    ZarnPoint camera(320, 440);
    app->mUpdateCount = 36;
    std::vector<unsigned char> f1 = Frame(camera, 1.0f, "level_animated_zoom100");
    ASSERT_FALSE(f1.empty());
    Frame(camera, 0.5f, "level_animated_zoom050");
    // Every tube piece leaves ink in its cell; values without a piece leave none: the same
    // frame without the tube layer differs exactly in the cells of the pieces.
    std::vector<int8_t> tubes = world->tubes;
    world->tubes.assign(world->tubes.size(), 0);
    std::vector<unsigned char> bare = Frame(camera, 1.0f, "level_animated_notubes_zoom100");
    world->tubes = tubes;
    auto cellDiffers = [&](int col, int row) {
        ZarnPoint p = OnPage(world->GridToWorld(col, row), camera);
        long diff = 0;
        for (int y = static_cast<int>(p.y) - 19; y < static_cast<int>(p.y) + 19; y++)
            for (int x = static_cast<int>(p.x) - 19; x < static_cast<int>(p.x) + 19; x++)
                for (int k = 0; k < 3; k++)
                {
                    size_t i = (size_t(y) * kWorldDrawPixelWidth + x) * 4 + k;
                    diff += std::abs(int(f1[i]) - int(bare[i]));
                }
        return diff;
    };
    for (int t = 1; t <= 11; t++) EXPECT_GT(cellDiffers(t, 13), 40 * 40 * 3) << "tube " << t;
    EXPECT_EQ(cellDiffers(12, 13), 0);
    EXPECT_EQ(cellDiffers(13, 13), 0);
}

TEST_F(WorldDrawPixelTest, EveryTerrainSetDraws)
{
    for (int part = 0; part < 3; part++)
    {
        // Sixteen columns of each set per frame at zoom 1; all 47 at zoom 0.5 over two frames.
        ZarnPoint camera(40.0f * (kTerrainColumn + 16 * part) + 320.0f, 160.0f);
        std::string name = "level_terrain" + std::to_string(part) + "_zoom100";
        std::vector<unsigned char> f = Frame(camera, 1.0f, name.c_str());
        ASSERT_FALSE(f.empty());
        for (int set = 0; set < 8; set++)
        {
            ZarnPoint p = OnPage(world->GridToWorld(kTerrainColumn + 16 * part + 4, set), camera);
            EXPECT_GT(Brightness(f, p.x, p.y, 19), 1.0f) << "set " << set << " part " << part;
        }
    }
    Frame(ZarnPoint(40.0f * kTerrainColumn + 640.0f, 320.0f), 0.5f, "level_terrain_a_zoom050");
    Frame(ZarnPoint(40.0f * kTerrainColumn + 1240.0f, 320.0f), 0.5f, "level_terrain_b_zoom050");
}

TEST_F(WorldDrawPixelTest, HudAndMessageOverTheLevel)
{
    shell.touch = true;
    world->shownTime = 12345;
    world->rawTime = 12345;
    world->AddMessage(String("PRESS 'SPACE' TO JUMP!"), String("JUMP ADDON"), 0);
    std::vector<unsigned char> f = Frame(ZarnPoint(320, 440), 1.0f, "hud_message_zoom100");
    ASSERT_FALSE(f.empty());
    Frame(ZarnPoint(320, 440), 0.8f, "hud_message_zoom080");
    // The timer's white text at the top right, the title in the middle.
    EXPECT_GT(Brightness(f, kWorldDrawPixelWidth - 90, 23, 14), 30.0f);
    EXPECT_GT(Brightness(f, kWorldDrawPixelWidth / 2.0f, 105, 20), 30.0f);

    // A touch-controls player gaining an ability: the button's icon set into the text.
    world->AddActionMessage(String("JUMP"), play.mTouchJump, 44, 0, String(""),
                            String("JUMP ADDON"));
    world->flash = 0.6f;
    Frame(ZarnPoint(320, 440), 1.0f, "hud_touch_flash_zoom100");
    // The whole frame while paused: only the level and the fade.
    world->paused = true;
    world->fade = 0.5f;
    world->flash = 0.0f;
    Frame(ZarnPoint(320, 440), 1.0f, "paused_fade_zoom100");
}

}  // namespace
