#include "text_world_support.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/zarn_random.h"
#include "game/acid_burner.h"
#include "game/block_codes.h"
#include "game/blue_boss.h"
#include "game/blue_guy.h"
#include "game/buzzoid.h"
#include "game/coin.h"
#include "game/computer.h"
#include "game/computron.h"
#include "game/crate.h"
#include "game/crate_button.h"
#include "game/game_state.h"
#include "game/lazor.h"
#include "game/drip.h"
#include "game/drip_boss.h"
#include "game/energy_bolt.h"
#include "game/greenguy.h"
#include "game/gun_target.h"
#include "game/lever.h"
#include "game/phage.h"
#include "game/pickup.h"
#include "game/radio.h"
#include "game/red_baby.h"
#include "game/red_boss.h"
#include "game/red_guy.h"
#include "game/wumble.h"
#include "game/teleporter_pad.h"
#include "game/teleporter_slot.h"
#include "game/teleporter_telematic.h"

namespace gametest
{

// --- Test objects ---

void TestRobot::Update()
{
    Player::Update();
    World& world = *gWorld;
    if (leftRequest) Player::Move(ZarnPoint(-1, 0), 4.0f, false);
    if (rightRequest) Player::Move(ZarnPoint(1, 0), 4.0f, false);
    ZarnRect below = CollisionBox();
    below.y += 1.0f;
    bool standing = world.CollideY(below, 1.0f, true);
    if (jumpRequest && standing) verticalSpeed = -8.0f;
    verticalSpeed = std::min(verticalSpeed + 0.5f, 10.0f);
    ZarnPoint fall(0, verticalSpeed < 0.0f ? -1.0f : 1.0f);
    float speed = verticalSpeed < 0.0f ? -verticalSpeed : verticalSpeed;
    ZarnPoint made = Player::Move(fall, speed, true);
    if (made.y == 0.0f && speed > 0.0f) verticalSpeed = 0.0f;
    leftRequest = rightRequest = jumpRequest = shootRequest = false;
}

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
    if (made.x == 0.0f && made.y == 0.0f) turnCountdown = 0;
    if (turnCountdown > 0) return;
    static constexpr ZarnPoint kDirections[4] = {ZarnPoint(1, 0), ZarnPoint(-1, 0),
                                                 ZarnPoint(0, 1), ZarnPoint(0, -1)};
    direction = kDirections[gPhysicsRand.Get(4)];
    turnCountdown = 40;
}

// --- Replay link ---

bool ScriptedReplay::ReplayActions(World&, uint32_t& mask)
{
    Note("replay:replay");
    mask = next;
    return true;
}

void ScriptedReplay::Note(std::string const& line)
{
    if (log) notes.push_back(line);
}

// --- Legend ---

Legend DefaultLegend()
{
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
    legend['-'] = {kBlockPlatform, nullptr};
    legend['E'] = {kBlockEnergy, nullptr};
    legend['R'] = {kBlockEmpty, [] { return new TestRobot; }};
    legend['P'] = {kBlockEmpty, [] { return new Player; }};
    legend['M'] = {kBlockEmpty, [] { return new Wanderer; }};
    return legend;
}

// --- The world ---

TextWorld::TextWorld(std::vector<std::string> const& rows, int physicsVersion,
                     Legend const& extra)
{
    ResetGameGlobals();
    gPhysicsVersionOverride = physicsVersion;
    InstallGameReplayLink(&replay);
    Legend legend = DefaultLegend();
    for (auto const& [c, entry] : extra) legend[c] = entry;

    int h = static_cast<int>(rows.size());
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
            object->position = world->GridToWorld(col, row);
            object->cell = World::WorldToGrid(object->position);
            world->objects.Add(object);
            placed[c].push_back(object);
            if (object->typeId == kTypeRobot && !world->robot)
            {
                robot = static_cast<TestRobot*>(object);
                world->robot = robot;
                world->camera = robot->position;
            }
        }
    }
    app.AddCPU(world);
}

TextWorld::~TextWorld()
{
    app.RemoveCPU(world);
    delete world;
    InstallGameReplayLink(nullptr);
    ResetGameGlobals();
}

void TextWorld::Tick(uint32_t actions)
{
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
    auto found = placed.find(c);
    if (found == placed.end() || n < 0 || n >= static_cast<int>(found->second.size()))
        return nullptr;
    return found->second[n];
}

