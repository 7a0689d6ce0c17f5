// The replay viewer's play bar: the band over the bottom of the safe area with the timeline and
// its knob, ten seconds back, play or pause, ten seconds forward, the elapsed and remaining time
// and the speed; its touches and keys; the banner once the run has played to its end.
#include <algorithm>
#include <cstdio>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_string_utf8.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "replay/recorder.h"
#include "replay/replay_viewer.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_pausemenu.h"

namespace
{

constexpr float kBarHeight = 44.0f;
constexpr int32_t kStep = 500;  // ten seconds at 50 updates per second
constexpr int kShowMs = 3000;
float const kAccent[4] = {0.18f, 0.73f, 0.8f, 1.0f};

enum Justify
{
    kCentre = 0,
    kLeft = 1,
    kRight = 2
};

// The bar: the bottom 44 units of the safe area.
ZarnRect BarRect()
{
    ZarnRect safe = SafeArea();
    float pageHeight = gGraphicsPtr ? static_cast<float>(gGraphicsPtr->GetPageHeight()) : 320.0f;
    float margin = gGraphicsPtr ? gGraphicsPtr->GetReservedMargins().y : 0.0f;
    return ZarnRect(safe.x, pageHeight - margin - kBarHeight, safe.w, kBarHeight);
}

int32_t Now()
{
    return static_cast<int32_t>(App::Tick());
}

// A text drawn twice at one place: the underlay font in the accent colour, then the plain font
// in white.
void DrawPair(Font& under, Font& plain, std::string const& text, float x, float y,
              int justification)
{
    Graphics& g = *gGraphicsPtr;
    for (Font* font : {&under, &plain})
    {
        if (font == &under)
            g.SetColor(kAccent[0], kAccent[1], kAccent[2], kAccent[3]);
        else
            g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        // The fonts belong to the shared bundle, so the justification is put back after the draw
        // for their other users.
        int old = font->mJustification;
        font->mJustification = justification;
        font->Draw(StringUTF8(FromStdString(text)), x, y);
        font->mJustification = old;
    }
}

// The world is up and takes the bar: no menu over it, not paused, the replay still in step.
bool BarLive(ReplayViewer const& v)
{
    return v.started && v.leaving == 0 && gWorld && !gInGameMenu && !gWorld->paused &&
           ReplayViewerStopped().empty();
}

}  // namespace

// Takes a count of updates: 50 to the second, 3000 to the minute, 180000 to the hour. The hour
// part appears only from 180000 on, so 4525 gives "1:30" and 183050 gives "1:01:01".
std::string ViewerTimeText(int32_t v)
{
    char text[48];
    if (v < 180000)
        std::snprintf(text, sizeof text, "%d:%.2d", v / 3000, (v / 50) % 60);
    else
        std::snprintf(text, sizeof text, "%d:%.2d:%.2d", v / 180000, (v / 3000) % 60,
                      (v / 50) % 60);
    return text;
}

std::string ViewerSpeedText(int32_t speedIndex)
{
    if (speedIndex == 0) return "0.5X";
    char text[16];
    std::snprintf(text, sizeof text, "%dX",
                  static_cast<int>(kSpeeds[std::clamp(speedIndex, 0, 3)]));
    return text;
}

// Zero whenever the bar is not live. A live bar stays solid while paused, scrubbing, jumping or
// done; otherwise it fades over the 300 ms after barShownUntil, so 150 ms past it gives 0.5.
float ReplayViewer::BarAlpha()
{
    if (!BarLive(*this)) return 0.0f;
    if (paused || scrubbing || jumpTarget >= 0 || ReplayViewerDone()) return 1.0f;
    uint32_t tick = App::Tick();
    // This return also keeps the unsigned subtraction below from wrapping to a huge value.
    if (tick < static_cast<uint32_t>(barShownUntil)) return 1.0f;
    float t = static_cast<float>(tick - static_cast<uint32_t>(barShownUntil)) / 300.0f;
    return t > 1.0f ? 0.0f : 1.0f - t;
}

int32_t ReplayViewer::PositionAt(float x)
{
    ZarnRect bar = BarRect();
    // The track is inset 14 units at each side, as in BarDraw, and an x outside it clamps to an
    // end. With bar.x 0, bar.w 428 and a length of 3000, x 114 gives 100 / 400 and so update 750.
    // The floor of 1 prevents a division by zero.
    float width = std::max(bar.w - 28.0f, 1.0f);
    float f = std::clamp((x - (bar.x + 14.0f)) / width, 0.0f, 1.0f);
    return static_cast<int32_t>(static_cast<float>(ReplayViewerLength()) * f + 0.5f);
}

