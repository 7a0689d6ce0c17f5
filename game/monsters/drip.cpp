/*
 * Runs a monster that releases falling drops, and the drops themselves. A wait timer and a drip
 * timer take turns until ReleaseDrop makes either an Acid object or, under physics 2, a record of
 * its birth tick. Records depend on a simulated fall down the column, which must follow the same
 * steps as Acid::Update, or a drop would appear at the wrong height. Column changes have to be
 * reported before the grid changes, because the records are replayed against the old blocks.
 */
#include "game/monsters/drip.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

// The y below which a drop has left the level: 80 under the grid's bottom edge.
float LevelBottom(World const& world)
{
    return static_cast<float>(world.gridHeight * World::kCellSize + 80);
}

}  // namespace

// --- Drip ---

Drip::Drip()
{
    typeId = kTypeDrip;
    monster = true;
    hitPoints = 4;
    collisionRect = ZarnRect(-15, -25, 30, 45);
    dripFrame = RandomFraction() * 4.0f;
    // The destructor works on this world, even if gWorld points elsewhere by then.
    home = gWorld;
}

Drip::~Drip()
{
    if (!home) return;
    // A drop can outlive its Drip, and Acid::Energize follows the owner pointer, so it has to be
    // cleared in both the active and the paused list.
    auto release = [this](Player* object) {
        if (object->typeId != kTypeAcid) return;
        Acid* acid = static_cast<Acid*>(object);
        if (acid->owner == this) acid->owner = nullptr;
    };
    for (int i = 0; i < home->objects.GetCount(); i++)
        release(static_cast<Player*>(home->objects[i]));
    for (int i = 0; i < home->pausedObjects.GetCount(); i++) release(home->pausedObjects[i]);
    std::vector<std::vector<Drip*>>& columns = home->monsters.dripColumns;
    if (columnIndex >= 0 && columnIndex < static_cast<int>(columns.size()))
    {
        std::vector<Drip*>& list = columns[static_cast<size_t>(columnIndex)];
        // A Drip left in the list would be called by DripColumnChanged after its end. One that was
        // not registered is simply not found.
        auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) list.erase(found);
    }
}

void Drip::Update()
{
    // The value -1 marks a wait not yet chosen. The hash gives 0 to 69 from the position, so
    // neighbours drip out of step but the same level repeats itself.
    if (waitTimer == -1)
        waitTimer = static_cast<int>(PositionHash(PositionKey(position.x, position.y)) % 70u);
    Player::Update();
    World& world = *gWorld;
    // This runs before the dying branch, so pending records become real drops before the Drip is
    // killed, and before DripCycle, whose release reads the column results.
    if (world.physicsVersion >= 2) UpdateDropColumn();
    flash = std::max(0.0f, flash - 0.1f);
    ceilingPhase = ceilingPhase < 5 ? ceilingPhase + 1 : 0;
    if (dying)
    {
        int was = deathCountdown;
        deathCountdown -= 1;
        if (was > 1) return;
        Kill();
        GiveKillCredit(world);
        DeathBurst(world, position, Color(1.0f, 0.5f, 0.0f, 1.0f));
        return;
    }
    // The phase runs from 0 to 5, so the ceiling is looked at on one update in six. A countdown of
    // -1 skips the usual 20 updates of dying: the next update kills at once.
    if (ceilingPhase == 0 && world.GetGrid(cell.x, cell.y - 1) == kBlockEmpty)
    {
        hitPoints = -1;
        deathCountdown = -1;
        dying = true;
    }
    DripCycle(world);
    HitRobotWith(world, *this);
}

// One round takes 100 updates: 70 of waiting, then 30 with dripTimer running down. Timer values 30
// to 17 show frame 4, the step from 16 to 15 releases the drop, and the step from 1 to 0 starts
// the next wait.
void Drip::DripCycle(World& world)
{
    if (dripTimer == 0)
    {
        dripFrame += 0.1f;
        if (dripFrame >= 4.0f) dripFrame -= 4.0f;
        int was = waitTimer;
        waitTimer -= 1;
        if (was <= 1) dripTimer = 30;
        return;
    }
    if (dripTimer < 0) return;
    int t = dripTimer;
    dripTimer = t - 1;
    if (dripTimer == 0)
    {
        waitTimer = 70;
        dripFrame = 0.0f;
    }
    else if (t >= 17)
    {
        dripFrame = 4.0f;
    }
    else
    {
        dripFrame = 0.0f;
        if (dripTimer == 15) ReleaseDrop(world);
    }
}

