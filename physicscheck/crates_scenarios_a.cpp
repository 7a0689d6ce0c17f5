// Rows 1-34 of the crate test: pushing a crate and letting it go, the refused pushes; ledges and
// holes; landings, columns and goo; crushing, belts and stacks.
#include <algorithm>
#include <cmath>

#include "game/devices/crate.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "physicscheck/crates_test.h"

namespace
{

constexpr int kNoKeys = 0;
// Passed on to gGlitchActions as a bit mask, so it has to stay the bit for walking right.
constexpr int kRight = 2;
// A negative release, which RunTable reads as keys held for the whole row.
constexpr int kHeld = -1;

}  // namespace

// Rows run in the order they are added. One whose name starts with a space builds on the row
// before it, so the two must stay together.
void CratesTest::Build()
{
    AddPushing();
    AddLedges();
    AddLandings();
    AddCrushing();
    AddSpecialBlocks();
    AddBeltPushes();
    AddMonsters();
    AddButtons();
}

void CratesTest::AddPushing()
{
    // 1
    Add(
        "a push on the ground, at half walking speed",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            WatchPush(2.0f);
        },
        24, kRight,
        [this] {
            Crate* c = FirstLive();
            // At 2 px per update, 24 updates could give 24 steps; asking for 15 leaves some for
            // walking up to the crate.
            bool ok = c && c->pushSpeed > 0.0f && gWorld->robot->pushedCrate == c && steps >= 15 &&
                      widestGap < 0.5f;
            Check(ok,
                  "the robot pushes it, steps of 2: %d (others %d), against it (gap up to %.2f)",
                  steps, others, static_cast<double>(widestGap));
        },
        kHeld);
    // 2
    Add(
        "  ...let go, it stops where it is, between cells",
        [this] {
            // This row gets no new arena, so the counters left by WatchPush are cleared by hand.
            // WatchStill(2) then gives the crate a moment to come to rest.
            lastX = 0.0f;
            others = 0;
            watchTicks = 0;
            WatchStill(2);
        },
        20, kNoKeys,
        [this] {
            char const* text = "it stays %.2f on, between cells (moved %d updates)";
            Crate* c = FirstLive();
            if (!c)
            {
                mark = -999.0f;
                Check(false, text, static_cast<double>(mark), others);
                return;
            }
            float off = Offset(c);
            mark = off;
            if (others != 0)
            {
                Check(false, text, static_cast<double>(off), others);
                return;
            }
            // Cells are 40 px apart, so an offset between 1 and 39 shows that the crate hasn't
            // snapped to either one.
            bool ok =
                c->pushSpeed == 0.0f && off > 1.0f && off < 39.0f && !gWorld->robot->pushedCrate;
            Check(ok, text, static_cast<double>(off), 0);
        },
        kHeld);
    // 3
    Add(
        "  ...and the push goes on when the robot walks on", nullptr, 20, kRight,
        [this] {
            Crate* c = FirstLive();
            float off = Offset(c);
            // mark is where the crate stood at the end of the row before, so this asks for 20 px
            // of new movement.
            bool ok = c && off > mark + 20.0f && gWorld->robot->pushedCrate == c;
            Check(ok, "pushed on (%.2f)", static_cast<double>(off));
        },
        kHeld);
    // 4
    Add(
        "no push without the tracks app",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            // Arena has just switched the app on and will do so again for the next row, so this
            // holds for this row alone.
            gWorld->robot->apps[Robot::kAppTracks] = false;
        },
        30, kRight,
        [this] {
            Check(At(0, 0) && Moving() == 0 && !gWorld->robot->pushedCrate, "the crate stays");
        },
        kHeld);
    // 5
    Add(
        "a long push, the direction held",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
        },
        70, kRight,
        [this] {
            float off = Offset(FirstLive());
            // 70 updates at 2 px would be 140 px; the limit of 100 leaves room for the walk up to
            // the crate.
            Check(off > 100.0f && LiveCount() == 1, "the crate went on and on (%.2f)",
                  static_cast<double>(off));
        },
        kHeld);
    // 6
    Add(
        "a push refused against a wall",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            Block(1, 1, 0);
        },
        30, kRight, [this] { Check(At(0, 0) && Moving() == 0, "the crate stays"); }, kHeld);
    // 7
    Add(
        "a push refused against a second crate",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            CrateAt(1, 0);
        },
        30, kRight, [this] { Check(At(0, 0) && At(1, 0) && Moving() == 0, "both stay"); }, kHeld);
    // 8
    Add(
        "a push refused in the air",
        [this] {
            // The block at (0,0) is the pillar. The robot starts one row above the crate and one
            // column to its left, so it drops past the crate with right held.
            Block(1, 0, 0);
            CrateAt(0, -1);
            PlaceRobot(-1, -2);
        },
        30, kRight,
        [this] {
            Check(At(0, -1) && Moving() == 0,
                  "the crate on its pillar stays as the robot falls past");
        },
        kHeld);
}

