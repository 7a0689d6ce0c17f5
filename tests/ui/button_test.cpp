// Button: the notify codes, sounds-free press and release rules, pass-through of swipes, key
// clicks, sprites and drawing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_button.h"

namespace
{

using uitest::UIApp;

// Records the notify codes of the controls that report to it.
class Listener : public CPU
{
public:
    // The cast from void* is unchecked, so whatever reports here must be a CPU. The code is copied
    // at once because mNotifyEvent holds only the latest one.
    void Notify(void* sender) override { codes.push_back(static_cast<CPU*>(sender)->mNotifyEvent); }
    std::vector<int> codes;
};

// A plain CPU that counts its touches.
class Under : public CPU
{
public:
    void TouchStart(int x, int y) override { starts++; }
    void TouchEnd(int x, int y) override { ends++; }
    int starts = 0;
    int ends = 0;
};

// The Button covers x 100 to 150 and y 100 to 130, so a touch at (110, 110) hits it and one at
// (300, 300) misses. The listener has no area and serves only as the notify target. The fixture
// deletes neither of them itself after handing them to the application.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        listener = new Listener;
        listener->Resize(0, 0, 0, 0);
        app->AddCPU(listener);
        button = new Button;
        button->Resize(100, 100, 50, 30);
        button->mNotifyTarget = listener;
        app->AddCPU(button);
    }
    void TearDown() override
    {
        // The mute flag is static and outlives the Button. Resetting it here covers a test that
        // stops early, which would otherwise leave the following tests without any notify codes.
        Button::mSkipNotify = false;
        app.reset();
    }

    std::unique_ptr<UIApp> app;
    Listener* listener = nullptr;
    Button* button = nullptr;
};

// A Button becomes visible through SetSprites and active through BindToKeyboard, as later tests
// check, so a bare one is an unseen touch area.
TEST_F(ButtonTest, ANewButtonIsTouchableButNeitherDrawnNorUpdated)
{
    EXPECT_TRUE(button->IsTouchable());
    EXPECT_FALSE(button->IsVisible());
    EXPECT_FALSE(button->IsActive());
    EXPECT_EQ(button->mCursor, 2);
    EXPECT_EQ(button->mPassThroughDistance, 5.0f);
    EXPECT_EQ(button->WhoAreYou(), String("BUTTON"));
}

TEST_F(ButtonTest, NotifyCodesFollowTheFlags)
{
    // The three flags and the codes that one press, two moves and a release must yield, in order.
    struct Case
    {
        bool onPress, onMove, onRelease;
        std::vector<int> codes;
    };
    Case const cases[] = {
        {false, false, true, {Button::kNotifyRelease}},
        {true, false, true, {Button::kNotifyPress, Button::kNotifyRelease}},
        {true, true, false, {Button::kNotifyPress, Button::kNotifyMove, Button::kNotifyMove}},
        {false, false, false, {}},
    };
    for (Case const& c : cases)
    {
        // One Button serves all the cases, so the codes of the case before must go first; each
        // case also ends with the press released.
        listener->codes.clear();
        button->mNotifyOnPress = c.onPress;
        button->mNotifyOnMove = c.onMove;
        button->mNotifyOnRelease = c.onRelease;
        app->Press(110, 110);
        EXPECT_TRUE(button->IsPressed());
        app->Move(112, 111);
        // A second move shows that the move code comes once per move, hence the two kNotifyMove
        // entries in the third case.
        app->Move(113, 111);
        app->Release(113, 111);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_EQ(listener->codes, c.codes);
    }
    // The numbers are pinned because other tests here compare the recorded codes with plain
    // literals such as 1, 2 and 9.
    EXPECT_EQ(Button::kNotifyPress, 1);
    EXPECT_EQ(Button::kNotifyRelease, 2);
    EXPECT_EQ(Button::kNotifyMove, 3);
    EXPECT_EQ(Button::kNotifyRepeat, 7);
    EXPECT_EQ(Button::kNotifyDrag, 9);
}

