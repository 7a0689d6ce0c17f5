// World: the level in play, a CPU in the application's tree, reached through gWorld.
//
// The world owns the grid of 40 x 40 unit cells (one 32-bit cell word per cell, see
// block_codes.h for its fields), the super grid of 30 x 25 cell blocks, the four object lists
// and the paused objects, the robot and the goal, the camera and zoom, the level timer and the
// per-level lists of belts and switches. One world is in play at a time.
//
// Its sources:
//   world.cpp          construction, start, destruction, the grid and its coordinates
//   world_tick.cpp     the tick (Update) in its fixed order, and the physics generator's mix
//   world_pausing.cpp  parking far objects and waking them every 10 ticks
//   world_belts.cpp    belt speeds
//   world_blocking.cpp the cell rules and rectangle queries that objects move against
//   world_blocks.cpp   the objects that block codes and type ids stand for
//   world_draw.cpp     a frame of play: background, camera and zoom, the object lists
//   tile_layer.cpp     the tile pass: cells, their animations, tubes and crack marks
//   world_hud.cpp      flash, touch controls, hearts, timer, back button, fade
//   world_messages.cpp the on-screen message
//   world_input.cpp    touches, pinch, swipe, wheel and the touch buttons' layout
//   world_map_memory.cpp what the in-game map remembers of the level
//   world_switches.cpp switch ids, doors, boss blocks, coin gates and music markers
//   world_terrain.cpp  bricks cracked and smashed, gates pushed, explosions and melts queued
//   world_exploders.cpp the explosion queue and the ambient housekeeping of the tick
//   world_winning.cpp  winning, pausing and the back button
//   world_teleport_networks.cpp  joining teleporter slots and pads to hubs through tubes
//   world_tubes.cpp    reading the tubes back and switching off broken teleporters
//   world_load_level.cpp loading a level (either form), turning the grid into objects, the
//                      older form's content hash and the placeholder of a refused level
//   world_sync.cpp     the world's state in the older save form
//
// Determinism: a recorded run replays by re-running ticks, so the tick's order and constants are
// fixed and every float operation is single precision in the order written. The simulation
// reads the view only through SimulationView (the tick's view step) and CameraWidth, and draws
// random numbers only from gPhysicsRand where the steps say so. Drawing never changes simulation
// state.
//
// Main thread only.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/zarn_cpuplus.h"
#include "app/zarn_object.h"
#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_rectcomplex.h"
#include "engine/zarn_string.h"
#include "game/world/tick_input.h"
#include "game/screen/touch_buttons.h"
#include "game/monsters/monster_state.h"

class Crate;
struct DoorSlide;
class SaveGame;
class Player;
class Robot;
class Sprite;
class Telematic;
// A compiled level script (levels/script.h); the world holds it by a shared pointer only.
namespace Script
{
struct Program;
}

// The most cells a level's grid may have, in either file form (levels/level_file.h gives the
// reasons for this and the other limits on level files).
constexpr int64_t kLevelMaxGridCells = 1048576;

// A short-lived timer of the robot, stamped with the application's update count.
struct ZoingTimer
{
    IPoint cell;
    int stamp = 0;
};

class World : public CPUPlus
{
public:
    // The Object kind id of a world.
    static constexpr int kObjectID = 123456;
    // Cell size in world units.
    static constexpr int kCellSize = 40;
    // Super-grid blocks in cells.
    static constexpr int kSuperColumns = 30;
    static constexpr int kSuperRows = 25;

    // Action bits of one tick.
    static constexpr uint32_t kActionLeft = 1;
    static constexpr uint32_t kActionRight = 2;
    static constexpr uint32_t kActionJump = 4;
    static constexpr uint32_t kActionShoot = 8;
    static constexpr uint32_t kActionRocket = 0x10;
    static constexpr uint32_t kActionRocketUp = 0x20;
    static constexpr uint32_t kActionZoomIn = 0x40;
    static constexpr uint32_t kActionZoomOut = 0x80;

    // A belt bound to a switch id.
    struct KeyedBelts
    {
        uint8_t key = 0;
        float speed = 0.5f;
        float targetSpeed = 0.5f;
        float phase = 0.0f;
    };

    // A switch activation waiting for its countdown.
    struct KeyDue
    {
        uint8_t key = 0;
        int countdown = 0;
        IPoint cell;
    };

