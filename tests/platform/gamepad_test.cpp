// Gamepads on SDL2's virtual joysticks, headless: opening, polling (dead zones, triggers, hats,
// buttons), calibration, names, the reopen query and the pad log's line formats.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "platform/gamepad_test_support.h"
#include "platform/os_core.h"
#include "platform/os_gamepad.h"
#include "platform/os_window.h"
#include "platform/platform_test_home.h"

namespace
{

using padtest::PadLogLines;
using padtest::VirtualPad;

// Test bodies run between SetUp and TearDown, so a VirtualPad declared in a test is detached
// before Input_Core::Shutdown is called.
class GamepadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // StopPadLog unsets QJT_PADLOG and makes the input code forget its earlier decision. It
        // comes before Startup so that a log left on by another test cannot carry over into this
        // one.
        home = testhome::Enter();
        padtest::StopPadLog();
        Input_Core::Startup();
    }
    void TearDown() override
    {
        Input_Core::Shutdown();
        padtest::StopPadLog();
    }

    // Axes and hats are emptied before each poll, but buttons keep their size and contents.
    // ExtraButtonEntriesAreClearedOnEveryPoll depends on that: it fills the array first and then
    // looks at what the poll did to it.
    bool Poll(int pad)
    {
        axes.Reset();
        hats.Reset();
        return Input_Core::PollJoystick(pad, axes, hats, buttons);
    }

    std::string home;
    Array<float> axes;
    Array<short> hats;
    Array<char> buttons;
};

// x and y of a packed hat entry.
std::pair<int, int> HatXY(short packed)
{
    // The bytes must be signed, because left and up are -1. The first byte in memory is x and the
    // second is y, so SDL_HAT_UP unpacks to 0 and -1.
    signed char xy[2];
    std::memcpy(xy, &packed, 2);
    return {xy[0], xy[1]};
}

TEST_F(GamepadTest, AVirtualGamepadOpensAsAGameControllerAndPolls)
{
    VirtualPad pad(true, "Test Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    EXPECT_EQ(Input_Core::GetJoystickCount(), 1);
    // 16384 / 32767 is about 0.50002, hence the tolerance in the check below.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // Trigger turns 16384 into the raw value 1, just above the middle of the raw range, which the
    // controller layer reads back as 16384.
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
    ASSERT_TRUE(Poll(0));
    ASSERT_GE(axes.Size(), 6);
    EXPECT_NEAR(axes[0], 0.5f, 0.001f);
    EXPECT_LT(axes[1], -1.0f);  // -32768 / 32767
    EXPECT_NEAR(axes[4], 0.5f, 0.001f);
    // The right trigger was not touched here. It reads 0 because VirtualPad's constructor puts
    // both triggers at raw -32768; a raw 0 would read as half pressed.
    EXPECT_EQ(axes[5], 0.0f);
    EXPECT_EQ(hats.Size(), 0);  // a gamepad reports no hats
    ASSERT_EQ(buttons.Size(), 26);
    EXPECT_EQ(buttons[0], 1);
    EXPECT_EQ(buttons[1], 0);
    // 13 is SDL_CONTROLLER_BUTTON_DPAD_LEFT: the entries follow SDL's button numbers, and the
    // d-pad arrives as buttons instead of a hat.
    EXPECT_EQ(buttons[13], 1);
    // SDL's layout has 21 buttons, numbered 0 to 20, so entries 21 to 25 have no source and must
    // read 0.
    for (int b = 21; b < 26; b++) EXPECT_EQ(buttons[b], 0);
}

TEST_F(GamepadTest, DeadZoneTable)
{
    VirtualPad pad(true, "Dead Zone Pad");
    struct Case
    {
        int raw;
        float low;
        float high;
    };
    // Both bounds are inclusive. Values past the dead zone are not stretched: 8192 gives about
    // 0.25 and does not start again from 0. The negative end is not clamped either, as -32768 /
    // 32767 is about -1.00003.
    Case const cases[] = {
        {0, 0.0f, 0.0f},           {8191, 0.0f, 0.0f},      // 0.24997: inside
        {-8191, 0.0f, 0.0f},       {8192, 0.25f, 0.2501f},  // 0.25002: kept
        {-8192, -0.2501f, -0.25f}, {32767, 1.0f, 1.0f},    {-32768, -1.0001f, -1.00001f},
    };
    for (Case const& c : cases)
    {
        // The right stick's x is axis 2 in SDL's order, which is why axes[2] is checked.
        pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, c.raw);
        ASSERT_TRUE(Poll(0));
        EXPECT_GE(axes[2], c.low) << c.raw;
        EXPECT_LE(axes[2], c.high) << c.raw;
    }
}

