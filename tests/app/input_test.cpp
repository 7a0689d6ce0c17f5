// The input service: key snapshots and press edges, mouse codes, the inject hook, pad records
// on SDL2 virtual joysticks (polled once per update, calibrated, trigger buttons, directions,
// names) and the input heartbeat of the pad log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "platform/gamepad_test_support.h"
#include "platform/os_gamepad.h"
#include "platform/platform_test_home.h"

namespace
{

using padtest::VirtualPad;

// Keys the test presses through the key injection.
std::vector<int> gHeld;
// Writes a 1 for each code in gHeld and clears nothing. Tests press and release keys by changing
// gHeld, which takes effect at the next Step.
class InjectHeld : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override
    {
        for (int code : gHeld) keys[code] = 1;
    }
};
// Global, so the pointer given to the service stays valid for the whole of each test.
InjectHeld gInjectHeld;

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        padtest::StopPadLog();
        settingstest::CaptureConsole();
        // gHeld outlives the fixture, so keys held by an earlier test would otherwise still be
        // down here.
        gHeld.clear();
        input().Go();
        input().SetKeyInjectLink(&gInjectHeld);
    }
    void TearDown() override
    {
        // The hook is taken off before the service stops, in the reverse order of SetUp.
        input().SetKeyInjectLink(nullptr);
        input().Stop();
        settingstest::ReleaseConsole();
        padtest::StopPadLog();
    }
    Input& input() { return app.mInputService; }
    // One application update of the background objects, counted like the App counts them.
    void Step()
    {
        // The count must go up first: its parity picks the pad's button record, and the pad polls
        // that follow a Step compare against the same number.
        app.mUpdateCount++;
        app.mBackgroundObjects.Update();
    }

    App app;
};

TEST_F(InputTest, TheApplicationOwnsTheService)
{
    EXPECT_EQ(gInputPtr, &app.mInputService);
    // Find gives a position in the list, so 0 or more means the service is updated with the
    // background objects.
    EXPECT_GE(app.mBackgroundObjects.Find(&app.mInputService), 0);
    EXPECT_TRUE(input().keyboard);
    // No pad is attached, yet the count is 23, enough for the buttons 0 to 22 with the two trigger
    // buttons at the end.
    EXPECT_EQ(input().GetJoystickButtonCount(0), 23);
    EXPECT_FALSE(input().HasAccelerometer());
}

TEST_F(InputTest, AHeldKeyIsPressedOnlyInItsFirstUpdate)
{
    int const space = 44;
    Step();
    EXPECT_FALSE(input().KeyState(space));
    gHeld = {space};
    Step();
    EXPECT_TRUE(input().KeyState(space));
    // A press is an edge: the key is down in this update's record and was up in the one before. On
    // the next Step it is down in both, so only KeyState stays true.
    EXPECT_TRUE(input().KeyPressed(space));
    Step();
    EXPECT_TRUE(input().KeyState(space));
    EXPECT_FALSE(input().KeyPressed(space));
    Step();
    EXPECT_FALSE(input().KeyPressed(space));
    gHeld.clear();
    // One update with the key up is needed between the presses. Without it the key would count as
    // held throughout.
    Step();
    EXPECT_FALSE(input().KeyState(space));
    gHeld = {space};
    Step();
    EXPECT_TRUE(input().KeyPressed(space));
}

// A taken press is not reported again until its key is released; each key's press is its own,
// also when another taken key is still held, taken again or taken twice.
TEST_F(InputTest, ATakenPressEndsWithItsKeysRelease)
{
    int const space = 44;
    int const enter = 40;
    gHeld = {space, enter};
    Step();
    ASSERT_TRUE(input().KeyPressed(space));
    input().TakeKey(space);
    // Taking a key twice must not call for two releases before it can be pressed again.
    input().TakeKey(space);
    input().TakeKey(enter);
    EXPECT_FALSE(input().KeyPressed(space));
    EXPECT_FALSE(input().KeyPressed(enter));
    // Space is up for one update and loses its taken mark. Enter never goes up, so its press stays
    // taken while its state still reads as down.
    gHeld = {enter};  // space released, enter still held
    Step();
    gHeld = {space, enter};
    Step();
    EXPECT_TRUE(input().KeyPressed(space));
    EXPECT_FALSE(input().KeyPressed(enter));
    EXPECT_TRUE(input().KeyState(enter));
    gHeld.clear();
    Step();
    gHeld = {enter};
    Step();
    EXPECT_TRUE(input().KeyPressed(enter));

    // Every key held now is taken at once; a reset frees them all.
    input().TakeHeldKeys();
    EXPECT_FALSE(input().KeyPressed(enter));
    // Enter is still in gHeld, so after the reset the next update sees it as a new press without a
    // release.
    input().ResetKeyboard();
    Step();
    EXPECT_TRUE(input().KeyPressed(enter));
}