void CratesTest::AddLedges()
{
    // 9
    Add(
        "pushed off a ledge: to the edge, then straight down",
        [this] {
            // The upper floor row alone is opened, so the pit is one cell deep and the crate rests
            // at (1,1). The key is let go at step 30, which leaves 50 updates for the fall.
            Block(0, 1, 1);
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
        },
        80, kRight, [this] { Check(At(1, 1) && LiveCount() == 1, "the crate rests in the pit"); },
        30);
    // 10
    Add(
        "a crate with a pixel on a ledge stays",
        [this] {
            for (int dx : {1, 2, 3}) Block(0, dx, 1);
            for (int dx : {1, 2, 3}) Block(0, dx, 2);
            // A crate reaches 20 px to either side of its centre. At 39 px its left edge is at 19,
            // one pixel short of the end of column 0 at 20.
            CrateAt(0, 0, 39.0f);
            lastX = 0.0f;
            others = 0;
            watchTicks = 0;
            WatchStill(0);
        },
        30, kNoKeys,
        [this] {
            Crate* c = FirstLive();
            float off = Offset(c);
            bool ok = c && !c->falling && std::fabs(off - 39.0f) < 0.001f && others == 0;
            Check(ok, "it stands (%.3f)", static_cast<double>(off));
        },
        kHeld);
    // 11
    Add(
        "a crate with less than a pixel on a ledge slides off and falls",
        [this] {
            for (int dx : {1, 2, 3}) Block(0, dx, 1);
            for (int dx : {1, 2, 3}) Block(0, dx, 2);
            // Both floor rows are open here, so this block is the bottom and the crate ends at
            // (1,2).
            Block(1, 1, 3);
            // Half a pixel is left on the ledge this time, as the left edge is at 19.5.
            CrateAt(0, 0, 39.5f);
            mark = -999.0f;
            watcher = [this] {
                // Catches the crate's x on the first update it is seen falling; after that mark is
                // no longer -999 and stays. The check wants exactly 0, so the crate must be lined
                // up with column 1 before it drops.
                Crate* c = FirstLive();
                if (c && c->falling && mark == -999.0f) mark = c->position.x - Centre(1, 0).x;
            };
        },
        60, kNoKeys,
        [this] {
            Check(mark == 0.0f && At(1, 2),
                  "it fell from exactly the next column (%.4f), to the bottom",
                  static_cast<double>(mark));
        },
        kHeld);
    // 12
    Add(
        "pushed off a high ledge from between cells: it drops into a hole its size far below",
        [this] {
            for (int dx = -6; dx <= 0; dx++) Block(1, dx, -4);
            Block(0, 1, 1);
            PlaceRobot(-2, -5);
            // The start is at -33 px from column 0. Steps of 2 px from there give 39 and 41 but
            // not 40, so the crate has to be lined up with column 1 to fit the one-cell hole six
            // rows down.
            CrateAt(-1, -5, 7.0f);
        },
        120, kRight, [this] { Check(At(1, 1) && LiveCount() == 1, "it fell into the hole"); }, 60);
    // 13
    Add(
        "a belt carries it over a hole its size: it drops in",
        [this] {
            BeltSpeed(0.27f);
            for (int dx = -6; dx <= 6; dx++) Belt(kBlockBeltRight, dx, 1);
            // Cut after the belt is laid, or the belt would cover the hole again. The crate has
            // 237 px to go, from 3 px past column -4 to column 2.
            Block(0, 2, 1);
            CrateAt(-4, 0, 3.0f);
        },
        200, kNoKeys, [this] { Check(At(2, 1) && LiveCount() == 1, "it fell into the hole"); },
        kHeld);
    // 14
    Add(
        "pushed over a hole its size from between cells: it drops in",
        [this] {
            Block(0, 2, 1);
            PlaceRobot(-1, 0);
            // Another odd start: steps of 2 px from 5 go from 79 to 81 and miss the hole's exact
            // place at 80.
            CrateAt(0, 0, 5.0f);
        },
        100, kRight, [this] { Check(At(2, 1) && LiveCount() == 1, "it fell into the hole"); }, 60);
}