TEST_F(ButtonTest, TheCallbackHearsEveryReportBeforeTheTarget)
{
    std::vector<std::string> order;
    // The callback gets no code as an argument and reads it from the Button, so mNotifyEvent has
    // to be set before the callback runs.
    button->mCallback = [&](Button* b) {
        order.push_back("callback " + std::to_string(b->mNotifyEvent));
    };
    button->mNotifyOnPress = true;
    app->Press(110, 110);
    app->Release(110, 110);
    EXPECT_EQ(order, (std::vector<std::string>{"callback 1", "callback 2"}));
    EXPECT_EQ(listener->codes, (std::vector<int>{1, 2}));

    // Muted: the code is still recorded, nobody is called.
    order.clear();
    listener->codes.clear();
    Button::mSkipNotify = true;
    app->Press(110, 110);
    app->Release(110, 110);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_EQ(button->mNotifyEvent, 2);
}

TEST_F(ButtonTest, ReleaseOutsideReportsNothingUnlessReleaseAnywhere)
{
    app->Press(110, 110);
    app->Release(300, 300);  // the touch focus keeps the end on the Button
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_FALSE(button->IsPressed());
    // mNotifyOnRelease is never touched in this test, so the code 2 below also shows that release
    // reports are on by default.
    button->mReleaseAnywhere = true;
    app->Press(110, 110);
    app->Release(300, 300);
    EXPECT_EQ(listener->codes, (std::vector<int>{2}));
}

TEST_F(ButtonTest, ASecondTouchStartWhilePressedDoesNothing)
{
    button->mNotifyOnPress = true;
    // TouchStart is called directly, past the application's search for the CPU under the touch, so
    // the second start surely reaches a Button that is already pressed.
    button->TouchStart(1, 1);
    button->TouchStart(2, 2);
    EXPECT_EQ(listener->codes, (std::vector<int>{1}));
}

TEST_F(ButtonTest, LeaveCancelsThePress)
{
    app->Press(110, 110);
    // Both the press and the release lie inside the Button, so only this call can account for the
    // missing release code.
    button->Leave();
    app->Release(110, 110);
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_FALSE(button->mHover);
}

TEST_F(ButtonTest, ADoubleTapPressesWithinTwentyFiveUpdates)
{
    button->mDoubleTapPress = true;
    // Puts the first press more than 25 updates after the start, so that it cannot pass for the
    // second half of a double tap.
    app->Step(30);  // long after the application's start
    app->Press(110, 110);
    app->Release(110, 110);
    app->Step(25);
    app->Press(110, 110);
    app->Release(110, 110);
    // The first tap gives only its release, 2. The second comes 25 updates later, still within the
    // limit, and gives 1 and 2, although mNotifyOnPress is off.
    EXPECT_EQ(listener->codes, (std::vector<int>{2, 1, 2}));
    listener->codes.clear();
    // One update more than the limit makes the next tap an ordinary one again, with no press code.
    app->Step(26);
    app->Press(110, 110);
    app->Release(110, 110);
    EXPECT_EQ(listener->codes, (std::vector<int>{2}));
}

