// DevConsole: reading the game log, the ring of lines, moving and resizing, drawing.
#include "ui/zarn_devconsole.h"

#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "app/zarn_services.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "ui/internal/zarn_ui_graphics.h"

// New game-log lines are copied into a ring of strings and drawn from the newest at the bottom
// upward. Update fetches them while the console is shown, and Log stores each one and asks for the
// window to be raised. Draw also works out mTextArea, which HitTest uses to let touches on the
// text fall through. TouchStart picks a drag mode that TouchMove applies to the window's corners.
// The rectangle is read back in Initialize and saved by the destructor. LogFormatted writes to the
// game log, not the ring, so its text arrives through Update.
DevConsole* gDevConsole = nullptr;

namespace
{

// A raise asked for while the application walks its children waits for the next update's
// background pass, outside the walk.
DevConsole* gPendingRaise = nullptr;

// The console is taken from gPendingRaise instead of the argument, so the destructor can cancel a
// queued raise by clearing that pointer. The parent is checked again because the console may have
// been removed in the meantime.
void RaisePending(void*)
{
    DevConsole* console = gPendingRaise;
    gPendingRaise = nullptr;
    if (!console || !gAppPtr || console->mParent != gAppPtr) return;
    gAppPtr->RemoveCPU(console);
    gAppPtr->AddCPU(console);
}

}  // namespace

DevConsole::DevConsole()
{
    gDevConsole = this;
    mTitle = "";
    mFooter = "";
    for (String& line : mLines) line = "";
}

DevConsole::~DevConsole()
{
    if (gAppPtr) gAppPtr->mSettingsStore.SetRect(String("DevConsole::Size"), ZarnRect(x, y, w, h));
    // Another console constructed later may own the global by now, so it is cleared only when it
    // still points here.
    if (gDevConsole == this) gDevConsole = nullptr;
    if (gPendingRaise == this) gPendingRaise = nullptr;
}

void DevConsole::RaiseToTop()
{
    App* app = gAppPtr;
    if (!app || mParent != app || !app->mChildren) return;
    CPUManager& children = *app->mChildren;
    // The last child is already on top, so the common case of logging line after line leaves the
    // list alone.
    if (children.GetCount() > 0 && children[children.GetCount() - 1] == this) return;
    if (children.GetCurrentObject())
    {
        // Moving a child while the list is walked would skip another child's update.
        if (!gPendingRaise) app->mBackgroundObjects.Add(new CallSoonObject(RaisePending, nullptr));
        // A set pointer also means that a pass is already queued: twenty lines logged during one
        // walk queue a single CallSoonObject.
        gPendingRaise = this;
        return;
    }
    app->RemoveCPU(this);
    app->AddCPU(this);
}

// mNextLine is the slot to write next, so once the ring is full it holds the oldest line. After
// slot 149 it returns to 0.
void DevConsole::Log(String text)
{
    mLines[mNextLine] = String(text.c());
    mNextLine = static_cast<int16_t>(mNextLine + 1 >= kLines ? 0 : mNextLine + 1);
    RaiseToTop();
}

// Only the texts are emptied. mLogRead stays where it was, so the cleared lines are not read again
// from the game log.
void DevConsole::Clear()
{
    for (String& line : mLines) line = "";
}

String DevConsole::Line(int back) const
{
    if (back < 0 || back >= kLines) return String("");
    // The remainder of a negative number is negative in C++, hence the added kLines. With
    // mNextLine at 2 and back at 3, -2 becomes slot 148.
    int slot = ((mNextLine - 1 - back) % kLines + kLines) % kLines;
    return mLines[slot];
}

