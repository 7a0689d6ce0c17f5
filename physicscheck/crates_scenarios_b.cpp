// Rows 35-68 of the crate test: springs, one-way walls, slow fall and nukes; pushing on belts;
// monsters at a crate held on a belt, and the explozor; buttons and keys, and a shot.
#include <cmath>

#include "game/bosses/blue_boss.h"
#include "game/world/block_codes.h"
#include "game/monsters/buzzoid.h"
#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/bosses/red_boss.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "physicscheck/crates_test.h"

namespace
{

constexpr int kCratesScenariosBNoKeys = 0;
constexpr int kCratesScenariosBRight = 2;
constexpr int kShoot = 8;
// Given as the last argument of Add when the key stays down for the whole run. The other rows give
// a count shorter than the run, such as 60 out of 100 in row 49, and the robot lets go after it.
constexpr int kCratesScenariosBHeld = -1;

// The block codes of the special cells.
constexpr int kWall = 1;
constexpr int kBrick = 3;
constexpr int kNuke = 29;
constexpr int kDoor = 37;
constexpr int kOneWayLeft = 54;   // lets things pass only while they move left
constexpr int kOneWayRight = 55;  // lets things pass only while they move right
constexpr int kSpring = 61;
constexpr int kSlowFall = 63;

// The list test has to come first. Watchers keep the raw pointer from setup, so p's fields may be
// read only once p is known to be still in the list.
bool Alive(Player* p)
{
    return CratesTest::InMainList(p) && !p->dying && !p->IsKilled();
}

// A null button counts as not pressed. The cast is unchecked, so the argument must really be a
// CrateButton. Callers pass made.front(), which is why the setups of rows 59 and 65 call Button
// before anything else.
bool Pressed(Player* button)
{
    return button && static_cast<CrateButton*>(button)->pressed;
}

}  // namespace