TEST_F(ButtonTest, ASwipeBeyondTheDistancePassesTheTouchToWhatLiesBeneath)
{
    Under* under = new Under;
    under->Resize(0, 0, 800, 600);
    // Placed at the bottom, the full-page CPU gets a touch only when the Button above lets it go.
    app->AddCPUToBottom(under);
    button->mPassThroughV = true;
    button->mNotifyOnPress = false;

    // Exactly the distance: the Button keeps the touch.
    app->Press(110, 110);
    EXPECT_TRUE(button->IsPressed());
    // The distance is 5 by default: from 110 to 115 is exactly 5 and stays, while 116 makes 6 and
    // passes on.
    app->Move(110, 115);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(under->starts, 0);
    // Beyond it: the press ends silently and the touch restarts on the CPU beneath.
    app->Move(110, 116);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(under->starts, 1);
    EXPECT_TRUE(gAppPtr->mIgnoreNextTouchEnd);
    // The Button must still take touches after handing one on, or the press further down would not
    // reach it.
    EXPECT_TRUE(button->IsTouchable());
    app->Release(110, 116);  // swallowed as the forced end asked
    EXPECT_FALSE(gAppPtr->mIgnoreNextTouchEnd);
    EXPECT_TRUE(listener->codes.empty());

    app->Release(110, 116);  // the touch that moved on ends where it now lies
    EXPECT_EQ(under->ends, 1);

    // Horizontal moves pass only with their own flag.
    app->Press(110, 110);
    // This move of 20 is four times the distance, but only mPassThroughV is set, so the Button
    // keeps the touch.
    app->Move(130, 110);
    EXPECT_TRUE(button->IsPressed());
    app->Release(130, 110);
}

TEST_F(ButtonTest, ADragHandsTheGestureToTheTarget)
{
    button->mNotifyOnDrag = true;
    // The test sets both the Button's own drag flag and the CPU flag before the gesture starts.
    button->mCPUFlags |= CPU::kDrag;
    app->Press(110, 110);
    app->Move(110, 125);
    EXPECT_EQ(listener->codes, (std::vector<int>{9}));
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->mDragging);
    // The drag has already ended the press, so this release adds no code 2 after the 9.
    app->Release(110, 125);
    EXPECT_EQ(listener->codes, (std::vector<int>{9}));
}

TEST_F(ButtonTest, AKeyClicksAtTheTopLeftCornerWhileNobodyHoldsTheKeyboard)
{
    int const space = 44;
    int const shift = 225;
    // Binding also makes the Button active. Key changes are noticed in an update, so each check
    // below follows a Step.
    button->BindToKeyboard(space, shift, -1);
    EXPECT_TRUE(button->IsActive());
    EXPECT_FALSE(button->IsVisible());
    app->Key(space, true);
    app->Step();
    EXPECT_TRUE(listener->codes.empty()) << "the modifier is not held";
    // The key goes up before the modifier goes down, so the next press of the key is a fresh one
    // made with the modifier already held.
    app->Key(space, false);
    app->Step();
    app->Key(shift, true);
    app->Key(space, true);
    app->Step();
    // A key reports the click as it goes down, not as it comes up; the Button then stays pressed
    // until the key is let go.
    EXPECT_EQ(listener->codes, (std::vector<int>{2}));
    EXPECT_TRUE(button->IsPressed());
    // Holding the key through another update must not click again.
    app->Step();
    EXPECT_EQ(listener->codes.size(), 1u);
    EXPECT_TRUE(button->IsPressed());
    app->Key(space, false);
    app->Step();
    EXPECT_FALSE(button->IsPressed());

    // Another CPU with the keyboard focus mutes the key.
    listener->codes.clear();
    app->FocusKeyboard(listener);
    app->Key(space, true);
    app->Step();
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_FALSE(button->IsPressed());
    app->FocusKeyboard(nullptr);
}

TEST_F(ButtonTest, EitherOfTwoKeysClicks)
{
    button->BindToDoubleKeyboard(40, 44, -1, -1);
    app->Key(44, true);
    app->Step();
    // Both changes fall before a single update, so the Button never sees an update with neither
    // key held and must still count the second key as a new click.
    app->Key(44, false);
    app->Key(40, true);
    app->Step();
    EXPECT_EQ(listener->codes, (std::vector<int>{2, 2}));
}