TEST_F(GamepadTest, TriggersReadZeroOrFromAQuarterToOne)
{
    VirtualPad pad(true, "Trigger Pad");
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    ASSERT_TRUE(Poll(0));
    EXPECT_EQ(axes[5], 0.0f);
    // The raw value set is (4000 * 65535 + 32766) / 32767 - 32768 = -24767. The controller layer
    // reads that as 4000, and 4000 / 32767 lies below the quarter where the dead zone ends.
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 4000);  // 0.12: dead zone
    ASSERT_TRUE(Poll(0));
    EXPECT_EQ(axes[5], 0.0f);
    // Full travel becomes raw 65535 - 32768 = 32767, so the result is exactly 1 and needs no
    // tolerance.
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_TRUE(Poll(0));
    EXPECT_EQ(axes[5], 1.0f);
}

TEST_F(GamepadTest, ExtraButtonEntriesAreClearedOnEveryPoll)
{
    VirtualPad pad(true, "Button Pad");
    // The array starts larger than the 26 entries a gamepad poll gives, with each entry set. The
    // poll must keep the 30 entries and zero those past SDL's own buttons.
    buttons.ForceSize(30);
    for (int b = 0; b < 30; b++) buttons[b] = 1;
    ASSERT_TRUE(Poll(0));
    ASSERT_EQ(buttons.Size(), 30);
    for (int b = 21; b < 30; b++) EXPECT_EQ(buttons[b], 0) << b;
    // Button A is up, so its entry is overwritten from the pad and the old 1 does not survive.
    EXPECT_EQ(buttons[0], 0);
}

TEST_F(GamepadTest, ARawJoystickGivesAxesHatsAndItsOwnButtons)
{
    // Three axes, five buttons and two hats. The test drives the last of each, so a poll that
    // stops one short fails.
    VirtualPad pad(false, "Raw Stick", 3, 5, 2);
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    pad.Axis(2, -16384);
    pad.Button(4, true);
    struct HatCase
    {
        Uint8 value;
        int x;
        int y;
    };
    // Down is positive y. SDL's diagonals are the two direction bits combined, so RIGHTUP must
    // give both x = 1 and y = -1.
    HatCase const hatCases[] = {
        {SDL_HAT_CENTERED, 0, 0}, {SDL_HAT_UP, 0, -1},      {SDL_HAT_RIGHT, 1, 0},
        {SDL_HAT_RIGHTUP, 1, -1}, {SDL_HAT_DOWN, 0, 1},     {SDL_HAT_RIGHTDOWN, 1, 1},
        {SDL_HAT_LEFT, -1, 0},    {SDL_HAT_LEFTUP, -1, -1}, {SDL_HAT_LEFTDOWN, -1, 1},
    };
    for (HatCase const& c : hatCases)
    {
        pad.Hat(1, c.value);
        ASSERT_TRUE(Poll(0));
        ASSERT_EQ(hats.Size(), 2);
        EXPECT_EQ(HatXY(hats[1]), std::make_pair(c.x, c.y)) << int(c.value);
    }
    EXPECT_EQ(axes.Size(), 3);
    EXPECT_NEAR(axes[2], -0.5f, 0.001f);
    // A raw stick's array has the device's own button count, not the 26 entries of a gamepad.
    ASSERT_EQ(buttons.Size(), 5);
    EXPECT_EQ(buttons[4], 1);
}

