/*
 * Gives game objects their shared behaviour: the base tick, movement against the world, eating
 * energy and the base chunk of the older save form. When a monster or acid drop enters another
 * cell, Update lets it eat and then has CheckLive decide whether to park it; after that
 * CheckMyFeet may carry the object along a belt through Move. Ticking and moving use gWorld
 * unchecked, so a world must exist by then.
 */
#include "game/world/player.h"

#include <cmath>

#include "engine/zarn_savegame.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"

Player::Player()
{
    mFlags &= static_cast<uint8_t>(~kNotInitialized);
}

ZarnRect Player::CollisionBox() const
{
    return ZarnRect(position.x + collisionRect.x, position.y + collisionRect.y, collisionRect.w,
                    collisionRect.h);
}

bool Player::CanDraw()
{
    return gWorld && gWorld->InDrawView(position, 300.0f);
}

// The base step.
void Player::Update()
{
    World& world = *gWorld;
    world.touchedGoo = false;
    touchedGoo = false;
    if (monster || typeId == kTypeAcid)
    {
        IPoint now = World::WorldToGrid(position);
        if (now != cell)
        {
            cell = now;
            EatEnergy();
            CheckLive();
        }
    }
    CheckMyFeet();
}

// Parks a monster that wanders outside the active rectangle with no company. Update calls this on
// a change of cell, so offWindowCount counts cells entered outside, not ticks, and the search
// through the objects runs on each tenth one.
void Player::CheckLive()
{
    World& world = *gWorld;
    if (!monster) return;
    if (world.physicsVersion >= 2 &&
        (typeId == kTypeRedGuy || typeId == kTypeBlueGuy || typeId == kTypeBuzzoid))
        return;
    if (world.activeRect.ContainsPoint(position))
    {
        // A zero also tells the other monsters' searches that this one is not outside, so it does
        // not count as their company.
        offWindowCount = 0;
        return;
    }
    offWindowCount += 1;
    if (offWindowCount % 10 != 0) return;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* other = static_cast<Player*>(world.objects[i]);
        if (other == this || !other->monster || other->offWindowCount == 0) continue;
        float dx = other->position.x - position.x;
        float dy = other->position.y - position.y;
        // Within 120 units (120 squared is 14400) the other monster keeps this one live; at dx 72
        // and dy 96 it is exactly 120 away and still counts.
        if (dx * dx + dy * dy <= 14400.0f) return;
    }
    world.ParkObject(this);
}

namespace
{

// An object standing on a cell with a surface: a belt carries it along. Out of line, as most
// objects stand on none and their feet check is lighter without this.
[[gnu::noinline]] void RideSurface(Player& player, World& world, IPoint under, uint32_t const* word)
{
    if ((*word & Cell::kBlockCode) == kBlockBeltLeft)
        player.Move(ZarnPoint(-1, 0), world.BeltSpeedAt(under.x, under.y, nullptr), true);
    if ((*word & Cell::kBlockCode) == kBlockBeltRight)
        player.Move(ZarnPoint(1, 0), world.BeltSpeedAt(under.x, under.y, nullptr), true);
}

}  // namespace

void Player::CheckMyFeet()
{
    World& world = *gWorld;
    IPoint under = World::WorldToGrid(position.x, position.y + 22.0f);
    uint32_t* word = world.GetGridPtr(under.x, under.y);
    if (!word || !(*word & Cell::kSurfaceBit)) return;
    RideSurface(*this, world, under, word);
}

void Player::EatEnergy()
{
    if (energyLevel > 2) return;
    EatEnergyAt(cell.x, cell.y);
}

void Player::EatEnergyAt(int col, int row)
{
    World& world = *gWorld;
    // Repeated from EatEnergy because this can be called directly with another cell.
    if (energyLevel > 2) return;
    uint32_t* word = world.GetGridPtr(col, row);
    if (!word || (*word & Cell::kBlockCode) != kBlockEnergy) return;
    *word &= ~Cell::kBlockCode;
    // The block code is already cleared, so the cell cannot be eaten again, but only a pellet
    // object found on it gives energy.
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* pellet = static_cast<Player*>(world.objects[i]);
        if (pellet->typeId != kTypeMonsterEnergy) continue;
        // A pellet whose row is still 0 gets its cell from its position before the comparison.
        if (pellet->cell.y == 0) pellet->cell = World::WorldToGrid(pellet->position);
        if (pellet->cell != IPoint(col, row)) continue;
        pellet->Kill();
        Energize();
    }
}