void CratesTest::AddLandings()
{
    // 15
    Add(
        "a crate lands on a red guy",
        [this] {
            // Nothing is under the crate, so it falls five rows onto what stands at (0,0).
            CrateAt(0, -5);
            made.clear();
            Make(kTypeRedGuy, 0, 0);
        },
        60, kNoKeys,
        [this] {
            Check(MadeGone(), "the red guy dies");
            Check(At(0, 0), "the crate rests where it was");
        },
        kHeld);
    // 16
    Add(
        "a crate lands on the robot",
        [this] {
            PlaceRobot(0, 0);
            // deaths goes up when RunTable sees respawnTicks at 30, so the row must run long
            // enough to reach that.
            CrateAt(0, -5);
        },
        40, kNoKeys, [this] { Check(deaths == 1, "the robot dies (%d)", deaths); }, kHeld);
    // 17
    Add(
        "the robot rides a falling crate down",
        [this] {
            Block(1, 0, -1);
            CrateAt(0, -2);
            PlaceRobot(0, -3);
            mark = 0.0f;
        },
        30, kNoKeys,
        [this] {
            // This check serves as a second setup: after 30 updates on the crate the robot's
            // height is noted and the pillar taken away. The next row keeps the arena and judges
            // the fall.
            mark = gWorld->robot->position.y;
            Block(0, 0, -1);
        },
        kHeld);
    // 18
    Add(
        "  ...", nullptr, 40, kNoKeys,
        [this] {
            Robot* robot = gWorld->robot;
            float fell = robot->position.y - mark;
            // The crate drops from row -2 to row 0, which is 80 px, and the robot must end within
            // 2 px of that.
            bool ok = robot->respawnTicks == 0 && At(0, 0) &&
                      std::fabs(robot->position.y - (mark + 80.0f)) < 2.0f;
            Check(ok, "it rode down two cells, alive (%.1f)", static_cast<double>(fell));
        },
        kHeld);
    // 19
    Add(
        "a column of three loses its floor: they fall one by one",
        [this] {
            CrateAt(0, -2);
            CrateAt(0, -1);
            CrateAt(0, 0);
            mark = 0.0f;
        },
        1, kNoKeys,
        [this] {
            // The floor goes after one update, once the column stands. The watcher set here lives
            // on into the next row, as that one builds no arena.
            Block(0, 0, 1);
            watcher = [this] {
                std::vector<Crate*> live = LiveCrates();
                if (live.size() != 3) return;
                float top = live[0]->position.y;
                float bottom = top;
                for (Crate* c : live)
                {
                    top = std::min(top, c->position.y);
                    bottom = std::max(bottom, c->position.y);
                }
                // Three stacked crates span 80 px from the first centre to the last. With the top
                // at -80 and the bottom already at 6 the stretch is 6, and mark keeps the largest
                // seen.
                float stretch = bottom - top - 80.0f;
                mark = std::max(stretch, mark);
            };
        },
        kHeld);
    // 20
    Add(
        "  ...", nullptr, 80, kNoKeys,
        [this] {
            // The column stood in rows -2 to 0, so it should now fill rows -1 to 1.
            Check(At(0, 1) && At(0, 0) && At(0, -1) && LiveCount() == 3,
                  "all three rest one cell lower");
            Check(mark > 0.0f, "they came apart as they fell (%.2f)", static_cast<double>(mark));
        },
        kHeld);
    // 21
    Add(
        "a column of three sinks into one goo block",
        [this] {
            Block(2, 0, 1);
            CrateAt(0, -2);
            CrateAt(0, -1);
            CrateAt(0, 0);
        },
        300, kNoKeys,
        [this] {
            int live = LiveCount();
            Check(live == 0 && GridAt(0, 1) == 2, "all sank, the goo stays (%d crates)", live);
        },
        kHeld);
}