TEST_F(GamepadTest, OutOfRangeIndices)
{
    // No device is attached in this test, so even index 0 is out of range.
    EXPECT_FALSE(Poll(0));
    EXPECT_FALSE(Poll(-1));
    // The buffer starts with other text, so the check proves that the call wrote "Unknown" for a
    // missing pad.
    char name[2048] = "before";
    Input_Core::GetJoystickName(3, name);
    EXPECT_STREQ(name, "Unknown");
    EXPECT_EQ(Input_Core::PadDeviceID(5), 0);
}

TEST_F(GamepadTest, NamesComeFromTheOpenPad)
{
    VirtualPad pad(true, "Named Pad (Controller)");
    char name[2048] = {};
    Input_Core::GetJoystickName(0, name);
    EXPECT_STREQ(name, "Named Pad (Controller)");
    // The device id is SDL's instance id, which stays with the device, and not its position in the
    // joystick list.
    EXPECT_EQ(Input_Core::PadDeviceID(0), pad.Instance());
}

TEST_F(GamepadTest, CalibrationIsTheIdentity)
{
    VirtualPad pad(true, "Calibrated Pad");
    // 9 is outside the expected 0 to 5, so an entry the call leaves alone shows up in the check.
    char m[6] = {9, 9, 9, 9, 9, 9};
    Array<char> map;
    EXPECT_TRUE(Input_Core::CalibrateJoystick(0, m[0], m[1], m[2], m[3], m[4], m[5], map));
    for (int i = 0; i < 6; i++) EXPECT_EQ(m[i], i);
    ASSERT_EQ(map.Size(), 26);
    for (int i = 0; i < 26; i++) EXPECT_EQ(map[i], i);
}

TEST_F(GamepadTest, TheReopenQueryLoadsTheMappingFileBeforeOpening)
{
    // A raw device that only the project's mapping file makes a gamepad.
    VirtualPad pad(false, "Mapped Stick", 2, 2, 0);
    // SDL's GUID text is 32 hex digits and a terminator, so 64 bytes are enough.
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad.Index()), guid, sizeof(guid));
    // The stick must not be a gamepad yet, or the same check after the query would prove nothing
    // about the file.
    ASSERT_FALSE(SDL_IsGameController(pad.Index()));
    std::string line =
        std::string(guid) + ",Mapped Stick,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n";
    std::filesystem::create_directories(home + "/package/data");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the query reads it.
    std::ofstream(home + "/package/data/gamecontrollerdb.txt") << "# test mappings\n" << line;
    Input_Core::Query("REHUPCONTROLLERS");
    EXPECT_TRUE(SDL_IsGameController(pad.Index()));
    pad.Button(1, true);
    ASSERT_TRUE(Poll(0));
    // Opened as a raw stick, it would give two entries here, one for each of its own buttons.
    EXPECT_EQ(buttons.Size(), 26);  // polled through the game-controller layer
    EXPECT_EQ(buttons[1], 1);
}

TEST_F(GamepadTest, ShutdownClosesRawJoysticksSoTheNextStartReopensThem)
{
    VirtualPad stick(false, "Closed Stick", 2, 2, 1);
    ASSERT_TRUE(Poll(0));
    Input_Core::Shutdown();
    Input_Core::Startup();
    // The button is pressed after the restart, so the poll has to read the stick's current state
    // and cannot pass on values from before Shutdown.
    stick.Button(1, true);
    ASSERT_TRUE(Poll(0));
    EXPECT_EQ(buttons[1], 1);
}

// --- The pad log ---

class PadLogTest : public GamepadTest
{
protected:
    // Startup is left to the tests, so that a test can attach its pad first and find it counted in
    // the STARTUP line. TearDown is inherited and turns the log off again.
    void SetUp() override
    {
        home = testhome::Enter();
        path = padtest::StartPadLog();
    }
    std::vector<std::string> Lines()
    {
        // A line with a bad prefix fails the test but is still returned whole, so later
        // comparisons show its text. The file is read while the log is on, so lines must have
        // reached it by then.
        bool ok = false;
        std::vector<std::string> lines = PadLogLines(path, &ok);
        EXPECT_TRUE(ok) << "a line without the tick and update prefix";
        return lines;
    }
    std::string path;
};

