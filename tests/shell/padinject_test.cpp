// The gamepad injection and the menus' pad helpers, driven with SDL2 virtual gamepads.
#include <algorithm>
#include <string>
#include <vector>

#include "menus_fixture.h"
#include "shell/zarn_padnav.h"
#include "ui/zarn_grabbers.h"

namespace
{

using menutest::SetStick;
using padtest::VirtualPad;

class PadInjectTest : public menutest::MenuTest
{
protected:
    // Steps until the condition holds (at most 10 updates); false when it never did.
    template <class F>
    bool StepUntil(F condition)
    {
        // Each round steps before it checks, so a condition that already holds still costs one
        // update. Input set just before the call has to pass through an update before the engine's
        // state can show it.
        for (int i = 0; i < 10; i++)
        {
            Step();
            if (condition()) return true;
        }
        return false;
    }
};

TEST_F(PadInjectTest, AHeldDirectionComesUpOnceAndRepeatsOnTheSchedule)
{
    VirtualPad pad(true, "Inject Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    SetStick(pad, 1.0f, 0.0f);
    ASSERT_TRUE(StepUntil([] { return gPadDirection != 0; }));
    // Update 0 is the one StepUntil stopped at, where the direction first showed. The two checks
    // that follow confirm that both values are set in that update, so both lists start with 0.
    std::vector<int> repeats{0};
    std::vector<int> directions{0};
    EXPECT_EQ(gPadRepeat, 2);
    EXPECT_EQ(gPadDirection, 2);
    EXPECT_TRUE(Keys()[app->mKeyRight]);
    for (int n = 1; n <= 130; n++)
    {
        Step();
        if (gPadRepeat != 0)
        {
            EXPECT_EQ(gPadRepeat, 2);
            repeats.push_back(n);
        }
        if (gPadDirection != 0) directions.push_back(n);
        // The key has to stay down in every update, also between repeats: the repeat schedule
        // shows in gPadRepeat and not as the key going up and down.
        EXPECT_TRUE(Keys()[app->mKeyRight]) << n;
    }
    // The first repeat comes 24 updates after the push, the next ones 8 apart up to 120 (24 + 12 *
    // 8), and from there they are 3 apart. The loop ends at 130, so 129 is the last one seen and
    // 132 would be next.
    std::vector<int> expected{0,  24, 32,  40,  48,  56,  64,  72, 80,
                              88, 96, 104, 112, 120, 123, 126, 129};
    EXPECT_EQ(repeats, expected);
    EXPECT_EQ(directions, std::vector<int>{0});

    // Let go and push again: the direction comes up anew.
    SetStick(pad, 0.0f, 0.0f);
    // The release must be seen by an update before the stick is pushed again; otherwise the second
    // push would just continue the first hold.
    ASSERT_TRUE(StepUntil([&] { return !Keys()[app->mKeyRight]; }));
    EXPECT_EQ(gPadDirectionHeld, 0);
    SetStick(pad, 0.0f, 1.0f);
    ASSERT_TRUE(StepUntil([] { return gPadDirection != 0; }));
    EXPECT_EQ(gPadDirection, 4);
    EXPECT_TRUE(Keys()[app->mKeyDown]);
}

TEST_F(PadInjectTest, ADiagonalStickPressesTheHorizontalKeyOnly)
{
    VirtualPad pad(true, "Diagonal Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    // Positive x is right and negative y is up. Both parts have the same size, so this is the tie
    // between the two axes, and it must give one key and not two.
    SetStick(pad, 0.7f, -0.7f);
    ASSERT_TRUE(StepUntil([&] { return Keys()[app->mKeyRight] != 0; }));
    EXPECT_FALSE(Keys()[app->mKeyUp]);
    EXPECT_FALSE(Keys()[app->mKeyLeft]);
    EXPECT_FALSE(Keys()[app->mKeyDown]);
    ZarnPoint stick = PadUIStick();
    EXPECT_EQ(stick.x, -stick.y);  // equal magnitudes: the horizontal branch
    EXPECT_EQ(gPadDirectionHeld, 2);
}

TEST_F(PadInjectTest, ButtonsPressTheirBoundKeysAndTheDPadPressesDirections)
{
    VirtualPad pad(true, "Button Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    // The key is held as a pointer to the app's binding, so each check reads the binding as it is
    // at that moment.
    struct Case
    {
        int button;
        int* key;
    };
    Case const cases[] = {
        {0, &app->mKeyJump},     {2, &app->mKeyShoot},   {1, &app->mKeyRocket},
        {3, &app->mKeyRocketUp}, {10, &app->mKeyZoomIn}, {9, &app->mKeyZoomOut},
        {4, &app->mKeyMap},      {6, &app->mKeyMenu},    {13, &app->mKeyLeft},
        {14, &app->mKeyRight},   {11, &app->mKeyUp},     {12, &app->mKeyDown},
    };
    for (Case const& c : cases)
    {
        pad.Button(c.button, true);
        EXPECT_TRUE(StepUntil([&] { return Keys()[*c.key] != 0; })) << c.button;
        // Each button goes up, and its key is seen up, before the next case starts. A key left
        // down could otherwise let a later case pass without its own button doing anything.
        pad.Button(c.button, false);
        EXPECT_TRUE(StepUntil([&] { return Keys()[*c.key] == 0; })) << c.button;
    }
    // A pad binding outside 0-22 disables the action; a key binding outside 0-511 presses
    // nothing.
    app->mPadJump = 40;
    pad.Button(0, true);
    // There is no state to wait for when nothing should happen, so a fixed number of updates runs
    // before the key is checked.
    Step(3);
    EXPECT_FALSE(Keys()[app->mKeyJump]);
    // Button 0 must be up before the jump binding is valid again: a held one would press the jump
    // key and break the later check that no key at all is down.
    pad.Button(0, false);
    app->mPadJump = 0;
    app->mKeyShoot = 600;
    pad.Button(2, true);
    Step(3);
    // The whole key range is checked, not just one key, so a press that landed on some other key
    // because of the binding of 600 would show here.
    for (int k = 0; k < 512; k++) EXPECT_FALSE(Keys()[k]) << k;
    pad.Button(2, false);
}

TEST_F(PadInjectTest, SwitchedOffOrRemappingInjectsNothingButStillReleasesSwallowedButtons)
{
    VirtualPad pad(true, "Off Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    pad.Button(0, true);
    SetStick(pad, 1.0f, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return Keys()[app->mKeyJump] && Keys()[app->mKeyRight]; }));
    // The flag is set by hand in place of a menu's PadUIPressed call. The button is still down, so
    // the flag has to outlast the updates that follow and may clear only on the release.
    gPadSwallowed[0] = true;  // a menu took the press
    app->mUseController = false;
    Step(3);
    EXPECT_FALSE(Keys()[app->mKeyJump]);
    EXPECT_FALSE(Keys()[app->mKeyRight]);
    EXPECT_EQ(gPadDirection, 0);
    EXPECT_TRUE(gPadSwallowed[0]);
    // The release happens while the controller is switched off. Were the flag cleared only while
    // injecting, it would stay set and block the button's next press.
    pad.Button(0, false);
    EXPECT_TRUE(StepUntil([] { return !gPadSwallowed[0]; }));

    app->mUseController = true;
    // The stick is still held to the right and the controller is on again, so the touch controls
    // alone keep the key up here.
    app->mTouchControls = true;
    Step(2);
    EXPECT_FALSE(Keys()[app->mKeyRight]);
    app->mTouchControls = false;

    // The count is raised by hand in place of an open grabber. No update runs between switching
    // the touch controls off and this line, so injection never gets a turn in between.
    DialogJoystickButtonGrabber::gGrabbingCount = 1;
    Step(2);
    EXPECT_FALSE(Keys()[app->mKeyRight]);
    EXPECT_EQ(gPadDirection, 0);
    DialogJoystickButtonGrabber::gGrabbingCount = 0;
    // The held direction was kept over the grab: it does not come up anew.
    Step();
    EXPECT_TRUE(Keys()[app->mKeyRight]);
    EXPECT_EQ(gPadDirection, 0);
}

TEST_F(PadInjectTest, TheLookTriggerStopsDirectionKeysAndReportsTheStick)
{
    VirtualPad pad(true, "Look Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    SetStick(pad, 1.0f, 0.0f);
    // The direction key is down before the trigger moves, so the check after it shows that looking
    // lets go of a key already held, not just that it blocks new ones.
    ASSERT_TRUE(StepUntil([&] { return Keys()[app->mKeyRight] != 0; }));
    // 0.4 of the left trigger's travel: beyond 0.3, not yet its button (0.9).
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 13107);
    ASSERT_TRUE(StepUntil([] { return gPadLooking; }));
    EXPECT_FALSE(Keys()[app->mKeyRight]);
    EXPECT_GT(gPadLookDirection.x, 0.5f);
    pad.Button(12, true);  // the d-pad adds to the look direction
    // The stick's y is 0, so the 1.0 comes from the d-pad alone: its down button counts as a full
    // deflection. It presses no down key while looking.
    ASSERT_TRUE(StepUntil([] { return gPadLookDirection.y == 1.0f; }));
    EXPECT_FALSE(Keys()[app->mKeyDown]);
    pad.Button(12, false);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    // The stick was never let go, so its direction key comes back once the trigger is released.
    // Both conditions must hold in the same update.
    EXPECT_TRUE(StepUntil([&] { return !gPadLooking && Keys()[app->mKeyRight]; }));
}

// A menu in the tree that asks for pad button 0 twice in every update, as two menus would.
class PadProbe : public CPU
{
public:
    void Update() override
    {
        // The order matters: the first call takes the press and marks the button as swallowed, so
        // the second call in the same update must get false. A held button counts once, not once
        // per update.
        if (PadUIPressed(0)) presses++;
        if (PadUIPressed(0)) seconds++;
    }
    int presses = 0;
    int seconds = 0;
};

TEST_F(PadInjectTest, APressTakenByAMenuIsSwallowedUntilReleased)
{
    VirtualPad pad(true, "Swallow Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    PadProbe* probe = new PadProbe;
    // The probe has to be in the app's tree so that its Update runs as part of each Step, in the
    // same order against the injection as a real menu.
    app->AddCPU(probe);
    Step();
    pad.Button(0, true);
    ASSERT_TRUE(StepUntil([&] { return probe->presses == 1; }));
    EXPECT_TRUE(gPadSwallowed[0]);
    for (int i = 0; i < 5; i++)
    {
        Step();
        EXPECT_FALSE(Keys()[app->mKeyJump]) << i;  // swallowed: no key while it stays down
    }
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(probe->seconds, 0);  // the second reader of an update never gets it
    pad.Button(0, false);
    // Waiting for the flag to clear proves that the release was seen. Pressing again without an
    // update in between could look like one long press, and the probe would not count a second
    // one.
    ASSERT_TRUE(StepUntil([] { return !gPadSwallowed[0]; }));
    pad.Button(0, true);
    EXPECT_TRUE(StepUntil([&] { return probe->presses == 2; }));
    EXPECT_EQ(probe->seconds, 0);
    pad.Button(0, false);
}

TEST_F(PadInjectTest, KeysClearThePadInUseFlagAndThePadSetsIt)
{
    VirtualPad pad(true, "Use Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    // A connected pad that sends nothing does not count as in use.
    EXPECT_FALSE(app->mPadInUse);
    pad.Button(7, true);  // a button bound to nothing
    ASSERT_TRUE(StepUntil([&] { return app->mPadInUse; }));
    pad.Button(7, false);
    // Letting the button go and leaving the pad idle keeps the flag: only other input takes it
    // away.
    Step(2);
    EXPECT_TRUE(app->mPadInUse);
    // The pad is at rest here, so nothing sets the flag again in the update that sees the key.
    Key(4, true);
    Step();
    EXPECT_FALSE(app->mPadInUse);
    Key(4, false);
    // A stick movement sets the flag as well, not just a button.
    SetStick(pad, 0.0f, 0.8f);
    EXPECT_TRUE(StepUntil([&] { return app->mPadInUse; }));
}

TEST_F(PadInjectTest, ThePadLogGetsALineOnlyWhenTheTextChanges)
{
    std::string path = padtest::StartPadLog();
    VirtualPad pad(true, "Log Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step(5);
    pad.Button(0, true);
    Step(5);
    pad.Button(0, false);
    Step(5);
    app->mUseController = false;
    Step(3);
    // The grab starts before the controller is switched on, with no update between the two.
    // Otherwise an ordinary pad line would be logged between the two skipped lines.
    DialogJoystickButtonGrabber::gGrabbingCount = 1;
    app->mUseController = true;
    Step(3);
    DialogJoystickButtonGrabber::gGrabbingCount = 0;
    bool prefixes = false;
    std::vector<std::string> lines;
    // Only the injection's lines are kept; rfind with position 0 is a test for the prefix, so
    // other lines in the log do not upset the comparison.
    for (std::string const& line : padtest::PadLogLines(path, &prefixes))
        if (line.rfind("INJECT", 0) == 0) lines.push_back(line);
    EXPECT_TRUE(prefixes);
    // The key's name is asked from the input object, so the expected text follows whatever key
    // jump is bound to.
    std::string jump = std::string(" JUMP(") + gInputPtr->GetShortKeyName(app->mKeyJump).c() + ")";
    // The engine's formatter leaves out a fraction of zero ("%.2f" of 0 is "0").
    std::vector<std::string> expected{
        "INJECT pad0: [stick 0,0]",
        "INJECT pad0:" + jump + " [stick 0,0]",
        "INJECT pad0: [stick 0,0]",
        "INJECT skipped: usecontroller=0 touchcontrols=0",
        "INJECT skipped: a pad button is being remapped",
    };
    // The 21 updates give five lines, one for each change: idle, jump down, idle again, switched
    // off, remapping.
    EXPECT_EQ(lines, expected);
    std::remove(path.c_str());
}

TEST_F(PadInjectTest, TheMenusHelpersFollowThePads)
{
    EXPECT_EQ(gInputPtr->GetJoystickCount(), 0);
    EXPECT_FALSE(PadUIActive());
    EXPECT_FALSE(PadUIPressed(0));
    VirtualPad a(true, "Nav Pad A");
    VirtualPad b(true, "Nav Pad B");
    ASSERT_GE(b.Index(), 0) << SDL_GetError();
    Step();
    EXPECT_TRUE(PadUIActive());
    app->mTouchControls = true;
    EXPECT_FALSE(PadUIActive());
    app->mTouchControls = false;
    // Valid pad buttons are 0 to 22, so these are the first values outside on either side; they
    // must give false and not read past the button states.
    EXPECT_FALSE(PadUIPressed(-1));
    EXPECT_FALSE(PadUIPressed(23));

    // Two pads add up and a d-pad press is a full deflection, clamped.
    SetStick(a, -0.4f, 0.4f);
    SetStick(b, -0.4f, 0.4f);
    Step(2);
    // Both pads get the same input, so the sum must be twice one pad's reading. Comparing with
    // that reading instead of -0.8 keeps the check free of how the raw axis is scaled. The sum
    // stays inside -1 to 1, where no clamping applies.
    ZarnPoint one = gInputPtr->GetJoystickData(a.Index()).stick[0];
    ZarnPoint sum = PadUIStick();
    EXPECT_FLOAT_EQ(sum.x, 2.0f * one.x);
    EXPECT_FLOAT_EQ(sum.y, 2.0f * one.y);
    SetStick(b, 0.0f, 0.0f);
    SetStick(a, 0.4f, 0.0f);
    b.Button(14, true);
    Step(2);
    // About 0.4 from one pad's stick and 1 from the other's d-pad make 1.4, which is cut to 1.
    EXPECT_EQ(PadUIStick().x, 1.0f);
    b.Button(14, false);
    SetStick(a, 0.0f, 0.0f);
    a.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    b.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Step(2);
    EXPECT_GT(PadUIRightStick().x, 1.5f);  // not clamped

    // Directions are read once per update.
    b.Button(13, true);
    ASSERT_TRUE(StepUntil([] { return gPadDirection != 0; }));
    // Reading a direction uses it up: with no update in between, the second call gives 0. The
    // repeating variant keeps its own value, so it still returns the left direction (1) after the
    // plain one was read, and then it too gives 0.
    EXPECT_EQ(PadUIDirection(), 1);
    EXPECT_EQ(PadUIDirection(), 0);
    EXPECT_EQ(PadUIDirectionRepeating(), 1);
    EXPECT_EQ(PadUIDirectionRepeating(), 0);
}

TEST_F(PadInjectTest, TheFocusFrameIsFourAmberBarsPulsingOverSixtyUpdates)
{
    recorded->core.Clear();
    app->mUpdateCount = 15;  // sine of 90 degrees: full alpha
    DrawPadFrame(ZarnRect(10.0f, 20.0f, 100.0f, 50.0f));
    // The frame's quads are flushed so that they reach the recording core before its draws are
    // read.
    recorded->g.FlushDrawBuffer();
    std::vector<Vertex2D> quads;
    // Vertices are collected over all draws, so the count of 16 (four bars of four corners) does
    // not depend on how the quads are split into batches.
    for (RecordedDraw const& d : recorded->core.draws)
        quads.insert(quads.end(), d.vertices.begin(), d.vertices.end());
    ASSERT_EQ(quads.size(), 16u);
    // Colours pack as 0xAABBGGRR: (1, 0.8, 0.15, 1).
    unsigned amber = quads[0].color;
    EXPECT_EQ(amber & 0xFFu, 255u);
    EXPECT_EQ(amber >> 24, 255u);
    app->mUpdateCount = 45;  // sine of 270 degrees: alpha 0.6
    recorded->core.Clear();
    DrawPadFrame(ZarnRect(10.0f, 20.0f, 100.0f, 50.0f));
    recorded->g.FlushDrawBuffer();
    ASSERT_FALSE(recorded->core.draws.empty());
    // The alpha is the top byte, about 153 for 0.6. The tolerance of 0.01 is some two and a half
    // steps of a byte, enough for rounding. With 1 at the other end, the pulse swings by 0.2
    // around 0.8.
    EXPECT_NEAR((recorded->core.draws[0].vertices[0].color >> 24) / 255.0, 0.6, 0.01);
}

}  // namespace

namespace
{

TEST(PadLogOnChangeTest, WritesOnlyChangesIgnoringCaseUnlessTheLineIsCaseSensitive)
{
    std::string path = padtest::StartPadLog();
    // The last text written is carried from call to call, and each new line is compared with it.
    // Starting empty, the first line counts as a change.
    String last;
    char const* texts[] = {"INJECT a", "INJECT a", "inject A", "INJECT b"};
    for (char const* text : texts)
    {
        String line(text);
        PadLogOnChange(line, last);
    }
    String sensitive("inject B");
    // Against the stored "INJECT b" this differs only in case, so it would be dropped like "inject
    // A" was. The flag on the new line alone is enough to make the comparison exact.
    sensitive.SetCaseSensitive(true);
    PadLogOnChange(sensitive, last);
    std::vector<std::string> lines = padtest::PadLogLines(path, nullptr);
    // Both spellings of the prefix are collected, so a wrongly written "inject A" would show up as
    // an extra entry instead of being filtered out.
    std::vector<std::string> injected;
    for (std::string const& line : lines)
        if (line.rfind("INJECT", 0) == 0 || line.rfind("inject", 0) == 0) injected.push_back(line);
    EXPECT_EQ(injected, (std::vector<std::string>{"INJECT a", "INJECT b", "inject B"}));
    padtest::StopPadLog();
    std::remove(path.c_str());
}

}  // namespace