void DevConsole::Initialize()
{
    App* app = gAppPtr;
    if (!app) return;
    float pw = static_cast<float>(app->Graphics().PageWidth()) - app->Graphics().ReservedMarginX();
    float ph = static_cast<float>(app->Graphics().PageHeight()) - app->Graphics().ReservedMarginY();
    ZarnRect page(0.0f, 0.0f, pw, ph);
    ZarnRect inner(5.0f, 5.0f, pw - 10.0f, ph - 10.0f);
    String key("DevConsole::Size");
    if (app->mSettingsStore.Exists(key))
    {
        ZarnRect r = app->mSettingsStore.GetRect(key, ZarnRect(0.0f, 0.0f, 0.0f, 0.0f));
        // A saved rectangle is used only if its origin lies in the inner area and its other
        // corners lie on the page. On an 800 by 600 page, one at x 700 with width 200 reaches 900,
        // so the default of 400 by 300 at (10, 10) is used.
        if (inner.ContainsPoint(r.x, r.y) && page.ContainsPoint(r.x + r.w, r.y) &&
            page.ContainsPoint(r.x, r.y + r.h) && page.ContainsPoint(r.x + r.w, r.y + r.h))
        {
            Resize(r.x, r.y, r.w, r.h);
            return;
        }
    }
    Resize(10.0f, 10.0f, pw / 2.0f, ph / 2.0f);
}

void DevConsole::Update()
{
    // The key is tested before the visibility check, otherwise a hidden console could not be
    // opened again.
    if (gInputPtr && gInputPtr->KeyPressed(kToggleKey)) Hide(IsVisible());
    // A hidden console reads nothing.
    if (!IsVisible()) return;
    std::vector<std::string> lines;
    // mLogRead goes in as the last line read and comes back advanced, so each call brings only
    // newer lines.
    mLogRead = GameLogRecent(mLogRead, lines);
    for (std::string const& line : lines) Log(FromStdString(line));
}

CPU* DevConsole::HitTest(float px, float py)
{
    if (!IsTouchable()) return nullptr;
    // The hit area reaches 5 units beyond the window so that the thin frame is easy to grab. It is
    // in the parent's coordinates, while mTextArea is relative to the window, hence the
    // subtraction below.
    ZarnRect grown(x - 5.0f, y - 5.0f, w + 10.0f, h + 10.0f);
    if (!grown.ContainsPoint(px, py)) return nullptr;
    ZarnRect text(mTextArea.x + 2.0f, mTextArea.y + 2.0f, mTextArea.w - 4.0f, mTextArea.h - 4.0f);
    if (text.ContainsPoint(px - x, py - y)) return nullptr;
    return this;
}

void DevConsole::TouchStart(int tx, int ty)
{
    mDragging = true;
    if (gAppPtr)
        mDragPoint = ZarnPoint(static_cast<float>(gAppPtr->mTouchStartPoint.x),
                               static_cast<float>(gAppPtr->mTouchStartPoint.y));
    float fx = static_cast<float>(tx);
    float fy = static_cast<float>(ty);
    // Corners are tested before the edges they share. In a 400 by 300 window, (395, 4) gives mode
    // 2, the top right corner, while (200, 4) gives 3, the top edge.
    if (fx < 10.0f && fy < 10.0f)
        mDragMode = 1;
    else if (fy < 10.0f && fx > w - 10.0f)
        mDragMode = 2;
    else if (fy < 10.0f)
        mDragMode = 3;
    else if (fx < 10.0f && fy > h - 10.0f)
        mDragMode = 4;
    else if (fx > w - 10.0f && fy > h - 10.0f)
        mDragMode = 5;
    else if (fx < 10.0f)
        mDragMode = 6;
    else if (fx > w - 10.0f)
        mDragMode = 7;
    else if (fy > h - 10.0f)
        mDragMode = 8;
    else
        mDragMode = 0;
}

