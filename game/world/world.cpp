/*
 * Builds, starts and tears down the level in play, and holds the grid primitives that the rest of
 * the game reads and writes cells through. Constructing a world makes it gWorld; InitializeGrid
 * must then size the layers, because until it does every cell counts as outside and SetGrid does
 * nothing. The physics version, set at construction, later decides how block changes are reported
 * and which view the simulation sees.
 */
#include "game/world/world.h"

#include <climits>
#include <cmath>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/game_links.h"
#include "game/monsters/drip.h"
#include "game/robot/robot.h"
#include "game/screen/world_menu_button.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"

World* gWorld = nullptr;

World::World()
{
    mID = kObjectID;
    // An override of 0 means none and leaves the version at its default of 1.
    if (gPhysicsVersionOverride != 0) physicsVersion = gPhysicsVersionOverride;
    Size();
    gWorld = this;
    if (GameReplay().ReplayViewing()) FocusSpins(true);
}

World::~World()
{
    // Comes first, while the objects and the grid still exist for the call to read.
    GameReplay().LevelEnded(*this);
    // A world built later has already put itself in gWorld, so only the current one clears it.
    if (gWorld == this) gWorld = nullptr;
    objects.Free();
    frontEffects.Free();
    midEffects.Free();
    backEffects.Free();
    robot = nullptr;
    goal = nullptr;
    if (controlsMusic) GameShellMusic().FadeOutAllMusic(1.0f);
    FreeLayers();
    // Each parked object leaves the list before it is deleted, so a destructor that walks the
    // list (a Drip freeing its drops) meets only live objects.
    while (pausedObjects.GetCount() > 0)
    {
        Player* object = pausedObjects[0];
        pausedObjects.Remove(0);
        if (object->IsHeapOwned()) delete object;
    }
    pausedObjects = PointerList<Player*>();
    pendingPauses = PointerList<Player*>();
    for (int i = 0; i < exploders.GetCount(); i++) delete exploders[i];
    for (int i = 0; i < bossBlocks.GetCount(); i++) delete bossBlocks[i];
    for (int i = 0; i < coinGates.GetCount(); i++) delete coinGates[i];
    for (int i = 0; i < crackedBricks.GetCount(); i++) delete crackedBricks[i];
}

void World::FreeLayers()
{
    // With both sizes 0, IsInsideGrid rejects every cell, so GetGridPtr gives null instead of
    // indexing the emptied vector.
    gridWidth = 0;
    gridHeight = 0;
    cells.clear();
    mapBytes.clear();
    for (PointerList<Object*>& bucket : superGrid)
        for (int i = 0; i < bucket.GetCount(); i++)
            if (bucket[i]->IsHeapOwned()) delete bucket[i];
    superGrid.clear();
    tubes.clear();
}

void World::Initialize()
{
    GameShellMenus().KeepInSafeArea(this);
    StartMusic();
    FocusBackButton(true);
    if (controlsMusic && !resumed) GameShellMusic().FadeInMusicSlot(1, 1.0f);
    // A resumed world keeps the track state it already has; a fresh one starts on track 1.
    if (!resumed)
    {
        musicTrack = 1;
        pendingTrack = 1;
        musicHold = 0;
        respawnTrack = 1;
        musicChangePending = false;
    }
    AddTouchButtons();
    // The test keeps a repeated Initialize from adding a second button.
    if (!backButton)
    {
        backButton = new WorldMenuButton(*this);
        AddCPU(backButton);
    }
    PositionButtons();
}

void World::StartMusic()
{
    GameShellMusic().LoadLevelSongs(songs);
    int slot = musicTrack < 0 ? 0 : (musicTrack > 3 ? 3 : musicTrack);
    GameShellMusic().FadeInMusicSlot(slot, 0.1f);
}

// --- Grid ---