void Drip::ReleaseDrop(World& world)
{
    flash = 0.5f;
    GameEffects().PlaySound(&Bundle_Sounds::mSndDrip, 1.0f, world.GetVolume(position));
    // A record will do just when nothing can meet the drop. A column with an energy block needs a
    // real Acid, since eating the block changes the drop and its Drip.
    if (world.physicsVersion >= 2 && gPhysicsLazyAcid && !columnCrossesEnergy &&
        !ColumnTouchesWindow())
    {
        virtualDrops.push_back(VirtualDrop{world.tick, energyLevel});
        return;
    }
    Acid* acid = new Acid;
    acid->energyLevel = energyLevel;
    acid->owner = this;
    // ComputeDropColumn and both replays start from the same 20 units below; change them together.
    acid->position = position + ZarnPoint(0, 20);
    world.objects.Add(acid);
}

void Drip::Ouch(int n)
{
    flash = 1.0f;
    hitPoints = hitPoints - n - 1;
    // A helmet hit also cuts short a death already under way, because the countdown is overwritten
    // before the dying test.
    if (gHelmetOuch)
    {
        hitPoints = -1;
        deathCountdown = -1;
    }
    if (hitPoints > 0 || dying) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void Drip::Energize()
{
    EnergizeMonster(*this);
    // Whether the column counts as crossing energy depends on the level being 2 or less, so a new
    // level makes the old result stale.
    columnComputed = false;
}

// --- The drop column ---

void Drip::ComputeDropColumn()
{
    World& world = *gWorld;
    DropState s;
    s.position = ZarnPoint(position.x, position.y + 20.0f);
    s.cell = IPoint(0, 0);
    s.speed = 5.0f;
    columnCrossesEnergy = false;
    fallSteps = 1;
    // The count includes the landing step: if the fifth StepDrop returns false, fallSteps is 5.
    // The cap ends a fall that makes no progress, such as from a height so large that adding 5 no
    // longer changes the float.
    for (;;)
    {
        IPoint c = World::WorldToGrid(s.position);
        if (energyLevel <= 2 && world.GetGrid(c.x, c.y) == kBlockEnergy) columnCrossesEnergy = true;
        if (!Acid::StepDrop(s)) break;
        int was = fallSteps;
        fallSteps += 1;
        if (was >= 999999) break;
    }
    landingHeight = s.position.y;
    columnComputed = true;
}

bool Drip::ColumnTouchesWindow()
{
    World& world = *gWorld;
    // The rect is 40 wide and reaches 40 below the landing height: from y 100 with a landing at
    // 300 it covers 100 to 340.
    ZarnRect rect(position.x - 20.0f, position.y, 40.0f, landingHeight - position.y + 40.0f);
    if (world.CrateIn(rect, nullptr)) return true;
    return world.ActiveWindowTouches(rect);
}

void Drip::UpdateDropColumn()
{
    World& world = *gWorld;
    if (columnIndex < 0)
    {
        // Set once, on the first physics 2 update; the destructor uses the same index to find the
        // list again.
        columnIndex = std::max(cell.x, 0);
        // Only columns inside the grid ever change, so a Drip beyond the grid's right edge (a
        // position from a file) joins no list and never grows the lists past the grid.
        if (home == &world && columnIndex < world.gridWidth)
        {
            std::vector<std::vector<Drip*>>& columns = world.monsters.dripColumns;
            if (static_cast<int>(columns.size()) < columnIndex + 1)
                columns.resize(static_cast<size_t>(std::max(columnIndex + 1, world.gridWidth)));
            columns[static_cast<size_t>(columnIndex)].push_back(this);
        }
    }
    if (!columnComputed) ComputeDropColumn();
    // Records are appended in tick order, so the oldest is in front. With 40 fall steps, a drop
    // born at tick 100 is forgotten from tick 140, with no splash or sound.
    while (!virtualDrops.empty() && world.tick - virtualDrops.front().birthTick >= fallSteps)
        virtualDrops.erase(virtualDrops.begin());
    if (!virtualDrops.empty() && (dying || columnCrossesEnergy || ColumnTouchesWindow()))
        MaterializeDrops();
}

int Drip::DropAge(VirtualDrop const& drop) const
{
    World& world = *gWorld;
    int age = world.tick - drop.birthTick;
    // With no object being updated and this tick's main pass recorded, a drop counts as having
    // taken this tick's step too. Born at tick 10 and asked at tick 12, it is 2 or 3 steps old.
    if (world.objects.GetCurrentObject() == nullptr && world.lastMainTick == world.tick) age += 1;
    return age;
}

void Drip::MaterializeDrops()
{
    World& world = *gWorld;
    float bottom = LevelBottom(world);
    for (VirtualDrop const& drop : virtualDrops)
    {
        int age = DropAge(drop);
        ZarnPoint at(position.x, position.y + 20.0f);
        IPoint last(0, 0);
        bool gone = false;
        // This repeats StepDrop's fall with its numbers written out: 5 units in the open, 1 in
        // water. The blocking test comes before the move here, which makes no difference, since a
        // landed drop is discarded.
        for (int i = 0; i < age; i++)
        {
            IPoint c = World::WorldToGrid(at);
            last = c;
            if (world.IsBlocked(c.x, c.y, true))
            {
                gone = true;  // landed
                break;
            }
            float before = at.y;
            at.y += world.GetGrid(c.x, c.y) == kBlockWater ? 1.0f : 5.0f;
            if (at.y > bottom)
            {
                gone = true;  // left the level
                break;
            }
            // So far from the grid that a step no longer moves the drop: the remaining steps
            // would change nothing.
            if (at.y == before) break;
        }
        if (gone) continue;
        Acid* acid = new Acid;
        acid->energyLevel = static_cast<int8_t>(drop.energyLevel);
        acid->owner = this;
        acid->position = at;
        // StepDrop likewise keeps the cell from before the last move. A drop of age 0 has taken no
        // step and keeps its initial cell.
        if (age > 0) acid->cell = last;
        world.objects.Add(acid);
    }
    virtualDrops.clear();
}

// The span reaches one row beyond both ends: a Drip in row 3 whose drops land in row 9 answers to
// rows 2 to 10.
bool Drip::ColumnSpanHolds(int row) const
{
    int landingRow = World::WorldToGrid(position.x, landingHeight).y;
    // In 64 bits: a row near the int limits must not wrap.
    int64_t top = static_cast<int64_t>(cell.y) - 1;
    int64_t bottom = static_cast<int64_t>(landingRow) + 1;
    return row >= top && row <= bottom;
}

void Drip::ColumnChanged(int row)
{
    // Without a computed column the span is unknown, so a change in whatever row counts.
    if (columnComputed && !ColumnSpanHolds(row)) return;
    // The drops are placed first, while the old blocks still stand; the next UpdateDropColumn then
    // works out the new column.
    MaterializeDrops();
    columnComputed = false;
}

bool Drip::VirtualDropState(VirtualDrop const& drop, DropState& s, int* age)
{
    int a = DropAge(drop);
    if (age) *age = a;
    s.position = ZarnPoint(position.x, position.y + 20.0f);
    s.cell = IPoint(0, 0);
    s.speed = 5.0f;
    // A drop that has taken no step yet sits at its start and counts as falling.
    if (a < 1) return true;
    bool falling = true;
    for (int i = 0; i < a && falling; i++) falling = Acid::StepDrop(s);
    return falling;
}

void DripColumnChanged(World& world, int col, int row)
{
    std::vector<std::vector<Drip*>>& columns = world.monsters.dripColumns;
    if (col < 0 || col >= static_cast<int>(columns.size())) return;
    // Iterating over a copy keeps the loop valid should the list change during the calls.
    std::vector<Drip*> copy = columns[static_cast<size_t>(col)];
    for (Drip* drip : copy) drip->ColumnChanged(row);
}

void DripColumnChanged(int col, int row)
{
    if (gWorld) DripColumnChanged(*gWorld, col, row);
}

// --- Drawing ---

void Drip::Draw()
{
    DrawWithWhiteFlash(dying, deathCountdown, flash, [this] { DrawGuy(); });
}

void Drip::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    float shake = 0.0f;
    if (dying)
    {
        // The dying shake is sideways only, up to 6 units, and is taken back after drawing.
        shake = gMath.AngleToVector(gRand).x * (RandomFraction() * 6.0f);
        g->Translate(shake, 0);
    }
    if (Sprite* body = Frame(DripSprites(energyLevel), static_cast<int>(dripFrame)))
        body->Center(position.x, position.y + 3.0f);
    if (dying) g->Translate(-shake, 0);
}

