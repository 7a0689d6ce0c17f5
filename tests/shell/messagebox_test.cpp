// The message box: layout, the answers of its buttons, taps, the back button and the gamepad.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "menus_fixture.h"
#include "shell/zarn_messagebox.h"

namespace
{

using padtest::VirtualPad;
using Answers = std::vector<std::string>;

class MsgBoxTest : public menutest::MenuTest
{
protected:
    MsgBox* Show(char style, bool withCallback = true)
    {
        MsgBox* box = new MsgBox;
        auto log = answers;
        if (withCallback)
            box->GoX(String("RESTART?"), ZarnPoint(284.5f, 160.0f), style,
                     [log](String answer) { log->push_back(answer.c()); });
        else
            box->GoNoThrottle(String("NOTICE"), ZarnPoint(284.5f, 160.0f), style);
        return box;
    }
    static IPoint Centre(Button& b)
    {
        return IPoint(static_cast<int>(b.x + b.w / 2.0f), static_cast<int>(b.y + b.h / 2.0f));
    }
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(MsgBoxTest, LayoutAroundTheCentre)
{
    MsgBox* box = Show(1);
    EXPECT_TRUE(IsMsgBoxActive());
    EXPECT_EQ(Top(), box);
    // The measured text plus 140 wide and 220 high, centred on the point.
    ZarnRect text = app->mBundlePlay.mFontMenu.GetBoundingRect(StringUTF8(box->mText), 0, 0, 0);
    EXPECT_FLOAT_EQ(box->mBox.w, text.w + 140.0f);
    EXPECT_FLOAT_EQ(box->mBox.h, text.h + 220.0f);
    EXPECT_FLOAT_EQ(box->mBox.x, 284.5f - box->mBox.w / 2.0f);
    EXPECT_FLOAT_EQ(box->mBox.y, 160.0f - box->mBox.h / 2.0f);
    float buttonY = box->mBox.y + box->mBox.h - 90.0f;
    IPoint first = Centre(box->mFirstButton);
    IPoint second = Centre(box->mSecondButton);
    EXPECT_EQ(first.x, static_cast<int>(284.5f - 65.0f));
    EXPECT_EQ(second.x, static_cast<int>(284.5f + 65.0f));
    EXPECT_EQ(first.y, static_cast<int>(buttonY));
    EXPECT_FLOAT_EQ(box->mFirstButton.w, 118.0f);
    EXPECT_FLOAT_EQ(box->mFirstButton.h, 718.0f);
    EXPECT_FALSE(box->mPadFocus);
    EXPECT_TRUE(box->mAnswerOnOutsideTap);

    MsgBox* single = Show(0, false);
    EXPECT_EQ(Centre(single->mFirstButton).x, 284);
    EXPECT_FLOAT_EQ(single->mSecondButton.w, -1.0f);
    EXPECT_EQ(single->mSecondButton.mParent, nullptr);
    EXPECT_FALSE(single->mAnswerOnOutsideTap);
}

TEST_F(MsgBoxTest, ButtonsAnswerYesAndNo)
{
    struct Case
    {
        char style;
        bool first;
        char const* answer;
    };
    for (Case c : {Case{1, true, "YES"}, Case{1, false, "NO"}, Case{0, true, "YES"}})
    {
        answers->clear();
        MsgBox* box = Show(c.style);
        IPoint p = Centre(c.first ? box->mFirstButton : box->mSecondButton);
        Tap(p.x, p.y);
        EXPECT_EQ(*answers, Answers{c.answer}) << int(c.style) << c.first;
        EXPECT_TRUE(box->IsKilled());
        Step(3);
        EXPECT_FALSE(IsMsgBoxActive());
    }
}

TEST_F(MsgBoxTest, TapsInsideOutsideAndAboveTheBox)
{
    // Inside the box between the two button columns: nothing.
    MsgBox* box = Show(1);
    Tap(284, static_cast<int>(box->mBox.y) + 10);
    EXPECT_FALSE(box->IsKilled());
    EXPECT_TRUE(answers->empty());
    // Well above the box, in the left button's column: the left button.
    Tap(Centre(box->mFirstButton).x, 2);
    EXPECT_EQ(*answers, Answers{"YES"});
    Step(3);

    // Outside both columns: "NO" for a box shown with GoX, no answer otherwise; closed both ways.
    answers->clear();
    box = Show(1);
    Tap(5, 5);
    EXPECT_EQ(*answers, Answers{"NO"});
    EXPECT_TRUE(box->IsKilled());
    Step(3);
    answers->clear();
    box = Show(1, false);
    Tap(5, 5);
    EXPECT_TRUE(answers->empty());
    EXPECT_TRUE(box->IsKilled());
}

TEST_F(MsgBoxTest, EscapeClosesWithoutAnAnswerAndTheBoxStaysActiveUntilDeleted)
{
    MsgBox* box = Show(1);
    BackKey();
    EXPECT_TRUE(box->IsKilled());
    EXPECT_TRUE(answers->empty());
    EXPECT_TRUE(IsMsgBoxActive());
    Step();
    EXPECT_TRUE(IsMsgBoxActive());
    Step(2);
    EXPECT_FALSE(IsMsgBoxActive());
}

TEST_F(MsgBoxTest, TheKeyboardMovesTheFocusAndAnswers)
{
    auto press = [&](int key) {
        if (key == ' ')
            app->System_ProcessMessage(OS_Core::kChar, 0, ' ', 0, 0, nullptr);
        else
            app->System_ProcessMessage(OS_Core::kKeyDown, 0, key, 0, 0, nullptr);
    };
    // Keys as the platform sends them: Left 80, Right 79, Tab 43, Return 13, Space as ' '.
    // clang-format off
    struct Case { char style; std::vector<int> keys; char const* answer; };
    Case const cases[] = {
        {1, {13}, "NO"},               // the focus starts on NO
        {1, {80, 13}, "YES"},
        {1, {80, 79, 13}, "NO"},
        {1, {43, ' '}, "YES"},
        {1, {43, 43, ' '}, "NO"},
        {0, {80, 13}, "YES"},          // a single button answers whatever the arrows
    };
    // clang-format on
    for (Case const& c : cases)
    {
        answers->clear();
        MsgBox* box = Show(c.style);
        Step();
        EXPECT_EQ(app->mKeyboardFocus, box);
        for (int key : c.keys) press(key);
        EXPECT_EQ(*answers, Answers{c.answer}) << c.keys.size();
        EXPECT_TRUE(box->IsKilled());
        Step(3);
        EXPECT_FALSE(IsMsgBoxActive());
    }
}

TEST_F(MsgBoxTest, ThePadMovesTheFocusAndAnswers)
{
    VirtualPad pad(true, "Box Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    MsgBox* box = Show(1);
    Step();
    EXPECT_FALSE(box->mPadFocus);  // on "NO" first
    pad.Button(13, true);          // d-pad left
    for (int i = 0; i < 5 && !box->mPadFocus; i++) Step();
    EXPECT_TRUE(box->mPadFocus);
    pad.Button(13, false);
    pad.Button(0, true);
    for (int i = 0; i < 5 && answers->empty(); i++) Step();
    EXPECT_EQ(*answers, Answers{"YES"});
    EXPECT_TRUE(gPadSwallowed[0]);
    pad.Button(0, false);
    Step(3);

    answers->clear();
    box = Show(1);
    box->mPadFocus = true;
    pad.Button(1, true);
    for (int i = 0; i < 5 && answers->empty(); i++) Step();
    EXPECT_EQ(*answers, Answers{"NO"});
    pad.Button(1, false);
    Step(3);

    // With touch controls on the box ignores the pad.
    app->mTouchControls = true;
    answers->clear();
    box = Show(1);
    pad.Button(0, true);
    Step(4);
    EXPECT_TRUE(answers->empty());
    EXPECT_FALSE(box->IsKilled());
    pad.Button(0, false);
}

TEST_F(MsgBoxTest, DrawsTheFacesAndThePadFrameOnlyWithAPad)
{
    // Faces on textures of their own, so that the draws tell them apart.
    uitest::MakeSprite(app->mBundlePlay.mMsgButtonFirst, 201, 120, 40);
    uitest::MakeSprite(app->mBundlePlay.mMsgButtonSecond, 202, 120, 40);
    uitest::MakeSprite(app->mBundlePlay.mMsgButtonSingle, 203, 120, 40);
    MsgBox* box = Show(1);
    Step();
    auto textures = [&] {
        DrawFrame();
        std::vector<int> seen;
        for (RecordedDraw const& d : recorded->core.draws) seen.push_back(d.texture);
        return seen;
    };
    std::vector<int> seen = textures();
    EXPECT_NE(std::find(seen.begin(), seen.end(), 201), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 202), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 203), seen.end());
    // With a pad in use (or a keyboard) the focus frame adds untextured bars; with touch
    // controls on it goes.
    VirtualPad pad(true, "Frame Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    ASSERT_TRUE(box->PadInUse());
    textures();
    size_t withPad = 0;
    for (RecordedDraw const& d : recorded->core.draws)
        if (d.texture <= 0) withPad += d.vertices.size();
    size_t withoutPad = 0;
    app->mTouchControls = true;
    textures();
    for (RecordedDraw const& d : recorded->core.draws)
        if (d.texture <= 0) withoutPad += d.vertices.size();
    EXPECT_GT(withPad, withoutPad);
    // In the one-button style only the single face is drawn.
    box->mStyle = 0;
    seen = textures();
    EXPECT_NE(std::find(seen.begin(), seen.end(), 203), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 201), seen.end());
}

}  // namespace