// The position that relative jumps start from and that the knob shows. A pending target counts as
// already reached, so two quick steps back from 2000 aim at 1500 and then 1000, not at 1500 twice.
int32_t ReplayViewer::SeekBase()
{
    if (scrubbing) return scrubPosition;
    if (jumpTarget >= 0) return jumpTarget;
    return ReplayViewerPosition();
}

void ReplayViewer::TogglePlay()
{
    // A finished run has nothing left to resume, so play starts it over, and a pause set before
    // the end is dropped.
    if (ReplayViewerDone())
    {
        Restart();
        paused = false;
        return;
    }
    paused = !paused;
}

bool ReplayViewer::TouchStart()
{
    if (!gAppPtr || !BarLive(*this)) return false;
    ZarnRect bar = BarRect();
    float tx = static_cast<float>(gAppPtr->mTouchPoint.x);
    float ty = static_cast<float>(gAppPtr->mTouchPoint.y);
    if (tx < bar.x || tx >= bar.x + bar.w || ty < bar.y || ty >= bar.y + bar.h) return false;
    // Read before barShownUntil moves, since BarAlpha would then give 1 and a faded bar's buttons
    // would act on the touch meant to wake it.
    float before = BarAlpha();
    barTouched = true;
    barShownUntil = Now() + kShowMs;
    if (before < 0.5f) return true;  // the first touch only wakes the bar
    // The top 20 units are the timeline; below them, the zones surround the places where BarDraw
    // puts each label. A touch between the +10 zone and the last 60 units does nothing but is
    // still taken.
    if (ty - bar.y < 20.0f)
    {
        scrubbing = true;
        scrubPosition = PositionAt(tx);
        return true;
    }
    // A tap on the speed wraps from index 3 to 0, while the speed keys in BarUpdate stop at either
    // end.
    float dx = tx - bar.x;
    int32_t base = SeekBase();
    if (dx < 50.0f)
        JumpTo(base - kStep);
    else if (dx < 86.0f)
        TogglePlay();
    else if (dx < 132.0f)
        JumpTo(base + kStep);
    else if (dx > bar.w - 60.0f)
        SetSpeed(std::max((speedIndex + 1) % 4, 0));
    return true;
}

void ReplayViewer::BarUpdate()
{
    if (!gAppPtr || !BarLive(*this))
    {
        barTouched = false;
        scrubbing = false;  // a scrub in progress is dropped without a jump
        return;
    }
    IPoint touch = gAppPtr->mTouchPoint;
    if (touch.x != lastTouchX || touch.y != lastTouchY)
    {
        lastTouchX = touch.x;
        lastTouchY = touch.y;
        barShownUntil = Now() + kShowMs;
    }
    if (gAppPtr->mTouchStarts != lastTouchCount)
    {
        lastTouchCount = gAppPtr->mTouchStarts;
        barShownUntil = Now() + kShowMs;
    }
    if (gWorld->mPauseCount != 0) return;

    auto pressed = [](int input) {
        int key = RecorderInputKey(input);
        return gInputPtr && key >= 0 && key < 512 && gInputPtr->KeyPressed(key);
    };
    bool handled = true;
    if (pressed(4) || (gInputPtr && gInputPtr->KeyPressed(44)))
        TogglePlay();
    else if (pressed(0))
        JumpTo(SeekBase() - kStep);
    else if (pressed(1))
        JumpTo(SeekBase() + kStep);
    else if (pressed(2))
        SetSpeed(std::min(speedIndex + 1, 3));
    else if (pressed(3))
        SetSpeed(std::max(speedIndex - 1, 0));
    else
        handled = false;
    if (handled)
        barShownUntil = Now() + kShowMs;
    else if (gWorld)
        gWorld->ViewerKeys(GameShellInput().SampleTickInput());
}

