// The physics test harness's scenarios (the driver is glitch_test.h). Each is a GlitchTest
// that plays the common schedule on its built-in level and runs its steps; the fields after
// the common ones are each scenario's own, zero at start.
//
//   boss_tests.cpp         bossdoor, bosses2
//   energy_tests.cpp       energy, checkpoints, virus, dripcrash
//   movement_tests.cpp     slamwall, velcrospikes, leftedge, goosense, redbelts
//   map_key_tests.cpp      map, keys
//   teleoff_test.cpp       teleoff
//   script_tests.cpp       scripts
//   script_bench.cpp       scriptbench
#pragma once

#include <string>

#include "engine/zarn_point.h"
#include "physicscheck/glitch_test.h"

class Player;
class Robot;
class Telematic;

// --- Bosses ---

class BossDoorTest : public GlitchTest
{
public:
    BossDoorTest() : GlitchTest("bossdoor", "SHORTBOSSY", false) {}
    int UpdateCap() const override { return 3000; }

protected:
    // Its own schedule: one freshly loaded level per case.
    void Schedule() override;
    void Step() override {}

private:
    void Judge();
    int caseIndex = 0;
    int phase = -1000;
    Player* dripBoss = nullptr;
};

class Bosses2Test : public GlitchTest
{
public:
    Bosses2Test() : GlitchTest("bosses2", "SHORTBOSSY", true) {}
    // Live objects of the main list of the type; red babies of the mother's family, red guys
    // of the family that are not dying (and, when hatchedOnly, hatched).
    static int Count(int type, int family, bool hatchedOnly);

protected:
    void Duties() override;
    void Step() override;

private:
    int watch = 0;
    Player* boss = nullptr;
    Player* redA = nullptr;
    Player* redB = nullptr;
    ZarnPoint remembered;
    float largest = 0.0f;
};

// --- Energy, checkpoints, virus, drips ---

class EnergyTest : public GlitchTest
{
public:
    EnergyTest() : GlitchTest("energy", "SHORTBOSSY", false) {}

protected:
    void Schedule() override;
    void Step() override;

private:
    int restores = 0;
    IPoint energyCell;
};

class CheckpointsTest : public GlitchTest
{
public:
    CheckpointsTest() : GlitchTest("checkpoints", "SHORTBOSSY", false) {}

protected:
    void Step() override;

private:
    // Counts an update with an activation glow of at least 0.99; true on the 20th.
    bool Watch();
    int watch = 0;
    int activations = 0;
    Player* a = nullptr;
    Player* b = nullptr;
};

class VirusTest : public GlitchTest
{
public:
    VirusTest() : GlitchTest("virus", "SHORTBOSSY", false) {}

protected:
    void Duties() override;
    void Step() override;

private:
    IPoint screen;
    IPoint nearDoor;
    IPoint farDoor;
};

class DripCrashTest : public GlitchTest
{
public:
    DripCrashTest() : GlitchTest("dripcrash", "SHORTBOSSY", false) {}

protected:
    void Duties() override;
    void Step() override;

private:
    Player* drip = nullptr;
    Player* awake = nullptr;
    Player* asleep = nullptr;
    IPoint dropCell;
};

// --- Movement and hazards ---

class SlamwallTest : public GlitchTest
{
public:
    SlamwallTest() : GlitchTest("slamwall", "SHORTBOSSY", false) {}

protected:
    void Duties() override;
    void Step() override;

private:
    int watch = 0;
    float floorY = 0.0f;
    float rocketX = 0.0f;
};

class VelcroSpikesTest : public GlitchTest
{
public:
    VelcroSpikesTest() : GlitchTest("velcrospikes", "SHORTBOSSY", false) {}

protected:
    void Step() override;

private:
    int watch = 0;
    int deaths = 0;
    IPoint pit;
    float yAt100 = 0.0f;
};

class LeftEdgeTest : public GlitchTest
{
public:
    LeftEdgeTest() : GlitchTest("leftedge", "SHORTBOSSY", false) {}

protected:
    void Step() override;

private:
    int watch = 0;
    float startY = 0.0f;
};

class GooSenseTest : public GlitchTest
{
public:
    GooSenseTest() : GlitchTest("goosense", "SHORTBOSSY", false) {}
    // The robot standing in the home cell, still, unprotected, with 3 of 3 hit points.
    void Place(Robot* robot);

protected:
    void Step() override;

private:
    void Walk();
    int watch = 0;
    IPoint home;
};

class RedBeltsTest : public GlitchTest
{
public:
    RedBeltsTest() : GlitchTest("redbelts", "SHORTBOSSY", false) {}

protected:
    void Duties() override;
    void Step() override;

private:
    void Build(bool roof);
    void PlaceGuy();
    int watch = 0;
    IPoint home;
    Player* guy = nullptr;
    float startX = 0.0f;
    float firstDrift = 0.0f;
};

// --- Map and keys ---

class MapTest : public GlitchTest
{
public:
    MapTest() : GlitchTest("map", "SHORTBOSSY", false) {}
    // Stands the robot in the first free standing cell of the squares around target (half
    // widths 0 to 8); false when none qualifies.
    static bool PutRobotNear(IPoint target);

protected:
    bool RestoreStep() override;
    void Duties() override;
    void Step() override;

private:
    IPoint wall;
    IPoint key;
    int mapByte = 0;
    int markerByte = 0;
};

// The keys test and the script test share the layout origin, the robot's hold and the
// save-and-restore step.
class KeyedTest : public GlitchTest
{
public:
    using GlitchTest::GlitchTest;
    // Sets the cell's block code and key byte (creating the key bytes when the world has none).
    static void Put(IPoint cell, int code, int key);
    // The first object of the type whose key byte is key (main list, then paused list).
    static Player* Keyed(int type, int key);
    // The target of the key's keyed belts; 0 when the key has none.
    static float Want(int key);

protected:
    // Saves, ends the game and restores 30 updates later, resuming at step.
    void Restore(int resume);
    bool RestoreStep() override;
    void Duties() override;
    // The layout origin for the robot's cell.
    void ChooseOrigin();
    IPoint O(int dx, int dy) const { return IPoint(origin.x + dx, origin.y + dy); }
    void Hold(IPoint cell);

    int resumeStep = 0;
    IPoint origin;
    ZarnPoint holdPoint;
    bool holding = false;
};

class KeysTest : public KeyedTest
{
public:
    KeysTest() : KeyedTest("keys", "SHORTBOSSY", true) {}

protected:
    void Step() override;
};

// --- Teleporters ---

class TeleOffTest : public GlitchTest
{
public:
    TeleOffTest() : GlitchTest("teleoff", "TELEFORT", false) {}
    static Telematic* HubAt(IPoint cell);

protected:
    bool RestoreStep() override;
    void Step() override;

private:
    IPoint hubA;
    IPoint hubB;
};

// --- Scripts ---

class ScriptsTest : public KeyedTest
{
public:
    ScriptsTest() : KeyedTest("scripts", "SHORTBOSSY", true) {}
    static std::string At(IPoint cell);
    static std::string Rect2(IPoint a, IPoint b);

protected:
    void Step() override;

private:
    void Script(int key, std::string const& source);
    void Run(std::string const& source);
    static Player* In(int type, IPoint cell);
    void StepThree();
    void StepFour();
    float firstTarget = 0.0f;
};

class ScriptBench : public GlitchTest
{
public:
    ScriptBench() : GlitchTest("scriptbench", "GIRDERLAND", false) {}
    // The region a command of n cells covers on a width x height grid.
    static IPoint Region(int n, int width, int height);

protected:
    void Schedule() override;
    void Step() override {}
};
