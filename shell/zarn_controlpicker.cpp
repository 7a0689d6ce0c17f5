// The first-start control picker.
#include "shell/zarn_controlpicker.h"

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_padinject.h"
#include "shell/zarn_padnav.h"

PickControls::PickControls()
{
    gBundle_Controls = &mSheet;
    mSheet.Load();
    if (gSounds) gSounds->mSndAlert.Play(1.0f);
}

PickControls::~PickControls()
{
    mSheet.Unload(false);
}

void PickControls::Go(std::function<void(CPU*)> done)
{
    if (gAppPtr) gAppPtr->AddCPU(this);
    FocusKeyboard(true);
    FocusBackButton(true);
    // done runs for a choice only: a picker deleted unanswered (the program ending during the
    // question) does not go on with the start-up of an application that is going away.
    Throttle(std::move(done), false, true);
}

namespace
{
// SDL scan codes of the keys the picker reads.
constexpr int kScanA = 4;
constexpr int kScanD = 7;
constexpr int kScanReturn = 40;
constexpr int kScanSpace = 44;
constexpr int kScanRight = 79;
constexpr int kScanLeft = 80;
constexpr int kScanKeypadEnter = 88;
}  // namespace

void PickControls::Update()
{
    if (IsKilled()) return;
    if (mChosen)
    {
        // The choice has been drawn by the time the start-up goes on, which may keep the
        // program busy for a few seconds (the menu page starting).
        if (++mChosenUpdates >= 2) Finish();
        return;
    }
    if (mKeyChose)
    {
        Choose(mLetters);
        return;
    }
    Input* in = gInputPtr;
    bool pad = PadUIActive();
    int move = 0;
    if (in && (in->KeyPressed(kScanLeft) || in->KeyPressed(kScanA))) move = -1;
    if (in && (in->KeyPressed(kScanRight) || in->KeyPressed(kScanD))) move = 1;
    if (pad)
    {
        int direction = PadUIDirection();
        if (direction == 1) move = -1;
        if (direction == 2) move = 1;
    }
    if (move != 0) Frame(move > 0);
    if ((in && (in->KeyPressed(kScanReturn) || in->KeyPressed(kScanKeypadEnter) ||
                in->KeyPressed(kScanSpace))) ||
        (pad && PadUIPressed(0)))
        mKeyChose = true;
}

void PickControls::KeyDown(int key)
{
    if (mChosen) return;
    // The platform sends Return as 13 and the arrow keys as their scan codes.
    if (key == 13 || key == kScanReturn || key == kScanKeypadEnter)
        mKeyChose = true;
    else if (key == kScanLeft || key == kScanRight)
        Frame(key == kScanRight);
}

void PickControls::Char(int c)
{
    if (mChosen) return;
    if (c == ' ')
        mKeyChose = true;
    else if (c == 'a' || c == 'A' || c == 'd' || c == 'D')
        Frame(c == 'd' || c == 'D');
}

void PickControls::Back()
{
    // Leaving the question leaves the game, as closing the window does: nothing is chosen.
    if (!mChosen && gAppPtr) gAppPtr->Quit();
}

void PickControls::Frame(bool letters)
{
    if (mLetters == letters) return;
    mLetters = letters;
    if (gSounds) gSounds->mSndClick.Play(1.0f);
}

void PickControls::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->Clear(0.0f, 0.0f, 0.32f, 1.0f);
    // Once chosen, the other layout dims.
    float const dim = 0.3f;
    g->SetColor(1.0f, 1.0f, 1.0f, mChosen && mLetters ? dim : 1.0f);
    mSheet.mArrowKeysChoice.Center(150.0f, h / 2.0f);
    g->SetColor(1.0f, 1.0f, 1.0f, mChosen && !mLetters ? dim : 1.0f);
    mSheet.mWasdChoice.Center(w - 150.0f, h / 2.0f);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (mLetters)
        DrawPadFocus(mSheet.mWasdChoice, ZarnPoint(w - 150.0f, h / 2.0f));
    else
        DrawPadFocus(mSheet.mArrowKeysChoice, ZarnPoint(150.0f, h / 2.0f));
    if (!gBundle_Play) return;
    Bundle_Play& play = *gBundle_Play;
    // The title's point is 30 units down; a title font whose line reaches higher than that
    // (its outline included) moves down just enough to keep 4 units clear of the page's top.
    String title("CHOOSE YOUR CONTROLS!");
    float titleY = 30.0f;
    ZarnRect box = play.mFontBigBack.GetBoundingRect(StringUTF8(title), w / 2.0f, titleY, 0);
    if (box.h > 0.0f && box.y < 4.0f) titleY += 4.0f - box.y;
    DrawMenuText(play.mFontBigBack, play.mFontBig, title, w / 2.0f, titleY, kJustifyCentre);
    char const* hint = PadUIActive() ? "Click one, or LEFT / RIGHT and RETURN (pad: A)"
                                     : "Click one, or LEFT / RIGHT and RETURN";
    if (mChosen) hint = mLetters ? "W A S D chosen: starting..." : "ARROWS chosen: starting...";
    DrawMenuText(play.mFontMenuBack, play.mFontMenu, String(hint), w / 2.0f, h - 38.0f,
                 kJustifyCentre);
    DrawMenuText(play.mFontMenuBack, play.mFontMenu, String("(You can customize this in settings)"),
                 w / 2.0f, h - 15.0f, kJustifyCentre);
}

void ApplyPickedControls(MyApp& app, bool letters)
{
    // Common to both layouts.
    app.mKeyJump = 44;     // Space
    app.mKeyZoomIn = 75;   // Page Up
    app.mKeyZoomOut = 78;  // Page Down
    app.mKeyMenu = 41;     // Escape
    app.mKeyMap = 43;      // Tab
    if (letters)
    {
        app.mKeyLeft = 4;       // A
        app.mKeyRight = 7;      // D
        app.mKeyUp = 26;        // W
        app.mKeyDown = 22;      // S
        app.mKeyShoot = 13;     // J
        app.mKeyRocket = 15;    // L
        app.mKeyRocketUp = 12;  // I
    }
    else
    {
        app.mKeyLeft = 80;
        app.mKeyRight = 79;
        app.mKeyUp = 82;
        app.mKeyDown = 81;
        app.mKeyShoot = 27;     // X
        app.mKeyRocket = 6;     // C
        app.mKeyRocketUp = 25;  // V
    }
    app.mPickControls = false;
}

void PickControls::TouchStart(int x, int y)
{
    Choose(static_cast<float>(x) > w / 2.0f);
}

void PickControls::Choose(bool letters)
{
    if (IsKilled() || mChosen) return;
    mChosen = true;
    mLetters = letters;
    if (MyApp* app = ShellApp())
    {
        ApplyPickedControls(*app, letters);
        if (gSounds) gSounds->mSndClick.Play(1.0f);
        app->Settings().Save(String(""));
    }
}

void PickControls::Finish()
{
    if (IsKilled()) return;
    ThrottleRelease(1);
    Kill();
    if (gAppPtr) gAppPtr->SpendPresses();
    SwallowHeldPadButtons();
}

void PickArrowKeys()
{
    if (!gAppPtr || !gAppPtr->mChildren) return;
    CPUManager* children = gAppPtr->mChildren;
    for (int i = 0; i < children->GetCount(); i++)
    {
        PickControls* picker = dynamic_cast<PickControls*>(children->GetCPU(i));
        if (picker && !picker->IsKilled())
        {
            picker->TouchStart(0, 0);
            picker->Finish();
        }
    }
}