TEST_F(PadLogTest, StartupAttachAndMappingLines)
{
    VirtualPad pad(true, "Logged Pad");
    Input_Core::Startup();
    ASSERT_TRUE(Poll(0));
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    // The linked SDL can differ from the headers used to build the test, so its version is asked
    // for at run time.
    SDL_version linked;
    SDL_GetVersion(&linked);
    char startup[200];
    std::snprintf(startup, sizeof(startup),
                  "STARTUP SDL compiled=%d.%d.%d linked=%d.%d.%d joysticks=1 "
                  "allowbackgroundevents=(default: off)",
                  SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL, linked.major, linked.minor,
                  linked.patch);
    EXPECT_EQ(lines[0], startup);
    // Pointer, type, instance and GUID vary between runs and are matched by shape. regex_match has
    // to cover the whole line, so extra text at the end fails too.
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex("ATTACH\\[0\\] gamecontroller=0x[0-9a-f]+ joystick=\\(nil\\) "
                             "name='Logged Pad' type=[0-9]+ instance=[0-9]+ guid=[0-9a-f]{32} "
                             "isGameController=1 sdlerror='.*'")))
        << lines[1];
    EXPECT_TRUE(
        std::regex_match(lines[2], std::regex("ATTACH\\[0\\] mapping=[0-9a-f]{32},Logged Pad,.*")))
        << lines[2];
}

TEST_F(PadLogTest, RawPollLines)
{
    VirtualPad pad(true, "Raw Log Pad");
    Input_Core::Startup();
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);
    ASSERT_TRUE(Poll(0));
    // The same buttons, the stick inside the same sixteenth: nothing.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1100);
    ASSERT_TRUE(Poll(0));
    // Another sixteenth: a line.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 9000);
    ASSERT_TRUE(Poll(0));
    // Idle polls: a heartbeat when the count reaches 300.
    for (int i = 3; i < 300; i++) ASSERT_TRUE(Poll(0));
    // Three polls came before the loop, which adds 297, so its last one is poll 300 and writes the
    // heartbeat.
    std::vector<std::string> raw;
    for (std::string const& line : Lines())
        if (line.rfind("RAW[", 0) == 0) raw.push_back(line);
    ASSERT_EQ(raw.size(), 3u);
    // The first poll has no earlier state to compare with, so it writes a line. The axes are
    // logged raw: 1000 lies inside the dead zone and is still shown.
    EXPECT_EQ(raw[0],
              "RAW[0] buttons=[ a start ] axes=leftx=1000,lefty=0,rightx=0,righty=0,"
              "lefttrigger=0,righttrigger=0");
    EXPECT_EQ(raw[1],
              "RAW[0] buttons=[ a start ] axes=leftx=9000,lefty=0,rightx=0,righty=0,"
              "lefttrigger=0,righttrigger=0");
    EXPECT_EQ(raw[2],
              "RAW[0] heartbeat polls=300 attached=1 keyboardfocus=0 unchanged: buttons=[ a "
              "start ] axes=leftx=9000,lefty=0,rightx=0,righty=0,lefttrigger=0,righttrigger=0");
}

TEST_F(PadLogTest, AButtonChangeAlwaysWritesALine)
{
    VirtualPad pad(true, "Button Log Pad");
    Input_Core::Startup();
    ASSERT_TRUE(Poll(0));
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    ASSERT_TRUE(Poll(0));
    std::vector<std::string> raw;
    for (std::string const& line : Lines())
        if (line.rfind("RAW[", 0) == 0) raw.push_back(line);
    ASSERT_EQ(raw.size(), 2u);
    // The first 19 characters end just after the empty button list, which leaves the axes out of
    // the comparison.
    EXPECT_EQ(raw[0].substr(0, 19), "RAW[0] buttons=[ ] ");
    EXPECT_EQ(raw[1].substr(0, 26), "RAW[0] buttons=[ dpup ] ax");
}

