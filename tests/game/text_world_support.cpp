/*
 * Builds a small world from rows of text, steps it with scripted actions and reduces its state to
 * one 64-bit hash. The constructor turns each character into a grid cell, and where its legend
 * entry has a maker also into an object, then registers the world with the app. From there Tick
 * leaves an action mask in the replay link and runs one app update. The hash functions walk grid,
 * world fields, random state and objects in a fixed order, so two runs can be compared by one
 * number. Constructor and destructor both reset the game's globals, so two of these worlds must
 * not be alive at once.
 */
#include "text_world_support.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

#include "engine/zarn_random.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/bosses/blue_boss.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/items/coin.h"
#include "game/devices/computer.h"
#include "game/devices/computron.h"
#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/world/game_state.h"
#include "game/robot/lazor.h"
#include "game/monsters/drip.h"
#include "game/bosses/drip_boss.h"
#include "game/bosses/energy_bolt.h"
#include "game/monsters/greenguy.h"
#include "game/devices/gun_target.h"
#include "game/world/kind_fields.h"
#include "game/devices/lever.h"
#include "game/monsters/phage.h"
#include "game/items/pickup.h"
#include "game/devices/radio.h"
#include "game/bosses/red_baby.h"
#include "game/bosses/red_boss.h"
#include "game/monsters/red_guy.h"
#include "game/items/wumble.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "kind_field_values.h"

