// The first-start control picker, the touch-controls editor and the setup-controller menu.
#include <memory>
#include <vector>

#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "menus_fixture.h"
#include "shell/zarn_controlpicker.h"
#include "shell/zarn_setupcontroller.h"
#include "shell/zarn_touchedit.h"

namespace
{

class ControlPickerTest : public menutest::MenuTest
{
protected:
    PickControls* Open()
    {
        PickControls* picker = new PickControls;
        auto log = done;
        picker->Go([log](CPU* cpu) { log->push_back(cpu); });
        return picker;
    }
    std::vector<int> Bindings()
    {
        return {app->mKeyLeft,   app->mKeyRight,   app->mKeyUp,     app->mKeyDown,
                app->mKeyJump,   app->mKeyShoot,   app->mKeyRocket, app->mKeyRocketUp,
                app->mKeyZoomIn, app->mKeyZoomOut, app->mKeyMenu,   app->mKeyMap};
    }
    std::shared_ptr<std::vector<CPU*>> done = std::make_shared<std::vector<CPU*>>();
};

TEST_F(ControlPickerTest, EachHalfPicksItsLayoutAndSavesTheSettings)
{
    struct Case
    {
        int x;
        int button;
        std::vector<int> keys;
    };
    Store().Load(String("sandbox://settings.txt"));  // a first start: no file yet
    app->RegisterSettingsVariables();
    std::vector<int> const arrows{80, 79, 82, 81, 44, 27, 6, 25, 75, 78, 41, 43};
    std::vector<int> const letters{4, 7, 26, 22, 44, 13, 15, 12, 75, 78, 41, 43};
    // The middle line (569 / 2 = 284.5) belongs to the arrow keys; a right click picks too.
    Case const cases[] = {{10, -1, arrows},
                          {284, -1, arrows},
                          {285, -1, letters},
                          {560, 1, letters},
                          {100, 1, arrows}};
    for (Case const& c : cases)
    {
        app->mPickControls = true;
        for (int* key : {&app->mKeyLeft, &app->mKeyShoot, &app->mKeyJump}) *key = 99;
        done->clear();
        PickControls* picker = Open();
        EXPECT_EQ(Top(), picker);
        EXPECT_EQ(gBundle_Controls, &picker->mSheet);
        app->mPadJump = 7;
        Tap(c.x, 100, c.button);
        EXPECT_EQ(Bindings(), c.keys) << c.x;
        EXPECT_FALSE(app->mPickControls);
        EXPECT_EQ(app->mPadJump, 7);
        // The choice shows first (the picker stays, marked chosen); the start-up goes on two
        // updates later.
        EXPECT_TRUE(picker->mChosen);
        EXPECT_FALSE(picker->IsKilled());
        EXPECT_TRUE(done->empty());
        Tap(c.x < 284 ? 560 : 10, 100, c.button);  // a second click changes nothing
        EXPECT_EQ(Bindings(), c.keys) << c.x;
        Step(2);
        ASSERT_EQ(done->size(), 1u);
        EXPECT_EQ((*done)[0], picker);
        EXPECT_TRUE(picker->IsKilled());
        Step(3);
        // Saved at once: the file holds the choice.
        String text = FileToString(String("sandbox://settings.txt"));
        EXPECT_GE(text.FindI("Controls.Pick=false", 0), 0) << text.c();
        // (The store writes a registered value that differs from its default.)
        if (c.keys[0] == 4) EXPECT_GE(text.FindI("Controls.Left=4\n", 0), 0) << text.c();
    }
}

TEST_F(ControlPickerTest, PickArrowKeysChoosesForEveryLivePicker)
{
    app->mKeyLeft = 4;
    PickControls* picker = Open();
    PickArrowKeys();
    EXPECT_EQ(app->mKeyLeft, 80);
    EXPECT_TRUE(picker->IsKilled());
    EXPECT_EQ(done->size(), 1u);
    PickArrowKeys();  // a killed picker does not choose again
    EXPECT_EQ(done->size(), 1u);
}

// The keyboard answers the question like every other screen: Left and Right (or A and D) move
// the frame, Return or Space takes the framed layout, an update later (so the screen that
// follows does not see the same press).
TEST_F(ControlPickerTest, TheKeyboardMovesTheFrameAndReturnChooses)
{
    struct Case
    {
        std::vector<int> moves;
        int choose;
        bool letters;
    };
    Case const cases[] = {{{}, 40, false},
                          {{79}, 40, true},
                          {{7}, 44, true},
                          {{79, 80}, 40, false},
                          {{7, 4, 79}, 88, true}};
    for (Case const& c : cases)
    {
        app->mPickControls = true;
        done->clear();
        PickControls* picker = new PickControls;
        auto log = done;
        auto seenAgain = std::make_shared<bool>(false);
        int choose = c.choose;
        picker->Go([log, seenAgain, choose](CPU* cpu) {
            log->push_back(cpu);
            *seenAgain = gInputPtr && gInputPtr->KeyPressed(choose);
        });
        Step();
        for (int key : c.moves)
        {
            Key(key, true);
            Step(2);
            Key(key, false);
            Step();
        }
        EXPECT_EQ(picker->mLetters, c.letters);
        Key(c.choose, true);
        Step(5);
        Key(c.choose, false);
        ASSERT_EQ(done->size(), 1u) << c.choose;
        // The press that chose is no longer new when the next screen starts.
        EXPECT_FALSE(*seenAgain);
        EXPECT_EQ(app->mKeyLeft, c.letters ? 4 : 80);
        EXPECT_FALSE(app->mPickControls);
        EXPECT_TRUE(picker->IsKilled());
        Step(3);
    }
}

// A press too short to be seen held in an update still counts: the picker holds the keyboard
// and takes the platform's key events (the arrows by scan code, Return as 13, letters and Space
// as characters).
TEST_F(ControlPickerTest, ShortPressesReachItAsKeyEvents)
{
    app->mKeyLeft = 99;
    PickControls* picker = Open();
    Step();
    EXPECT_EQ(app->mKeyboardFocus, picker);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 79, 0, 0, nullptr);
    EXPECT_TRUE(picker->mLetters);
    app->System_ProcessMessage(OS_Core::kChar, 0, 'a', 0, 0, nullptr);
    EXPECT_FALSE(picker->mLetters);
    app->System_ProcessMessage(OS_Core::kChar, 0, 'D', 0, 0, nullptr);
    EXPECT_TRUE(picker->mLetters);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    EXPECT_TRUE(done->empty());
    Step(3);
    ASSERT_EQ(done->size(), 1u);
    EXPECT_EQ(app->mKeyLeft, 4);
    Step(3);
    EXPECT_NE(app->mKeyboardFocus, picker);
}