TEST_F(PadLogTest, EventLines)
{
    // No pad is attached, and the events go straight to LogEvent instead of through SDL's queue.
    // Their ids can therefore be made up, and the device lines report joysticks=0.
    Input_Core::Startup();
    auto event = [](Uint32 type) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        return e;
    };
    std::vector<SDL_Event> events;
    Uint8 windowEvents[] = {SDL_WINDOWEVENT_SHOWN,        SDL_WINDOWEVENT_HIDDEN,
                            SDL_WINDOWEVENT_MINIMIZED,    SDL_WINDOWEVENT_RESTORED,
                            SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
                            SDL_WINDOWEVENT_MOVED};
    for (Uint8 w : windowEvents)
    {
        SDL_Event e = event(SDL_WINDOWEVENT);
        e.window.event = w;
        events.push_back(e);
    }
    SDL_Event key = event(SDL_KEYDOWN);
    // Only the scancode is set and the key symbol stays zero, so the name in the log has to come
    // from the scancode.
    key.key.keysym.scancode = SDL_SCANCODE_A;
    events.push_back(key);
    key.key.repeat = 1;  // a repeat writes nothing
    events.push_back(key);
    // A fresh event also puts the repeat flag back to 0; with it still set, the case would no
    // longer be a plain key release.
    key = event(SDL_KEYUP);
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    events.push_back(key);
    SDL_Event jb = event(SDL_JOYBUTTONDOWN);
    jb.jbutton.which = 7;
    jb.jbutton.button = 3;
    events.push_back(jb);
    jb.type = SDL_JOYBUTTONUP;
    events.push_back(jb);
    // SDL gives a device index in this field when a device is added and an instance id when it is
    // removed, so the expected lines say device=2 but instance=9.
    SDL_Event jd = event(SDL_JOYDEVICEADDED);
    jd.jdevice.which = 2;
    events.push_back(jd);
    jd.type = SDL_JOYDEVICEREMOVED;
    jd.jdevice.which = 9;
    events.push_back(jd);
    SDL_Event axis = event(SDL_CONTROLLERAXISMOTION);
    axis.caxis.which = 17;  // slot 1
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    axis.caxis.value = -32768;  // bucket 1: new
    events.push_back(axis);
    axis.caxis.value = -24577;  // still bucket 1: nothing
    events.push_back(axis);
    // The first bucket runs from -32768 to -24577, which is 8192 values, so one step further is a
    // new bucket and a new line.
    axis.caxis.value = -24576;  // bucket 2
    events.push_back(axis);
    axis.caxis.axis = 6;  // above 5: nothing
    events.push_back(axis);
    SDL_Event cb = event(SDL_CONTROLLERBUTTONDOWN);
    cb.cbutton.which = 4;
    cb.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    events.push_back(cb);
    cb.type = SDL_CONTROLLERBUTTONUP;
    events.push_back(cb);
    SDL_Event cd = event(SDL_CONTROLLERDEVICEADDED);
    cd.cdevice.which = 1;
    events.push_back(cd);
    cd.type = SDL_CONTROLLERDEVICEREMOVED;
    events.push_back(cd);
    cd.type = SDL_CONTROLLERDEVICEREMAPPED;
    events.push_back(cd);
    SDL_Event tp = event(SDL_CONTROLLERTOUCHPADDOWN);
    tp.ctouchpad.which = 5;
    events.push_back(tp);
    tp.type = SDL_CONTROLLERTOUCHPADUP;
    events.push_back(tp);
    tp.type = SDL_CONTROLLERTOUCHPADMOTION;  // nothing
    events.push_back(tp);
    for (SDL_Event& e : events) Input_Core::LogEvent(e);

    std::vector<std::string> lines = Lines();
    // Erasing the first element of an empty vector is undefined, so the test stops here if nothing
    // was logged.
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin());  // STARTUP
    std::vector<std::string> expected = {
        "EVENT WINDOW SHOWN",
        "EVENT WINDOW HIDDEN",
        "EVENT WINDOW MINIMIZED",
        "EVENT WINDOW RESTORED",
        "EVENT WINDOW FOCUS_GAINED",
        "EVENT WINDOW FOCUS_LOST (SDL ignores new pad presses without focus unless background "
        "events are allowed)",
        "EVENT KEYDOWN A",
        "EVENT KEYUP Space",
        "EVENT JOYBUTTONDOWN instance=7 rawbutton=3",
        "EVENT JOYBUTTONUP instance=7 rawbutton=3",
        "EVENT JOYDEVICEADDED device=2 joysticks=0",
        "EVENT JOYDEVICEREMOVED instance=9 joysticks=0",
        "EVENT CONTROLLERAXIS instance=17 axis=lefty value=-32768",
        "EVENT CONTROLLERAXIS instance=17 axis=lefty value=-24576",
        "EVENT CONTROLLERBUTTONDOWN instance=4 button=b",
        "EVENT CONTROLLERBUTTONUP instance=4 button=b",
        "EVENT CONTROLLERDEVICEADDED device=1",
        "EVENT CONTROLLERDEVICEREMOVED instance=1",
        "EVENT CONTROLLERDEVICEREMAPPED instance=1",
        "EVENT CONTROLLERTOUCHPADDOWN instance=5",
        "EVENT CONTROLLERTOUCHPADUP instance=5",
    };
    // Comparing the whole list also proves the silent cases: 26 events go in and 21 lines come
    // out. The window move, the key repeat, the axis value in the same bucket, axis 6 and the
    // touchpad motion write nothing.
    EXPECT_EQ(lines, expected);
}

