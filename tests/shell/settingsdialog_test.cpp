// The settings dialog: its pages and rows, the reset to the default controls, the volumes,
// the touch-controls entry and how it closes.
#include <memory>
#include <string>
#include <vector>

#include "app/zarn_audio.h"
#include "menus_fixture.h"
#include "shell/zarn_padnav.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_settingsdialog.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_touchedit.h"

namespace
{

using padtest::VirtualPad;
using Rows = std::vector<std::string>;

// A row as kind and caption: K key, P pad button, S spacer, H header, C check box, B button,
// N next panel, V slider.
std::string Describe(DialogWidget* row)
{
    std::string caption = row->mCaption.c();
    if (dynamic_cast<DialogKeyGrabber*>(row)) return "K " + caption;
    if (dynamic_cast<DialogJoystickButtonGrabber*>(row)) return "P " + caption;
    // A spacer is told by its kind alone, so its caption is not compared.
    if (dynamic_cast<DialogGroupSpacer*>(row)) return "S";
    // Only headers show whether they can be touched. A header without a caption gives "H " with
    // the space kept, as the expected lists write it.
    if (dynamic_cast<DialogGroupHeader*>(row))
        return "H " + caption + (row->IsTouchable() ? " touchable" : "");
    if (dynamic_cast<DialogCheckbox*>(row)) return "C " + caption;
    if (dynamic_cast<DialogButton*>(row)) return "B " + caption;
    if (dynamic_cast<DialogNextPanel*>(row)) return "N " + caption;
    if (dynamic_cast<DialogSlider*>(row)) return "V " + caption;
    // An unlisted kind still gives a text, so a comparison fails with the caption in its message.
    return "? " + caption;
}

// Keeps the panel's order, so a position in the result is also the index GetWidget takes.
Rows RowsOf(DialogPanel* panel)
{
    Rows rows;
    for (int i = 0; i < panel->mWidgets.GetCount(); i++)
        rows.push_back(Describe(panel->GetWidget(i)));
    return rows;
}

// Compares whole captions and returns the first match, or null when there is none. On the controls
// page JUMP and SHOOT name both a key row and a pad row; the key row comes first and is the one
// found.
DialogWidget* RowNamed(DialogPanel* panel, char const* caption)
{
    for (int i = 0; i < panel->mWidgets.GetCount(); i++)
        if (std::string(panel->GetWidget(i)->mCaption.c()) == caption) return panel->GetWidget(i);
    return nullptr;
}

// Counts the hand-overs to the web menu. The link holds a pointer to it, so it must be taken out
// before anything could call it after the test body has ended.
class RecordingWebMenu : public ShellWebMenuLink
{
public:
    void WebMenuControlsDone() override { calls++; }
    int calls = 0;
};

class SettingsDialogTest : public menutest::MenuTest
{
protected:
    // GoSettings makes the dialog but leaves adding it to the caller. While a dialog is open it
    // closes that one and returns null instead, so a test that opens twice must first let the old
    // one go. The update runs in both cases.
    GameSettingsDialog* Open()
    {
        GameSettingsDialog* dialog = app->GoSettings();
        if (dialog) app->AddCPU(dialog);
        Step();
        return dialog;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT never reaches its own reset of the link, and its
        // recorder is already destroyed here. The link is therefore cleared before the base class
        // tears down.
        InstallShellWebMenuLink(nullptr);
        menutest::MenuTest::TearDown();
    }
};

TEST_F(SettingsDialogTest, ThePagesAndTheirRows)
{
    GameSettingsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app->mSettingsDialog, dialog);
    // A margin of 2 on every side of the 569 by 320 page: 569 - 4 = 565 and 320 - 4 = 316.
    EXPECT_FLOAT_EQ(dialog->x, 2.0f);
    EXPECT_FLOAT_EQ(dialog->y, 2.0f);
    EXPECT_FLOAT_EQ(dialog->w, 565.0f);
    EXPECT_FLOAT_EQ(dialog->h, 316.0f);
    ASSERT_EQ(dialog->mPanels.GetCount(), 2);
    DialogPanel* setup = dialog->mCurrentPanel;
    ASSERT_NE(setup, nullptr);
    EXPECT_STREQ(setup->mName.c(), "SETUP");
    EXPECT_EQ(RowsOf(setup), (Rows{"V SOUND VOLUME", "V MUSIC VOLUME", "H ", "N CONTROLS",
                                   "C NO FLASHES OR SHAKING", "C ENABLE RESTART CONFIRM"}));
    // Index 3 is the "N CONTROLS" row of the list above, which is what the static_cast relies on.
    // A new row before it moves this index.
    EXPECT_EQ(static_cast<DialogNextPanel*>(setup->GetWidget(3))->mTarget, dialog->mControlsPage);
    EXPECT_STREQ(static_cast<DialogNextPanel*>(setup->GetWidget(3))->mValue.c(), "TWEAK");
    EXPECT_STREQ(dialog->mControlsPage->mName.c(), "CONTROLS");
    EXPECT_FALSE(dialog->mControlsPage->IsVisible());