void DevConsole::TouchMove(int tx, int ty)
{
    if (!mDragging || !gAppPtr) return;
    SetCursor(6);
    IPoint now = gAppPtr->mTouchPoint;
    // The step is counted from the previous move, because mDragPoint is renewed at the end.
    // Application coordinates are used since local ones would shift as the window moves.
    float dx = static_cast<float>(now.x - static_cast<int>(mDragPoint.x));
    float dy = static_cast<float>(now.y - static_cast<int>(mDragPoint.y));
    ZarnPoint a(x, y);
    ZarnPoint b(x + w, y + h);
    // Each mode shifts only the corner coordinates it grips: in mode 2 a step of (10, -5) makes
    // the window 10 wider and 5 taller while the bottom left corner stays put.
    switch (mDragMode)
    {
    case 0:
        a += ZarnPoint(dx, dy);
        b += ZarnPoint(dx, dy);
        break;
    case 1: a += ZarnPoint(dx, dy); break;
    case 2:
        a.y += dy;
        b.x += dx;
        break;
    case 3: a.y += dy; break;
    case 4:
        a.x += dx;
        b.y += dy;
        break;
    case 5: b += ZarnPoint(dx, dy); break;
    case 6: a.x += dx; break;
    case 7: b.x += dx; break;
    default: b.y += dy; break;
    }
    Resize(a, b);
    mDragPoint = ZarnPoint(static_cast<float>(now.x), static_cast<float>(now.y));
}

void DevConsole::TouchEnd(int tx, int ty)
{
    mDragging = false;
}

void DevConsole::Draw()
{
    Graphics* g = UIGraphics();
    if (!g) return;
    float t = mBorder;
    g->SetColor(0.0f, 0.0f, 0.0f, 0.5f);
    g->FillRect(0.0f, 0.0f, w, h);
    // The four strips lie outside the panel and meet without overlapping, since the
    // half-transparent white would look brighter where two covered each other.
    g->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    g->FillRect(-t, -t, w + t, t);
    g->FillRect(-t, 0.0f, t, h);
    g->FillRect(w, -t, t, h + t);
    g->FillRect(-t, h, w + 2.0f * t, t);
    if (!mLogFont)
    {
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    if (!mTitleFont) mTitleFont = mLogFont;
    float line = mTitleFont->mLineHeight;
    // With a line height of 16, a border of 1 and a height of 300, the text starts at 20 and is
    // 280 high. A footer later takes 19 off that.
    mTextArea = ZarnRect(0.0f, line + t + 3.0f, w, h - (line + t + 3.0f));
    g->FillRect(0.0f, t + line, w, 1.0f);
    if (mFooter.Len() > 0) g->FillRect(0.0f, h - 2.0f - (line + t), w, 1.0f);
    g->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    mTitleFont->Draw(Sprintf("%d", gAppPtr ? gAppPtr->mFrameRate : 0), 2.0f, line);
    if (mTitle.Len() > 0)
    {
        // The justification belongs to the font, which may be the same object as mLogFont, so it
        // is put back before the log lines are drawn.
        int saved = mTitleFont->mJustification;
        mTitleFont->mJustification = -1;
        mTitleFont->Draw(mTitle, w - 2.0f, line);
        mTitleFont->mJustification = saved;
    }
    if (mFooter.Len() > 0)
    {
        mTitleFont->Draw(mFooter, 2.0f, h - t);
        mTextArea.h -= line + t + 2.0f;
    }
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    g->PushClip();
    g->Clip(mTextArea);
    float top = mTextArea.y;
    float at = mTextArea.y + mTextArea.h - 2.0f;
    // The walk starts at the newest line and goes back through the ring, ending at mNextLine or
    // when the next baseline would be above the text area. Empty slots still take up a line of
    // height.
    int slot = mNextLine - 1 < 0 ? kLines - 1 : mNextLine - 1;
    while (slot != mNextLine && at >= top)
    {
        if (mLines[slot].Len() > 0) mLogFont->Draw(mLines[slot], mTextArea.x + 2.0f, at);
        at -= mLogFont->mLineHeight;
        slot = slot - 1 < 0 ? kLines - 1 : slot - 1;
    }
    g->PopClip();
}

// ---------------------------------------------------------------------------------------------

void LogFormatted(char const* format, String::FormatArgList args)
{
    // Without a console the text is not even formatted.
    if (!gDevConsole) return;
    String text;
    text.Format(format, args);
    LogLine(text.c());
}

void ClearLog()
{
    if (gDevConsole) gDevConsole->Clear();
}