// The press that chose, still held when the next screen starts, and a key pressed while it was
// being started are spent: that screen sees neither as a press, only a press made once it is
// there.
TEST_F(ControlPickerTest, ThePressThatChoseNeverReachesTheNextScreen)
{
    struct NextScreen : public CPU
    {
        void Update() override
        {
            for (int code : {40, 44})
                if (gInputPtr && gInputPtr->KeyPressed(code)) presses.push_back(code);
        }
        std::vector<int> presses;
    };
    app->mPickControls = true;
    PickControls* picker = new PickControls;
    NextScreen* next = new NextScreen;
    picker->Go([this, next](CPU*) {
        app->AddCPU(next);
        // Space is pressed while the next screen is being started (the program is busy).
        Key(44, true);
        gInputPtr->Update();
    });
    Step();
    Key(40, true);
    for (int i = 0; i < 6 && !picker->IsKilled(); i++) Step();
    ASSERT_TRUE(picker->IsKilled());
    Step(5);
    EXPECT_TRUE(next->presses.empty());
    Key(40, false);
    Key(44, false);
    Step(2);
    Key(44, true);  // a new press
    Step(3);
    EXPECT_EQ(next->presses, std::vector<int>{44});
    Key(44, false);
    Step();
}

// Escape on the question leaves the game at once, asking nothing and choosing nothing (the
// question comes again at the next start); once a layout is chosen it no longer quits.
TEST_F(ControlPickerTest, EscapeOnTheQuestionQuitsTheGame)
{
    app->mPickControls = true;
    Open();
    Step();
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(app->IsQuit());
    EXPECT_TRUE(done->empty());
    EXPECT_TRUE(app->mPickControls);
}

TEST_F(ControlPickerTest, EscapeAfterTheChoiceDoesNotQuit)
{
    PickControls* picker = Open();
    Step();
    picker->TouchStart(0, 0);
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    EXPECT_FALSE(app->IsQuit());
    Step(3);
}

// A picker deleted unanswered (the program ends during the question) does not go on with the
// start-up.
TEST_F(ControlPickerTest, APickerDeletedUnansweredDoesNotGoOn)
{
    Open();
    Step();
    app->mChildren->Free();
    EXPECT_TRUE(done->empty());
}