TEST_F(PadLogTest, ReopenQueryLine)
{
    VirtualPad pad(true, "Reopened Pad");
    Input_Core::Startup();
    Input_Core::Query("REHUPCONTROLLERS");
    std::vector<std::string> lines = Lines();
    bool found = false;
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i] == "REHUPCONTROLLERS joysticks=1 (all pads get reopened)")
        {
            found = true;
            // The line right after the query's must be an ATTACH line, which shows that the pad
            // was opened again as part of the query.
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i + 1].rfind("ATTACH[0] gamecontroller=0x", 0), 0u) << lines[i + 1];
        }
    EXPECT_TRUE(found);
}

TEST_F(PadLogTest, AnEmptyVariableLeavesTheLogOff)
{
    setenv("QJT_PADLOG", "", 1);
    // The decision about the log is remembered, so each change of the variable needs a reset
    // before it has an effect.
    Input_Core::ResetForTesting();
    EXPECT_FALSE(PadLogEnabled());
    PadLog("nothing %d", 1);
    // The folder does not exist, so the file cannot be created, and the log must then count as
    // off.
    setenv("QJT_PADLOG", (home + "/no/such/folder/log.txt").c_str(), 1);
    Input_Core::ResetForTesting();
    EXPECT_FALSE(PadLogEnabled());
}

TEST_F(PadLogTest, PrefixWithoutAnApplicationCountsMinusOne)
{
    PadLog("hello %s", "pad");
    // The file is read directly because Lines would strip the prefix under test. The count -1 is
    // padded to six characters and followed by one space, which makes the five spaces before the
    // text.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(std::regex_match(line, std::regex(" *[0-9]{8,} f-1     hello pad"))) << line;
}

}  // namespace

namespace
{

// The sink receives just the text and no context, so the lines are collected in a global, which
// the test clears before use.
std::vector<std::string> gMappingLines;
void CollectMappingLine(char const* text)
{
    // Building a std::string from a null pointer is undefined, so null is stored as an empty line.
    gMappingLines.push_back(text ? text : "");
}

// Without the mappings file only the pads SDL knows by itself work as gamepads, so its absence
// is said, naming the file.
TEST_F(GamepadTest, AMissingMappingsFileIsSaid)
{
    char before[Common::kPathSize] = {};
    OS_Core::GetPackageFolder(before);
    // Using home itself as the package folder keeps the lookup away from home/package/data, where
    // the reopen test writes its mapping file.
    OS_Core::SetPackageFolder(home.c_str());
    auto saved = gConsoleSink;
    gConsoleSink = CollectMappingLine;
    gMappingLines.clear();
    Input_Core::MapJoysticks();
    // The sink and the folder are put back before the first check, so a failure cannot leave them
    // changed for later tests.
    gConsoleSink = saved;
    OS_Core::SetPackageFolder(before);
    bool said = false;
    // Both phrases must occur in the same line; other console lines may come before or after it.
    for (std::string const& line : gMappingLines)
        said = said || (line.find("gamepad mappings file") != std::string::npos &&
                        line.find("gamecontrollerdb.txt is missing") != std::string::npos);
    EXPECT_TRUE(said);
}

}  // namespace