namespace gametest
{

// --- Test objects ---

void TestRobot::Update()
{
    // Sideways moves come before the floor probe, so standing is judged at the new position: a
    // robot that has just walked off a ledge can no longer jump in that tick.
    Player::Update();
    World& world = *gWorld;
    if (leftRequest) Player::Move(ZarnPoint(-1, 0), 4.0f, false);
    if (rightRequest) Player::Move(ZarnPoint(1, 0), 4.0f, false);
    ZarnRect below = CollisionBox();
    below.y += 1.0f;
    bool standing = world.CollideY(below, 1.0f, true);
    // Gravity is added in the same tick, so a jump starts at -7.5, not -8. Unblocked, it rises 7.5
    // + 7 + ... + 0.5 = 60 units over 15 ticks before the speed reaches 0. Falling is capped at 10
    // per tick.
    if (jumpRequest && standing) verticalSpeed = -8.0f;
    verticalSpeed = std::min(verticalSpeed + 0.5f, 10.0f);
    // The sign of verticalSpeed goes into the direction and its size into the speed, since Move is
    // given the two separately.
    ZarnPoint fall(0, verticalSpeed < 0.0f ? -1.0f : 1.0f);
    float speed = verticalSpeed < 0.0f ? -verticalSpeed : verticalSpeed;
    ZarnPoint made = Player::Move(fall, speed, true);
    // A blocked move drops the speed to 0, on a ceiling as well as on a floor. Without this a
    // standing robot would gather 0.5 each tick and leave the next ledge at full falling speed.
    if (made.y == 0.0f && speed > 0.0f) verticalSpeed = 0.0f;
    // Requests last for one update; an action held over several ticks has to be requested again in
    // each.
    leftRequest = rightRequest = jumpRequest = shootRequest = false;
}

// The box is 30 by 30 and centred on its origin, reaching 15 units to each side.
Wanderer::Wanderer()
{
    monster = true;
    collisionRect = ZarnRect(-15, -15, 30, 30);
}

void Wanderer::Update()
{
    Player::Update();
    ZarnPoint made = Move(direction, speed, true);
    turnCountdown -= 1;
    // Only a move blocked on both axes cuts the countdown short, so the new direction is drawn in
    // the same tick. The draw may return the blocked direction again; the next update then finds
    // no movement and draws once more.
    if (made.x == 0.0f && made.y == 0.0f) turnCountdown = 0;
    if (turnCountdown > 0) return;
    static constexpr ZarnPoint kDirections[4] = {ZarnPoint(1, 0), ZarnPoint(-1, 0), ZarnPoint(0, 1),
                                                 ZarnPoint(0, -1)};
    // Drawn from gPhysicsRand, whose state StateHash includes. One draw more or fewer here changes
    // the hash and the later draws of everything else that shares the generator.
    direction = kDirections[gPhysicsRand.Get(4)];
    turnCountdown = 40;
}

// --- Replay link ---

bool ScriptedReplay::ReplayActions(World&, uint32_t& mask)
{
    // The mask is handed over as it stands and not cleared; Tick overwrites it before each update.
    Note("replay:replay");
    mask = next;
    return true;
}

void ScriptedReplay::Note(std::string const& line)
{
    // Notes are kept only while log is set, so long runs do not pile up text.
    if (log) notes.push_back(line);
}

// --- Legend ---

Legend DefaultLegend()
{
    // An entry with a null maker sets only the cell. The three letters with makers leave their
    // cell empty, so the object does not start inside a block.
    Legend legend;
    legend['.'] = {kBlockEmpty, nullptr};
    legend[' '] = {kBlockEmpty, nullptr};
    legend['#'] = {kBlockSolid, nullptr};
    legend['~'] = {kBlockGoo, nullptr};
    legend['B'] = {kBlockBrick, nullptr};
    legend['['] = {kBlockOneWayLeft, nullptr};
    legend[']'] = {kBlockOneWayRight, nullptr};
    legend['>'] = {kBlockBeltRight, nullptr};
    legend['<'] = {kBlockBeltLeft, nullptr};
    legend['-'] = {kBlockSlow, nullptr};
    legend['E'] = {kBlockEnergy, nullptr};
    legend['R'] = {kBlockEmpty, [] { return new TestRobot; }};
    legend['P'] = {kBlockEmpty, [] { return new Player; }};
    legend['M'] = {kBlockEmpty, [] { return new Wanderer; }};
    return legend;
}

// --- The world ---

TextWorld::TextWorld(std::vector<std::string> const& rows, int physicsVersion, Legend const& extra)
{
    // The reset comes first, and the physics version and replay link are then set on top of the
    // clean globals.
    ResetGameGlobals();
    gPhysicsVersionOverride = physicsVersion;
    InstallGameReplayLink(&replay);
    Legend legend = DefaultLegend();
    // Extra entries are applied after the defaults, so a test can give a default character a new
    // meaning.
    for (auto const& [c, entry] : extra) legend[c] = entry;

    int h = static_cast<int>(rows.size());
    // The first row sets the width, and no rows at all give a grid of 0 by 0. Rows of another
    // length are refused below, since columns are counted by that width.
    int w = h ? static_cast<int>(rows[0].size()) : 0;
    world = new World;
    world->InitializeGrid(w, h);
    for (int row = 0; row < h; row++)
    {
        if (static_cast<int>(rows[row].size()) != w)
            throw std::invalid_argument("text world rows differ in length");
        for (int col = 0; col < w; col++)
        {
            char c = rows[row][col];
            auto found = legend.find(c);
            if (found == legend.end())
                throw std::invalid_argument(std::string("no legend entry for '") + c + "'");
            LegendEntry const& entry = found->second;
            uint32_t* word = world->GetGridPtr(col, row);
            *word = static_cast<uint32_t>(entry.code) & Cell::kBlockCode;
            if (HasSurfaceBit(entry.code)) *word |= Cell::kSurfaceBit;
            if (!entry.make) continue;
            Player* object = entry.make();
            // The cell is worked out back from the position rather than copied from col and row,
            // so the two agree by the world's own conversion.
            object->position = world->GridToWorld(col, row);
            object->cell = World::WorldToGrid(object->position);
            world->objects.Add(object);
            // Objects are filed in scan order, left to right and then top to bottom. In
            // "#H...D...H#" the left hub is number 0 of 'H' and the right one number 1.
            placed[c].push_back(object);
            if (object->typeId == kTypeRobot && !world->robot)
            {
                // A legend may place a plain Robot (a level's own maker does): only a TestRobot
                // is kept as one.
                world->robot = static_cast<Robot*>(object);
                // The first robot in scan order becomes the world's robot and sets the camera;
                // later ones are ordinary objects. For a plain Robot the cast gives null, so the
                // robot member stays null while world->robot is set.
                robot = dynamic_cast<TestRobot*>(object);
                world->camera = object->position;
            }
        }
    }
    // Registered last, when the grid and its objects are complete.
    app.AddCPU(world);
}

TextWorld::~TextWorld()
{
    // The app has to let go of the world before it is deleted. The replay link is removed here
    // too, because the replay member it points to is destroyed right after this body.
    app.RemoveCPU(world);
    delete world;
    InstallGameReplayLink(nullptr);
    ResetGameGlobals();
}

void TextWorld::Tick(uint32_t actions)
{
    // The mask must be in place before the update, which reads it through ReplayActions.
    replay.next = actions;
    app.ThrottleUpdate();
}

void TextWorld::Run(int n)
{
    for (int i = 0; i < n; i++) Tick(0);
}

void TextWorld::Run(std::vector<uint32_t> const& script)
{
    for (uint32_t bits : script) Tick(bits);
}

Player* TextWorld::Placed(char c, int n)
{
    // An unknown character, a negative index or one past the last object gives null instead of an
    // error, so callers can test for absence.
    auto found = placed.find(c);
    if (found == placed.end() || n < 0 || n >= static_cast<int>(found->second.size()))
        return nullptr;
    return found->second[n];
}

// --- State hash ---

namespace
{

// FNV-1a over 64 bits: each byte is xored in and the result multiplied, so the order of the values
// counts as much as the values themselves.
class Fnv
{
public:
    void Bytes(void const* data, size_t n)
    {
        auto const* p = static_cast<unsigned char const*>(data);
        for (size_t i = 0; i < n; i++)
        {
            hash ^= p[i];
            hash *= 0x100000001b3ull;
        }
    }
    // Hashes the raw bytes of v, so the type matters too: the same number as int8_t and as int
    // gives different hashes, and so do 0.0f and -0.0f although they compare equal. Structs with
    // padding must not be passed whole, as their padding bytes are not fixed; Point and Rect go
    // member by member.
    template <class T>
    void Value(T v)
    {
        Bytes(&v, sizeof v);
    }
    void Point(ZarnPoint p)
    {
        Value(p.x);
        Value(p.y);
    }
    void Rect(ZarnRect const& r)
    {
        Value(r.x);
        Value(r.y);
        Value(r.w);
        Value(r.h);
    }
    uint64_t hash = 0xcbf29ce484222325ull;
};

// There is no default case: a new FieldType adds nothing to the hash until it gets a case here.
void HashField(Fnv& f, KindField const& k, Player* p)
{
    switch (k.type)
    {
    case FieldType::Float: f.Value(k.Of<float>(p)); break;
    case FieldType::Int: f.Value(k.Of<int>(p)); break;
    case FieldType::Bool: f.Value(k.Of<bool>(p)); break;
    case FieldType::Int8: f.Value(k.Of<int8_t>(p)); break;
    case FieldType::UInt8: f.Value(k.Of<uint8_t>(p)); break;
    case FieldType::Point: f.Point(k.Of<ZarnPoint>(p)); break;
    case FieldType::GridPoint:
        f.Value(k.Of<IPoint>(p).x);
        f.Value(k.Of<IPoint>(p).y);
        break;
    case FieldType::FloatPair: f.Bytes(k.at(p), 2 * sizeof(float)); break;
    // Only the characters go in, without their count, so an empty text leaves the hash as it was.
    case FieldType::Text:
        f.Bytes(k.Of<String>(p).c(), static_cast<size_t>(k.Of<String>(p).Len()));
        break;
    case FieldType::DropList:
        for (Drip::VirtualDrop const& drop : k.Of<std::vector<Drip::VirtualDrop>>(p))
        {
            f.Value(drop.birthTick);
            f.Value(drop.energyLevel);
        }
        break;
    // The address differs from run to run, so only whether a link is set can be hashed.
    case FieldType::DripLink: f.Value(k.Of<Drip*>(p) != nullptr); break;
    }
}

// Values go in one after another with no names or separators. Adding, removing or reordering a
// line changes every object's hash, so hashes recorded earlier no longer match.
void HashObject(Fnv& f, Player* p)
{
    f.Value(p->typeId);
    f.Point(p->position);
    f.Value(p->hitPoints);
    f.Value(p->monster);
    f.Value(p->cell.x);
    f.Value(p->cell.y);
    f.Value(p->energyLevel);
    f.Value(p->switchId);
    f.Value(p->dying);
    f.Rect(p->collisionRect);
    f.Value(p->offWindowCount);
    f.Value(p->touchedGoo);
    f.Value(p->IsKilled());
    if (auto* robot = dynamic_cast<Robot*>(p))
    {
        f.Value(robot->walkSpeed);
        f.Value(robot->moveDirection);
        f.Value(robot->facing);
        f.Value(robot->verticalSpeed);
        f.Value(robot->gravityFactor);
        f.Value(robot->bounceOffset);
        f.Value(robot->bounceSpeed);
        f.Value(robot->walking);
        f.Value(robot->wheelAngle);
        f.Value(robot->hardFall);
        f.Value(robot->jumped);
        f.Value(robot->airJumps);
        f.Value(robot->groundTicks);
        f.Value(robot->jumpPitch);
        f.Value(robot->groundGrace);
        f.Value(robot->onSlowCell);
        f.Value(robot->wasOnSlowCell);
        f.Point(robot->tickStartPosition);
        f.Point(robot->previousTickStartPosition);
        f.Value(robot->gunTimer);
        f.Value(robot->shotCooldown);
        f.Value(robot->rocketTicks);
        f.Value(robot->rocketLatch);
        f.Value(robot->rocketUpTicks);
        f.Value(robot->rocketUpLatch);
        f.Value(robot->burnTicks);
        f.Value(robot->burn);
        f.Value(robot->zoinging);
        f.Bytes(robot->apps, sizeof robot->apps);
        f.Value(robot->crystals);
        f.Value(robot->goldKeys);
        f.Value(robot->lazorPower);
        f.Value(robot->gooCell.x);
        f.Value(robot->gooCell.y);
        f.Value(robot->velcroSide);
        f.Value(robot->safetyTicks);
        f.Value(robot->lockTicks);
        f.Value(robot->maxHearts);
        f.Value(robot->respawnTicks);
    }
    // The class's own fields, from its field table: its simulation state (its looks, drawn from
    // gRandom, and Player's own fields, hashed above, are left out).
    std::span<KindField const> fields = p->Fields();
    // Entries are hashed in table order, so reordering a class's field table can change the hash
    // while the object behaves the same.
    for (size_t i = 0; i < fields.size(); i++)
    {
        KindField const& k = fields[i];
        if (!k.look && !k.base && kindtest::FirstOfMember(fields, i)) HashField(f, k, p);
    }
    // The countdown decides when the next draw from gPhysicsRand happens, so two wanderers at the
    // same spot can still be about to part ways.
    if (auto* wanderer = dynamic_cast<Wanderer*>(p))
    {
        f.Point(wanderer->direction);
        f.Value(wanderer->speed);
        f.Value(wanderer->turnCountdown);
    }
    if (auto* wumble = dynamic_cast<Wumble*>(p))
    {
        f.Value(wumble->needsPlacing);
        f.Value(wumble->falling);
        f.Value(wumble->fallSpeed);
        f.Value(wumble->placeholder);
    }
    // What the objects work out from the world rather than save.
    if (auto* crate = dynamic_cast<Crate*>(p))
        f.Value(gWorld && gWorld->robot && gWorld->robot->pushedCrate == crate);
    if (auto* drip = dynamic_cast<Drip*>(p))
    {
        f.Value(drip->columnComputed);
        f.Value(drip->columnCrossesEnergy);
        f.Value(drip->columnIndex);
        f.Value(drip->fallSteps);
        f.Value(drip->landingHeight);
    }
    if (auto* phage = dynamic_cast<Phage*>(p)) f.Value(phage->listed);
    // The pad list is represented here by its length alone; which pads it holds, and in what
    // order, does not enter through this value.
    if (auto* hub = dynamic_cast<Telematic*>(p))
    {
        f.Value(hub->broken);
        f.Value(hub->telepads.GetCount());
    }
}

}  // namespace

// Starts from a fresh hash, so other objects do not enter. A Crate is the exception in part:
// whether it is being pushed is read from gWorld's robot.
uint64_t ObjectHash(Player* object)
{
    Fnv f;
    HashObject(f, object);
    return f.hash;
}

// The world passed in should be the one gWorld points to, because the crate check in HashObject
// looks there and not at this argument.
uint64_t StateHash(World& world)
{
    Fnv f;
    f.Value(world.gridWidth);
    f.Value(world.gridHeight);
    f.Bytes(world.cells.data(), world.cells.size() * sizeof(uint32_t));
    f.Bytes(world.switchIds.data(), world.switchIds.size());
    f.Value(world.touchedGoo);
    f.Value(world.beltSpeed);
    f.Value(world.beltTargetSpeed);
    f.Value(world.beltPhase);
    for (World::KeyedBelts const& belt : world.keyedBelts)
    {
        f.Value(belt.key);
        f.Value(belt.speed);
        f.Value(belt.targetSpeed);
        f.Value(belt.phase);
    }
    // View state is included as well: a change to zoom, camera, flash or shake alters the hash
    // even when no object moved.
    f.Point(world.lookOffset);
    f.Value(world.zoom);
    f.Value(world.zoomStep);
    f.Value(world.zoomAnimating);
    f.Point(world.camera);
    f.Value(world.cameraRate);
    f.Value(world.cameraSettled);
    f.Value(world.updateCount);
    f.Value(world.tick);
    f.Value(world.lastMainTick);
    f.Value(world.wakeCountdown);
    f.Rect(world.viewRect);
    f.Rect(world.activeRect);
    f.Rect(world.wakeRect);
    f.Value(world.flash);
    f.Value(world.shake);
    f.Value(world.fade);
    f.Value(world.fadeRate);
    f.Value(world.shownTime);
    f.Value(world.rawTime);
    f.Value(world.timePenalty);
    f.Value(world.timeBonus);
    f.Value(world.timeCatchUp);
    f.Value(world.coinsTaken);
    f.Value(world.coinsTotal);
    f.Value(world.coinCheckCountdown);
    f.Value(world.goalLost);
    f.Value(world.won);
    f.Point(world.respawnPoint);
    f.Value(world.respawnTrack);
    // The world rules: queued explosions, cracked bricks, due keys, boss blocks, coin gates and
    // the music markers' state.
    f.Value(world.exploders.GetCount());
    // Entries are hashed by content, never by pointer. The count before them marks where one list
    // ends: without it, one exploder and no cracked brick could feed the same bytes as the
    // reverse.
    for (int i = 0; i < world.exploders.GetCount(); i++)
    {
        f.Value(world.exploders[i]->cell.x);
        f.Value(world.exploders[i]->cell.y);
        f.Value(world.exploders[i]->countdown);
    }
    f.Value(world.crackedBricks.GetCount());
    for (int i = 0; i < world.crackedBricks.GetCount(); i++)
    {
        f.Value(world.crackedBricks[i]->cell.x);
        f.Value(world.crackedBricks[i]->cell.y);
        f.Value(world.crackedBricks[i]->hits);
    }
    f.Value(world.keysDue.size());
    for (World::KeyDue const& key : world.keysDue)
    {
        f.Value(key.key);
        f.Value(key.countdown);
        f.Value(key.cell.x);
        f.Value(key.cell.y);
    }
    f.Value(world.bossBlocks.GetCount());
    for (int i = 0; i < world.bossBlocks.GetCount(); i++)
    {
        f.Value(world.bossBlocks[i]->x);
        f.Value(world.bossBlocks[i]->y);
    }
    f.Value(world.bossBlockQueue.Size());
    for (int i = 0; i < world.bossBlockQueue.Size(); i++)
    {
        f.Value(world.bossBlockQueue[i].x);
        f.Value(world.bossBlockQueue[i].y);
    }
    f.Value(world.bossBlockCountdown);
    f.Value(world.coinGates.GetCount());
    f.Value(world.musicTrack);
    f.Value(world.musicChangePending);
    f.Value(world.pendingTrack);
    f.Value(world.musicHold);
    f.Value(world.lastTouchedCell.x);
    f.Value(world.lastTouchedCell.y);
    // The generator's whole state is hashed, so two worlds that look alike but have drawn a
    // different number of times are told apart before their next draw shows it.
    f.Value(gPhysicsRand.j);
    f.Value(gPhysicsRand.k);
    f.Bytes(gPhysicsRand.table, sizeof gPhysicsRand.table);
    // Objects are taken in list order, so the same objects in another order give another hash.
    f.Value(world.objects.GetCount());
    for (int i = 0; i < world.objects.GetCount(); i++)
        HashObject(f, static_cast<Player*>(world.objects[i]));
    f.Value(world.pausedObjects.GetCount());
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) HashObject(f, world.pausedObjects[i]);
    return f.hash;
}

