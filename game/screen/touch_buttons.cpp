/*
 * Turns touches into the pressed state of a set of rectangular buttons, which game code polls by
 * id. MouseDown, MouseMove and MouseUp write that state, keyed by the App's current touch id, and
 * IsPressed reads it, clearing a one-shot press as it does. Hits go to the first enabled button in
 * the order of adding, so that order decides where grown hit rectangles overlap. Times are
 * application update counts, compared with lockUntil to space out slide presses. The slidOver list
 * points at the same objects as buttons and owns nothing.
 */
#include "game/screen/touch_buttons.h"

#include "app/zarn_app.h"
#include "engine/zarn_appclock.h"

namespace
{

int CurrentTouch()
{
    return gAppPtr ? gAppPtr->mCurrentTouchID : 0;
}

ZarnPoint Centre(ZarnRect const& r)
{
    return ZarnPoint(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
}

ZarnPoint OffsetFromCentre(ZarnRect const& r, int x, int y)
{
    ZarnPoint c = Centre(r);
    return ZarnPoint(static_cast<float>(x) - c.x, static_cast<float>(y) - c.y);
}

}  // namespace

TouchButtons::~TouchButtons()
{
    for (int i = 0; i < buttons.GetCount(); i++) delete buttons[i];
}

ZarnRect TouchButtons::HitRect(ButtonStruct const& b)
{
    return ZarnRect(b.rect.x - 4.0f, b.rect.y - 7.0f, b.rect.w + 8.0f, b.rect.h + 14.0f);
}

void TouchButtons::AddButton(int id, ZarnRect rect, bool holds)
{
    ButtonStruct* b = new ButtonStruct;
    b->id = id;
    b->rect = rect;
    b->holds = holds;
    // Starting the lock 1000 updates in the past lets the first slide press a new button at once.
    b->lockUntil = AppUpdateCount() - 1000;
    buttons.Add(b);
}

void TouchButtons::MoveButton(int id, ZarnPoint centre)
{
    for (int i = 0; i < buttons.GetCount(); i++)
    {
        ButtonStruct* b = buttons[i];
        if (b->id != id) continue;
        b->rect.x = centre.x - b->rect.w / 2.0f;
        b->rect.y = centre.y - b->rect.h / 2.0f;
    }
}

void TouchButtons::EnableButton(int id, bool enable)
{
    for (int i = 0; i < buttons.GetCount(); i++)
        if (buttons[i]->id == id) buttons[i]->disabled = !enable;
}

TouchButtons::ButtonStruct* TouchButtons::FindFirst(int id)
{
    for (int i = 0; i < buttons.GetCount(); i++)
        if (buttons[i]->id == id) return buttons[i];
    return nullptr;
}

ZarnRect TouchButtons::GetButtonRect(int id)
{
    ButtonStruct* b = FindFirst(id);
    return b ? b->rect : ZarnRect(-9999.0f, -9999.0f, 0.0f, 0.0f);
}

bool TouchButtons::IsPressed(int id, ZarnPoint* offset)
{
    ButtonStruct* b = FindFirst(id);
    if (!b || !b->pressed) return false;
    // Copied before the release below; when the button is not pressed, the caller's point stays
    // untouched.
    if (offset) *offset = b->pressOffset;
    if (!b->holds) b->pressed = false;
    return true;
}

// With JUMP starting at x 412 and SHOOT ending at 408, the hit rectangles span 408 to 482 and 338
// to 412. A touch at 410 lies in both, and JUMP wins because it was added first, unless it is
// disabled.
TouchButtons::ButtonStruct* TouchButtons::FirstHit(int x, int y)
{
    for (int i = 0; i < buttons.GetCount(); i++)
    {
        ButtonStruct* b = buttons[i];
        if (!b->disabled && HitRect(*b).ContainsPoint(static_cast<float>(x), static_cast<float>(y)))
            return b;
    }
    return nullptr;
}

bool TouchButtons::MouseDown(int x, int y)
{
    ButtonStruct* b = FirstHit(x, y);
    if (b)
    {
        int now = AppUpdateCount();
        b->lockUntil = now;
        b->pressed = true;
        b->pressOffset = OffsetFromCentre(b->rect, x, y);
        b->touchId = CurrentTouch();
        // A tap sets the lock without checking it: pressed at update 100, the button refuses
        // slides until 115.
        if (!b->holds) b->lockUntil = now + 15;
    }
    slidOver = PointerList<ButtonStruct*>();
    return b != nullptr;
}

void TouchButtons::MouseMove(int x, int y)
{
    ButtonStruct* b = FirstHit(x, y);
    if (!b) return;
    if (b->touchId != CurrentTouch() && !b->holds && slidOver.Find(b) < 0)
    {
        int now = AppUpdateCount();
        if (now >= b->lockUntil)
        {
            b->pressed = true;
            b->lockUntil = now + 15;
        }
        // Without a touch id, MouseUp does not cancel the slide press, so it waits for IsPressed.
        // The button is listed even when the lock refused it, so resting on it does not press it
        // later.
        b->touchId = -1;
        slidOver.Add(b);
    }
    b->pressOffset = OffsetFromCentre(b->rect, x, y);
    for (int i = 0; i < slidOver.GetCount();)
    {
        // The index stays put after a removal because the next entry has moved into this place.
        if (!slidOver[i]->rect.ContainsPoint(static_cast<float>(x), static_cast<float>(y)))
            slidOver.Remove(i);
        else
            i++;
    }
}

void TouchButtons::MouseUp(int, int)
{
    int touch = CurrentTouch();
    for (int i = 0; i < buttons.GetCount(); i++)
    {
        ButtonStruct* b = buttons[i];
        // Matching by touch and not by position releases the button even when the finger lifts
        // elsewhere.
        if (b->touchId != touch) continue;
        b->touchId = -1;
        b->pressed = false;
        break;
    }
    slidOver = PointerList<ButtonStruct*>();
}

void TouchButtons::Reset()
{
    // A finger still down does not press a holding button again, since MouseMove only updates its
    // offset.
    for (int i = 0; i < buttons.GetCount(); i++) buttons[i]->pressed = false;
}

TouchButtons::ButtonStruct* TouchButtons::GetButton(int x, int y, bool)
{
    return FirstHit(x, y);
}

TouchButtons::ButtonStruct* TouchButtons::GetButtonFromHash(int touchId)
{
    for (int i = 0; i < buttons.GetCount(); i++)
    {
        if (buttons[i]->touchId != touchId) continue;
        buttons[i]->touchId = -1;
        return buttons[i];
    }
    return nullptr;
}

TouchButtons::ButtonStruct* TouchButtons::Search(int x, int y, bool nearest, bool wantPressed)
{
    ButtonStruct* best = nullptr;
    // This is 999 squared, compared with squared distances to avoid a root; a centre 999 or more
    // units away is not found.
    float bestDistance = 998001.0f;
    for (int i = 0; i < buttons.GetCount(); i++)
    {
        ButtonStruct* b = buttons[i];
        if (b->disabled || b->pressed != wantPressed) continue;
        if (b->rect.ContainsPoint(static_cast<float>(x), static_cast<float>(y))) return b;
        if (!nearest) continue;
        ZarnPoint d = OffsetFromCentre(b->rect, x, y);
        float squared = d.x * d.x + d.y * d.y;
        if (squared < bestDistance)
        {
            bestDistance = squared;
            best = b;
        }
    }
    return best;
}

TouchButtons::ButtonStruct* TouchButtons::GetPressedButton(int x, int y, bool nearest)
{
    return Search(x, y, nearest, true);
}

TouchButtons::ButtonStruct* TouchButtons::GetNotPressedButton(int x, int y, bool nearest)
{
    return Search(x, y, nearest, false);
}

void TouchButtons::Press(ButtonStruct* b, int x, int y)
{
    if (!b) return;
    int now = AppUpdateCount();
    // Unlike MouseDown, this respects the lock of a one-shot button.
    if (!b->holds && now < b->lockUntil) return;
    b->pressed = true;
    b->pressOffset = OffsetFromCentre(b->rect, x, y);
    b->touchId = CurrentTouch();
    if (!b->holds) b->lockUntil = now + 15;
}