    // A level-script entity: its switch id and its value.
    struct Entity
    {
        uint8_t key = 0;
        int value = 0;
        // The stored bytes of an entity of a kind this program does not know, written back
        // unchanged; empty for music and script entities.
        std::string raw;
        // A script's source exactly as written, comments included.
        std::string source;
        // The compiled script, also when it did not compile; empty for other entities.
        std::shared_ptr<Script::Program> program;
    };

    // A queued explosion.
    struct Exploder
    {
        IPoint cell;
        int countdown = 0;
    };

    // A brick hit and not yet smashed.
    struct Crack
    {
        IPoint cell;
        int hits = 0;
    };

    // The belt cells under an object's feet, summed for one foot check.
    struct BeltFeel
    {
        float sum = 0.0f;
        int count = 0;
        bool keyed = false;

        // One belt cell; direction +1 for a belt running right, -1 for one running left.
        void Add(IPoint cell, int direction);
        // The speed the object feels; v is its net direction.
        float Speed(float v) const;
    };

    // Builds the world with its defaults, sized to the page, and makes it gWorld.
    World();
    // Tells the recorder, clears gWorld, frees every object, list and layer.
    ~World() override;

    // --- CPU ---
    void Initialize() override;
    // One update of the application's tree (world_tick.cpp): samples the shell's input, runs
    // the tick on it and carries out what the tick asked of the shell.
    void Update() override;
    // One tick on the sampled input; what it leaves to the shell comes back.
    TickRequests Tick(TickInput const& input);
    // The tick's requests: the pad-log line, the back button, the map.
    void CarryOut(TickRequests const& requests);
    // One frame of play: background, world layer, flash, message, HUD, fade (world_draw.cpp).
    void Draw() override;

    // --- Grid (world.cpp) ---
    // Allocates and clears a grid of w x h cells and its super grid.
    void InitializeGrid(int w, int h);
    // The block code; 0 outside the grid.
    int GetGrid(int col, int row) const
    {
        return IsInsideGrid(col, row) ? static_cast<int>(cells[CellIndex(col, row)] & 0x7fu) : 0;
    }
    // The cell word; null outside the grid.
    uint32_t* GetGridPtr(int col, int row)
    {
        return IsInsideGrid(col, row) ? &cells[CellIndex(col, row)] : nullptr;
    }
    // Replaces the block code (bits 0-6); ignored outside the grid.
    void SetGrid(int col, int row, int code);
    // The super-grid bucket of goo-bubble emitters; null outside.
    PointerList<Object*>* GetSuperGrid(int bx, int by);
    bool IsInsideGrid(int col, int row) const
    {
        // The cells exist exactly when the grid has a size; negative values wrap above it.
        return static_cast<unsigned>(col) < static_cast<unsigned>(gridWidth) &&
               static_cast<unsigned>(row) < static_cast<unsigned>(gridHeight);
    }
    // Index of a cell inside the grid: col + row x gridWidth.
    size_t CellIndex(int col, int row) const
    {
        return static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(gridWidth);
    }

    // The cell centre.
    ZarnPoint GridToWorld(int col, int row) const;
    ZarnPoint GridToWorld(IPoint cell) const { return GridToWorld(cell.x, cell.y); }
    // The cell's 40 x 40 square.
    static ZarnRect GridToWorldRect(int col, int row);
    // The cell holding a world point (a negative multiple of 40 falls one cell lower; a cell
    // number outside the int range gives INT_MIN, outside every grid).
    static IPoint WorldToGrid(float x, float y) { return IPoint(GridAxis(x), GridAxis(y)); }
    static IPoint WorldToGrid(ZarnPoint p) { return WorldToGrid(p.x, p.y); }
    // One axis of WorldToGrid.
    static int GridAxis(float v)
    {
        if (v < 0.0f) v -= 40.0f;
        float q = v / 40.0f;
        // Quotients outside the int range (and NaN) give INT_MIN, outside every grid. SSE's
        // truncating conversion answers exactly that: the truncated quotient where it fits in an
        // int, else 0x80000000 (INT_MIN), so it needs no range test of its own.
#if defined(__SSE2__)
        return _mm_cvttss_si32(_mm_set_ss(q));
#else
        if (!(q > -2147483648.0f && q < 2147483648.0f)) return INT_MIN;
        return static_cast<int>(q);
#endif
    }