void CratesTest::AddCrushing()
{
    // 22
    Add(
        "a red guy pushed aside",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            // The red guy is turned towards the crate. The wall at column 6 leaves four free cells
            // behind it, so there is room to be pushed.
            if (auto* guy = static_cast<RedGuy*>(Make(kTypeRedGuy, 1, 0))) guy->direction = -1.0f;
            Block(1, 6, 0);
        },
        22, kRight,
        [this] {
            bool ok = MadeLives() && made.front()->position.x > Centre(1, 0).x + 10.0f;
            Check(ok, "it lives, pushed on");
        },
        kHeld);
    // 23
    Add(
        "a red guy squeezed against a wall",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            Make(kTypeRedGuy, 1, 0);
            // Column 2 is solid, so unlike in row 22 there is no room behind the red guy.
            Block(1, 2, 0);
        },
        30, kRight, [this] { Check(MadeGone(), "it dies"); }, kHeld);
    // 24
    Add(
        "a worm crushed in its block",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, 0);
            Make(kTypeGreenguy, 1, 0);
        },
        22, kRight, [this] { Check(MadeGone(), "it dies"); }, kHeld);
    // 25
    Add(
        "a belt carries a crate off its end, into a pit",
        [this] {
            for (int dx = -2; dx <= 1; dx++) Belt(kBlockBeltRight, dx, 1);
            Block(0, 2, 1);
            Block(0, 2, 2);
            // The bottom of a pit two rows deep, which puts the crate at (2,2).
            Block(1, 2, 3);
            CrateAt(-2, 0);
        },
        150, kNoKeys,
        [this] { Check(At(2, 2) && LiveCount() == 1, "it rests at the bottom of the pit"); },
        kHeld);
    // 26
    Add(
        "a crate blocked on a belt stays, the belt moving under it",
        [this] {
            for (int dx = -2; dx <= 1; dx++) Belt(kBlockBeltRight, dx, 1);
            Block(1, 2, 0);
            CrateAt(-2, 0);
        },
        150, kNoKeys,
        [this] {
            Crate* c = FirstLive();
            // Column 1 is the last one before the wall. A beltCode other than 0 shows that the
            // belt still has hold of the crate though it can't move on.
            bool ok = c && std::fabs(c->position.x - Centre(1, 0).x) < 0.01f && c->beltCode != 0 &&
                      LiveCount() == 1;
            Check(ok, "it stands against the wall, still held by the belt");
        },
        kHeld);
    // 27
    Add(
        "two belts run into each other: it stays on its own",
        [this] {
            for (int dx = -3; dx <= -1; dx++) Belt(kBlockBeltRight, dx, 1);
            for (int dx = 0; dx <= 2; dx++) Belt(kBlockBeltLeft, dx, 1);
            CrateAt(-3, 0);
        },
        150, kNoKeys,
        [this] {
            // Column -1 is the last cell of the belt running right; from column 0 on the other one
            // runs left.
            float off = OffCell(FirstLive(), -1);
            Check(FirstLive() && std::fabs(off) < 0.01f,
                  "it stops where the other belt starts (%.1f)", static_cast<double>(off));
        },
        kHeld);
    // 28
    Add(
        "a belt carries a crate onto the robot, one cell before a wall",
        [this] {
            for (int dx = -3; dx <= -1; dx++) Belt(kBlockBeltRight, dx, 1);
            // The robot stands in the one free cell between the belt and the wall, so the crate
            // can't push it aside.
            Block(1, 1, 0);
            PlaceRobot(0, 0);
            // Undoes the 1000 that Arena gave, as this row wants the robot to die.
            gWorld->robot->safetyTicks = 0;
            CrateAt(-3, 0);
        },
        150, kNoKeys, [this] { Check(deaths == 1, "the robot dies (%d)", deaths); }, kHeld);
    // 29
    Add(
        "a belt carries a crate onto a red guy, one cell before a wall",
        [this] {
            for (int dx = -3; dx <= -1; dx++) Belt(kBlockBeltRight, dx, 1);
            Block(1, 1, 0);
            Make(kTypeRedGuy, 0, 0);
            CrateAt(-3, 0);
        },
        150, kNoKeys, [this] { Check(MadeGone(), "the red guy dies"); }, kHeld);
    // 30
    Add(
        "a belt carries a crate onto the robot, two cells before a wall",
        [this] {
            for (int dx = -3; dx <= -1; dx++) Belt(kBlockBeltRight, dx, 1);
            // The wall is one cell further off than in row 28, so the robot can give way into
            // column 1.
            Block(1, 2, 0);
            PlaceRobot(0, 0);
            CrateAt(-3, 0);
        },
        150, kNoKeys,
        [this] {
            bool ok = deaths == 0 && gWorld->robot->position.x > Centre(0, 0).x + 10.0f;
            Check(ok, "the robot is pushed aside, alive");
        },
        kHeld);
    // 31
    Add(
        "a crate on a belt carries the robot on top",
        [this] {
            for (int dx = -4; dx <= 4; dx++) Belt(kBlockBeltRight, dx, 1);
            CrateAt(-4, 0);
            PlaceRobot(-4, -1);
            mark = gWorld->robot->position.x;
        },
        40, kNoKeys,
        [this] {
            float rode = gWorld->robot->position.x - mark;
            Check(rode > 40.0f, "the robot rode along (%.1f)", static_cast<double>(rode));
        },
        kHeld);
    // 32
    Add(
        "a stack pushed from the bottom: the top rides along",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, -1);
            CrateAt(0, 0);
        },
        50, kRight,
        [this] {
            std::vector<Crate*> live = LiveCrates();
            bool two = live.size() == 2;
            float first = two ? Offset(live[0]) : -999.0f;
            float second = two ? Offset(live[1]) : -999.0f;
            // A stack that hasn't moved fails on At(0, -1), and the equal x shows that the top
            // crate didn't lag behind the bottom one.
            bool ok = !At(0, -1) && two &&
                      std::fabs(live[0]->position.x - live[1]->position.x) < 0.01f && first > 10.0f;
            Check(ok, "both moved on together (%.2f, %.2f)", static_cast<double>(first),
                  static_cast<double>(second));
        },
        30);
    // 33
    Add(
        "a stack whose top crate is blocked",
        [this] {
            PlaceRobot(-1, 0);
            CrateAt(0, -1);
            CrateAt(0, 0);
            // The wall is beside the top crate alone, so the bottom one is free to go right.
            // Nothing is checked in this row; the next one judges the outcome once the top has had
            // time to fall.
            Block(1, 1, -1);
        },
        40, kRight, nullptr, 30);
    // 34
    Add(
        "  ...the top one falls in place", nullptr, 60, kNoKeys,
        [this] {
            std::vector<Crate*> live = LiveCrates();
            // When the bottom crate has left, the top one drops from row -1 into its old place, so
            // a crate at rest at (0,0) is the one that was on top.
            bool ok = At(0, 0) && live.size() == 2 && !live[0]->falling && !live[1]->falling;
            Check(ok, "the bottom moved on, the top fell where it was");
        },
        kHeld);
}
