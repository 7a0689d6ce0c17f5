// The settings dialog: MyApp::GoSettings, its rows, the controls reset and the game's look.
#include "shell/zarn_settingsdialog.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_padinject.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_touchedit.h"
#include "shell/zarn_wipe.h"
#include "ui/zarn_dialogwidgets.h"
#include "ui/zarn_grabbers.h"

namespace
{

// The update count after which dragging the sound slider may play its sample again; shared by
// every dialog.
int gCrystalAfterUpdate = -1;

// Rows are told apart by caption alone, so a caption changed in GoSettings must be changed in
// ChangedControl too, or its row stops having an effect there. The comparison follows the caption
// string's own case setting.
bool CaptionIs(DialogWidget* row, char const* text)
{
    String const& caption = row->mCaption;
    return (caption.IsCaseSensitive() ? caption.CompareS(text) : caption.CompareI(text)) == 0;
}

}  // namespace

// Acts as a toggle: with a dialog already open it kills that one and returns null, so callers must
// test the result. Otherwise it builds the dialog and returns it without adding it to the
// application; that is left to the caller, as MenuOpenSettings does through a wipe.
GameSettingsDialog* MyApp::GoSettings()
{
    if (mSettingsDialog)
    {
        mSettingsDialog->Kill();
        return nullptr;
    }
    GameSettingsDialog* dialog = new GameSettingsDialog;
    dialog->HookTo(&mSettingsDialog);
    // The sliders edit these copies, not the audio service; ChangedControl passes each change on.
    // They must be filled before the rows are shown, or the sliders would start at zero.
    dialog->mSoundVolume = mAudioService.GetSoundVolume();
    dialog->mMusicVolume = mAudioService.GetMusicVolume();

    dialog->Size();
    if (gGraphicsPtr)
    {
        ZarnRect rect = FunDialog::PageRect();
        dialog->Resize(rect.x, rect.y, rect.w, rect.h);
    }
    dialog->SetBundle(&mBundleFunDialog);

    // Made before the setup page because that page's TWEAK row needs the pointer to it.
    DialogPanel* controls = dialog->MakeNewPanel(String("CONTROLS"), false);
    dialog->mControlsPage = controls;
    DialogPanel* setup = dialog->MakeNewPanel(String("SETUP"), true);

    setup->Add(new DialogSlider(String("SOUND VOLUME"), &dialog->mSoundVolume));
    setup->Add(new DialogSlider(String("MUSIC VOLUME"), &dialog->mMusicVolume));
    setup->Add(new DialogGroupHeader(String(""), false));
    setup->Add(new DialogNextPanel(String("CONTROLS"), String("TWEAK"), controls));
    setup->Add(new DialogCheckbox(String("NO FLASHES OR SHAKING"), &mNoFlashes));
    setup->Add(new DialogCheckbox(String("ENABLE RESTART CONFIRM"), &mRestartWindow));

    if (!mTouchControls)
    {
        struct KeyRow
        {
            char const* caption;
            int* key;
        };
        // Each row carries the address of the application's own binding, so a grabbed key lands
        // there directly. Short groups are padded with null captions, which the loop below skips.
        KeyRow const keys[4][4] = {
            {{"LEFT", &mKeyLeft}, {"RIGHT", &mKeyRight}, {"UP", &mKeyUp}, {"DOWN", &mKeyDown}},
            {{"JUMP", &mKeyJump},
             {"SHOOT", &mKeyShoot},
             {"ROCKET", &mKeyRocket},
             {"ROCKET UP", &mKeyRocketUp}},
            {{"ZOOM IN", &mKeyZoomIn},
             {"ZOOM OUT", &mKeyZoomOut},
             {"SHOW MAP", &mKeyMap},
             {nullptr, nullptr}},
            {{"MENU", &mKeyMenu}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}},
        };
        for (int group = 0; group < 4; group++)
        {
            if (group > 0) controls->Add(new DialogGroupSpacer);
            for (KeyRow const& row : keys[group])
                if (row.caption) controls->Add(new DialogKeyGrabber(String(row.caption), row.key));
        }
        controls->Add(new DialogGroupHeader(String("CONTROLLER"), false));
        controls->Add(new DialogCheckbox(String("USE CONTROLLER"), &mUseController));
        // Only the first pad is named, and only as found while the dialog is being built. The
        // button rows below are added whether or not a pad is connected.
        String padName("NO CONTROLLER FOUND");
        if (gInputPtr && gInputPtr->GetJoystickCount() > 0)
        {
            padName = gInputPtr->GetJoystickName(0);
            padName.Uppercase();
        }
        controls->Add(new DialogGroupHeader(padName, false));
        KeyRow const pads[9] = {
            {"JUMP", &mPadJump},          {"SHOOT", &mPadShoot},      {"ROCKET", &mPadRocket},
            {"ROCKET UP", &mPadRocketUp}, {"ZOOM IN", &mPadZoomIn},   {"ZOOM OUT", &mPadZoomOut},
            {"SHOW MAP", &mPadMap2},      {"LOOK AROUND", &mPadLook}, {"MENU", &mPadMenu},
        };
        for (int i = 0; i < 9; i++)
        {
            // Splits the nine rows into the four action buttons and, from ZOOM IN on, the other
            // five.
            if (i == 4) controls->Add(new DialogGroupSpacer);
            controls->Add(new DialogJoystickButtonGrabber(String(pads[i].caption), pads[i].key));
        }
    }
    else
        controls->Add(new DialogButton(String("CUSTOMIZE TOUCH CONTROLS"), false, nullptr));
    controls->Add(new DialogGroupHeader(String(""), false));
    controls->Add(new DialogButton(String("RESET TO DEFAULTS"), false, nullptr));
    return dialog;
}