TEST_F(ButtonTest, SpritesSetTheStatesAndTheSize)
{
    Array<Sprite> one;
    uitest::MakeSprite(one.Element(0), 1, 40, 20);
    button->SetSprites(one);
    EXPECT_TRUE(button->IsVisible());
    // A single sprite shows the Button but is not taken as its normal face.
    EXPECT_EQ(button->mNormalSprite, nullptr);

    Array<Sprite> three;
    uitest::MakeSprite(three.Element(0), 1, 40, 20);
    uitest::MakeSprite(three.Element(1), 2, 40, 20);
    uitest::MakeSprite(three.Element(2), 3, 40, 20);
    button->SetSprites(ZarnPoint(200, 100), three, true);
    // The Button points into the caller's array instead of copying the sprites, so the array must
    // outlive their use.
    EXPECT_EQ(button->mNormalSprite, &three.Element(0));
    EXPECT_EQ(button->mPressedSprite, &three.Element(1));
    EXPECT_EQ(button->mHoverSprite, &three.Element(2));
    // With true the point is the centre: 200 - 40 / 2 = 180 and 100 - 20 / 2 = 90.
    EXPECT_EQ(button->x, 180.0f);
    EXPECT_EQ(button->y, 90.0f);
    EXPECT_EQ(button->w, 40.0f);
    EXPECT_EQ(button->h, 20.0f);

    // Binding keys after the sprites hides the Button again.
    button->BindToKeyboard(44, -1, -1);
    EXPECT_FALSE(button->IsVisible());
}

TEST_F(ButtonTest, TwoSpritesSetTheNormalAndPressedFacesAndTheNormalSize)
{
    Sprite normal, pressed;
    uitest::MakeSprite(normal, 1, 20, 18);
    uitest::MakeSprite(pressed, 2, 22, 24);
    // Set beforehand to show that the two-sprite form does not clear the hover face. The sprites
    // differ in size, so 20 by 18 can only come from the normal one.
    button->mHoverSprite = &pressed;
    button->SetSprites(normal, pressed);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(button->mNormalSprite, &normal);
    EXPECT_EQ(button->mPressedSprite, &pressed);
    EXPECT_EQ(button->mHoverSprite, &pressed);  // left as it was
    EXPECT_EQ(button->w, 20.0f);
    EXPECT_EQ(button->h, 18.0f);
}

TEST_F(ButtonTest, DrawsTheSpriteOfItsStateCentred)
{
    Array<Sprite> faces;
    uitest::MakeSprite(faces.Element(0), 21, 40, 20);
    uitest::MakeSprite(faces.Element(1), 22, 40, 20);
    button->SetSprites(ZarnPoint(100, 100), faces, false);
    // With false the point is the top-left corner. Doubling 40 by 20 gives 80 by 40, hence x from
    // 80 to 160 and y from 90 to 130.
    button->mDrawScale = 2.0f;
    struct Case
    {
        bool pressed;
        int texture;
    };
    for (Case c : {Case{false, 21}, Case{true, 22}})
    {
        *button->mPressed = c.pressed;
        app->DrawFrame();
        ASSERT_FALSE(app->rec.core.draws.empty());
        RecordedDraw const& d = app->rec.core.draws.back();
        EXPECT_EQ(d.texture, c.texture);
        ASSERT_GE(d.vertices.size(), 4u);
        // Scaled twice around the centre (120, 110).
        EXPECT_FLOAT_EQ(d.vertices[0].x, 80.0f);
        EXPECT_FLOAT_EQ(d.vertices[0].y, 90.0f);
        EXPECT_FLOAT_EQ(d.vertices[3].x, 160.0f);
        EXPECT_FLOAT_EQ(d.vertices[3].y, 130.0f);
    }
    // The last case of the loop left the Button pressed, which gives state 1.
    EXPECT_EQ(button->GetDrawState(2), 1);
    *button->mPressed = false;
    button->mHover = true;
    // Hovering gives state 2 only for the argument 3; for 2 and 5 the state falls back to 0.
    EXPECT_EQ(button->GetDrawState(3), 2);
    EXPECT_EQ(button->GetDrawState(2), 0);
    EXPECT_EQ(button->GetDrawState(5), 0);
}

}  // namespace