TEST_F(InputTest, RecordsAlternate)
{
    int first = input().current;
    Step();
    // The two records swap on each update, so the one not named by current holds the state of the
    // update before.
    EXPECT_EQ(input().current, 1 - first);
    Step();
    EXPECT_EQ(input().current, first);
    input().ResetKeyboard();
    gHeld.clear();
    Step();
    // After a reset and an update without keys, no trace of the earlier state may be left in
    // record 0, mouse entries included.
    for (int i = 0; i < Input_Core::kKeyStateSize; i++) ASSERT_EQ(input().keys[0][i], 0);
}

TEST_F(InputTest, MouseButtonsAreCodes512To514ReadableOnlyFromTheRecords)
{
    struct Case
    {
        uint16_t bits;
        char left, right, middle;
    };
    // Bits 1, 2 and 4 of mButtonsDown fill the codes 512, 513 and 514, so 7 sets all three. Codes
    // 515 and 516 stay 0 in each case.
    Case const cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {7, 1, 1, 1}};
    for (Case const& c : cases)
    {
        app.mButtonsDown = c.bits;
        Step();
        char* keys = input().keys[input().current];
        EXPECT_EQ(keys[512], c.left) << c.bits;
        EXPECT_EQ(keys[513], c.right) << c.bits;
        EXPECT_EQ(keys[514], c.middle) << c.bits;
        EXPECT_EQ(keys[515], 0);
        EXPECT_EQ(keys[516], 0);
    }
    app.mButtonsDown = 1;
    Step();
    // Emptied so that exactly the two messages of the calls below are counted.
    settingstest::ConsoleLines().clear();
    // Code 512 exists in the record and is down at this point, but KeyState rejects it, returns
    // false and prints a message.
    EXPECT_FALSE(input().KeyState(512));
    EXPECT_FALSE(input().KeyPressed(-1));
    ASSERT_EQ(settingstest::ConsoleLines().size(), 2u);
    EXPECT_EQ(settingstest::ConsoleLines()[0], "Input::KeyState() -> Key out of range: 512");
    EXPECT_EQ(settingstest::ConsoleLines()[1], "Input::KeyPressed() -> Key out of range: -1");
}

TEST_F(InputTest, TheHookSeesTheMouseEntries)
{
    class SeeMouse : public AppKeyInjectLink
    {
    public:
        // Reads the entry at the moment of the call, so the mouse codes must be in the record
        // before the hook runs. Bit 2 shows up at 513.
        void InjectKeys(char* keys) override { seen = keys[513]; }
        char seen = 0;
    } see;
    input().SetKeyInjectLink(&see);
    app.mButtonsDown = 2;
    Step();
    EXPECT_EQ(see.seen, 1);
}

TEST_F(InputTest, KeyNames)
{
    EXPECT_EQ(input().GetShortKeyName(40), String("Ret"));
    EXPECT_EQ(input().GetKeyName(515), String("Mouse Extra 1"));
    EXPECT_EQ(input().GetShortKeyName(515), String("XBtn1"));
}

TEST_F(InputTest, InvalidPads)
{
    // No pad is attached in this test, so index 0 is as invalid as -1. Polls fail, names fall back
    // to a fixed text and directions are zero, without a check by the caller.
    EXPECT_FALSE(input().PollJoystick(0));
    EXPECT_FALSE(input().PollJoystick(-1));
    EXPECT_EQ(input().GetJoystickName(-1), String("Invalid Joystick"));
    EXPECT_EQ(input().GetJoystickName(0), String("Invalid Joystick"));
    ZarnPoint dir = input().GetJoystickDir(0, 0);
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(GetJoystickDir(3).y, 0.0f);
}