// Handles only the rows that need more than their variable written; any other row falls through
// without effect.
void GameSettingsDialog::ChangedControl(DialogWidget* row)
{
    if (!row) return;
    if (CaptionIs(row, "SOUND VOLUME"))
    {
        // Set before the sample plays, so that the player hears the new volume.
        if (gAudioPtr) gAudioPtr->SetSoundVolume(mSoundVolume);
        int updates = gAppPtr ? gAppPtr->mUpdateCount : 0;
        // Keeps a drag from starting the sample on every change: played at update 100, the limit
        // becomes 105 and the next can sound at 106 at the earliest.
        if (updates > gCrystalAfterUpdate)
        {
            if (gSounds) gSounds->mSndCrystal.Play(1.0f);
            gCrystalAfterUpdate = updates + 5;
        }
    }
    else if (CaptionIs(row, "MUSIC VOLUME"))
    {
        if (gAudioPtr) gAudioPtr->SetMusicVolume(mMusicVolume);
    }
    else if (CaptionIs(row, "CUSTOMIZE TOUCH CONTROLS"))
    {
        if (gAppPtr) gAppPtr->AddCPU(new ControlGadget);
    }
    else if (CaptionIs(row, "RESET TO DEFAULTS"))
    {
        ResetToDefaults();
    }
}

// Writes the same application fields the key rows point to. The two volumes and the switches of
// the setup page are not touched here.
void GameSettingsDialog::ResetToDefaults()
{
    if (gSounds)
    {
        gSounds->mSndClick.Play(1.0f);
        gSounds->mSndClick.PlayPitched(1.5f, 1.0f);
    }
    MyApp* app = ShellApp();
    if (!app) return;
    // The right-hand buttons are placed back from the safe area's width, while the joypad keeps a
    // fixed place at the left. For a width of 569, Jump and Rocket Up stand at x 532, Rocket at
    // 497 and Shoot at 462.
    float w = SafeArea().w;
    app->mUseJoypad = true;
    app->mJoypadPosition = ZarnPoint(97.5f, 275.0f);
    app->mJumpPosition = ZarnPoint(w - 37.0f, 275.0f);
    app->mShootPosition = ZarnPoint(w - 107.0f, 275.0f);
    app->mRocketPosition = ZarnPoint(w - 72.0f, 220.0f);
    app->mRocketUpPosition = ZarnPoint(w - 37.0f, 165.0f);
    app->mKeyZoomIn = 75;
    app->mKeyZoomOut = 78;
    app->mKeyLeft = 80;
    app->mKeyRight = 79;
    app->mKeyUp = 82;
    app->mKeyDown = 81;
    // Space, the binding of the first start; Up is already the Up arrow's.
    app->mKeyJump = 44;
    app->mKeyShoot = 27;
    app->mKeyRocket = 6;
    app->mKeyRocketUp = 25;
    app->mKeyMenu = 41;
    app->mKeyMap = 43;
    // The pad bindings are reset before the save, so that one save covers all the controls.
    app->ResetPadControls();
    app->SaveGameData();
}