// --- Acid ---

Acid::Acid()
{
    typeId = kTypeAcid;
    hitPoints = 1;
    wobbleAngle = RandomFraction() * 360.0f;
}

// Water and blocking are judged by the cell before the move, so a drop moves into a blocking cell
// and lands on the following step. Crates are not tested here; ColumnTouchesWindow makes the drops
// real when one is in the column.
bool Acid::StepDrop(DropState& s)
{
    World& world = *gWorld;
    s.cell = World::WorldToGrid(s.position);
    float factor = world.GetGrid(s.cell.x, s.cell.y) == kBlockWater ? 0.2f : 1.0f;
    s.position.y += s.speed * factor;
    if (world.IsBlocked(s.cell.x, s.cell.y, true)) return false;
    return s.position.y <= LevelBottom(world);
}

void Acid::Update()
{
    Player::Update();
    World& world = *gWorld;
    IPoint c = World::WorldToGrid(position);
    wobbleAngle += 30.0f;
    float factor = world.GetGrid(c.x, c.y) == kBlockWater ? 0.2f : 1.0f;
    position.y += fallSpeed * factor;
    // The cell is the one from before the move, as in StepDrop, while the crate test uses the new
    // position.
    if (world.IsBlocked(c.x, c.y, true) || world.CrateAt(position))
        Plop();
    else
        AddDropTrail(world, position);
    Robot* robot = world.robot;
    bool hits = false;
    if (robot)
    {
        ZarnRect r = robot->collisionRect;
        // The robot's box grows by 7.5 on both sides and loses 2.5 at top and bottom, so a drop
        // just beside the robot still hits.
        ZarnRect box(robot->position.x + r.x - 7.5f, robot->position.y + r.y + 2.5f, r.w + 15.0f,
                     r.h - 5.0f);
        hits = box.ContainsPoint(position);
    }
    // Under physics 2 a drop goes on falling after touching the robot, and hitRobot keeps it from
    // hitting again. Its end depends on the level bottom, not on the view.
    if (world.physicsVersion >= 2)
    {
        if (position.y > LevelBottom(world)) Kill();
        if (!hitRobot && hits)
        {
            hitRobot = true;
            if (robot->HasApp(Robot::kAppHelmet))
                GameEffects().PlaySound(&Bundle_Sounds::mSndDripHelm, 1.0f, 1.0f);
            else
                robot->Die(false, false);
        }
        return;
    }
    if (hits)
    {
        if (robot->HasApp(Robot::kAppHelmet))
            GameEffects().PlaySound(&Bundle_Sounds::mSndDripHelm, 1.0f, 1.0f);
        else
            robot->Die(false, false);
        Plop();
    }
    // Older physics drops whatever leaves the wake rect, so a fall there depends on where the view
    // is.
    if (!world.wakeRect.ContainsPoint(position)) Kill();
}