// Runs one fixed level and script from a fixed seed, so repeated calls can be compared. Both
// callbacks may be empty.
uint64_t ScriptedRunHash(std::function<void(TextWorld&)> const& inspect,
                         std::function<void(TextWorld&)> const& prepare)
{
    std::string const wall(130, '#');
    std::string const open = "#" + std::string(128, '.') + "#";
    // Fills a row up to 130 characters from the tail of the open row, which keeps the right wall.
    // A head of 10 characters takes the last 120: 119 dots and '#'. A head longer than 130 makes
    // substr throw.
    auto row = [&](std::string head) { return head + open.substr(head.size()); };
    TextWorld t({
        wall,
        open,
        row("#..M.........M..............M.......M....................................................................M.......M"),
        open,
        row("#.....####.........~~~~........##....................................................M"),
        open,
        row("#..R.......E...........M..............................................................................M"),
        row("#####>>>>>>######--------#####<<<<<<#####......................................................######>>>>>>>"),
        open,
        row("#.M.................................M................................................................M"),
        wall,
    });
    // Seeding has to follow construction, because the constructor resets the globals.
    t.world->levelSeed = 20240611;
    gPhysicsRand.Seed(t.world->levelSeed);
    std::vector<uint32_t> script;
    for (int i = 0; i < 600; i++)
    {
        uint32_t bits = 0;
        // Ten phases of 60 ticks: right in 0, 3, 6 and 9, left in 1, 4 and 7, no walking in 2, 5
        // and 8. The periods of 45 and 7 make jumps and shots fall at shifting points of the
        // phases. Tick 300 lies in phase 5 and meets neither period, so it carries the zoom alone.
        int phase = i / 60;
        if (phase % 3 == 0) bits |= World::kActionRight;
        if (phase % 3 == 1) bits |= World::kActionLeft;
        if (i % 45 == 0) bits |= World::kActionJump;
        if (i % 7 == 0) bits |= World::kActionShoot;
        if (i == 300) bits |= World::kActionZoomIn;
        script.push_back(bits);
    }
    if (prepare) prepare(t);
    t.Run(script);
    // Runs before the hash is taken, so whatever inspect changes in the world is part of the
    // result.
    if (inspect) inspect(t);
    return StateHash(*t.world);
}

}  // namespace gametest