TEST_F(InputTest, APadRecordIsCalibratedAndPolledOncePerUpdate)
{
    VirtualPad pad(true, "Record Pad");
    // Stops the test here if the virtual pad could not be attached, since the polls below would
    // only fail for that reason.
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    // 16384 / 32767 is slightly above 0.5, hence the tolerance further down. The full -32767 gives
    // exactly -1.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(input().PollJoystick(0));
    Input::JoystickData& data = input().GetJoystickData(0);
    EXPECT_TRUE(data.calibrated);
    for (int i = 0; i < 6; i++) EXPECT_EQ(data.axisMap[i], i);
    ASSERT_GE(data.buttonMap.Size(), 26);
    EXPECT_EQ(data.buttonMap[21], 21);
    EXPECT_EQ(data.buttonMap[22], 22);
    // The record remembers the update of its last poll, which is how a repeated poll in the same
    // update is recognised.
    EXPECT_EQ(data.lastPoll, app.mUpdateCount);
    EXPECT_NEAR(data.stick[0].x, 0.5f, 0.001f);
    EXPECT_EQ(data.stick[1].y, -1.0f);
    // The parity of the update count picks the button array, so this poll and the one before it
    // sit side by side.
    Array<char>& now = data.buttons[app.mUpdateCount % 2];
    EXPECT_EQ(now[0], 1);

    // A second poll in the same update does not reach the platform.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    ASSERT_TRUE(input().PollJoystick(0));
    // The axis is already back at 0 on the device, but the record keeps 0.5 until the next update.
    EXPECT_NEAR(input().GetJoystickData(0).stick[0].x, 0.5f, 0.001f);
    Step();
    ASSERT_TRUE(input().PollJoystick(0));
    EXPECT_EQ(input().GetJoystickData(0).stick[0].x, 0.0f);
    // The poll before stays in the other entry.
    EXPECT_EQ(input().GetJoystickData(0).buttons[(app.mUpdateCount + 1) % 2][0], 1);
}

TEST_F(InputTest, TriggerButtonsAboveNineTenths)
{
    VirtualPad pad(true, "Trigger Pad");
    struct Case
    {
        int value;  // 0 to 32767 as the controller layer reads it
        char down;
    };
    // The limit is 0.9 * 32767 = 29490.3, so 29491 counts as down and 29490 does not.
    Case const cases[] = {{31129, 1},  // 0.95
                          {29491, 1},  // 0.90002
                          {29490, 0},  // 0.89999
                          {16384, 0},
                          {0, 0}};
    for (Case const& c : cases)
    {
        pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.value);
        pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.value);
        // Each case needs its own update, because a second poll within one would return the values
        // of the case before.
        Step();
        ASSERT_TRUE(input().PollJoystick(0));
        Input::JoystickData& data = input().GetJoystickData(0);
        Array<char>& buttons = data.buttons[app.mUpdateCount % 2];
        EXPECT_EQ(buttons[21], c.down) << c.value << " trigger " << data.trigger[0];
        EXPECT_EQ(buttons[22], c.down) << c.value;
    }
}

TEST_F(InputTest, DPadButtonsGiveTheDirectionDownAndRightWinning)
{
    VirtualPad pad(true, "DPad Pad");
    struct Case
    {
        bool up, down, left, right;
        int x, y;
    };
    // Up and left give -1, down and right 1. Opposite buttons do not cancel out: up with down
    // gives y = 1, left with right gives x = 1.
    Case const cases[] = {
        {false, false, false, false, 0, 0}, {true, false, false, false, 0, -1},
        {false, true, false, false, 0, 1},  {true, true, false, false, 0, 1},
        {false, false, true, false, -1, 0}, {false, false, true, true, 1, 0},
    };
    for (Case const& c : cases)
    {
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, c.up);
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, c.down);
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.left);
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.right);
        Step();
        ZarnPoint hat = input().GetJoystickHat(0);
        EXPECT_EQ(hat.x, static_cast<float>(c.x));
        EXPECT_EQ(hat.y, static_cast<float>(c.y));
    }
}

TEST_F(InputTest, AGamepadNeverTakesARawJoysticksLeftoverHat)
{
    // Attached first, so the raw joystick has index 0 and the gamepad index 1.
    VirtualPad stick(false, "Hat Stick", 2, 4, 1);
    VirtualPad pad(true, "Clean Pad");
    stick.Hat(0, SDL_HAT_LEFTUP);
    stick.Axis(1, 32767);
    Step();
    // The raw joystick is polled first and leaves hat and axis values behind. The gamepad is
    // polled right after and must show zeros, not those values.
    ASSERT_TRUE(input().PollJoystick(0));
    EXPECT_EQ(input().GetJoystickData(0).hat.x, -1);
    EXPECT_EQ(input().GetJoystickData(0).hat.y, -1);
    EXPECT_EQ(input().GetJoystickData(0).stick[0].y, 1.0f);
    ASSERT_TRUE(input().PollJoystick(1));
    Input::JoystickData& clean = input().GetJoystickData(1);
    EXPECT_EQ(clean.hat.x, 0);
    EXPECT_EQ(clean.hat.y, 0);
    EXPECT_EQ(clean.stick[0].y, 0.0f);
}