// --- State hash ---

namespace
{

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
    if (auto* shot = dynamic_cast<Lazor*>(p))
    {
        f.Value(shot->direction);
        f.Value(shot->speedFactor);
        f.Value(shot->hitCountdown);
        f.Value(shot->lazorPower);
        f.Value(shot->explozor);
    }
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
    if (auto* pickup = dynamic_cast<Pickup*>(p))
    {
        f.Value(pickup->kind);
        f.Value(pickup->collected);
        f.Value(pickup->fade);
    }
    if (auto* computron = dynamic_cast<Computron*>(p))
    {
        f.Value(computron->active);
        f.Value(computron->robotWasInside);
    }
    if (auto* computer = dynamic_cast<Computer*>(p))
    {
        f.Value(computer->hacked);
        f.Value(computer->hackCountdown);
    }
    if (auto* target = dynamic_cast<GunTarget*>(p))
    {
        f.Value(target->armed);
        f.Value(target->hitCountdown);
    }
    if (auto* coin = dynamic_cast<Coin*>(p)) f.Value(coin->rise);
    if (auto* lever = dynamic_cast<Lever*>(p))
    {
        f.Value(lever->on);
        f.Value(lever->touched);
    }
    if (auto* radio = dynamic_cast<Radio*>(p)) f.Value(radio->touched);
    if (auto* crate = dynamic_cast<Crate*>(p))
    {
        f.Value(crate->pushSpeed);
        f.Value(crate->falling);
        f.Value(crate->fallSpeed);
        f.Value(crate->fallDistance);
        f.Value(crate->sinkDepth);
        f.Value(crate->beltCode);
        f.Value(gWorld && gWorld->robot && gWorld->robot->pushedCrate == crate);
    }
    if (auto* button = dynamic_cast<CrateButton*>(p)) f.Value(button->pressed);
    // The monsters' simulation state (their looks, drawn from gRandom, are left out).
    if (auto* red = dynamic_cast<RedGuy*>(p))
    {
        f.Value(red->direction);
        f.Value(red->deathCountdown);
        f.Value(red->hatched);
        f.Value(red->familyId);
        f.Value(red->killedWithFamily);
        f.Value(red->falling);
        f.Value(red->fallSpeed);
        f.Value(red->stepPhase);
    }
    if (auto* blue = dynamic_cast<BlueGuy*>(p))
    {
        f.Value(blue->verticalSpeed);
        f.Value(blue->deathCountdown);
    }
    if (auto* drip = dynamic_cast<Drip*>(p))
    {
        f.Value(drip->deathCountdown);
        f.Value(drip->waitTimer);
        f.Value(drip->dripTimer);
        f.Value(drip->ceilingPhase);
        for (Drip::VirtualDrop const& drop : drip->virtualDrops)
        {
            f.Value(drop.birthTick);
            f.Value(drop.energyLevel);
        }
        f.Value(drip->columnComputed);
        f.Value(drip->columnCrossesEnergy);
        f.Value(drip->columnIndex);
        f.Value(drip->fallSteps);
        f.Value(drip->landingHeight);
    }
    if (auto* acid = dynamic_cast<Acid*>(p))
    {
        f.Value(acid->fallSpeed);
        f.Value(acid->owner != nullptr);
        f.Value(acid->hitRobot);
    }
    if (auto* burner = dynamic_cast<AcidBurner*>(p))
    {
        f.Value(burner->heat);
        f.Value(burner->hasMelted);
        f.Value(burner->phase);
        f.Value(burner->originCell.x);
        f.Value(burner->originCell.y);
        f.Value(burner->currentCell.x);
        f.Value(burner->currentCell.y);
        f.Value(burner->stepCounter);
        f.Value(burner->mode);
        f.Value(burner->verticalSpeed);
        f.Value(burner->meltsLeft);
        f.Value(burner->done);
        f.Value(burner->explodeCountdown);
    }
    if (auto* green = dynamic_cast<Greenguy*>(p))
    {
        f.Value(green->facing);
        f.Value(green->stalkLength);
        f.Value(green->stalkTarget);
        f.Value(green->holdTimer);
        f.Value(green->floorPhase);
    }
    if (auto* buzzoid = dynamic_cast<Buzzoid*>(p))
    {
        f.Value(buzzoid->direction);
        f.Value(buzzoid->turnPause);
        f.Value(buzzoid->speed);
        f.Value(buzzoid->deathCountdown);
        f.Value(buzzoid->firstMove);
    }
    if (auto* phage = dynamic_cast<Phage*>(p))
    {
        f.Value(phage->heading);
        f.Value(phage->speed);
        f.Value(phage->topSpeed);
        f.Value(phage->turnRate);
        f.Value(phage->size);
        f.Value(phage->chasing);
        f.Value(phage->mouth);
        f.Value(phage->nibblePhase);
        f.Value(phage->bloat);
        f.Value(phage->listed);
        f.Value(phage->awakeTimer);
    }
    if (auto* boss = dynamic_cast<Boss*>(p))
    {
        f.Value(boss->speedFactor);
        f.Value(boss->direction);
        f.Value(boss->deathCountdown);
        f.Value(boss->globTimer);
        f.Value(boss->shotTimer);
        f.Value(boss->speedHold);
        f.Value(boss->falling);
        f.Value(boss->fallSpeed);
    }
    if (auto* bolt = dynamic_cast<EnergyBolt*>(p)) f.Point(bolt->velocity);
    if (auto* redBoss = dynamic_cast<RedBoss*>(p))
    {
        f.Value(redBoss->direction);
        f.Value(redBoss->deathCountdown);
        f.Value(redBoss->familyId);
        f.Value(redBoss->falling);
        f.Value(redBoss->fallSpeed);
        f.Value(redBoss->stepPhase);
        f.Value(redBoss->eggTimer);
        f.Value(redBoss->eggPause);
    }
    if (auto* egg = dynamic_cast<RedBaby*>(p))
    {
        f.Value(egg->fallAcceleration);
        f.Point(egg->velocity);
        f.Value(egg->bounces);
        f.Value(egg->familyId);
    }
    if (auto* dripBoss = dynamic_cast<DripBoss*>(p))
    {
        f.Value(dripBoss->deathCountdown);
        f.Point(dripBoss->heading);
        f.Point(dripBoss->directionScale);
        f.Value(dripBoss->speed);
        f.Value(dripBoss->dripTimer);
        f.Value(dripBoss->dripInterval);
        f.Value(dripBoss->bumpCount);
    }
    if (auto* hub = dynamic_cast<Telematic*>(p))
    {
        f.Value(hub->slotsNeeded);
        f.Value(hub->crystals);
        f.Value(hub->on);
        f.Value(hub->broken);
        f.Value(hub->lastPadCell.x);
        f.Value(hub->lastPadCell.y);
        f.Value(hub->clockwise);
        f.Value(hub->telepads.GetCount());
    }
    if (auto* slot = dynamic_cast<Telematic_Slot*>(p))
    {
        f.Value(slot->filled);
        f.Value(slot->hubCell.x);
        f.Value(slot->hubCell.y);
        f.Value(slot->robotNear);
    }
    if (auto* pad = dynamic_cast<Telepad*>(p))
    {
        f.Value(pad->exitSide);
        f.Value(pad->powered);
        f.Value(pad->hubCell.x);
        f.Value(pad->hubCell.y);
        f.Value(pad->charge);
        f.Value(pad->cooldown);
    }
}

}  // namespace

uint64_t ObjectHash(Player* object)
{
    Fnv f;
    HashObject(f, object);
    return f.hash;
}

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
    f.Value(gPhysicsRand.j);
    f.Value(gPhysicsRand.k);
    f.Bytes(gPhysicsRand.table, sizeof gPhysicsRand.table);
    f.Value(world.objects.GetCount());
    for (int i = 0; i < world.objects.GetCount(); i++)
        HashObject(f, static_cast<Player*>(world.objects[i]));
    f.Value(world.pausedObjects.GetCount());
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) HashObject(f, world.pausedObjects[i]);
    return f.hash;
}

uint64_t ScriptedRunHash(std::function<void(TextWorld&)> const& inspect,
                         std::function<void(TextWorld&)> const& prepare)
{
    std::string const wall(130, '#');
    std::string const open = "#" + std::string(128, '.') + "#";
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
    t.world->levelSeed = 20240611;
    gPhysicsRand.Seed(t.world->levelSeed);
    std::vector<uint32_t> script;
    for (int i = 0; i < 600; i++)
    {
        uint32_t bits = 0;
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
    if (inspect) inspect(t);
    return StateHash(*t.world);
}

}  // namespace gametest
