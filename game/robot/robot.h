// Robot: the hero that the player steers, driven by the world every tick.
//
// Each tick the world first turns the tick's action bits into commands (GoLeft, GoRight, Jump,
// Shoot, Rocket or StopRocket, RocketUp or StopRocketUp); later in the same tick the main list
// reaches Robot::Update, which runs the control step, the gravity step and the footing step.
// Monsters, bosses, shots, acid and crates hurt the robot through Die; the pickups give it apps;
// crates carry and push it through Move.
//
// Its sources:
//   robot.cpp          construction, the tick's order, the commands
//   robot_movement.cpp the collision move, the jump and the control step (walking, rockets)
//   robot_gravity.cpp  gravity, landing, belts, zoings, velcro, floor spikes, goo at the feet
//   robot_actions.cpp  shooting, both rockets' launches, hurt, death and respawn
//   robot_effects.cpp  the looks that movement and death make (dust, smoke, sparks, bits)
//   robot_draw.cpp     the poses, flames, barrel glows, the safety blink and the burn glow
//   robot_push_crate.cpp (the crates' code) the start of a crate push
//
// Simulation code: single precision in the order written, no random draws but from gRandom for
// looks and sounds (never for movement). Drawing never changes simulation state.
#pragma once

#include <cstdint>
#include <vector>

#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Crate;

class Robot : public Player
{
public:
    // The owned-app indices.
    enum App
    {
        kAppJump = 0,
        kAppDoubleJump = 1,
        kAppGun = 2,
        kAppFastFire = 3,
        kAppRocket = 4,
        kAppRocketUp = 5,
        kAppHelmet = 6,
        kAppRedKeycard = 7,
        kAppGreenKeycard = 8,
        kAppBlueKeycard = 9,
        kAppExplozor = 10,
        kAppHaxxor = 11,
        kAppVelcro = 12,
        kAppTracks = 13,
        kAppCount = 14
    };

    // Type id 1; the box spans x - 7 to x + 7 and y - 13 to y + 21; the field values below.
    Robot();
    // Frees the robot's own effects.
    ~Robot() override;

    // --- Object ---
    // One tick, in its fixed order (robot.cpp).
    void Update() override;
    // The effects, the body in its pose, the safety blink and the glows (robot_draw.cpp).
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // Asks the draw view (as every draw test does) and draws the robot whatever it answers.
    bool CanDraw() override;
    // Belts and zoings under the feet (robot_gravity.cpp).
    void CheckMyFeet() override;

    // --- The tick's commands, in the order the world gives them ---
    void GoLeft();
    void GoRight();
    void Jump();
    void Shoot();
    void Rocket();
    void StopRocket();
    void RocketUp();
    void StopRocketUp();

    // --- Steps of a tick ---
    // Walking, crate pushing and the motion of both rockets (robot_movement.cpp).
    void UpdateControls();
    // Falling, water, landing, head bumps, over-long falls, floor spikes, goo below
    // (robot_gravity.cpp).
    void UpdateGravity();
    // Throws the robot up from a zoing column of the height whose top is the cell.
    void Zoing(int height, IPoint top);
    // Sets the velcro side from the velcro walls within reach + 15 of x.
    void CheckVelcro(float reach);
    // Physics 2: draws a robot standing still on floor spikes into them.
    void SpikePull(float dy);
    // Goo under one side of the feet at the depth below them.
    void LavaDoubleCheck(int depth);

    // The robot's own collision move (goo always stops vertical motion); returns the
    // displacement made. Crates call it to carry and push the robot. (The plain objects' Move
    // stays reachable.)
    using Player::Move;
    ZarnPoint Move(ZarnPoint dir, float speed);
    // Physics 2: starts pushing the crate ahead; true when a push began. The body comes with the
    // crates (robot_push_crate.cpp).
    bool PushCrate();

    // --- Hurt, death and respawn (robot_actions.cpp) ---
    // Hurts or kills the robot: goo when goo touched it (goo cell says where), forced when it
    // dies whatever hearts it has. Monsters call Die(false, false), a crushing crate
    // Die(false, true).
    void Die(bool goo, bool forced);
    // Brings the robot back at the world's checkpoint.
    void Respawn();

    // --- Drawing (robot_draw.cpp) ---
    // The body in its current pose; nothing while dead. The goo-sink effect draws it too.
    void DrawBot();
    // One gun-barrel glow at a point; index 0 or 1 chooses the glow angle.
    void DrawBoltGlow(ZarnPoint point, int index);