    // 12 keys in groups of 4, 4, 3 and 1; the controller header, its switch, the pad's name;
    // 9 pad buttons in groups of 4 and 5; the empty header and the reset.
    // clang-format off
    Rows expected{"K LEFT", "K RIGHT", "K UP", "K DOWN", "S",
                  "K JUMP", "K SHOOT", "K ROCKET", "K ROCKET UP", "S",
                  "K ZOOM IN", "K ZOOM OUT", "K SHOW MAP", "S",
                  "K MENU",
                  "H CONTROLLER", "C USE CONTROLLER", "H NO CONTROLLER FOUND",
                  "P JUMP", "P SHOOT", "P ROCKET", "P ROCKET UP", "S",
                  "P ZOOM IN", "P ZOOM OUT", "P SHOW MAP", "P LOOK AROUND", "P MENU",
                  "H ", "B RESET TO DEFAULTS"};
    // clang-format on
    EXPECT_EQ(RowsOf(dialog->mControlsPage), expected);
    // The rows are bound to the application's variables.
    auto* jump = static_cast<DialogKeyGrabber*>(dialog->mControlsPage->GetWidget(5));
    // Addresses are compared, not values: the row must write to the application's own variable.
    // Index 5 is the key row JUMP, after four keys and a spacer; index 26 below is the pad row
    // LOOK AROUND.
    EXPECT_EQ(jump->mKey, &app->mKeyJump);
    auto* look = static_cast<DialogJoystickButtonGrabber*>(dialog->mControlsPage->GetWidget(26));
    EXPECT_EQ(look->mButton, &app->mPadLook);
}

TEST_F(SettingsDialogTest, ThePadHeaderNamesTheFirstPadWhenTheDialogIsBuilt)
{
    {
        // The inner block ends the pad's life before the second dialog is built, so that one has
        // no controller to name.
        VirtualPad pad(true, "Settings (Controller) Pad");
        ASSERT_GE(pad.Index(), 0) << SDL_GetError();
        Step();
        GameSettingsDialog* dialog = Open();
        // The name is put in capitals and "(Controller)" is taken out. The spaces on both sides of
        // it stay, hence the two before PAD.
        EXPECT_EQ(RowsOf(dialog->mControlsPage)[17], "H SETTINGS  PAD");
        dialog->Kill();
        // The killed dialog has to be gone before the next Open, which would otherwise get null
        // from GoSettings.
        Step(3);
    }
    Step();
    GameSettingsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(RowsOf(dialog->mControlsPage)[17], "H NO CONTROLLER FOUND");
}

TEST_F(SettingsDialogTest, TouchModeOffersTheEditorInsteadOfTheBindings)
{
    app->mTouchControls = true;
    GameSettingsDialog* dialog = Open();
    EXPECT_EQ(RowsOf(dialog->mControlsPage),
              (Rows{"B CUSTOMIZE TOUCH CONTROLS", "H ", "B RESET TO DEFAULTS"}));
    // Calling ChangedControl directly stands for the user pressing the row.
    dialog->ChangedControl(RowNamed(dialog->mControlsPage, "CUSTOMIZE TOUCH CONTROLS"));
    EXPECT_NE(dynamic_cast<ControlGadget*>(Top()), nullptr);
    EXPECT_EQ(gControlGadget, Top());
}