    // --- Services ---
    // The camera width: 569 for physics 2, else the replay's imposed width, else the visible
    // page width.
    float CameraWidth();
    // The view the simulation reads this tick, from the camera and zoom.
    ZarnRect SimulationView();
    // Sound volume 0..1 of an event at the point.
    float GetVolume(ZarnPoint p) const;
    // Zeroes gPhysicsRand's seed, indices and table; the resolution stays.
    static void ResetPhysicsRandom();
    // The tick's physics mix as a function of its own.
    void MixPhysicsRandom();
    // The point lies within the draw rectangle grown by the margin.
    bool InDrawView(ZarnPoint point, float margin) const;

    // --- Tick steps (world_tick.cpp) ---
    // Physics 2: the keyed belts.
    void UpdateKeys();
    // Camera zoom: clamp(zoom + d, 0.5, 1.3), ending the start animation.
    void ChangeZoom(float d);
    // The player's own zoom (the zoom keys, the pinch): clamp(zoom + d, 0.8, 1.0).
    void ZoomPlay(float d);
    // The look offset from the pad's look stick in the sampled input (a step of the tick).
    void UpdatePadLook(TickInput const& input);
    // Opens the in-game menu in map mode and pauses the world.
    void OpenMap();

    // --- Pausing and waking (world_pausing.cpp) ---
    // Wakes the parked objects inside the wake rectangle and, in chains, their neighbours.
    void CheckPausedPlayers();
    // The rect meets the view grown by 400, or the 800 x 800 square around the robot.
    bool ActiveWindowTouches(ZarnRect r) const;
    // Parks an object: after the main list's update (physics 2) or at once (physics 1).
    void ParkObject(Player* object);

    // --- Belts (world_belts.cpp) ---
    KeyedBelts* BeltsFor(int id, bool create);
    float BeltSpeedAt(int col, int row, bool* keyed);

    // --- Blocking and collision (world_blocking.cpp) ---
    bool IsBlocked(int col, int row, bool gooSolid) const;
    bool IsBlockedDir(int col, int row, float dx, bool gooSolid) const;
    bool IsBlockedGround(int col, int row, bool gooSolid) const;
    bool IsBlockedY(int col, int row, float dy, bool gooSolid) const;
    bool IsBlockedOneWayWall(int col, int row, float dx) const;
    bool Collide(ZarnRect rect);
    bool CollideDir(ZarnRect rect, float dx);
    // The same for the rect (x, y, w, h), its fields passed one by one: a moving object's box is
    // worked out field by field, and packing it into a ZarnRect for the call costs about as much
    // as the query's own tests.
    bool CollideDir(float x, float y, float w, float h, float dx);
    // Whatever blocks CollideY(rect, dy, gooSolid) blocks CollideDir(rect, dx) too, for every dx
    // and dy: a rect clear across is clear up and down (Player::Move leans on it).
    bool CollideY(ZarnRect rect, float dy, bool gooSolid);
    // The crates' cell rules: CrateSolid stops a crate moving by dx; CrateCanEnter tells whether
    // a crate may enter the cell.
    bool CrateSolid(int col, int row, float dx) const;
    bool CrateCanEnter(int col, int row, float dx) const;
    // The first live crate in list order, other than except, whose square meets rect; or null.
    Crate* CrateIn(ZarnRect rect, Crate* except);
    // The point lies inside the square of a live crate.
    bool CrateAt(ZarnPoint p);
    // Destroys a crate with its puff and debris (looks only: gRandom).
    void BreakCrate(Crate* crate);
    // Breaks every live crate whose square meets rect.
    void BreakCrateIn(ZarnRect rect);
    // The keyed belts of the cell's switch id (or null) and their phase (beltPhase without).
    KeyedBelts* BeltTickAt(int col, int row, float& phase);

