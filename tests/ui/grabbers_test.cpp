// Key and pad-button grabbers on the scripted keyboard, scripted touches and SDL2 virtual
// gamepads; the pad-button queries.
#include <gtest/gtest.h>

#include <vector>

#include "app/zarn_input.h"
#include "platform/gamepad_test_support.h"
#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_grabbers.h"

namespace
{

using padtest::VirtualPad;
using uitest::UIApp;

// A grabber takes over input until a key, a pad button or a touch is chosen, then hands one number
// to a callback and kills itself. The tests start it through the fixture, which collects those
// numbers in a vector, and then advance the app update by update. A grab first waits for a quiet
// update, one without a new press, before it captures; the pad grabber waits for quiet once more
// after capturing. The number of updates between the scripted presses therefore decides which
// press counts.
class GrabberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        padtest::StopPadLog();
        app = std::make_unique<UIApp>();
    }
    // The app goes before the other members. Left to the destructor, the results vector would be
    // destroyed first, and a grabber that is deleted while still running reports through a
    // callback that writes into it.
    void TearDown() override { app.reset(); }

    template <class Grabber>
    Grabber* Start()
    {
        Grabber* grabber = new Grabber;
        // The callback holds the fixture's pointer and reads the result from the grabber it is
        // handed, so the grabber must not outlive the fixture.
        grabber->Go([this](CPU* cpu) { results.push_back(cpu->mThrottleResult); });
        return grabber;
    }

    std::unique_ptr<UIApp> app;
    std::vector<int> results;
};

TEST_F(GrabberTest, AKeyHeldAtTheStartIsNotCapturedTheNextNewKeyIs)
{
    int const a = 4, space = 44;
    app->Key(a, true);
    app->Step();
    KeyGrabber* grabber = Start<KeyGrabber>();
    EXPECT_EQ(app->mChildren->GetCPU(app->mChildren->GetCount() - 1), grabber);
    EXPECT_TRUE(grabber->mThrottling);
    // The key is still down during these updates. Being held is not a new press, so the quiet
    // phase can end, but the key is not captured either.
    app->Step(3);
    EXPECT_TRUE(results.empty());
    app->Key(space, true);
    app->Step();
    EXPECT_EQ(results, (std::vector<int>{space}));
    EXPECT_TRUE(grabber->IsKilled());
}

TEST_F(GrabberTest, AKeyPressedDuringTheQuietPhaseDelaysItAndIsNotCaptured)
{
    KeyGrabber* grabber = Start<KeyGrabber>();
    app->Key(30, true);
    app->Step();  // a new press: still waiting for quiet
    EXPECT_TRUE(grabber->mWaitingForQuiet);
    app->Step();  // quiet: the flag clears, the grab does not end in this update
    EXPECT_FALSE(grabber->mWaitingForQuiet);
    EXPECT_TRUE(results.empty());
    // The higher code is pressed first, which shows that the order of the presses within an update
    // does not matter.
    app->Key(31, true);
    app->Key(29, true);
    app->Step();
    EXPECT_EQ(results, (std::vector<int>{29})) << "the lowest code of one update wins";
}

TEST_F(GrabberTest, ATouchEndsAGrabByItsButton)
{
    struct Case
    {
        int button;
        int result;
    };
    // The button of the touch picks the result: 1 gives 513, 0 gives 514 and -1 gives -1, the same
    // number a grabber reports when it is deleted early.
    for (Case c : {Case{1, 513}, Case{0, 514}, Case{-1, -1}})
    {
        results.clear();
        KeyGrabber* key = Start<KeyGrabber>();
        app->Press(400, 300, c.button);
        app->Release(400, 300, c.button);
        // A single entry after both press and release means the release adds no second report.
        EXPECT_EQ(results, (std::vector<int>{c.result}));
        EXPECT_TRUE(key->IsKilled());
        // The killed grabber gets two updates to go before the next one starts at the same place.
        app->Step(2);
        results.clear();
        JoyButtonGrabber* pad = Start<JoyButtonGrabber>();
        app->Press(400, 300, c.button);
        app->Release(400, 300, c.button);
        EXPECT_EQ(results, (std::vector<int>{c.result}));
        EXPECT_TRUE(pad->IsKilled());
        app->Step(2);
    }
}

TEST_F(GrabberTest, WithoutAPadAPadGrabWaitsForATouch)
{
    // A pad attached to the machine would make this case meaningless, so the test stops here if
    // one is found.
    ASSERT_EQ(gInputPtr->GetJoystickCount(), 0);
    Start<JoyButtonGrabber>();
    app->Step(50);
    EXPECT_TRUE(results.empty());
    app->Press(10, 10);
    EXPECT_EQ(results, (std::vector<int>{-1}));
    app->Release(10, 10);
}

