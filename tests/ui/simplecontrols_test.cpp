// The small controls: check box and cycler toggling by touch and key, the repeating button's
// schedule, the ticker, the closer and the delayed touch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_simplecontrols.h"

namespace
{

using uitest::UIApp;

// The small controls are placed in an app and worked with taps, keys and updates, while a recorder
// stands in as the listener they notify. For every notification it notes the event code and the
// number of the update, which the test has to keep current in the recorder; it also counts touches
// when it serves as a touch target. In these tests code 1 is a press, 2 a release inside the
// control and 7 a repeat. Controls without a listener are judged by their own state or by whether
// they were killed.
class Recorder : public CPU
{
public:
    void Notify(void* sender) override
    {
        // Notify brings no event of its own, so the code is read from the sender while the call is
        // running.
        codes.push_back(static_cast<CPU*>(sender)->mNotifyEvent);
        when.push_back(step);
    }
    void TouchStart(int x, int y) override { touches++; }
    std::vector<int> codes;
    std::vector<int> when;
    int step = 0;
    int touches = 0;
};

class SimpleControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        // The textures 50, 51 and 52 let a test tell from the recorded draws which face was shown.
        for (int i = 0; i < 3; i++) uitest::MakeSprite(faces.Element(i), 50 + i, 20, 20);
    }
    // The controls in the app hold plain pointers to the recorder and the faces. Those members
    // would be destroyed before the app, so the app is dropped here while they still exist.
    void TearDown() override { app.reset(); }
    void Tap(int x, int y)
    {
        app->Press(x, y);
        app->Release(x, y);
    }
    template <class T>
    T* Place(T* control)
    {
        // The square covers 100 to 140 on both axes, so the taps at (110, 110) hit it.
        control->Resize(100, 100, 40, 40);
        control->SetFlag(CPU::kVisible, true);
        control->mNotifyTarget = &recorder;
        app->AddCPU(control);
        app->Step();
        return control;
    }

    std::unique_ptr<UIApp> app;
    Array<Sprite> faces;
    Recorder recorder;
};

TEST_F(SimpleControlsTest, ACheckBoxTogglesOnEachTapAndReportsOnlyThePress)
{
    CheckBox* box = Place(new CheckBox);
    int callbacks = 0;
    box->mCallback = [&](Button*) { callbacks++; };
    Tap(110, 110);
    EXPECT_TRUE(box->IsChecked());
    box->Leave();
    EXPECT_TRUE(box->IsChecked()) << "the pointer leaving keeps the tick";
    Tap(110, 110);
    EXPECT_FALSE(box->IsChecked());
    // Two taps leave two press codes and no 2, so the releases went unreported.
    EXPECT_EQ(recorder.codes, (std::vector<int>{1, 1}));
    EXPECT_EQ(callbacks, 2);
    // Without a notify target neither listener hears.
    box->mNotifyTarget = nullptr;
    Tap(110, 110);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(callbacks, 2);
}

TEST_F(SimpleControlsTest, ABoundKeyTogglesACheckBoxUnlessAnotherCPUHasTheKeyboard)
{
    CheckBox* box = Place(new CheckBox);
    box->BindToKeyboard(4, -1, -1);
    app->Key(4, true);
    app->Step();
    EXPECT_TRUE(box->IsChecked());
    app->Step(3);
    EXPECT_TRUE(box->IsChecked()) << "only the press edge counts";
    // The key is let go for an update so that the next press is a new edge; then only the foreign
    // focus can keep the tick from changing.
    app->Key(4, false);
    app->Step();
    CPU other;
    // The focus points at a local object and has to be cleared before the test ends.
    app->mKeyboardFocus = &other;
    app->Key(4, true);
    app->Step();
    EXPECT_TRUE(box->IsChecked());
    app->mKeyboardFocus = nullptr;
}

TEST_F(SimpleControlsTest, ACyclerStepsThroughTheFacesItHas)
{
    struct Case
    {
        int sprites;
        std::vector<int> states;
    };
    // The state starts at 0 and each tap goes to the next face, starting over after the last. With
    // three faces four taps give 1, 2, 0, 1; with a single face the state stays 0.
    Case const cases[] = {{1, {0, 0, 0, 0}}, {2, {1, 0, 1, 0}}, {3, {1, 2, 0, 1}}};
    for (Case const& c : cases)
    {
        Cycler* cycler = Place(new Cycler);
        // The faces are filled in the order in which the states show them: normal for 0, pressed
        // for 1, hover for 2.
        if (c.sprites >= 1) cycler->mNormalSprite = &faces.Element(0);
        if (c.sprites >= 2) cycler->mPressedSprite = &faces.Element(1);
        if (c.sprites >= 3) cycler->mHoverSprite = &faces.Element(2);
        std::vector<int> seen;
        for (int i = 0; i < 4; i++)
        {
            Tap(110, 110);
            seen.push_back(cycler->mState);
        }
        EXPECT_EQ(seen, c.states) << c.sprites << " sprites";
        app->DrawFrame();
        // Zero stands for no face drawn. State 0 draws texture 50 and gives 1, so a missing draw
        // cannot pass for the first face.
        int face = 0;
        for (RecordedDraw const& d : app->rec.core.draws)
            if (d.texture >= 50 && d.texture <= 52) face = d.texture - 50 + 1;
        EXPECT_EQ(face, c.states.back() + 1) << "the current face is drawn";
        // The next cycler is placed on the same spot, so this one has to be gone before it is
        // tapped.
        cycler->Kill();
        app->Step(2);
    }
}