// Each row pairs a setup with a check. The two share nothing but the test object's members, so
// whatever a check needs from the middle of a run has to be stored there by the watcher.
void CratesTest::AddSpecialBlocks()
{
    // 35
    Add(
        "a crate falls onto a spring: no bounce",
        [this] {
            // Positions are cells relative to home, with y growing downward: (0, 1) is the floor
            // cell under home, and the crate at (0, -4) starts four cells above it.
            Block(kSpring, 0, 1);
            if (uint32_t* word = gWorld->GetGridPtr(home.x, home.y + 1))
                *word = (*word & ~(0x7fu << 16)) | (3u << 16);
            CrateAt(0, -4);
        },
        100, kCratesScenariosBNoKeys,
        [this] { Check(At(0, 0) && LiveCount() == 1, "it rests on the spring"); },
        kCratesScenariosBHeld);
    // 36
    Add(
        "a crate pushed through a one-way wall its way",
        [this] {
            Block(kOneWayRight, 1, 0);
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
        },
        60, kCratesScenariosBRight,
        [this] {
            float off = OffCell(FirstLive(), 1);
            // The wall's code is read again after the run, because letting the crate through must
            // not use the wall up.
            Check(off > 10.0f && GridAt(1, 0) == kOneWayRight,
                  "it went through, the wall stays (%.2f)", static_cast<double>(off));
        },
        50);
    // 37
    Add(
        "a crate falls through a one-way wall",
        [this] {
            // One wall of each direction is stacked in the crate's way, since a fall is neither a
            // move left nor a move right. If either one held the crate, it would never reach (0,
            // 0).
            Block(kOneWayLeft, 0, -2);
            Block(kOneWayRight, 0, -3);
            CrateAt(0, -5);
        },
        60, kCratesScenariosBNoKeys,
        [this] { Check(At(0, 0) && LiveCount() == 1, "it fell through to the floor"); },
        kCratesScenariosBHeld);
    // 38
    Add(
        "a pile on a belt, held by a wall: a crate on the crates is pushed along them, onto the "
        "wall",
        [this] {
            // The robot stands on the wall at (-1, 0) and pushes the upper crate from (0, -1)
            // across the top of the crate at (1, 0) to (2, -1), which is the top of the second
            // wall.
            for (int dx = -2; dx <= 1; dx++) Belt(kBlockBeltRight, dx, 1);
            Block(kWall, 2, 0);
            Block(kWall, -1, 0);
            CrateAt(0, -1);
            CrateAt(0, 0);
            CrateAt(1, 0);
            PlaceRobot(-1, -1);
            watcher = [this] {
                // Remembered as soon as it happens, so the check doesn't depend on where the crate
                // is when the run ends.
                if (At(2, -1)) seen = true;
            };
        },
        150, kCratesScenariosBRight,
        [this] {
            Check(seen && LiveCount() == 3,
                  "it went over the crate beside it and onto the wall (%d)", seen ? 1 : 0);
        },
        60);
    // 39
    Add(
        "a crate across two crates on a belt moves as they do, not twice (the user, 2026-11-16)",
        [this] {
            BeltSpeed(0.2f);
            for (int dx = -10; dx <= 10; dx++) Belt(kBlockBeltRight, dx, 1);
            CrateAt(-6, -1);
            CrateAt(-6, 0);
            CrateAt(-5, 0);
            // -999 means that no position has been recorded yet. Only mark is tested for it; mark2
            // is always set together with mark.
            mark = -999.0f;
            mark2 = -999.0f;
            watcher = [this] {
                // Crates in home's row have their centre 1 below this line, and a crate one row up
                // is well above it, so y alone tells the top crate from the lower two. The first
                // lower crate in the list serves as the reference.
                float line = Centre(0, 0).y - 1.0f;
                Crate* top = nullptr;
                Crate* bottom = nullptr;
                for (Crate* c : LiveCrates())
                {
                    if (c->position.y < line)
                        top = c;
                    else if (!bottom)
                        bottom = c;
                }
                if (!top || !bottom) return;
                if (mark == -999.0f)
                {
                    // Moves the top crate half a crate to the right so that it rests on both lower
                    // ones. The position is written directly, so the cell has to be recomputed to
                    // match. As mark is stored after this, the shift isn't counted as a step.
                    top->position.x += 20.0f;
                    top->cell = World::WorldToGrid(top->position);
                }
                else if (std::fabs((top->position.x - mark) - (bottom->position.x - mark2)) < 0.01f)
                    steps += 1;
                else
                    others += 1;
                mark = top->position.x;
                mark2 = bottom->position.x;
            };
        },
        60, kCratesScenariosBNoKeys,
        [this] {
            // The first reading only sets the marks, so a run of 60 gives at most 59 comparisons.
            // The minimum of 50 also keeps the row from passing when the crates weren't found and
            // nothing was compared.
            Check(others == 0 && steps >= 50,
                  "the top crate's steps are the bottom one's: %d, others %d", steps, others);
        },
        kCratesScenariosBHeld);
    // 40
    Add(
        "a push against a one-way wall: refused (the user, 2026-11-16)",
        [this] {
            // The wall lets things through to the left and the push goes right, the opposite of
            // row 36.
            Block(kOneWayLeft, 1, 0);
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
        },
        40, kCratesScenariosBRight,
        [this] {
            Check(At(0, 0) && Moving() == 0 && GridAt(1, 0) == kOneWayLeft,
                  "the crate stays, the wall too");
        },
        kCratesScenariosBHeld);
    // 41
    Add(
        "a belt carries a crate against a one-way wall: it stops there",
        [this] {
            for (int dx = -3; dx <= 1; dx++) Belt(kBlockBeltRight, dx, 1);
            Block(kOneWayLeft, 1, 0);
            CrateAt(-3, 0);
        },
        200, kCratesScenariosBNoKeys,
        [this] {
            Crate* c = FirstLive();
            float off = Offset(c);
            // The position is compared with the centre of cell 0 to within 0.01, so a crate that
            // stopped short of the wall or sank slightly into it fails. The offset is only
            // printed.
            bool ok = c && std::fabs(c->position.x - Centre(0, 0).x) < 0.01f &&
                      GridAt(1, 0) == kOneWayLeft;
            Check(ok, "it stands against the wall (%.1f)", static_cast<double>(off));
        },
        kCratesScenariosBHeld);
    // 42
    Add(
        "a crate falls slowly through a slow-fall block",
        [this] {
            Block(kSlowFall, 0, -1);
            Block(kSlowFall, 0, -2);
            CrateAt(0, -3);
        },
        40, kCratesScenariosBNoKeys,
        [this] {
            Crate* c = FirstLive();
            // The -1 is just for the message when there is no crate. It would pass the speed
            // limit, so the check tests c as well.
            float speed = c ? c->fallSpeed : -1.0f;
            Check(c && speed <= 1.5f, "it falls slowly (%.2f)", static_cast<double>(speed));
        },
        kCratesScenariosBHeld);
    // 43
    Add(
        "a nuke breaks a crate beside it",
        [this] {
            Block(kNuke, 1, 0);
            CrateAt(0, -2);
            CrateAt(0, -1);
            CrateAt(0, 0);
            // The blast is centred on (1, 0). The crates at (0, 0) and (0, -1) are next to that
            // cell, one of them diagonally; the one at (0, -2) is two rows up, so it survives and
            // falls two cells to (0, 0).
            gWorld->Explode(home.x + 1, home.y, 0);
        },
        60, kCratesScenariosBNoKeys,
        [this] {
            int live = LiveCount();
            Check(live == 1 && At(0, 0),
                  "the two crates next to it broke, the third fell into their place (%d)", live);
        },
        kCratesScenariosBHeld);
}