TEST_F(InputTest, DirectionsAddSticksAndHat)
{
    VirtualPad pad(true, "Direction Pad");
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Step();
    ZarnPoint all = GetJoystickDir(0);
    // Two sticks at 0.5 and the hat at 1 add up to 2; the sum is not limited to 1.
    EXPECT_NEAR(all.x, 2.0f, 0.001f);
    ZarnPoint scaled = GetJoystickDirClampThumbsticks(0, ZarnPoint(2.0f, 1.0f));
    // The scale applies to the sticks only: 2 * 0.5 + 2 * 0.5 + 1 = 3. Doubling the sticks doubles
    // their rounding error too, hence the wider tolerance.
    EXPECT_NEAR(scaled.x, 3.0f, 0.002f);
    // Index 2 names no stick and gives zero, and index 1 gives the right stick alone, without the
    // hat.
    EXPECT_EQ(input().GetJoystickDir(0, 2).x, 0.0f);
    EXPECT_NEAR(input().GetJoystickDir(0, 1).x, 0.5f, 0.001f);
}

TEST_F(InputTest, ResetJoysticksClearsRecordsButNotTheButtonMap)
{
    VirtualPad pad(true, "Reset Pad");
    Step();
    ASSERT_TRUE(input().PollJoystick(0));
    input().ResetJoysticks();
    Input::JoystickData& data = input().GetJoystickData(0);
    // The reset drops the calibration and the button states, but the button map and the update of
    // the last poll stay.
    EXPECT_FALSE(data.calibrated);
    EXPECT_EQ(data.buttons[0].Size(), 0);
    EXPECT_GE(data.buttonMap.Size(), 26);
    EXPECT_EQ(data.lastPoll, app.mUpdateCount);
}

TEST_F(InputTest, JoystickNamesAreCleaned)
{
    struct Case
    {
        char const* sdl;
        char const* shown;
    };
    // Outer spaces and the exact text "(Controller)" are removed, while the lower-case form stays.
    // The spaces around a removed part remain, so "A = B" keeps two.
    Case const cases[] = {
        {"  Pad (Controller) Two (controller)  ", "Pad  Two (controller)"},
        {"A = B", "A  B"},
        {"X=Y=Z", "XYZ"},
    };
    for (Case const& c : cases)
    {
        VirtualPad pad(true, c.sdl);
        input().GetJoystickName(0);  // opens it
        EXPECT_EQ(input().GetJoystickName(0), String(c.shown)) << c.sdl;
        // Shutting down and resetting after each case lets the next pad be found at index 0 again.
        Input_Core::Shutdown();
        Input_Core::ResetForTesting();
    }
}

TEST_F(InputTest, TheHeartbeatCountsUpdates)
{
    std::string path = padtest::StartPadLog();
    // Beats come at updates 1, 301 and 601, so 602 updates just pass the third; a fourth would
    // need 901.
    for (int i = 0; i < 602; i++) Step();
    std::vector<std::string> beats;
    bool ok = false;
    for (std::string const& line : padtest::PadLogLines(path, &ok))
        if (line.rfind("INPUT heartbeat", 0) == 0) beats.push_back(line);
    EXPECT_TRUE(ok);
    ASSERT_EQ(beats.size(), 3u);
    // The number of joysticks is left out of the comparison, since it depends on the machine. The
    // hook reads 1 because SetUp has attached one.
    EXPECT_EQ(beats[0].rfind("INPUT heartbeat updates=1 keyboard=1 injecthook=1 joysticks=", 0), 0u)
        << beats[0];
    // The space after the number is part of the match, so 3010 would not pass for 301.
    EXPECT_EQ(beats[1].rfind("INPUT heartbeat updates=301 ", 0), 0u) << beats[1];
    EXPECT_EQ(beats[2].rfind("INPUT heartbeat updates=601 ", 0), 0u) << beats[2];
}

}  // namespace