void ReplayViewer::BarDraw()
{
    if (!gGraphicsPtr || !gBundle_Play) return;
    Graphics& g = *gGraphicsPtr;
    Bundle_Play& play = *gBundle_Play;
    ZarnPoint margins = g.GetReservedMargins();
    float visibleWidth = static_cast<float>(g.GetPageWidth()) - margins.x;
    // Drawn ahead of the alpha test, so a won run keeps its banner even when the bar itself is
    // hidden, for instance under the in-game menu. A pending jump takes it away.
    if (ReplayViewerDone() && ReplayViewerWon() && jumpTarget < 0)
    {
        float y = (static_cast<float>(g.GetPageHeight()) - margins.y) / 2.0f - 40.0f;
        DrawPair(play.mFontBigBack, play.mFontBig, "ROBOT GOT ZIBBLE!", visibleWidth / 2.0f, y,
                 kCentre);
    }
    float a = BarAlpha();
    if (a <= 0.0f) return;

    ZarnRect bar = BarRect();
    g.PushTranslate();
    g.Translate(bar.x, bar.y);
    // The fade goes in once as the clip colour, so the colours set below keep their own alpha. It
    // has to be opaque again before returning, or later drawing would fade too.
    g.SetClipColor(1.0f, 1.0f, 1.0f, a);

    g.SetColor(0.0f, 0.0f, 0.0f, 0.6f);
    g.FillRect(-bar.x, 0.0f, 2.0f * bar.x + visibleWidth, kBarHeight);

    int32_t length = ReplayViewerLength();
    int32_t p = SeekBase();
    // The inverse of PositionAt: 750 of 3000 on a bar 428 wide puts the knob at 114. A length of 0
    // leaves it at the left end.
    float f = length > 0 ? static_cast<float>(p) / static_cast<float>(length) : 0.0f;
    float knob = 14.0f + f * (bar.w - 28.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 0.25f);
    g.FillRect(14.0f, 9.0f, bar.w - 28.0f, 4.0f);
    g.SetColor(kAccent[0], kAccent[1], kAccent[2], kAccent[3]);
    g.FillRect(14.0f, 9.0f, knob - 14.0f, 4.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.FillRect(knob - 3.0f, 4.0f, 6.0f, 14.0f);

    DrawPair(play.mFontMenuBack, play.mFontMenu, "-10", 27.0f, 38.0f, kCentre);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (paused || ReplayViewerDone())
    {
        float const widths[15] = {1,     2.6f, 4.2f, 5.8f, 7.4f, 9,    10.6f, 12.2f,
                                  10.6f, 9,    7.4f, 5.8f, 4.2f, 2.6f, 1};
        for (int row = 0; row < 15; row++)
            g.FillRect(63.0f, 25.0f + static_cast<float>(row), widths[row], 1.0f);
    }
    else
    {
        g.FillRect(62.0f, 25.0f, 4.0f, 15.0f);
        g.FillRect(70.0f, 25.0f, 4.0f, 15.0f);
    }
    DrawPair(play.mFontMenuBack, play.mFontMenu, "+10", 109.0f, 38.0f, kCentre);

    int32_t elapsed = std::max(p, 0);
    // Adding 49 rounds the remaining time up to a full second, so it reads 0:00 only at the end:
    // one update left gives 50 / 50, or 0:01.
    int32_t remaining = std::max(length - p + 49, 0);
    std::string time = ViewerTimeText(elapsed) + " / -" + ViewerTimeText(remaining);
    if (jumpTarget >= 0) time += "  ...";
    DrawPair(play.mFontMenuBack, play.mFontMenu, time, 146.0f, 38.0f, kLeft);
    DrawPair(play.mFontMenuBack, play.mFontMenu, ViewerSpeedText(speedIndex), bar.w - 14.0f, 38.0f,
             kRight);

    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.PopTranslate();
}

void ReplayBarDraw()
{
    if (gViewerDriver) gViewerDriver->BarDraw();
}

bool ReplayBarTouchStart()
{
    return gViewerDriver && gViewerDriver->TouchStart();
}

bool ReplayBarTouchMove()
{
    ReplayViewer* v = gViewerDriver;
    // A touch that began on the bar stays the bar's wherever the finger goes. Moving only changes
    // the previewed position; the jump waits for ReplayBarTouchEnd.
    if (!v || !v->barTouched) return false;
    v->barShownUntil = Now() + kShowMs;
    if (v->scrubbing && gAppPtr)
        v->scrubPosition = v->PositionAt(static_cast<float>(gAppPtr->mTouchPoint.x));
    return true;
}

bool ReplayBarTouchEnd()
{
    ReplayViewer* v = gViewerDriver;
    if (!v || !v->barTouched) return false;
    v->barTouched = false;
    v->barShownUntil = Now() + kShowMs;
    if (v->scrubbing)
    {
        // Cleared before the jump, so that SeekBase stops answering with the scrub position.
        // Playback resumes even if it was paused before the scrub.
        v->scrubbing = false;
        v->paused = false;
        v->JumpTo(v->scrubPosition);
    }
    return true;
}