    // --- Apps ---
    bool HasApp(int app) const { return app >= 0 && app < kAppCount && apps[app]; }
    // Whether the robot still holds what the pickup with this powerup id gives (its body comes
    // with the pickups).
    bool KeepsPowerup(int id) const;

    // --- State, in declaration order ---
    float walkSpeed = 0.0f;      // 0-4 walking, 15 while the sideways rocket burns
    float moveDirection = 1.0f;  // -1 or +1: the way the walk speed moves the robot
    float facing = 1.0f;         // -1 or +1: where the robot looks
    float verticalSpeed = 0.0f;  // units per tick, positive downward
    float gravityFactor = 1.0f;  // 0-1; sinks toward 0.2 in water, 0 on velcro
    float bounceOffset = 0.0f;   // <= 0, the drawing's landing bounce
    float bounceSpeed = 0.0f;
    bool walking = false;     // walked (or pushed a crate) this tick
    float wheelAngle = 0.0f;  // 0-3600
    bool hardFall = false;    // fell faster than 8.25 since the last hard landing
    bool jumped = false;
    int32_t airJumps = 0;       // jumps begun in the air since the last landing
    int32_t groundTicks = 0;    // consecutive ticks with ground under the robot
    float jumpPitch = 1.0f;     // pitch of the next jump sound
    bool leftRequest = false;   // GoLeft this tick
    bool rightRequest = false;  // GoRight this tick
    int32_t groundGrace = 0;    // ticks left in which a normal jump is still allowed
    bool onSlowCell = false;
    bool wasOnSlowCell = false;
    ZarnPoint tickStartPosition;
    ZarnPoint previousTickStartPosition;
    Crate* pushedCrate = nullptr;
    int32_t gunTimer = 0;  // 180 after a shot, -15 per tick
    int32_t shotCooldown = 0;
    bool shootRequest = false;  // Shoot this tick (the shot requested flag)
    float glowAngles[2] = {0.0f, 0.0f};
    int32_t rocketTicks = 0;
    bool rocketLatch = false;  // fired, and the control was not released since
    int32_t rocketUpTicks = 0;
    bool rocketUpLatch = false;
    float glow = 0.0f;      // extra red glow; only an old save sets it
    int32_t burnTicks = 0;  // consecutive ticks of falling faster than 80
    float burn = 0.0f;      // heat of an over-long fall; dies above 1
    bool zoinging = false;
    int32_t spareCount = 0;  // kept only by the physics-2 old save
    bool apps[kAppCount] = {};
    int32_t crystals = 0;
    int32_t goldKeys = 0;
    int32_t lazorPower = 0;
    std::vector<int32_t> collectedPowerups;  // powerup ids in the order collected
    int32_t powerupsShown = 0;               // how many of them the menus show
    IPoint gooCell;                          // the goo cell that last touched the robot
    int8_t velcroSide = 0;                   // 0 free, +1 stuck on the right, -1 on the left
    ObjectManager effects;                   // the robot's own effects (dust puffs)
    int32_t safetyTicks = 0;                 // invulnerable after a hurt
    int32_t lockTicks = 10;                  // commands ignored
    int32_t maxHearts = 1;
    int32_t respawnTicks = 0;  // ticks until respawn after a death

    // The commands as the world handed them this tick (the movement never reads these; tests
    // and tools do). The jump command is cleared at the end of the robot's update; the rocket
    // controls follow the held bits.
    bool jumpRequest = false;
    bool rocketHeld = false;
    bool rocketUpHeld = false;

private:
    // The x snapped to whole units: rounded under physics 2, x + 0.5 truncated under physics 1
    // (robot_movement.cpp).
    static float SnappedX(float x, int physicsVersion);
    // Parts of the steps, in the files of their steps.
    void SpikesInCell();
    void WalkStep(float direction);
    void RocketUpStep();
    void RocketBump();
    void HeadStrike(ZarnRect box);
    void HeadBump(float v);
    bool HardFallLanding();
    void GooAtTheFeet(IPoint gooAt);
    void Explode();
    void ReleaseCrate();

    // Effects (robot_effects.cpp).
    void AddDustPuff();
    void AddRocketSmoke();
    void AddRocketUpSmoke();
    void AddRocketBumpSpark();
    void AddHelmetSpark(float alpha);
    void AddCeilingSparks();
    void AddDoubleJumpPuff();
    void AddWaterBubble();
    void AddBurnFlame(float v);
    void AddLandingDust(float yd);
    void AddLaunchPuffs(bool upward);
    void BubbleSounds(int times, float pitchBase, float pitchRange);
};