// The expected steps are the push and the belt added together. A push moves a crate 2 a tick, a
// belt at 0.2 moves it 1 and a belt at 0.6 moves it 3, with the sign following the belt's
// direction. Changing a belt speed here means changing the step the row expects.
void CratesTest::AddBeltPushes()
{
    // 44
    Add(
        "pushed on a belt, with it: the push's speed and the belt's",
        [this] {
            BeltSpeed(0.2f);
            for (int dx = 0; dx <= 12; dx++) Belt(kBlockBeltRight, dx, 1);
            PlaceRobot(-2, 0);
            CrateAt(0, 0);
            // The push and the belt go the same way: 2 + 1 = 3.
            WatchPush(3.0f);
        },
        60, kCratesScenariosBRight,
        [this] { Check(steps >= 10, "steps of 3 while pushing: %d (others %d)", steps, others); },
        kCratesScenariosBHeld);
    // 45
    Add(
        "pushed on a belt, against a slower one: slower",
        [this] {
            BeltSpeed(0.2f);
            for (int dx = -13; dx <= 13; dx++) Belt(kBlockBeltLeft, dx, 1);
            PlaceRobot(-2, 0);
            CrateAt(2, 0);
            // The belt runs against the push: 2 - 1 = 1, so the crate still moves right.
            WatchPush(1.0f);
        },
        60, kCratesScenariosBRight,
        [this] { Check(steps >= 10, "steps of 1 while pushing: %d (others %d)", steps, others); },
        kCratesScenariosBHeld);
    // 46
    Add(
        "pushed on a belt, against a faster one: backwards, the robot pushed back with it",
        [this] {
            BeltSpeed(0.6f);
            for (int dx = -13; dx <= 13; dx++) Belt(kBlockBeltLeft, dx, 1);
            PlaceRobot(-2, 0);
            CrateAt(1, 0);
            // The belt wins: 2 - 3 = -1, so the crate moves left although the robot is pushing
            // right. The gap limit in the check makes sure that the robot is carried back with the
            // crate and doesn't lose contact.
            WatchPush(-1.0f);
        },
        60, kCratesScenariosBRight,
        [this] {
            Check(
                steps >= 10 && widestGap < 0.5f,
                "steps of -1 while pushing: %d (others %d), the robot against it (gap up to %.2f)",
                steps, others, static_cast<double>(widestGap));
        },
        kCratesScenariosBHeld);
    // 47
    Add(
        "pushed onto a belt that runs against it faster than a push: it stays",
        [this] {
            BeltSpeed(0.6f);
            // The belt starts at column 1, so the crate begins on plain ground with the belt just
            // ahead. On the belt the sum would be 2 - 3 = -1, and the push must not start at all.
            for (int dx = 1; dx <= 13; dx++) Belt(kBlockBeltLeft, dx, 1);
            CrateAt(0, 0);
            PlaceRobot(-1, 0);
        },
        40, kCratesScenariosBRight,
        [this] {
            int moving = Moving();
            Check(At(0, 0) && moving == 0, "the crate stays (%d moving)", moving);
        },
        kCratesScenariosBHeld);
    // 48
    Add(
        "pushed onto a belt that runs against it slower than a push: it goes",
        [this] {
            // The same layout as row 47 with the slower belt: 2 - 1 = 1 is still forward, so the
            // push is allowed. The check only needs to see that the crate has set off.
            BeltSpeed(0.2f);
            for (int dx = 1; dx <= 13; dx++) Belt(kBlockBeltLeft, dx, 1);
            CrateAt(0, 0);
            PlaceRobot(-1, 0);
        },
        12, kCratesScenariosBRight,
        [this] {
            Crate* c = FirstLive();
            Check(c && Offset(c) > 0.5f, "the crate is on its way onto the belt");
        },
        kCratesScenariosBHeld);
    // 49
    Add(
        "pushed off a belt onto the ground: the push goes on, and stops where the robot lets go",
        [this] {
            BeltSpeed(0.2f);
            // The belt ends under column 0, so from column 1 on only the push can move the crate.
            for (int dx = -10; dx <= 0; dx++) Belt(kBlockBeltRight, dx, 1);
            PlaceRobot(-3, 0);
            CrateAt(-1, 0);
        },
        100, kCratesScenariosBRight,
        [this] {
            Crate* c = FirstLive();
            float off = OffCell(c, 1);
            // Distance alone isn't enough: the crate must also have dropped both the belt's code
            // and the push's speed, or it could go on moving after the robot let go.
            bool ok = c && off > 10.0f && c->beltCode == 0 && c->pushSpeed == 0.0f && Moving() == 0;
            Check(ok, "it went on off the belt (%.2f), and stands", static_cast<double>(off));
        },
        60);
    // 50
    Add(
        "a push on a belt lasts while the robot pushes: let go, the belt carries the crate on "
        "alone",
        [this] {
            BeltSpeed(0.2f);
            for (int dx = -10; dx <= 13; dx++) Belt(kBlockBeltRight, dx, 1);
            // The wall closes the far end of the belt. It matters for row 51 too, which goes on
            // with this world.
            Block(kWall, 13, 0);
            PlaceRobot(-2, 0);
            CrateAt(-1, 0);
            WatchPush(3.0f);
        },
        40, kCratesScenariosBRight,
        [this] {
            Crate* c = FirstLive();
            // Letting go has to clear both ends of the push, the crate's pushSpeed and the robot's
            // pushedCrate. The key is down for 12 of the 40 ticks, so the check comes well after
            // the release.
            bool ok = c && steps >= 3 && c->pushSpeed == 0.0f && !gWorld->robot->pushedCrate;
            Check(ok, "pushed (%d steps of 3), then let go: no push left", steps);
        },
        12);
    // 51
    Add(
        "  ...and it goes on at the belt's speed",
        [this] {
            // This row builds nothing: it measures the crate that row 50 left riding on the belt,
            // so it must stay directly after it. The counters are cleared because row 50 has
            // already used them.
            lastX = 0.0f;
            steps = 0;
            others = 0;
            watcher = [this] {
                Crate* c = FirstLive();
                if (!c) return;
                // A lastX of 0 means that there is no earlier reading, so the first tick only
                // records the position. Ten ticks then give at most nine steps, and the check asks
                // for eight.
                if (lastX != 0.0f)
                {
                    if (std::fabs(c->position.x - lastX - 1.0f) < 0.01f)
                        steps += 1;
                    else
                        others += 1;
                }
                lastX = c->position.x;
            };
        },
        10, kCratesScenariosBNoKeys,
        [this] { Check(others == 0 && steps >= 8, "steps of 1: %d, others %d", steps, others); },
        kCratesScenariosBHeld);
    // 52
    Add(
        "carried off a belt onto solid ground: it stops as soon as none of it is on the belt",
        [this] {
            BeltSpeed(0.2f);
            // The belt ends under column 0. A crate whose centre is still short of column 1 has
            // part of itself over the belt and must be carried on, so the stop is expected exactly
            // at (1, 0).
            for (int dx = -10; dx <= 0; dx++) Belt(kBlockBeltRight, dx, 1);
            CrateAt(-1, 0);
        },
        120, kCratesScenariosBNoKeys,
        [this] {
            int moving = Moving();
            Check(At(1, 0) && moving == 0, "it stands just off the belt (%d moving)", moving);
        },
        kCratesScenariosBHeld);
}