void World::InitializeGrid(int w, int h)
{
    // Clamped before the casts to size_t, where a negative size would wrap to a huge one.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    FreeLayers();
    gridWidth = w;
    gridHeight = h;
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    cells.assign(n, 0u);
    mapBytes.assign(n, 0);
    markers.assign(n, 0);
    switchIds.clear();
    scriptsDue.clear();
    firedThisTick.clear();
    // The extra block covers a partly filled last column: 59 cells give 2 blocks, 60 give 3.
    superWidth = w / kSuperColumns + 1;
    superHeight = h / kSuperRows + 1;
    superGrid.assign(static_cast<size_t>(superWidth) * static_cast<size_t>(superHeight),
                     PointerList<Object*>());
}

void World::SetGrid(int col, int row, int code)
{
    uint32_t* word = GetGridPtr(col, row);
    if (!word) return;
    // Runs before the write, so the cell still holds its old code during the call.
    if (physicsVersion >= 2) DripColumnChanged(*this, col, row);
    *word = (*word & ~Cell::kBlockCode) | (static_cast<uint32_t>(code) & Cell::kBlockCode);
    size_t index = CellIndex(col, row);
    if (physicsVersion < 2 && index < mapBytes.size())
        mapBytes[index] = static_cast<uint8_t>(FixMe(code & 0x7f));
}

PointerList<Object*>* World::GetSuperGrid(int bx, int by)
{
    if (bx < 0 || by < 0 || bx >= superWidth || by >= superHeight) return nullptr;
    return &superGrid[static_cast<size_t>(bx) + static_cast<size_t>(by) * superWidth];
}

ZarnPoint World::GridToWorld(int col, int row) const
{
    // The default origin of (20, 20) makes this the cell's centre: cell (2, 1) gives (100, 60).
    return gridOrigin +
           ZarnPoint(static_cast<float>(col * kCellSize), static_cast<float>(row * kCellSize));
}

ZarnRect World::GridToWorldRect(int col, int row)
{
    // Leaves gridOrigin out, so cell (2, 1) starts at its corner (80, 40).
    return ZarnRect(static_cast<float>(col * kCellSize), static_cast<float>(row * kCellSize),
                    static_cast<float>(kCellSize), static_cast<float>(kCellSize));
}

// --- Services ---

float World::CameraWidth()
{
    // A fixed width keeps the simulation independent of the screen it runs on.
    if (physicsVersion >= 2) return 569.0f;
    float imposed = GameReplay().ReplayCameraWidth();
    if (imposed > 0.0f) return imposed;
    if (!gAppPtr) return 0.0f;
    AppGraphicsLink& g = gAppPtr->Graphics();
    return static_cast<float>(g.PageWidth()) - g.ReservedMarginX();
}

ZarnRect World::SimulationView()
{
    if (physicsVersion >= 2)
        return ZarnRect(camera.x - 355.625f, camera.y - 200.0f, 711.25f, 400.0f);
    // Zooming out widens the view: width 480 at zoom 0.5 gives 960 x 640 around the camera.
    float width = CameraWidth();
    return ZarnRect(camera.x - width * 0.5f / zoom, camera.y - 160.0f / zoom, width / zoom,
                    320.0f / zoom);
}

float World::GetVolume(ZarnPoint p) const
{
    // Full volume up to 240 units from the camera, then a linear fall to silence at 540; 390 units
    // gives 0.5.
    float d = gMath.Distance(camera.x, camera.y, p.x, p.y);
    if (d <= 240.0f) return 1.0f;
    if (d >= 540.0f) return 0.0f;
    return 1.0f - (d - 240.0f) / 300.0f;
}

void World::ResetPhysicsRandom()
{
    gPhysicsRand.seed = 0;
    gPhysicsRand.j = 0;
    gPhysicsRand.k = 0;
    for (uint32_t& word : gPhysicsRand.table) word = 0;
}

bool HasSurfaceBit(int code)
{
    // Expects a bare block code; a whole cell word with higher bits set would match no case.
    switch (code)
    {
    case kBlockOneWayLeft:
    case kBlockOneWayRight:
    case kBlockBeltRight:
    case kBlockBeltLeft:
    case kBlockZoing:
    case kBlockWater:
    case kBlockSlow: return true;
    default: return false;
    }
}