TEST_F(ControlPickerTest, APadMovesTheFrameAndItsAButtonChooses)
{
    padtest::VirtualPad pad(true, "Picker Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    app->mKeyLeft = 99;
    PickControls* picker = Open();
    Step();
    pad.Button(14, true);  // d-pad right
    for (int i = 0; i < 5 && !picker->mLetters; i++) Step();
    EXPECT_TRUE(picker->mLetters);
    pad.Button(14, false);
    Step(2);
    pad.Button(0, true);
    for (int i = 0; i < 8 && done->empty(); i++) Step();
    pad.Button(0, false);
    ASSERT_EQ(done->size(), 1u);
    EXPECT_EQ(app->mKeyLeft, 4);
    Step(3);
}

class TouchEditorTest : public menutest::MenuTest
{
protected:
    void SetUp() override
    {
        menutest::MenuTest::SetUp();
        // Controls of known sizes: the joypad 160 by 160, the buttons 96 by 96.
        uitest::MakeSprite(app->mBundlePlay.mTouchPad, 301, 160, 160);
        uitest::MakeSprite(app->mBundlePlay.mTouchJump, 302, 96, 96);
        uitest::MakeSprite(app->mBundlePlay.mTouchShoot, 303, 96, 96);
        uitest::MakeSprite(app->mBundlePlay.mTouchRocket, 304, 96, 96);
        uitest::MakeSprite(app->mBundlePlay.mTouchRocketUp, 305, 96, 96);
        app->mUseJoypad = true;
        app->mJoypadPosition = ZarnPoint(97.5f, 275.0f);
        app->mJumpPosition = ZarnPoint(532.0f, 275.0f);
        app->mShootPosition = ZarnPoint(462.0f, 275.0f);
        app->mRocketPosition = ZarnPoint(497.0f, 220.0f);
        app->mRocketUpPosition = ZarnPoint(532.0f, 165.0f);
        editor = new ControlGadget;
        app->AddCPU(editor);
        Step();
    }
    ControlGadget* editor = nullptr;
};

TEST_F(TouchEditorTest, DragsTheTopmostControlAndSavesOnAMiddleTap)
{
    EXPECT_EQ(gControlGadget, editor);
    EXPECT_FLOAT_EQ(editor->mHalfSize[ControlGadget::kJoypad].x, 80.0f);
    // Jump (1), shoot (2) and rocket (3) overlap at (500, 250): rocket, the highest, is taken.
    Press(500, 250);
    EXPECT_EQ(editor->mSelected, ControlGadget::kRocket);
    Move(400, 150);
    Release(400, 150);
    EXPECT_FLOAT_EQ(app->mRocketPosition.x, 397.0f);
    EXPECT_FLOAT_EQ(app->mRocketPosition.y, 120.0f);
    EXPECT_EQ(editor->mSelected, -1);
    EXPECT_FALSE(editor->IsKilled());

    // A drag that ends in the middle rectangle only ends the drag.
    Press(100, 275);
    EXPECT_EQ(editor->mSelected, ControlGadget::kJoypad);
    Move(285, 160);
    Release(285, 160);
    EXPECT_FALSE(editor->IsKilled());
    EXPECT_FLOAT_EQ(app->mJoypadPosition.x, 282.5f);

    // A middle tap on a control grabs it and does not close.
    Tap(283, 160);
    EXPECT_FALSE(editor->IsKilled());

    // Move the joypad away, then a middle tap saves (cut toward zero) and closes.
    Press(283, 160);
    Move(101, 50);
    Release(101, 50);
    app->mJoypadPosition = ZarnPoint(100.7f, 50.2f);
    Tap(284, 160);
    EXPECT_TRUE(editor->IsKilled());
    EXPECT_TRUE(Store().GetString(String("ControlPos_Joypad"), String("")) == "100,50");
    EXPECT_TRUE(Store().GetString(String("ControlPos_Rocket"), String("")) == "397,120");
    Step(3);
    EXPECT_EQ(gControlGadget, nullptr);
}

TEST_F(TouchEditorTest, WithoutTheJoypadItIsNeitherDrawnNorDraggable)
{
    app->mUseJoypad = false;
    Press(97, 275);
    EXPECT_EQ(editor->mSelected, -1);
    Release(97, 275);
    DrawFrame();
    bool joypadDrawn = false;
    bool jumpDrawn = false;
    for (RecordedDraw const& d : recorded->core.draws)
    {
        joypadDrawn |= d.texture == 301;
        jumpDrawn |= d.texture == 302;
    }
    EXPECT_FALSE(joypadDrawn);
    EXPECT_TRUE(jumpDrawn);
}

TEST_F(TouchEditorTest, ControlsAreDrawnTenUnitsBelowTheirCentres)
{
    DrawFrame();
    bool found = false;
    for (RecordedDraw const& d : recorded->core.draws)
        if (d.texture == 302 && d.vertices.size() >= 4)
        {
            float top = std::min(d.vertices[0].y, d.vertices[2].y);
            EXPECT_FLOAT_EQ(top, 275.0f - 48.0f + 10.0f);
            found = true;
        }
    EXPECT_TRUE(found);
}

class SetupControllerTest : public menutest::MenuTest
{
protected:
    void SetUp() override
    {
        menutest::MenuTest::SetUp();
        owner = new CPU;
        app->AddCPU(owner);
        for (int c = 0; c < 5; c++)
            *ControlGadget::Position(c) = SetupController::kDefaultCentres[c];
        menu = std::make_unique<SetupController>();
        menu->Go();
        menu->mOwner = owner;
    }
    void TearDown() override
    {
        menu.reset();
        menutest::MenuTest::TearDown();
    }
    CPU* owner = nullptr;
    std::unique_ptr<SetupController> menu;
};

TEST_F(SetupControllerTest, CheckDefaultyComparesWithinHalfAUnit)
{
    EXPECT_EQ(gCanDefault, 0);
    app->mShootPosition.x += 0.4f;
    menu->CheckDefaulty();
    EXPECT_EQ(gCanDefault, 0);
    app->mShootPosition.x += 0.6f;
    menu->CheckDefaulty();
    EXPECT_EQ(gCanDefault, 1);
}

TEST_F(SetupControllerTest, TheLevelsAndTheirAreas)
{
    menu->mVerticalOffset = 28.0f;
    // The sliders' icon (41, 66 + 28): the sliders join the owner.
    menu->MouseDown(50, 100, 0);
    EXPECT_EQ(menu->mMenuLevel, 1);
    EXPECT_EQ(menu->mSoundSlider.mParent, owner);
    EXPECT_EQ(menu->mMusicSlider.mParent, owner);
    menu->MouseDown(200, 240, 0);  // "DONE" (175, 208 + 28)
    EXPECT_EQ(menu->mMenuLevel, 0);
    EXPECT_EQ(menu->mSoundSlider.mParent, nullptr);
    menu->MouseDown(150, 100, 0);  // the second icon only plays a sound
    EXPECT_EQ(menu->mMenuLevel, 0);
    menu->MouseDown(250, 100, 0);
    EXPECT_EQ(menu->mMenuLevel, 3);
    menu->MouseDown(200, 240, 0);
    EXPECT_EQ(menu->mMenuLevel, 0);

    // The touch-layout page: the reset does nothing while the layout is the default.
    menu->MouseDown(350, 100, 0);
    EXPECT_EQ(menu->mMenuLevel, 4);
    app->mJumpPosition = ZarnPoint(10.0f, 10.0f);
    gCanDefault = 0;
    menu->MouseDown(70, 110, 0);
    EXPECT_FLOAT_EQ(app->mJumpPosition.x, 10.0f);
    gCanDefault = 1;
    menu->MouseDown(70, 110, 0);
    EXPECT_FLOAT_EQ(app->mJumpPosition.x, 445.0f);
    EXPECT_FLOAT_EQ(app->mJumpPosition.y, 286.0f);
    EXPECT_EQ(gCanDefault, 0);
    // The editor's area opens the touch-controls editor.
    menu->MouseDown(330, 110, 0);
    EXPECT_NE(dynamic_cast<ControlGadget*>(Top()), nullptr);
}

TEST_F(SetupControllerTest, DoneOnTheMainRowNotifiesTheOwnerAndSaves)
{
    struct Owner : CPU
    {
        void Notify(void* sender) override { heard = sender; }
        void* heard = nullptr;
    };
    Owner* notified = new Owner;
    app->AddCPU(notified);
    menu->mOwner = notified;
    app->mJumpPosition = ZarnPoint(400.9f, 200.0f);
    menu->MouseDown(200, 220, 0);
    EXPECT_EQ(notified->heard, menu.get());
    EXPECT_EQ(menu->mMenuLevel, 0);
    EXPECT_TRUE(Store().GetString(String("ControlPos_Jump"), String("")) == "400,200");
}

TEST_F(SetupControllerTest, TheSlidersSetTheVolumes)
{
    menu->mSoundSlider.SetValue(0.5f);
    menu->Notify(&menu->mSoundSlider);
    EXPECT_FLOAT_EQ(app->mAudioService.GetSoundVolume(), 0.5f);
    menu->mMusicSlider.SetValue(0.25f);
    menu->Notify(&menu->mMusicSlider);
    EXPECT_FLOAT_EQ(app->mAudioService.GetMusicVolume(), 0.25f);
    // Within 100 ms of Go the preview does not play, so its time stays where Go put it; past
    // it (the tick wrapping around included) the preview plays and moves the time on.
    int afterGo = menu->mSoundPreviewTime;
    EXPECT_EQ(static_cast<uint32_t>(afterGo) - App::Tick() - 1u < 100u, true);
    menu->Notify(&menu->mSoundSlider);
    EXPECT_EQ(menu->mSoundPreviewTime, afterGo);
    menu->mSoundPreviewTime = static_cast<int>(App::Tick() - 1u);
    menu->Notify(&menu->mSoundSlider);
    EXPECT_EQ(static_cast<uint32_t>(menu->mSoundPreviewTime) - App::Tick() - 1u < 100u, true);
}

}  // namespace