TEST_F(GrabberTest, APadGrabEndsAfterAQuietUpdateWithTheFirstButton)
{
    VirtualPad pad(true, "Grab Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step();
    JoyButtonGrabber* grabber = Start<JoyButtonGrabber>();
    // One update without a new press ends the first quiet phase, and from here on a button can be
    // captured.
    app->Step();
    EXPECT_FALSE(grabber->mWaitingForQuiet);
    pad.Button(2, true);
    app->Step();
    // The button is stored at once, but the result is held back until a later update brings no new
    // press.
    EXPECT_EQ(grabber->mCaptured, 2);
    EXPECT_TRUE(grabber->mWaitingForQuiet);
    pad.Button(5, true);
    app->Step();  // a new press keeps the quiet phase going
    EXPECT_TRUE(results.empty());
    app->Step();
    // Button 5 only prolonged the wait and did not replace the captured 2. Both buttons are still
    // down, so quiet means no new press, not that everything has been let go.
    EXPECT_EQ(results, (std::vector<int>{2}));
    EXPECT_TRUE(grabber->IsKilled());
}

TEST_F(GrabberTest, PadButtonZeroAndTheTriggersAreReported)
{
    VirtualPad pad(true, "Zero Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    struct Case
    {
        int sdlButton;  // -1: the right trigger
        int result;
    };
    // Button 0 must come out as a real choice and not be taken for no button. The trigger is an
    // axis in SDL, but it is reported here as button 22.
    for (Case c : {Case{0, 0}, Case{-1, 22}})
    {
        results.clear();
        app->Step();
        Start<JoyButtonGrabber>();
        // Gets the grabber past its quiet phase before the press, which would otherwise only
        // prolong it.
        app->Step(2);
        if (c.sdlButton >= 0)
            pad.Button(c.sdlButton, true);
        else
            pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        // Capturing takes one update and the quiet one after it a second, so three are enough for
        // the report.
        app->Step(3);
        EXPECT_EQ(results, (std::vector<int>{c.result}));
        if (c.sdlButton >= 0)
            pad.Button(c.sdlButton, false);
        else
            pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        // The control is let go and polled before the next case, which then starts with nothing
        // held.
        app->Step(2);
    }
}

TEST_F(GrabberTest, APressIsReportedInExactlyOneUpdate)
{
    VirtualPad pad(true, "Edge Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step();
    EXPECT_FALSE(IsJoystickButtonDown(0, 3));  // the first poll fills the buffers
    EXPECT_FALSE(IsJoystickButtonPressed(0, 3));
    pad.Button(3, true);
    std::vector<bool> pressed;
    std::vector<bool> down;
    for (int i = 0; i < 4; i++)
    {
        app->Step();
        pressed.push_back(IsJoystickButtonPressed(0, 3));
        down.push_back(IsJoystickButtonDown(0, 3));
    }
    // Pressed is the edge and lasts one update; down follows the held button for all four.
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(down, (std::vector<bool>{true, true, true, true}));

    // Pad and button numbers outside the range answer false, and so does pad 1, which is not
    // connected.
    EXPECT_FALSE(IsJoystickButtonPressed(-1, 3));
    EXPECT_FALSE(IsJoystickButtonPressed(0, -1));
    EXPECT_FALSE(IsJoystickButtonPressed(0, 23));
    EXPECT_FALSE(IsJoystickButtonDown(1, 3));
    EXPECT_FALSE(IsJoystickButtonDown(0, 99));
    // A button whose map entry is negative is never down.
    gInputPtr->GetJoystickData(0).buttonMap[3] = -1;
    // The button is still physically held and read as down just before, so only the changed map
    // entry can turn the answer to false.
    EXPECT_FALSE(IsJoystickButtonDown(0, 3));
}

TEST_F(GrabberTest, TheHigherPadWinsWhenTwoPadsPressInOneUpdate)
{
    VirtualPad first(true, "First Pad");
    VirtualPad second(true, "Second Pad");
    ASSERT_GE(second.Index(), 0) << SDL_GetError();
    ASSERT_EQ(gInputPtr->GetJoystickCount(), 2);
    app->Step();
    Start<JoyButtonGrabber>();
    app->Step(2);
    first.Button(1, true);
    second.Button(3, true);
    app->Step(2);
    // Pad 0 pressed button 1 and pad 1 pressed button 3 in the same update; one result arrives,
    // and it is the one of pad 1.
    EXPECT_EQ(results, (std::vector<int>{3}));
}

TEST_F(GrabberTest, AGrabberDeletedBeforeItEndedReportsNothingChosen)
{
    JoyButtonGrabber* grabber = Start<JoyButtonGrabber>();
    // Taken out of the app first, so that the app is not left with a pointer to a deleted child.
    app->RemoveCPU(grabber);
    delete grabber;
    // Deleting an unfinished grabber still calls back, so whoever started it is not left waiting
    // for an answer.
    EXPECT_EQ(results, (std::vector<int>{-1}));
}

}  // namespace