ZarnPoint Player::Move(ZarnPoint dir, float speed, bool gooSolid)
{
    World& world = *gWorld;
    world.touchedGoo = false;
    ZarnPoint start = position;
    // Steps of at most 20 units keep a fast object from jumping over something thin: speed 50
    // makes two nested moves of 20 and leaves 10 for the code below.
    while (speed > 20.0f)
    {
        Move(dir, 20.0f, gooSolid);
        speed -= 20.0f;
    }
    position += dir * speed;
    // The unit step an object creeps by after a blocked move; only a blocked move needs it.
    auto creep = [&dir] {
        float length = dir.Length();
        return length == 0.0f ? ZarnPoint() : dir / length;
    };
    // Across, then up or down. A box clear across is clear up and down too (World::CollideY), so
    // only a move blocked across, on its new box, asks the second question.
    if (world.CollideDir(position.x + collisionRect.x, position.y + collisionRect.y,
                         collisionRect.w, collisionRect.h, dir.x))
    {
        position.x = start.x;
        if (speed > 0.0f)
        {
            position.x += creep().x;
            if (world.CollideDir(CollisionBox(), dir.x)) position.x -= dir.x;
        }
        float s = dir.y > 0.0f ? 1.0f : (dir.y < 0.0f ? -1.0f : 0.0f);
        if (world.CollideY(CollisionBox(), s, gooSolid))
        {
            position.y = start.y;
            if (speed > 0.0f)
            {
                position.y += creep().y;
                if (world.CollideY(CollisionBox(), s, gooSolid)) position.y -= dir.y;
            }
        }
    }
    // Each nested step clears world.touchedGoo, so the object's own flag gathers the result until
    // Update clears it. A downward move records nothing.
    if (dir.y <= 0.0f) touchedGoo = touchedGoo || world.touchedGoo;
    return position - start;
}

// Lifts the object a unit at a time until it is free, then with settle lowers it until it meets
// the ground. The test box is a unit taller than the real one, so it notices ground directly
// underneath. Each loop gives up after 299 units.
void Player::FixPosition(bool settle)
{
    World& world = *gWorld;
    auto testBox = [this] {
        ZarnRect box = CollisionBox();
        box.h += 1.0f;
        return box;
    };
    for (int i = 0; i < 299; i++)
    {
        if (!world.Collide(testBox())) break;
        position.y -= 1.0f;
    }
    if (!settle) return;
    for (int i = 0; i < 299; i++)
    {
        if (world.Collide(testBox())) break;
        position.y += 1.0f;
    }
}

// --- The older save form ---

bool Player::SyncsPhysics2()
{
    return gWorld && gWorld->physicsVersion >= 2;
}

// The order of these calls is the layout of the base chunk, for reading as well as writing.
void Player::Sync(SaveGame& save)
{
    save.StartChunk();
    save.Sync(&typeId);
    save.Sync(&position);
    save.Sync(&hitPoints);
    save.Sync(&monster);
    save.Sync(&cell);
    save.Sync(&collisionRect);
    save.Sync(&offWindowCount);
    save.Sync(reinterpret_cast<char*>(&energyLevel));
    save.EndChunk();
}

std::span<KindField const> Player::Fields() const
{
    return {};
}

// Keeps a count read from a save within what the chunk can still hold, since callers size lists by
// it. With 50 bytes left and 8 for each entry, a count of 10 becomes 6. A negative count, or no
// current chunk, gives 0.
int Player::SyncCount(SaveGame& save, int count, int bytesEach)
{
    int n = save.Sync(count);
    if (save.IsSaving()) return n;
    SaveGame::Chunk* chunk = save.GetCurrent();
    int left = chunk ? chunk->mValues.GetBytesLeft() : 0;
    if (left < 0) left = 0;
    int most = bytesEach > 0 ? left / bytesEach : left;
    if (n < 0) return 0;
    return n > most ? most : n;
}
