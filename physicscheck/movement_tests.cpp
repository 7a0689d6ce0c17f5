// How the robot and a red guy move against walls, pits, spikes, velcro, goo and belts:
// "slamwall", "velcrospikes", "leftedge", "goosense" and "redbelts". Each expects the old
// behaviour under physics 1 (": the glitch") and the corrected one under physics 2.
#include <cmath>

#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "physicscheck/glitch_tests.h"

namespace
{

// Both end rows are included; with y1 greater than y2 nothing is written.
void SetCells(World& w, int x, int y1, int y2, int code)
{
    for (int y = y1; y <= y2; y++) w.SetGrid(x, y, code);
}

// The robot standing in cell (x, y), offset dx from its centre.
ZarnPoint Standing(World& w, int x, int y, float dx)
{
    ZarnPoint c = w.GridToWorld(x, y);
    // A cell's bottom edge is 20 px below its centre and the standing robot's position is 23 px
    // above the floor, so it ends 3 px above the cell's centre.
    return ZarnPoint(c.x + dx, c.y + 20.0f - 23.0f);
}

// Clears leftover motion in both axes, so that a measurement doesn't start with speed from an
// earlier step. The position is left alone.
void Still(Robot& r, float facing)
{
    r.walkSpeed = 0.0f;
    r.facing = facing;
    r.moveDirection = facing;
    r.verticalSpeed = 0.0f;
}

}  // namespace

// --- slamwall ---

void SlamwallTest::Duties()
{
    GlitchRobot()->safetyTicks = 1000;
}

void SlamwallTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    switch (step)
    {
    case 0:
    {
        GlitchPrint(
            "GLITCHTEST slamwall: the robot rockets into a slamwall over a pit, then "
            "walks\n");
        IPoint c = World::WorldToGrid(robot.position);
        // Builds a corridor four rows high with a floor under it and a second floor three rows
        // lower, which becomes the bottom of the pit.
        for (int x = c.x - 6; x <= c.x + 8; x++)
        {
            SetCells(w, x, c.y - 3, c.y, 0);
            w.SetGrid(x, c.y + 1, 1);
            w.SetGrid(x, c.y + 4, 1);
        }
        // Opens a shaft one column wide and three rows deep, then hangs the slamwall in the
        // corridor directly above it, three columns in front of the robot.
        SetCells(w, c.x + 3, c.y + 1, c.y + 3, 0);
        w.SetGrid(c.x + 3, c.y, 64);
        robot.position = Standing(w, c.x, c.y, 5.0f);
        Still(robot, 1.0f);
        robot.apps[Robot::kAppRocket] = true;
        Next(1, 20);
        break;
    }
    case 1:
        // Taken after 20 updates of settling, so it is the real resting height and not the one the
        // robot was placed at.
        floorY = robot.position.y;
        gGlitchActions = World::kActionRocket;
        watch = 0;
        Next(2, 0);
        break;
    case 2:
        // The rocket action stays set for all 150 updates and is released just before the position
        // is read.
        if (++watch < 150) break;
        gGlitchActions = 0;
        rocketX = robot.position.x;
        // y grows downward, so a positive difference means that the robot has sunk below its
        // resting height.
        GlitchPrint("GLITCHTEST   ..   after the rocket: x %.2f, %.4f below the floor's height\n",
                    rocketX, robot.position.y - floorY);
        watch = 0;
        Next(3, 0);
        break;
    case 3:
    {
        gGlitchActions = World::kActionLeft;
        if (++watch < 60) break;
        // Walking left lowers x, so the distance comes out positive. In 60 updates a free robot
        // covers more than 20 px, while one caught in the floor stays within 1 px.
        float d = rocketX - robot.position.x;
        if (w.physicsVersion >= 2)
            Check(d > 20.0f, "it walked away (%.1f px)", d);
        else
            Check(d < 1.0f, "it is stuck in the floor (%.1f px): the glitch", d);
        Verdict();
    }
    }
}

// --- velcrospikes ---

void VelcroSpikesTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    switch (step)
    {
    case 0:
    {
        GlitchPrint(
            "GLITCHTEST velcrospikes: a robot on a spike pit's ledge, then one dropping "
            "in beside velcro\n");
        IPoint c = World::WorldToGrid(robot.position);
        for (int x = c.x - 4; x <= c.x + 6; x++)
        {
            SetCells(w, x, c.y - 4, c.y, 0);
            SetCells(w, x, c.y + 1, c.y + 2, 1);
        }
        // The pit is a single cell in the floor, two columns to the right, with a velcro block as
        // its right wall.
        pit = IPoint(c.x + 2, c.y + 1);
        w.SetGrid(pit.x, pit.y, 68);
        w.SetGrid(c.x + 3, c.y + 1, 66);
        robot.apps[Robot::kAppVelcro] = true;
        // 16 px right of the cell's centre leaves the robot's centre 4 px short of the pit's edge:
        // it still stands on the ledge, but its box reaches out over the spikes.
        robot.position = Standing(w, c.x + 1, c.y, 20.0f - 4.0f);
        robot.verticalSpeed = 0.0f;
        robot.walkSpeed = 0.0f;
        // Protection has to be off here, or surviving on the ledge would prove nothing.
        robot.safetyTicks = 0;
        watch = 0;
        deaths = 0;
        Next(1, 0);
        break;
    }
    case 1:
        // Adds one for each update spent dying, so a single death counts many times. The check
        // needs only to know whether it is zero.
        if (robot.respawnTicks != 0) deaths++;
        if (++watch < 300) break;
        Check(deaths == 0 && World::WorldToGrid(robot.position).y == pit.y - 1,
              "a robot on the ledge, its box over the spikes, stays there");
        Next(2, 0);
        break;
    case 2:
    {
        ZarnPoint c = w.GridToWorld(pit.x, pit.y - 2);
        // Drops in from two rows above the spikes, 13 px right of the pit's centre and so 7 px
        // from the velcro wall, which puts the box against the velcro.
        robot.position = ZarnPoint(c.x + 20.0f - 7.0f, c.y);
        Still(robot, 1.0f);
        watch = 0;
        deaths = 0;
        Next(3, 0);
        break;
    }
    case 3:
    {
        bool dying = robot.respawnTicks != 0;
        // Both branches advance the counter, so the height is recorded exactly once, at 100. The
        // last check compares it with the final height to tell resting from slowly sinking.
        if (watch == 100)
        {
            yAt100 = robot.position.y;
            watch = 101;
        }
        else
            watch++;
        // Ends at the first sign of death, or after 400 updates if the robot survives.
        if (!dying && watch < 400) break;
        IPoint at = World::WorldToGrid(robot.position);
        // The pit cell's upper edge, half a cell above its centre. The depth below it is positive
        // once the robot's position is inside the cell.
        float top = w.GridToWorld(pit.x, pit.y).y - 20.0f;
        float d = robot.position.y - top;
        GlitchPrint(
            "GLITCHTEST   ..   after %d updates: in cell (%d,%d) (the pit %d,%d), %.2f px "
            "into it\n",
            watch, at.x, at.y, pit.x, pit.y, d);
        if (w.physicsVersion >= 2)
            Check(dying, "the spikes kept pulling, and it died");
        else
            Check(!dying && at.x == pit.x && at.y == pit.y && d > 0.0f && d < 10.0f &&
                      std::fabs(robot.position.y - yAt100) < 0.5f,
                  "it is alive in the spikes and stays there: the glitch");
        Verdict();
    }
    }
}

// --- leftedge ---

void LeftEdgeTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    bool p2 = w.physicsVersion >= 2;
    if (step == 0)
    {
        GlitchPrint(
            "GLITCHTEST leftedge: a jump press beside a wall on the grid's left edge, from "
            "outside (Physics %d)\n",
            p2 ? 2 : 1);
        IPoint c = World::WorldToGrid(robot.position);
        // Fills 13 rows of column 0, so that the robot still has wall beside it after sliding or
        // falling some way.
        SetCells(w, 0, c.y - 6, c.y + 6, 1);
        // A negative x is left of the grid altogether, where there is no floor. At -7 the robot's
        // box just touches the wall's outer face.
        robot.position = ZarnPoint(-7.0f, w.GridToWorld(0, c.y).y);
        robot.safetyTicks = 0;
        Still(robot, -1.0f);
        robot.apps[Robot::kAppJump] = true;
        // With double jump off and the counters below at zero, the only thing that could allow a
        // jump is ground found by the press itself.
        robot.apps[Robot::kAppDoubleJump] = false;
        // No jump count and no jump timer: nothing left of the ground it stood on.
        robot.airJumps = 0;
        robot.groundTicks = 0;
        robot.groundGrace = 0;
        startY = robot.position.y;
        // Called directly instead of through the action flags, so that the change in x and speed
        // can be read in the same update.
        robot.Jump();
        GlitchPrint("GLITCHTEST   ..   after the press: x %.2f, gravity %.2f\n", robot.position.x,
                    robot.verticalSpeed);
        // Upward speed is negative, so a jump would show as a value well below -1.
        Check(robot.verticalSpeed > -1.0f, "the press doesn't jump: there's no ground");
        if (p2)
            Check(robot.position.x == -7.0f, "x stays -7: the box only touches the wall");
        else
            Check(robot.position.x == -6.0f, "x becomes -6: the box is 1 px inside the wall");
        step = 1;
        watch = 0;
        return;
    }
    if (++watch < 30) return;
    GlitchPrint("GLITCHTEST   ..   after %d updates: at %.2f,%.2f (started at y %.2f)\n", 30,
                robot.position.x, robot.position.y, startY);
    // 40 px is the height of one cell, a fall that can't be confused with small corrections of
    // position.
    if (p2)
        Check(robot.position.y > startY + 40.0f, "it falls");
    else
        Check(robot.position.x == -6.0f && std::fabs(robot.position.y - startY) < 0.5f,
              "it sticks to the wall: the glitch");
    // Under physics 1 the first press left the box 1 px inside the wall, and this press takes that
    // wall for ground. Under physics 2 the robot is still falling, so its speed must stay
    // positive.
    robot.Jump();
    GlitchPrint("GLITCHTEST   ..   a second press: gravity %.2f\n", robot.verticalSpeed);
    if (p2)
        Check(robot.verticalSpeed > 0.0f, "the second press doesn't jump");
    else
        Check(robot.verticalSpeed <= -8.75f, "the second press jumps: it climbs");
    Verdict();
}

// --- goosense ---

void GooSenseTest::Place(Robot* robot)
{
    // Used before both walks, so the second starts from the same state as the first and differs
    // only in the goo death between them.
    robot->position = Standing(*GlitchWorld(), home.x, home.y, 0.0f);
    robot->verticalSpeed = 0.0f;
    robot->walkSpeed = 0.0f;
    robot->safetyTicks = 0;
    robot->lockTicks = 0;
    robot->hitPoints = 3;
    robot->maxHearts = 3;
}

void GooSenseTest::Walk()
{
    Robot& robot = *GlitchRobot();
    gGlitchActions = World::kActionRight;
    int before = watch++;
    bool dying = robot.respawnTicks != 0;
    // Keeps walking until a hit point is lost or the robot is dying, and gives up on the 60th
    // call, so a robot that never reaches the goo fails the check instead of hanging the test.
    if (robot.hitPoints == 3 && !dying && before <= 58) return;
    gGlitchActions = 0;
    char const* state = dying ? "dead" : "alive";
    // The same walk serves steps 1 and 4. The first must cost one hit point under either physics;
    // the second is where the two versions differ.
    if (step == 1)
    {
        Check(robot.hitPoints == 2 && !dying, "touching goo hurts (hp %d, %s)", robot.hitPoints,
              state);
        Next(2, 110);
        return;
    }
    if (GlitchWorld()->physicsVersion >= 2)
        Check(robot.hitPoints == 2 && !dying,
              "after the goo death, touching goo still hurts (hp %d, %s)", robot.hitPoints, state);
    else
        Check(dying,
              "after the goo death, touching goo kills, with 3 hit points: the glitch (goo "
              "cell %d,%d)",
              robot.gooCell.x, robot.gooCell.y);
    Next(5, 0);
}

void GooSenseTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    switch (step)
    {
    case 0:
    {
        GlitchPrint(
            "GLITCHTEST goosense: the robot walks into goo, dies in goo, walks into goo "
            "again\n");
        home = World::WorldToGrid(robot.position);
        for (int x = home.x - 8; x <= home.x + 8; x++)
        {
            SetCells(w, x, home.y - 4, home.y, 0);
            SetCells(w, x, home.y + 1, home.y + 2, 1);
        }
        // One goo cell stands in the robot's path, three columns to the right, to be touched from
        // the side. The other is set into the floor on the left, to be fallen into.
        w.SetGrid(home.x + 3, home.y, 2);
        w.SetGrid(home.x - 4, home.y + 1, 2);
        Place(&robot);
        watch = 0;
        Next(1, 5);
        break;
    }
    case 1:
    case 4: Walk(); break;
    case 2:
        // Two rows above the goo pit, so the robot drops into it without any action being pressed.
        robot.position = w.GridToWorld(home.x - 4, home.y - 1);
        robot.verticalSpeed = 0.0f;
        robot.safetyTicks = 0;
        watch = 0;
        Next(3, 0);
        break;
    case 3:
        // Looks at one moment of the respawn countdown, when the hit points must already be full.
        // The 100 updates of this step leave time for the respawn to finish before the second
        // walk.
        if (robot.respawnTicks == 30)
            Check(robot.hitPoints == robot.maxHearts, "it died in the goo pit");
        if (++watch < 100) break;
        Place(&robot);
        watch = 0;
        Next(4, 5);
        break;
    case 5: Verdict();
    }
}

// --- redbelts ---

void RedBeltsTest::Duties()
{
    GlitchRobot()->safetyTicks = 1000;
}

void RedBeltsTest::Build(bool roof)
{
    World& w = *GlitchWorld();
    // Clears nine rows over 25 columns before building, so the second call starts from the same
    // ground as the first and adds nothing but the roof.
    for (int x = home.x - 12; x <= home.x + 12; x++)
    {
        SetCells(w, x, home.y - 8, home.y, 0);
        w.SetGrid(x, home.y + 1, 1);
        w.SetGrid(x, home.y - 3, 59);
        // Set after the block code, on the cell's full word, because the flag is separate from the
        // code that SetGrid takes. A null pointer means that the cell is outside the grid.
        if (uint32_t* word = w.GetGridPtr(x, home.y - 3)) *word |= 1u << 16;
        // The roof is the row right above the one the red guy walks in, so it passes directly over
        // his head.
        if (roof) w.SetGrid(x, home.y - 5, 1);
    }
}

void RedBeltsTest::PlaceGuy()
{
    World& w = *GlitchWorld();
    // The guy from the run without a roof is removed first, so that the two never meet on the
    // belt.
    if (guy) guy->Kill();
    RedGuy* g = new RedGuy();
    g->position = w.GridToWorld(home.x, home.y - 4);
    // A direction of 1 walks left here, against the belt. That is why drift to the right means
    // that the belt is winning.
    g->direction = 1.0f;
    w.objects.Add(g);
    guy = g;
    watch = 0;
}

void RedBeltsTest::Step()
{
    World& w = *GlitchWorld();
    switch (step)
    {
    case 0:
        GlitchPrint(
            "GLITCHTEST redbelts: a red guy walks left on a right belt, without and with "
            "a roof\n");
        home = World::WorldToGrid(w.robot->position);
        Build(false);
        PlaceGuy();
        Next(1, 20);
        break;
    case 1:
    case 3:
    {
        // The start is taken on the first call, after the 20 updates of waiting, so the drop onto
        // the belt isn't measured.
        if (watch++ == 0) startX = guy->position.x;
        if (watch < 50) break;
        float d = guy->position.x - startX;
        if (step == 1)
        {
            // Kept for step 3, where physics 2 must give the same drift under the roof to within
            // 0.01 px.
            firstDrift = d;
            Check(d > 20.0f, "without a roof, the belt carries it (%.1f px in 50 updates)", d);
            Next(2, 0);
            break;
        }
        if (w.physicsVersion >= 2)
            Check(std::fabs(d - firstDrift) < 0.01f,
                  "under a roof, the belt carries it alike "
                  "(%.1f px)",
                  d);
        else
            Check(d < -20.0f,
                  "under a roof, it walks as if there were no belt (%.1f px): the "
                  "glitch",
                  d);
        Verdict();
    }
    // Runs between steps 1 and 3, and reuses home, so both measurements are made at the same
    // place.
    case 2:
        Build(true);
        PlaceGuy();
        Next(3, 20);
        break;
    }
}