// In the turning rows seen records that the monster turned and seen2 that it went too far. Both
// are set during the run and never cleared by the watcher, so a brief overlap still fails the row.
// The layout helpers are captured by copy, so a setup doesn't depend on this function's locals.
void CratesTest::AddMonsters()
{
    // A crate held on a belt against a wall block (A) or a wall three blocks high (B).
    auto layoutA = [this] {
        for (int dx = -1; dx <= 1; dx++) Belt(kBlockBeltRight, dx, 1);
        Block(kWall, 2, 0);
        CrateAt(1, 0);
    };
    auto layoutB = [this] {
        // Only the cell under the crate is a belt, so a boss coming from column -7 meets the crate
        // before it reaches the belt.
        Belt(kBlockBeltRight, 1, 1);
        for (int dy : {0, -1, -2}) Block(kWall, 2, dy);
        CrateAt(1, 0);
    };
    // The crate's square met by the monster's box.
    auto touches = [this](Player* monster) {
        Crate* c = FirstLive();
        return c && monster->CollisionBox().Intersects(c->Square());
    };

    // 53
    Add(
        "a fly turns at a crate held on a belt",
        [this, layoutA] {
            layoutA();
            auto* fly = static_cast<Buzzoid*>(Make(kTypeBuzzoid, -4, 0));
            if (fly) fly->direction = 1.0f;
            watcher = [this, fly] {
                if (!Alive(fly)) return;
                if (fly->direction < 0.0f) seen = true;
                Crate* c = FirstLive();
                // 20 is half a crate's width, so this is true once the fly's centre is past the
                // crate's left edge.
                if (c && fly->position.x > c->position.x - 20.0f) seen2 = true;
            };
        },
        150, kCratesScenariosBNoKeys,
        [this] {
            Check(MadeLives() && seen && !seen2 && LiveCount() == 1,
                  "it turned before the crate, as at a block (turned %d, got past its edge %d)",
                  seen ? 1 : 0, seen2 ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 54
    Add(
        "a red boss turns at a crate held on a belt",
        [this, layoutB, touches] {
            layoutB();
            auto* boss = static_cast<RedBoss*>(Make(kTypeRedBoss, -7, 0));
            // The signs are the reverse of the blue boss's in row 55: this one starts with -1 and
            // its turn shows as a positive direction. Both start in the same place, so don't copy
            // the signs from one row to the other.
            if (boss) boss->direction = -1.0f;
            watcher = [this, boss, touches] {
                if (!Alive(boss)) return;
                if (boss->direction > 0.0f) seen = true;
                if (touches(boss)) seen2 = true;
            };
        },
        400, kCratesScenariosBNoKeys,
        [this] {
            Check(!made.empty() && seen && !seen2,
                  "it turned without touching it (turned %d, touched %d)", seen ? 1 : 0,
                  seen2 ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 55
    Add(
        "a blue boss turns at a crate held on a belt",
        [this, layoutB, touches] {
            layoutB();
            auto* boss = static_cast<Boss*>(Make(kTypeBoss, -7, 0));
            if (boss) boss->direction = 1.0f;
            watcher = [this, boss, touches] {
                if (!Alive(boss)) return;
                if (boss->direction < 0.0f) seen = true;
                if (touches(boss)) seen2 = true;
            };
        },
        400, kCratesScenariosBNoKeys,
        [this] {
            Check(!made.empty() && seen && !seen2,
                  "it turned without touching it (turned %d, touched %d)", seen ? 1 : 0,
                  seen2 ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 56
    Add(
        "acid drips onto a crate held on a belt",
        [this, layoutA] {
            layoutA();
            // Empties column 1 above the crate, so nothing but the crate can stop a drop. The wall
            // at -7 then gives the drip a ceiling to sit under.
            for (int dy = -6; dy <= -1; dy++) Block(0, 1, dy);
            Block(kWall, 1, -7);
            Make(kTypeDrip, 1, -6);
            watcher = [this] {
                Crate* c = FirstLive();
                if (!c) return;
                ObjectManager& objects = gWorld->objects;
                for (int i = 0; i < objects.GetCount(); i++)
                {
                    auto* p = static_cast<Player*>(objects.Get(i));
                    if (!p || p->typeId != kTypeAcid || p->IsKilled()) continue;
                    // Keeps only drops within half a crate's width of the crate's centre, that is,
                    // the ones falling onto it.
                    if (!(std::fabs(p->position.x - c->position.x) < 20.0f)) continue;
                    seen = true;
                    // With y growing downward, a drop below the crate's centre has gone into it.
                    // One that ends on the top stays at a smaller y.
                    if (p->position.y > c->position.y) seen2 = true;
                }
            };
        },
        200, kCratesScenariosBNoKeys,
        [this] {
            Check(seen && !seen2 && LiveCount() == 1,
                  "drops fell, and none went into the crate (dropped %d, in %d)", seen ? 1 : 0,
                  seen2 ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 57
    Add(
        "a blue guy turns at a crate held on a belt",
        [this, layoutA] {
            layoutA();
            for (int dy = -6; dy <= -1; dy++) Block(0, 1, dy);
            Block(kWall, 1, -7);
            Player* guy = Make(kTypeBlueGuy, 1, -2);
            watcher = [this, guy] {
                Crate* c = FirstLive();
                if (!Alive(guy) || !c) return;
                // The limit is the crate's top edge, half a crate above its centre. The guy's own
                // centre passing it means that he is inside the crate.
                if (guy->position.y > c->position.y - 20.0f) seen2 = true;
            };
        },
        200, kCratesScenariosBNoKeys,
        [this] {
            // seen2 would also stay false if no guy had been made, so the check asks for one.
            Check(!made.empty() && !seen2, "it never got into the crate (%d)", seen2 ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 58
    Add(
        "an explozor breaks a crate",
        [this] {
            CrateAt(2, 0);
            PlaceRobot(-1, 0);
            gWorld->robot->apps[Robot::kAppGun] = true;
            // Row 68 uses the same places for robot and crate with this app off, and there the
            // crate must survive. The pair shows that the explozor, not the plain shot, breaks it.
            gWorld->robot->apps[Robot::kAppExplozor] = true;
        },
        40, kShoot, [this] { Check(LiveCount() == 0, "it broke"); }, kCratesScenariosBHeld);
}

// The setups set keySends to 0 before they start counting, except in row 60, which carries on from
// row 59, and row 67, which looks at the door instead.
void CratesTest::AddButtons()
{
    // 59
    Add(
        "a crate pushed onto a button sends its key, once",
        [this] {
            Button(2, 0, 7);
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            keySends = 0;
            WatchKey(7);
        },
        50, kCratesScenariosBRight,
        [this] {
            bool pressed = Pressed(made.empty() ? nullptr : made.front());
            Check(keySends == 1 && pressed, "sent %d times, pressed %d", keySends, pressed ? 1 : 0);
        },
        40);
    // 60
    Add(
        "  ...pushed off it: no more", nullptr, 40, kCratesScenariosBRight,
        [this] {
            bool pressed = Pressed(made.empty() ? nullptr : made.front());
            // With no setup, the button, the watcher and the count all come from row 59. The 1 is
            // the send from that row, so leaving the button must add nothing.
            Check(keySends == 1 && !pressed, "sent %d times, pressed %d", keySends,
                  pressed ? 1 : 0);
        },
        30);
    // 61
    Add(
        "a belt carries two crates over a button: each sends the key",
        [this] {
            BeltSpeed(0.2f);
            for (int dx = -6; dx <= 6; dx++) Belt(kBlockBeltRight, dx, 1);
            Button(2, 0, 7);
            // Cell -4 is left empty between the crates, so they reach the button one after the
            // other and the total must be 2, one send for each.
            CrateAt(-5, 0);
            CrateAt(-3, 0);
            keySends = 0;
            WatchKey(7);
        },
        300, kCratesScenariosBNoKeys, [this] { Check(keySends == 2, "sent %d times", keySends); },
        kCratesScenariosBHeld);
    // 62
    Add(
        "a crate landing on a button sends its key",
        [this] {
            Button(0, 0, 7);
            CrateAt(0, -4);
            keySends = 0;
            WatchKey(7);
        },
        60, kCratesScenariosBNoKeys,
        [this] { Check(keySends == 1 && At(0, 0), "sent %d times", keySends); },
        kCratesScenariosBHeld);
    // 63
    Add(
        "a crate falling past a button in the air: nothing",
        [this] {
            // The button hangs two cells above home with nothing under it, and the crate passes it
            // on its way down to (0, 0).
            Button(0, -2, 7);
            CrateAt(0, -5);
            keySends = 0;
            WatchKey(7);
        },
        80, kCratesScenariosBNoKeys,
        [this] { Check(keySends == 0 && At(0, 0), "sent %d times", keySends); },
        kCratesScenariosBHeld);
    // 64
    Add(
        "a button not on solid ground: a crate on a crate doesn't press it",
        [this] {
            Button(0, -1, 7);
            // This crate is in the button's cell from the start, but what carries it is the crate
            // below, not solid ground.
            CrateAt(0, -1);
            CrateAt(0, 0);
            keySends = 0;
            WatchKey(7);
        },
        30, kCratesScenariosBNoKeys,
        [this] { Check(keySends == 0 && At(0, -1), "sent %d times", keySends); },
        kCratesScenariosBHeld);
    // 65
    Add(
        "a button without a key: nothing",
        [this] {
            Button(0, 0, 0);
            CrateAt(0, -3);
            keySends = 0;
            // Key 0 stands for no key, so there is no single key to watch for. Everything fired in
            // each tick is added up instead, and any send at all fails the row. The check still
            // wants the button pressed, which shows that the crate did reach it.
            watcher = [this] { keySends += static_cast<int>(gWorld->firedThisTick.size()); };
        },
        60, kCratesScenariosBNoKeys,
        [this] {
            bool pressed = Pressed(made.empty() ? nullptr : made.front());
            Check(keySends == 0 && pressed, "keys sent %d, pressed %d", keySends, pressed ? 1 : 0);
        },
        kCratesScenariosBHeld);
    // 66
    Add(
        "the robot and a red guy don't press it",
        [this] {
            Button(1, 0, 7);
            // The red guy starts on the far side of the button from the robot, so the button lies
            // between the two.
            Make(kTypeRedGuy, 3, 0);
            PlaceRobot(-1, 0);
            keySends = 0;
            WatchKey(7);
        },
        60, kCratesScenariosBRight, [this] { Check(keySends == 0, "sent %d times", keySends); },
        kCratesScenariosBHeld);
    // 67
    Add(
        "a pushed crate on a button opens a keyed door",
        [this] {
            World& world = *gWorld;
            Button(2, 0, 7);
            Block(kDoor, 6, 0);
            // Each side is widened before the multiplication, so the product isn't computed in
            // int.
            size_t cells =
                static_cast<size_t>(world.gridWidth) * static_cast<size_t>(world.gridHeight);
            // The table needs one entry per cell before it can be indexed. A table of the wrong
            // size is replaced by zeros, which drops any ids in it; one of the right size keeps
            // them. So this must come before the door's id is written.
            if (world.switchIds.size() != cells) world.switchIds.assign(cells, 0);
            if (world.IsInsideGrid(home.x + 6, home.y))
                world.switchIds[world.CellIndex(home.x + 6, home.y)] = 7;
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
        },
        60, kCratesScenariosBRight,
        [this] {
            int block = GridAt(6, 0);
            Check(block == 0, "the door went (%d)", block);
        },
        40);
    // 68
    Add(
        "a shot stops at a crate",
        [this] {
            CrateAt(2, 0);
            PlaceRobot(-1, 0);
            gWorld->robot->apps[Robot::kAppGun] = true;
            gWorld->robot->apps[Robot::kAppExplozor] = false;
            // The brick stands in the line of fire two cells behind the crate, so a shot that got
            // past the crate would have something to hit. The check wants both of them intact.
            Block(kBrick, 4, 0);
        },
        40, kShoot,
        [this] {
            Check(LiveCount() == 1 && GridAt(4, 0) == kBrick,
                  "the crate stays, the brick behind it too");
        },
        kCratesScenariosBHeld);
}