    // --- Switches, doors and keys (world_switches.cpp) ---
    // Fires switch id 1-255 once per tick, at most nine deep; from steers the door slides.
    void Activate(int id, IPoint from);
    // Opens the door cells, grouped into connected runs that slide away from from.
    void OpenKeyedDoor(std::vector<IPoint>& cells, int unused, IPoint from);
    // Makes the sliding pieces of a planned door run, then empties its cells.
    void OpenDoorRun(std::vector<DoorSlide> const& slides);
    // Open the free door (no switch id) nearest to cell: virus doors around the cell, computer
    // doors around the camera, or within their regions.
    void OpenVirusDoor(IPoint cell);
    void OpenComputerDoor(IPoint cell);
    // Removes the id-less boss block at cell and every boss block joined to it.
    bool RemoveBossBlock(IPoint cell);
    // A boss died at cell; id is its switch id or 0.
    void KilledBoss(IPoint cell, int id);
    // Removes every coin gate; false when there was none.
    bool AllBitcoins();
    // The robot is in cell this tick: music markers and the map.
    void Touch(IPoint cell);
    // Physics 2 tick: counts down keysDue and fires the entries that ran out.
    void FireKeysDue();
    // SetGrid after retiring what the old block owned: a coin gate's or boss block's record, the
    // gun targets over a target block (hit, fired and killed).
    void SetGridEX(int col, int row, char code);
    // The cell's switch id; 0 outside the grid or without a switch layer.
    int SwitchIdAt(int col, int row) const;
    // Empties a cell's block code as the terrain rules do (drip columns told first under
    // physics 2, the map byte marked under physics 1); the other bits stay.
    void ClearCell(int col, int row);

    // --- Destructible and pushable terrain (world_terrain.cpp) ---
    // One hit on the brick at p: the third hit smashes it.
    void Crack(ZarnPoint p);
    // Destroys the brick at p at once.
    void Smash(ZarnPoint p);
    // The robot pushes the gate cell at p; true when a gate opened.
    bool PushWall(ZarnPoint p);
    // Queues an explosion at a cell after delay ticks; -1 draws a delay of 10-14 ticks.
    void Explode(int column, int row, int delay);
    // Starts an acid burner on a cell unless one burns there.
    void Melt(int column, int row);

    // --- Exploders and ambient updates (world_exploders.cpp) ---
    void UpdateExploders();
    void UpdateAmbient();

    // --- Winning, pausing and the back button (world_winning.cpp) ---
    // The level is won (once).
    virtual void Win();
    // Holds or releases the world for the menus.
    void Pause(bool pause);
    // The back key: the same as the back button.
    void Back() override;
    // Acts only on the back button.
    void Notify(void* sender) override;
    // The back button, the back key and the menu key: the web menu's pause, or the in-game
    // menu opened or closed.
    void BackPressed();

    // --- Crates (world_crates.cpp) ---
    // A new crate centred on the point, its cell stored, appended to the main object list.
    Crate* AddCrate(ZarnPoint point);

    // --- A level read into the world, and the older save form (world_load_level.cpp,
    // world_sync.cpp) ---
    // The level layer reads a level file of either form into a new world
    // (levels/level_loading.h's LoadLevelInto); this then starts it: the robot settles, the
    // view and the zoom start afresh, the level's music plays and the recorder hears of it
    // (neither for a scratch world).
    void StartLoadedLevel(String const& path, bool builtIn);
    // Writes the world's older-form state into the save's current chunk, or reads it back (the
    // world part of an older level file, levels/older_level.h, and of a physics-1 game save).
    void Sync(SaveGame& save);
    // Turns the grid's block codes into objects (create: always true), with the goo bubblers,
    // door regions, boss-block and coin-gate lists, and puts the main list in its level order.
    void PositionPlayers(bool create);
    // objects holds an object of the type id within distance 2 of p.
    bool IsPlayerAlreadyHere(int type, ZarnPoint p);
    // Makes this world the playable one-cell placeholder of a level that can't be played: a
    // robot on cell (0, 0), an inert goal, the goal-lost flag, the message "THIS LEVEL CAN'T BE
    // PLAYED" with the reason, and the console line "Level refused: <reason>".
    void RefuseLevel(String const& reason);