bool GameSettingsDialog::Done()
{
    // The wipe back to the pause menu is under way: another Escape changes nothing (a second
    // wipe would kill the dialog long after the first had deleted it).
    if (mLeaving) return false;
    if (mPauseMenu)
    {
        // The pause menu goes with its level (a level left under the dialog): the dialog then
        // only closes.
        if (!IsOnScreen(mPauseMenu)) return true;
        // Set before the wipe starts, so that a second call stops at the top. mKeepOpen keeps the
        // dialog in place although true is returned, since the wipe still has to draw it and
        // removes it itself.
        mLeaving = true;
        mKeepOpen = true;
        new Transition(this, mPauseMenu);
        return true;
    }
    ShellWebMenu().WebMenuControlsDone();
    return false;
}

void FunDialog::Initialize()
{
    FocusBackButton(true);
    Dialog::Initialize();
}

// For a safe area 700 wide and 320 high starting at 0, the width is 569 - 4 = 565, x is 67.5, y is
// 2 and the height 316.
ZarnRect FunDialog::PageRect()
{
    ZarnRect area = SafeArea();
    float width = std::min(area.w, kMaxWidth) - 2.0f * kPageMargin;
    float height = area.h - 2.0f * kPageMargin;
    // Never at the page's left edge, so that the page fit, which stretches what spans the page
    // from its left edge, leaves the dialog to centre itself.
    return ZarnRect(area.x + (area.w - width) / 2.0f, area.y + kPageMargin, width, height);
}

void FunDialog::Update()
{
    Dialog::Update();
    if (!gGraphicsPtr) return;
    ZarnRect rect = PageRect();
    // Centres the dialog's present width, not the width PageRect would give now: a dialog 565 wide
    // moves from x 67.5 to 117.5 when the area grows from 700 to 800.
    float left = rect.x + (rect.w - w) / 2.0f;
    if (left != x || rect.y != y) Resize(left, rect.y, w, h);
}

void FunDialog::Draw()
{
    if (Graphics* g = gGraphicsPtr)
    {
        g->SetColor(0.0f, 0.0f, 0.0f, 0.85f);
        // Drawing is relative to the dialog's corner, so -x, -y is the page's corner. The colour
        // goes back to white afterwards, or the dialog would be drawn in the dimming black.
        g->FillRect(-x, -y, static_cast<float>(g->GetPageWidth()),
                    static_cast<float>(g->GetPageHeight()));
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    Dialog::Draw();
}

void FunDialog::SetupButtons()
{
    // The base set-up runs first; the positions below replace the ones it gave.
    Dialog::SetupButtons();
    float middle = kBandHeight / 2.0f + 1.0f;
    mDoneButton.x = w - kBandInset - mDoneButton.w;
    mDoneButton.y = middle - mDoneButton.h / 2.0f;
    // The arrow's touch area is larger than its face by the same amount on every side.
    float face = mBundle ? static_cast<float>(mBundle->mBackArrow.Element(0).mWidth) : 0.0f;
    // Lines up the visible face, not the touch area, with the inset. A face 40 wide in an area of
    // 60 gives x = 16 + 20 - 30 = 6, so the face begins at 16.
    mPrevArrow.x = kBandInset + face / 2.0f - mPrevArrow.w / 2.0f;
    mPrevArrow.y = middle - mPrevArrow.h / 2.0f;
}

void FunDialog::Back()
{
    // Sends the notification with the done button as its source, so that Escape takes the same
    // path as a press of the button.
    Notify(&mDoneButton);
}

void FunDialog::DrawOverlay()
{
    if (gBundle_FunDialog)
    {
        gBundle_FunDialog->mOuterFrame.DrawMagicBorderEX_AllCorners(0.0f, 0.0f, w, h, true);
        gBundle_FunDialog->mTitleBar.DrawMagicBorderEX_LeftRight_TopOnly(0.0f, 0.0f, w, 105.0f,
                                                                         false);
    }
    // The title bar has just covered both buttons, hence the second drawing. The focus and hints
    // come last so that nothing here hides them.
    if (mPrevArrow.IsVisible()) mPrevArrow.Core_Draw();
    if (mDoneButton.IsVisible()) mDoneButton.Core_Draw();
    DrawFocusAndHints();
}

Dialog::Command FunDialog::PadCommand()
{
    Command command = Dialog::PadCommand();
    // Other commands, such as moving the focus, leave the buttons unswallowed.
    if (command != Command::kActivate && command != Command::kBack) return command;
    int pads = gInputPtr ? gInputPtr->GetJoystickCount() : 0;
    for (int button : {0, 1, 6})
        for (int pad = 0; pad < pads; pad++)
            if (IsJoystickButtonDown(pad, button)) gPadSwallowed[button] = true;
    // The flags are kept per button, not per pad, so a button held on one pad is swallowed for
    // all. Only buttons down at this moment are marked.
    return command;
}