TEST_F(SimpleControlsTest, ARepeatingButtonRepeatsFasterTheLongerItIsHeld)
{
    RepeatingButton* button = Place(new RepeatingButton);
    app->Press(110, 110);
    // The recorder's own counter drives the loop, so a report made during an update is stamped
    // with that update's number. The press before the loop gets 0.
    for (recorder.step = 1; recorder.step <= 300; recorder.step++) app->Step();
    app->Release(110, 110);
    ASSERT_GT(recorder.codes.size(), 2u);
    EXPECT_EQ(recorder.codes.back(), 2) << "the release inside reports as a Button's does";
    // The release is taken off both lists so that only the press and the repeats remain for the
    // checks of the schedule.
    recorder.codes.pop_back();
    recorder.when.pop_back();
    EXPECT_EQ(recorder.codes[0], 1);
    EXPECT_EQ(recorder.when[0], 0) << "the press reports at once";
    std::vector<int> repeats(recorder.when.begin() + 1, recorder.when.end());
    std::vector<int> want;
    // The first repeat comes at update 70 and further ones every 10 up to 270, 21 in all. After
    // that the gap is 5, from 275 to 300, which adds six.
    for (int t = 70; t <= 270; t += 10) want.push_back(t);
    for (int t = 275; t <= 300; t += 5) want.push_back(t);
    EXPECT_EQ(repeats, want);
    for (size_t i = 1; i < recorder.codes.size(); i++) EXPECT_EQ(recorder.codes[i], 7);
    app->Step(100);
    // The extra one is the press itself, so 27 repeats make 28 entries.
    EXPECT_EQ(recorder.when.size(), want.size() + 1) << "no repeats after the release";
    EXPECT_FALSE(button->IsActive());
}

TEST_F(SimpleControlsTest, ARepeatingButtonHeldPastFiftyRepeatsStepsEveryTwoUpdates)
{
    Place(new RepeatingButton);
    app->Press(110, 110);
    for (recorder.step = 1; recorder.step <= 500; recorder.step++) app->Step();
    size_t n = recorder.when.size();
    ASSERT_GT(n, 55u);
    // Entry 0 is the press, so entry k is the k-th repeat. The 21st comes at 270 and the next
    // thirty follow 5 apart, which puts the 51st at 420; the 52nd comes at 422.
    EXPECT_EQ(recorder.when[n - 1] - recorder.when[n - 2], 2);
    EXPECT_EQ(recorder.when[52] - recorder.when[51], 2) << "the 52nd repeat comes 2 after the 51st";
    EXPECT_EQ(recorder.when[51] - recorder.when[50], 5);
}

TEST_F(SimpleControlsTest, ATickerAlternatesItsFrameEveryPeriod)
{
    Ticker* ticker = new Ticker;
    EXPECT_EQ(ticker->mCPUFlags, CPU::kActive);
    app->AddCPU(ticker);
    std::vector<int> frames;
    for (int i = 0; i < 40; i++)
    {
        app->Step();
        frames.push_back(ticker->mFrame);
    }
    // The first update initialises it; frames step at its 10th, 20th, ... update.
    EXPECT_EQ(frames[9], 1);
    // The index is one less than the update, so entry 8 is the ninth update, the last before the
    // first change.
    EXPECT_EQ(frames[8], 0);
    EXPECT_EQ(frames[19], 0);
    EXPECT_EQ(frames[29], 1);
}

TEST_F(SimpleControlsTest, ACloserTappedAnywhereClosesItsTargetAndItself)
{
    CPU* target = new CPU;
    target->Resize(300, 300, 50, 50);
    app->AddCPU(target);
    Closer* closer = new Closer;
    // The closer covers the whole page and the target only part of it, so the tap at (5, 5) misses
    // the target and can end it only through the closer.
    closer->Resize(0, 0, 800, 600);
    closer->mTarget = target;
    closer->mColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    app->AddCPU(closer);
    app->Step();
    app->DrawFrame();
    EXPECT_FALSE(app->rec.core.draws.empty()) << "the translucent backdrop is drawn";
    Tap(5, 5);
    EXPECT_TRUE(target->IsKilled());
    EXPECT_TRUE(closer->IsKilled());
    // A closer whose target went away by itself goes too.
    CPU* other = new CPU;
    app->AddCPU(other);
    Closer* second = new Closer;
    // This closer is never tapped, so the end of its target is the only thing that can end it.
    second->mTarget = other;
    app->AddCPU(second);
    // One update passes with the target alive, so the closer has seen it before it goes.
    app->Step();
    other->Kill();
    app->Step();
    EXPECT_TRUE(second->IsKilled());
}

TEST_F(SimpleControlsTest, ADelayedTouchFiresAtItsCountdownUpdate)
{
    struct Case
    {
        int countdown;
        int fires;
    };
    // Countdowns 0 and 1 both fire in the first update; from there the countdown is the number of
    // the update, so 3 fires in the third.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}})
    {
        Recorder* target = new Recorder;
        target->Resize(200, 200, 50, 50);
        app->AddCPU(target);
        app->Step();
        // The pointer is not kept: the object takes its part in the app's updates by itself.
        new DelayedMouseTouch(ZarnPoint(210.7f, 220.2f), c.countdown);
        int fired = 0;
        // Five rounds are more than the longest countdown needs; a touch that never comes leaves 0
        // and fails the comparison.
        for (int i = 1; i <= 5 && !fired; i++)
        {
            app->Step();
            app->System_Process();
            if (target->touches) fired = i;
        }
        EXPECT_EQ(fired, c.fires) << "countdown " << c.countdown;
        // The page position is cut to whole numbers: 210.7 becomes 210, where rounding would give
        // 211.
        EXPECT_EQ(app->mTouchStartPoint.x, 210);
        target->Kill();
        app->Step(2);
    }
}

}  // namespace