TEST_F(SettingsDialogTest, ResetBindsJumpToSpaceAndEveryOtherControlToItsDefault)
{
    GameSettingsDialog* dialog = Open();
    // The order here must match keyDefaults below, entry by entry: entry 6 is mKeyJump and pairs
    // with 44, the space bar of the test's name.
    int* keys[12] = {&app->mKeyZoomIn, &app->mKeyZoomOut,  &app->mKeyLeft, &app->mKeyRight,
                     &app->mKeyUp,     &app->mKeyDown,     &app->mKeyJump, &app->mKeyShoot,
                     &app->mKeyRocket, &app->mKeyRocketUp, &app->mKeyMenu, &app->mKeyMap};
    // 5 is none of the key defaults, and 17 below none of the pad defaults, so a control the reset
    // leaves out fails its check.
    for (int* key : keys) *key = 5;
    int* pads[9] = {&app->mPadJump,     &app->mPadShoot,  &app->mPadRocket,
                    &app->mPadRocketUp, &app->mPadZoomIn, &app->mPadZoomOut,
                    &app->mPadMap2,     &app->mPadLook,   &app->mPadMenu};
    for (int* pad : pads) *pad = 17;
    app->mUseJoypad = false;
    app->mJumpPosition = ZarnPoint(3.0f, 4.0f);
    app->mUseController = false;
    app->mNoFlashes = true;

    dialog->ChangedControl(RowNamed(dialog->mControlsPage, "RESET TO DEFAULTS"));
    int const keyDefaults[12] = {75, 78, 80, 79, 82, 81, 44, 27, 6, 25, 41, 43};
    for (int i = 0; i < 12; i++) EXPECT_EQ(*keys[i], keyDefaults[i]) << i;
    int const padDefaults[9] = {0, 2, 1, 3, 10, 9, 4, 21, 6};
    for (int i = 0; i < 9; i++) EXPECT_EQ(*pads[i], padDefaults[i]) << i;
    EXPECT_TRUE(app->mUseJoypad);
    // Rocket lies half-way between Shoot and RocketUp: (462 + 532) / 2 = 497 across and (275 +
    // 165) / 2 = 220 down. RocketUp stands straight above Jump, both at 532.
    ZarnPoint const positions[5] = {
        {97.5f, 275.0f}, {532.0f, 275.0f}, {462.0f, 275.0f}, {497.0f, 220.0f}, {532.0f, 165.0f}};
    ZarnPoint const got[5] = {app->mJoypadPosition, app->mJumpPosition, app->mShootPosition,
                              app->mRocketPosition, app->mRocketUpPosition};
    for (int i = 0; i < 5; i++)
    {
        EXPECT_FLOAT_EQ(got[i].x, positions[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, positions[i].y) << i;
    }
    // The switches and the volumes are not reset; the layout was saved.
    EXPECT_FALSE(app->mUseController);
    EXPECT_TRUE(app->mNoFlashes);
    // The position is stored as text, x then y with a comma, and whole numbers carry no decimals.
    EXPECT_TRUE(Store().GetString(String("ControlPos_Jump"), String("")) == "532,275");
}

TEST_F(SettingsDialogTest, TheVolumeSlidersSetTheVolumesAtOnce)
{
    GameSettingsDialog* dialog = Open();
    // The field is set first, as a moved slider would leave it; ChangedControl then passes the
    // value of the named row on to the audio service.
    dialog->mSoundVolume = 0.25f;
    dialog->ChangedControl(RowNamed(dialog->mCurrentPanel, "SOUND VOLUME"));
    EXPECT_FLOAT_EQ(app->mAudioService.GetSoundVolume(), 0.25f);
    dialog->mMusicVolume = 0.75f;
    dialog->ChangedControl(RowNamed(dialog->mCurrentPanel, "MUSIC VOLUME"));
    EXPECT_FLOAT_EQ(app->mAudioService.GetMusicVolume(), 0.75f);
    // Moving the music slider must leave the sound volume as it was.
    EXPECT_FLOAT_EQ(app->mAudioService.GetSoundVolume(), 0.25f);
}

TEST_F(SettingsDialogTest, ASecondCallClosesTheOpenDialog)
{
    GameSettingsDialog* dialog = Open();
    EXPECT_EQ(app->GoSettings(), nullptr);
    // Killing only marks the dialog, so the pointer can still be read here. The updates that
    // follow delete it and clear mSettingsDialog, after which a new one can be opened.
    EXPECT_TRUE(dialog->IsKilled());
    Step(3);
    EXPECT_EQ(app->mSettingsDialog, nullptr);
    GameSettingsDialog* again = Open();
    EXPECT_NE(again, nullptr);
}

TEST_F(SettingsDialogTest, EscapeOnTheControlsPageClosesToTheWebMenu)
{
    RecordingWebMenu web;
    InstallShellWebMenuLink(&web);
    GameSettingsDialog* dialog = Open();
    dialog->NextPanel(dialog->mControlsPage);
    // Gives the change of page time to finish; the ASSERT makes sure the Back key really meets the
    // controls page.
    Step(30);
    ASSERT_EQ(dialog->mCurrentPanel, dialog->mControlsPage);
    BackKey();
    EXPECT_EQ(web.calls, 1);
    EXPECT_EQ(dialog->mCurrentPanel, dialog->mControlsPage);  // not back to the first page

    // Without a web menu layer the dialog is closed all the same.
    InstallShellWebMenuLink(nullptr);
    BackKey();
    EXPECT_TRUE(dialog->IsKilled());
}

TEST_F(SettingsDialogTest, OpenedFromThePauseMenuItWipesBackToIt)
{
    // A plain CPU is enough for the menu, as only its killed state and its parent are checked.
    CPU* menu = new CPU;
    app->AddCPU(menu);
    GameSettingsDialog* dialog = Open();
    // With mPauseMenu set, closing goes through a wipe. The dialog therefore stays for a while
    // after the Back key, which mKeepOpen shows.
    dialog->mPauseMenu = menu;
    BackKey();
    EXPECT_TRUE(dialog->mKeepOpen);
    Step(18);  // the wipe switches on its 14th update; the dialog is deleted a few updates later
    EXPECT_EQ(app->mSettingsDialog, nullptr);
    EXPECT_FALSE(menu->IsKilled());
    EXPECT_EQ(menu->mParent, app.get());
}

TEST_F(SettingsDialogTest, TheDialogFitsEveryWindowSizeWithDoneInTheHeader)
{
    // clang-format off
    struct Case { int width; int height; };
    Case const windows[] = {
        {736, 414},    // the default window
        {569, 320},    // the smallest
        {1920, 1080},
        {1024, 768},   // narrower than the page: letterboxed
        {2560, 1080},  // wider: the page is wider than the dialog
    };
    // clang-format on
    for (Case const& c : windows)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PageFit fit = ComputePageFit(c.width, c.height, false);
        // The margins and the page come before Open, because the dialog is laid out for the page
        // it is opened on and SafeArea is read against the same values.
        recorded->g.SetReservedMargins(fit.marginX, fit.marginY);
        recorded->g.SetPageSize(fit.pageWidth, fit.pageHeight);
        GameSettingsDialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ZarnRect page = SafeArea();
        EXPECT_GE(dialog->x, page.x);
        EXPECT_GE(dialog->y, page.y);
        EXPECT_LE(dialog->x + dialog->w, page.x + page.w);
        EXPECT_LE(dialog->y + dialog->h, page.y + page.h);
        // On a 569 wide page the centre is 2 + 565 / 2 = 284.5, the same as 569 / 2. The half unit
        // leaves room for rounding.
        EXPECT_NEAR(dialog->x + dialog->w / 2.0f, page.x + page.w / 2.0f, 0.5f);
        // The pages inside the frame, the buttons inside the header band.
        ZarnRect content = dialog->mContentRect;
        // The content and the buttons are measured from the dialog's own corner, so dialog->x and
        // y are not added. At 565 by 316 the content must end by 551 and 302.
        EXPECT_GE(content.y, FunDialog::kBandHeight);
        EXPECT_LE(content.x + content.w, dialog->w - 14.0f);
        EXPECT_LE(content.y + content.h, dialog->h - 14.0f);
        // For both buttons the centre must lie in the band; the checks after the loop hold the
        // whole Done button to it, as well as to the inset at the right.
        for (Button* b : {&dialog->mDoneButton, &dialog->mPrevArrow})
        {
            ZarnPoint centre(b->x + b->w / 2.0f, b->y + b->h / 2.0f);
            EXPECT_GT(centre.y, 0.0f);
            EXPECT_LT(centre.y, FunDialog::kBandHeight);
            EXPECT_GT(centre.x, 0.0f);
            EXPECT_LT(centre.x, dialog->w);
        }
        EXPECT_GE(dialog->mDoneButton.y, 0.0f);
        EXPECT_LE(dialog->mDoneButton.y + dialog->mDoneButton.h, FunDialog::kBandHeight);
        EXPECT_LE(dialog->mDoneButton.x + dialog->mDoneButton.w, dialog->w - FunDialog::kBandInset);
        // Rows that do not fit are reached by scrolling, and the page says so.
        DialogPanel* setup = dialog->mCurrentPanel;
        if (setup->mContentHeight > setup->h) EXPECT_TRUE(setup->MoreBelow());
        dialog->Kill();
        // The next round's Open works only once mSettingsDialog is null. The count keeps a dialog
        // that never goes away from hanging the test, and the ASSERT reports it.
        for (int i = 0; i < 10 && app->mSettingsDialog; i++) Step();
        ASSERT_EQ(app->mSettingsDialog, nullptr);
    }
}