    // --- Teleporter networks and tubes (world_teleport_networks.cpp, world_tubes.cpp) ---
    // Joins every slot and pad of the main list to its hub, lays the tubes between them and
    // stores the links; physics 2 and later run ConnectTeleporters2 instead.
    void ConnectTeleporters();
    // The physics-2 builder: routes committed shortest first, systems never share a cell; ends
    // with SwitchOffBrokenTeleporters.
    void ConnectTeleporters2();
    // Switches off for good every hub whose stored links disagree with its tubes (physics 2 and
    // later); returns the number switched off, also kept in brokenTeleporters.
    int SwitchOffBrokenTeleporters();
    // The first hub of the main list standing on the cell, or null.
    Telematic* GetTelematic(IPoint cell);
    // The tube layer when it holds exactly one byte per cell, else null (no layer).
    int8_t* TubeLayer()
    {
        size_t n = static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight);
        return n != 0 && tubes.size() == n ? tubes.data() : nullptr;
    }

    // --- Objects of block codes and type ids (world_blocks.cpp) ---
    static Player* CreatePlayerByID(int id);
    Player* ObjectOfBlock(int code, int column, int row, bool& keepBlock, bool& addFirst,
                          bool& addLast);

    // --- Drawing the level (world_draw.cpp, tile_layer.cpp, world_hud.cpp) ---
    // The world layer under the camera and zoom: back effects, tiles, the object lists.
    void DrawWorld();
    // The parallax background and its haze.
    virtual void DrawBackground();
    // The level timer at the top right of the safe area (also drawn by the pause menu).
    void DrawTimer();
    // The tile a cell shows as a plain tile; block tile 0 outside the grid.
    Sprite* GetDisplayTile(IPoint cell);
    // The tile pass: the cells of the draw rectangle, their tubes, then every crack mark.
    void DrawTileLayer();
    // Sets the replay viewer's zoom back to "follow the world".
    static void ResetReplayView();

    // --- On-screen messages (world_messages.cpp) ---
    struct RadioText
    {
        IPoint cell;
        String text;
    };
    // Replaces the message; time 0 shows it for 108 ticks.
    void AddMessage(String text, String title, float time);
    // The instruction for a newly gained action, by the player's control scheme.
    void AddActionMessage(String action, Sprite& icon, int key, int padButton, String text,
                          String title);
    // The text of the first radio text at the cell; empty when none.
    String GetRadioMessage(IPoint cell);

    // --- Play-screen input (world_input.cpp) ---
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;
    void Spin(int direction) override;
    // The replay viewer's keys (the menu, map and zoom presses of this update's sampled input),
    // called by the viewer each update.
    void ViewerKeys(TickInput const& input);
    void MouseDoubleClick(int x, int y, int unused);
    // Places the touch buttons from the saved layout and enables them by the robot's apps.
    void PositionButtons();
    // Adds the five touch buttons (the pad, JUMP, SHOOT, ROCKET, ROCKETUP).
    void AddTouchButtons();
    // The tick's action bits from the touch buttons.
    uint32_t TouchActions();

    // --- Map memory (world_map_memory.cpp) ---
    void RevealMap(IPoint cell);
    void UpdateMapMemory();
    uint8_t* GetMapPtr(int col, int row);
    bool InMapWindow(int col, int row) const;
    static int FixMe(int code);
    int IsMapMarkable(int col, int row) const;
    static int MapMarker(Player* p);

    // --- Checkpoints (computron.cpp) ---
    // Every Computron of the main list loses its active flag.
    void TurnOffComputrons();

    // --- State, in declaration order ---
    bool touchedGoo = false;
    ZarnPoint gridOrigin = ZarnPoint(20, 20);
    int gridWidth = 0;
    int gridHeight = 0;
    std::vector<uint32_t> cells;
    std::vector<uint8_t> mapBytes;
    std::vector<uint8_t> markers;
    std::vector<int8_t> tubes;  // empty when the level has no tube layer
    bool goalLost = false;
    float beltSpeed = 0.5f;
    float beltTargetSpeed = 0.5f;
    float beltPhase = 0.0f;
    std::vector<uint8_t> switchIds;
    std::vector<KeyedBelts> keyedBelts;
    std::vector<Crate*> crates;
    std::vector<KeyDue> keysDue;
    int activateDepth = 0;
    std::set<int> firedThisTick;
    std::vector<int> scriptsDue;
    std::vector<int> scriptChangedCells;
    ZarnPoint lookOffset;
    PointerList<SmartPointer<ZoingTimer>> zoingTimers;
    float zoom = 1.0f;
    float zoomStep = 0.005f;
    bool zoomAnimating = false;
    ZarnPoint camera;
    ZarnPoint cameraOffset;
    float cameraRate = 0.25f;
    bool cameraSettled = true;
    int updateCount = 0;
    int tick = 0;
    int lastMainTick = 0;
    int physicsVersion = 1;
    int redBossSerial = 0;
    ObjectManager objects;
    ObjectManager frontEffects;
    ObjectManager midEffects;
    ObjectManager backEffects;
    Robot* robot = nullptr;
    Player* goal = nullptr;
    PointerList<Player*> pausedObjects;
    PointerList<Player*> pendingPauses;
    int wakeCountdown = 0;
    bool hasDied = false;
    int coinsTaken = 0;
    int coinsTotal = 0;
    ZarnRect viewRect;
    ZarnRect drawRect;
    ZarnRect activeRect;
    ZarnRect wakeRect;
    float flash = 0.0f;
    float shake = 0.0f;
    String messageText;
    String messageSubtext;
    Sprite* messageIcon = nullptr;
    float messageIconX = 0.0f;
    float messageTime = 0.0f;
    bool controlsMusic = true;
    bool musicOverride = false;
    ZarnPoint respawnPoint;
    int respawnTrack = 1;
    PointerList<Exploder*> exploders;
    std::vector<PointerList<Object*>> superGrid;  // buckets of goo-bubble emitters, owned
    int superWidth = 0;
    int superHeight = 0;
    IPoint lastTouchedCell = IPoint(-1, -1);
    int musicTrack = 1;
    bool musicChangePending = false;
    int pendingTrack = 1;
    int musicHold = 0;
    PointerList<IPoint*> bossBlocks;
    Array<IPoint> bossBlockQueue;
    int bossBlockCountdown = 0;
    PointerList<IPoint*> coinGates;
    int coinCheckCountdown = 0;
    int brokenTeleporters = 0;
    int levelSeed = 0;
    bool resumed = false;
    bool scratch = false;
    PointerList<struct Crack*> crackedBricks;  // "struct": Crack is also the hit operation
    float fade = 1.0f;
    float fadeRate = -0.1f;
    int shownTime = 0;
    int rawTime = 0;
    int timePenalty = 0;
    int penaltyShowTicks = 0;  // ticks the death penalty stays on show
    int timeBonus = 0;
    bool paused = false;
    bool won = false;
    int timeCatchUp = 0;
    CPU* menuHook = nullptr;
    String songs[3];
    RectComplex computerDoorRegions;
    RectComplex virusDoorRegions;
    // The sampled input of the tick in progress (or of the last one): what the objects read of
    // the player's controls during the tick (the action message's control scheme).
    TickInput tickInput;
    // The play screen's touch buttons and the cached top-left corners of buttons 0-4.
    TouchButtons touchButtons;
    ZarnPoint buttonCorners[5];
    // Whether the on-screen back button is held down (it draws 2 units lower).
    bool backButtonPressed = false;
    PointerList<SmartPointer<RadioText>> radioTexts;
    // Level-script entities (filled by the level loader).
    std::vector<Entity> entities;
    // The round pause button at the top-left corner (a WorldMenuButton, a child CPU the world
    // makes as it initialises); null before that.
    CPU* backButton = nullptr;
    // The monsters' shared state of this world: the Phage order, the Drips of each column, the
    // hatched RedGuys alive (monster_state.h).
    MonsterState monsters;
    // The level could not be played: the world is the one-cell placeholder (RefuseLevel).
    bool refused = false;
    // Why the last older-form read (World::Sync while loading) gave up; empty when it read
    // the whole state. A reader that gives up leaves a world that must not be played.
    String syncRefusal;

private:
    // The layers of a frame over the world (world_hud.cpp, world_messages.cpp).
    void DrawFlash(float w);
    void DrawHud();
    void DrawFade();
    void DrawMessage(float w);
    // Tick steps, in order (world_tick.cpp).
    void ZoomKeys(TickInput const& input);
    void EaseBelts();
    void FadeAndDecay();
    void DropOldZoingTimers();
    void AnimateStartZoom();
    bool WakeCheck();
    void WonTick();
    void AdvanceTimer();
    uint32_t TakeActions(TickInput const& input, bool& supplied, TickRequests& requests);
    uint32_t KeyActions(TickInput const& input, TickRequests& requests);
    void ApplyActions(uint32_t mask, bool supplied, TickInput const& input, TickRequests& requests);
    void MoveCamera();
    void SettleCamera(ZarnRect const& view);
    void RenewRectangles(ZarnRect const& view);
    void MovePendingPauses();
    void StartMusic();
    void FreeLayers();
};

// The world in play, or null.
extern World* gWorld;

// The integer scramble of the physics mix (also the tile animations' scramble).
uint32_t ScrambleInt(int32_t k);
