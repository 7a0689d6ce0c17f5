/*
 * Ends a won level in two phases driven by Update. First mFade climbs until the screen is black;
 * at that one moment the picture pops, the music changes and the Game behind it is killed. From
 * update 100 on, touches, key events, typed characters and keys polled as held all end in
 * TouchStart, which lets the first of them through and picks where to go next. Draw changes none
 * of this state and paints from mFade and mScale.
 */
#include "shell/zarn_wonoverlay.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_shell_links.h"
#include "shell/internal/zarn_menu_text.h"

WinGame* gWin = nullptr;

WinGame::WinGame()
{
    mPressed = false;
    CPUPlus::mDragging = false;
    gWin = this;
}

WinGame::~WinGame()
{
    // Cleared only while it still points here, so a newer overlay that has taken over gWin is not
    // lost.
    if (gWin == this) gWin = nullptr;
}

void WinGame::Initialize()
{
    FocusKeyboard(true);
}

// TouchStart ignores the coordinates; its wait of 100 updates and its single hand-over hold for
// keys too.
void WinGame::KeyDown(int)
{
    MyApp* app = TheApp();
    if (app && !app->mTouchControls) TouchStart(1, 1);
}

void WinGame::Char(int)
{
    KeyDown(0);
}

void WinGame::Update()
{
    mUpdates += 1;
    // After the pop to 1.25 the picture shrinks by 0.05 per update, back to 1 in about five
    // updates.
    mScale = std::max(1.0f, mScale - 0.05f);
    float old = mFade;
    mFade = std::min(1.0f, mFade + 0.1f);
    MyApp* app = TheApp();
    // std::min makes the last step land on exactly 1, so the equality can be relied on, and the
    // test on old lets this block run once.
    if (mFade == 1.0f && old < 1.0f)
    {
        mScale = 1.25f;
        if (gSounds) gSounds->mSndWin.Play(1.0f);
        if (app) app->FadeInMusic(app->mTitleMusic, 1.0f);
        if (gWorld) gWorld->controlsMusic = false;
        if (gGame) gGame->Kill();
    }
    if (mUpdates > 99 && app && !app->mTouchControls && gInputPtr)
    {
        // clang-format off
        int const keys[] = {app->mKeyLeft,   app->mKeyRight,    app->mKeyJump, app->mKeyShoot,
                            app->mKeyRocket, app->mKeyMenu,     app->mKeyRocketUp,
                            44,              41,                43,            40};
        // clang-format on
        for (int key : keys)
        {
            if (gInputPtr->KeyPressed(key))
            {
                TouchStart(1, 1);
                break;
            }
        }
    }
}

void WinGame::Draw()
{
    if (mFade <= 0.0f || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    ZarnPoint margin = g.GetReservedMargins();
    float visibleWidth = static_cast<float>(g.GetPageWidth()) - margin.x;
    float visibleHeight = static_cast<float>(g.GetPageHeight()) - margin.y;
    g.SetColor(0.0f, 0.0f, 0.0f, mFade);
    // The black covers the whole page, while the picture and the texts are centred on the page
    // less its reserved margins.
    g.FillRect(0.0f, 0.0f, static_cast<float>(g.GetPageWidth()),
               static_cast<float>(g.GetPageHeight()));
    g.SetColor(1.0f, 1.0f, 1.0f, mFade);
    if (gBundle_Play) gBundle_Play->mWinBanner.DrawScaled(visibleWidth / 2.0f, 160.0f, mScale);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // A read-only or full home: the player learns that the run is not recorded.
    if (ShellReplay().RecordingWriteFailed() && !GameReplay().ReplayViewing())
    {
        g.SetColor(1.0f, 1.0f, 1.0f, mFade);
        DrawMenuText(String("THIS RUN WAS NOT RECORDED:"), visibleWidth / 2.0f, 250.0f);
        DrawMenuText(String("THE DISK IS FULL OR READ-ONLY"), visibleWidth / 2.0f, 280.0f);
        g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    int level = -1;
    if (ShellOnline().CommunityPlay(level) && !GameReplay().ReplayViewing())
    {
        String message = ShellOnline().HighscoreMessage(level);
        if (message.Len() > 0)
        {
            g.SetColor(1.0f, 1.0f, 1.0f, mFade);
            ShellOnline().DrawHighscoreMessage(message, visibleWidth / 2.0f, visibleHeight - 28.0f,
                                               SafeArea().w - 40.0f);
            g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
}

void WinGame::TouchStart(int, int)
{
    if (mUpdates < 100) return;
    // One hand-over: a later key or touch (the overlay stays until it is killed) does nothing.
    if (mHandedOver) return;
    // Set before the calls below, so a touch that reached the overlay through them could not hand
    // over twice.
    mHandedOver = true;
    mCPUFlags &= static_cast<uint16_t>(~(kTouchable | kHitChildrenOutside));
    FeaturesChanged();
    // The press that left the won picture is spent: the screen after it does not take it too.
    if (gAppPtr) gAppPtr->SpendPresses();
    if (GameReplay().ReplayViewing())
        ShellReplay().ReplayViewerLeave();
    else if (ShellWebMenu().WebMenuOn())
        ShellWebMenu().WebMenuLeftLevel();
    else if (MyApp* app = TheApp())
        app->LeaveLevel();
}