void Acid::Plop()
{
    World& world = *gWorld;
    GameEffects().PlaySound(&Bundle_Sounds::mSndPlop, 1.0f, world.GetVolume(position));
    AddAcidSplash(world, position);
    Kill();
}

void Acid::Energize()
{
    energyLevel = static_cast<int8_t>(energyLevel + 1);
    // The limit matches the level test in ComputeDropColumn. The owner is null once the Drip is
    // gone.
    if (owner && owner->energyLevel <= 2) owner->Energize();
}

void Acid::Draw()
{
    Sprite* drop = PlaySprite(&Bundle_Play::mAcid);
    if (!drop) return;
    // The angle gains 30 degrees an update, so one swing between -10 and 10 takes 12 updates.
    drop->DrawRotated(position.x, position.y, 10.0f * cr_sinf(wobbleAngle * gMath.mPI / 180.0f));
}

// --- The older save form ---

namespace
{

// The column results are not listed: a new Drip starts with columnComputed false and works them
// out on its first physics 2 update.
constexpr KindField kDripFields[] = {
    Field<&Drip::dripFrame>("dripFrame", 0, 1).Look(),
    Field<&Drip::flash>("flash", 0, 2).Look(),
    Field<&Drip::dying>("dying", 3, 3),
    Field<&Drip::deathCountdown>("deathCountdown", 4, 4),
    Field<&Drip::waitTimer>("waitTimer", 1, 5),
    Field<&Drip::dripTimer>("dripTimer", 2, 6),
    Field<&Drip::virtualDrops>("virtualDrops", 6, 7).Physics2(),
    Field<&Drip::ceilingPhase>("ceilingPhase", 5, 8).Physics2(),
};

}  // namespace

void Drip::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kDripFields);
}

std::span<KindField const> Drip::Fields() const
{
    return kDripFields;
}

// --- The older save form ---

namespace
{

// The owner is a pointer, which means nothing in another run, so it is stored as a Drip index.
constexpr KindField kAcidFields[] = {
    Field<&Acid::wobbleAngle>("wobbleAngle", 0, 1).Look(),
    Field<&Acid::fallSpeed>("fallSpeed", 1, 2),
    Field<&Acid::owner>("owner", 2, 0).Wire(FieldWire::DripIndex),
    Field<&Acid::hitRobot>("hitRobot", 3, 0),
};

}  // namespace

void Acid::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kAcidFields);
}

std::span<KindField const> Acid::Fields() const
{
    return kAcidFields;
}