TEST_F(SettingsDialogTest, AnOpenDialogStaysCentredWhenTheWindowChanges)
{
    GameSettingsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    float width = dialog->w;
    float old = 569.0f;
    // The page grows by 177, shrinks by 177, then grows by 71, so both directions are tried.
    for (int pageWidth : {746, 569, 640})
    {
        // What the page fit does on a new window size: a new page, and the screens that span it
        // from the left edge stretched with it.
        recorded->g.SetPageSize(pageWidth, 320);
        float delta = static_cast<float>(pageWidth) - old;
        for (int i = 0; i < app->mChildren->GetCount(); i++)
            FollowPage(app->mChildren->GetCPU(i), old, delta);
        old = static_cast<float>(pageWidth);
        Step();
        // The dialog is moved, not stretched: it keeps 565, so x should be near 90.5 on the 746
        // page, 2 on 569 and 37.5 on 640.
        EXPECT_FLOAT_EQ(dialog->w, width) << pageWidth;
        EXPECT_NEAR(dialog->x + dialog->w / 2.0f, pageWidth / 2.0f, 0.5f) << pageWidth;
        EXPECT_GE(dialog->x, 0.0f) << pageWidth;
    }
}

TEST_F(SettingsDialogTest, ThePadDrivesTheOpenDialogAndNothingBeneathIt)
{
    VirtualPad pad(true, "Dialog Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    Step();
    // Shows that the pad does reach the menus before the dialog opens; without this the check for
    // false below would prove nothing.
    ASSERT_TRUE(PadUIActive());
    GameSettingsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Step(2);
    // The menus beneath (the pause menu, the page's pad forwarding) see no pad.
    EXPECT_FALSE(PadUIActive());
    DialogPanel* setup = dialog->mCurrentPanel;
    ASSERT_EQ(setup->FocusedRow(), RowNamed(setup, "SOUND VOLUME"));
    // The focus goes from row 0 to row 1, then over the header at 2 to row 3. Each press is
    // released, with updates between, so that the second counts as a new one.
    for (int b : {12, 12})  // d-pad down twice: past the header to CONTROLS
    {
        pad.Button(b, true);
        Step(2);
        pad.Button(b, false);
        Step(2);
    }
    EXPECT_EQ(setup->FocusedRow(), RowNamed(setup, "CONTROLS"));
    EXPECT_FALSE(gPadSwallowed[12]);
    pad.Button(1, true);  // B closes, and the screen beneath does not take it again
    Step(2);
    // Checked while the button is still held: the press that closed the dialog is marked as used,
    // so PadUIPressed denies it to the screen beneath.
    EXPECT_TRUE(gPadSwallowed[1]);
    EXPECT_FALSE(PadUIPressed(1));
    pad.Button(1, false);
    for (int i = 0; i < 10 && app->mSettingsDialog; i++) Step();
    EXPECT_EQ(app->mSettingsDialog, nullptr);
    // Once the dialog is gone the menus beneath get the pad back.
    EXPECT_TRUE(PadUIActive());
}

}  // namespace
