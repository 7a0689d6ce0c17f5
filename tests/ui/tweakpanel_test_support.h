// A tweak panel with a plain look for the tests: it records its hooks, sets the style values,
// places each control's widget in its drawing hook (as a panel's look does) and draws flat
// rectangles and texts in a font.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_tweakpanel.h"

namespace uitest
{

// Turns the panel's callbacks into results a test can check: the hooks for defaults, changes,
// apply, done, rollout switches and group folds append entries to one shared log, while the
// drawing hooks paint through the private helpers. Those helpers fetch the current Graphics on
// each call and paint nothing without one, though widget placement still runs. Because the control
// widgets get their rectangles inside the drawing hooks, a test has to draw the panel before it
// aims touches at them. Control drawing uses coordinates relative to the control's own corner.
class LookPanel : public CPanel
{
public:
    explicit LookPanel(Font* font) : mFont(font) {}

    // The font given to the constructor reaches both the panel and the text box template here; a
    // null font is passed on as null.
    void SetDefaults() override
    {
        calls.push_back("defaults");
        mControlSpacing = 4.0f;
        mGroupGap = 8.0f;
        mGroupBoxPad = 4.0f;
        mMargin = 10.0f;
        mPanelFont = mFont;
        mSliderTemplate.SetFlag(CPU::kVisible, true);
        mSliderTemplate.SetFlag(CPU::kActive, true);
        mSliderTemplate.mColorMode = true;
        mSliderTemplate.mTrackColor = Color(0.35f, 0.35f, 0.4f, 1.0f);
        mSliderTemplate.mThumbColor = Color(0.95f, 0.75f, 0.2f, 1.0f);
        mSliderTemplate.mThumbPressedColor = Color(1.0f, 0.9f, 0.4f, 1.0f);
        mSliderTemplate.mThumb.Resize(0, 0, 14, 18);
        mTextBoxTemplate.mFont = mFont;
        mTextBoxTemplate.mBackgroundColor = Color(0.12f, 0.12f, 0.16f, 1.0f);
        mTextBoxTemplate.mTextColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        mTextBoxTemplate.mInsetX = 4;
        mTextBoxTemplate.mInsetY = 3;
    }
    void ControlChanged(CPanelControl* c) override { calls.push_back("changed " + Name(c)); }
    void ApplyChanges() override { calls.push_back("apply"); }
    void PressedDoneButton() override { calls.push_back("done"); }
    // Logs the title of the rollout being entered, or "null" when there is none; the one being
    // left plays no part in the entry.
    void SwitchToRollout(CPanelRollout* to, CPanelRollout* from) override
    {
        calls.push_back("switch " + std::string(to ? to->mTitle.c() : "null"));
    }
    // Both kinds of button get the same place, 4 units inside the right edge: on a panel 300 wide
    // the button spans x 266 to 296.
    void RepositionButton(Button* button, int back) override
    {
        button->Resize(w - 34.0f, 2.0f, 30.0f, 26.0f);
    }
    void ExpandedGroup(CPanelGroup* group) override
    {
        calls.push_back("fold " + std::string(group->mName.c()));
    }

    // --- The look ---
    void DrawPanelName(String name) override { Text(name, w / 2.0f, 20.0f, 0, Color(1, 1, 1, 1)); }
    void DrawPanelButton(int back, Button* b) override
    {
        Fill(ZarnRect(b->x, b->y, b->w, b->h), Color(0.6f, 0.2f, 0.2f, 1.0f));
        Text(String(back ? "<" : "X"), b->x + b->w / 2.0f,
             b->y + b->h / 2.0f + (mFont ? mFont->mTopOffset / 2.0f : 0.0f), 0, Color(1, 1, 1, 1));
    }
    // Paint order matters: the highlight goes over the box fill, and the name comes last, 2 units
    // above the box. A highlight without width counts as none.
    void DrawGroupBox(String name, ZarnRect box, ZarnRect highlight, CPanelGroup* group) override
    {
        Fill(box, Color(0.18f, 0.2f, 0.26f, 1.0f));
        if (highlight.w > 0.0f) Fill(highlight, Color(0.3f, 0.35f, 0.5f, 1.0f));
        if (name.Len() > 0) Text(name, box.x, box.y - 2.0f, 1, Color(0.6f, 0.85f, 1.0f, 1.0f));
    }
    void DrawControl_Border(ZarnRect r) override { Fill(r, Color(0.4f, 0.4f, 0.45f, 1.0f)); }
    void DrawControl_Static(CPanelControl* c) override { Label(c); }
    void DrawControl_Rollout(CPanelControl_Rollout* c) override
    {
        // The row button covers the whole control, so the entire row is its target.
        c->mRowButton.Resize(0, 0, c->w, c->h);
        Label(c);
        if (c->mSprite) c->mSprite->Center(c->w / 2.0f, c->h / 2.0f);
        Text(FromStdString(std::string(c->mText.c()) + " >"), c->w - 8.0f, Base(c), -1,
             Color(0.6f, 0.85f, 1.0f, 1.0f));
    }
    void DrawControl_Checkbox(CPanelControl_Checkbox* c) override { Box(c, c->mCheckBox); }
    void DrawControl_Radiobutton(CPanelControl_Radiobutton* c) override { Box(c, c->mCheckBox); }
    void DrawControl_Slider(CPanelControl_Slider* c) override
    {
        Label(c);
        // The track fills the right half less 8 units: a 300 by 40 control gets x 150, y 15, width
        // 142, height 10.
        c->mSlider.Resize(c->w / 2.0f, c->h / 2.0f - 5.0f, c->w / 2.0f - 8.0f, 10.0f);
        c->mSlider.mThumb.w = 14.0f;
        c->mSlider.mThumb.h = 18.0f;
        c->mSlider.SetValue();
        // Centres the 18 high thumb on the 10 high track, (10 - 18) / 2 = -4. It is set after
        // SetValue so that this value is the one that stays.
        c->mSlider.mThumb.y = -4.0f;
    }
    void DrawControl_Button(CPanelControl_Button* c) override
    {
        Fill(ZarnRect(4, 3, c->w - 8, c->h - 6), Color(0.25f, 0.45f, 0.3f, 1.0f));
        if (c->mSprite) c->mSprite->Center(c->w / 2.0f, c->h / 2.0f);
        Text(c->mName, c->w / 2.0f, Base(c), 0, Color(1, 1, 1, 1));
    }
    void DrawControl_Textbox(CPanelControl_Textbox* c) override
    {
        Label(c);
        c->mTextBox.Resize(c->w / 2.0f, 2.0f, c->w / 2.0f - 8.0f, c->h - 4.0f);
    }
    void DrawControl_Keygrabber(CPanelControl_Keygrabber* c) override
    {
        c->mRowButton.Resize(0, 0, c->w, c->h);
        Label(c);
        Fill(ZarnRect(c->w - 110.0f, 4.0f, 102.0f, c->h - 8.0f), Color(0.3f, 0.3f, 0.35f, 1.0f));
        // The box runs from w - 110 to w - 8, so its middle, where the text is centred, is w - 59.
        Text(c->mGrabbing ? String("PRESS A KEY") : c->mKeyName, c->w - 59.0f, Base(c), 0,
             Color(1, 1, 1, 1));
    }

    static std::string Name(CPanelControl* c) { return c ? c->mName.c() : "null"; }

    // Entries in call order, such as "apply" or "changed " plus a control name. The class only
    // appends, so entries pile up until a test clears them.
    std::vector<std::string> calls;
    // Borrowed, not owned: it must outlive the panel. When null, the look's own texts are skipped.
    Font* mFont;

private:
    // Baseline that centres text vertically: half the height plus half the font's top offset, so
    // height 40 and offset 10 give 25.
    float Base(CPanelControl* c) { return c->h / 2.0f + (mFont ? mFont->mTopOffset / 2.0f : 0.0f); }
    void Label(CPanelControl* c) { Text(c->mName, 8.0f, Base(c), 1, Color(1, 1, 1, 1)); }
    // Places the real check box before painting it, so the picture and the touch area agree. The
    // checked mark is inset by 4 on each side, 12 by 12 inside the 20 by 20 box.
    void Box(CPanelControl* c, CheckBox& box)
    {
        Label(c);
        box.Resize(c->w - 30.0f, c->h / 2.0f - 10.0f, 20.0f, 20.0f);
        Fill(ZarnRect(box.x, box.y, box.w, box.h), Color(0.8f, 0.8f, 0.85f, 1.0f));
        if (box.IsChecked())
            Fill(ZarnRect(box.x + 4, box.y + 4, box.w - 8, box.h - 8),
                 Color(0.2f, 0.7f, 0.3f, 1.0f));
    }
    void Fill(ZarnRect r, Color c)
    {
        Graphics* g = UIGraphics();
        if (!g) return;
        g->SetColor(c);
        g->FillRect(r);
        // Back to white, so this colour does not tint whatever is drawn next.
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Callers pass justification 0 with a middle x, 1 with a left edge and -1 with a right edge.
    // The font is shared, so its own justification is put back after the draw.
    void Text(String text, float x, float y, int justification, Color c)
    {
        Graphics* g = UIGraphics();
        if (!g || !mFont) return;
        g->SetColor(c);
        int saved = mFont->mJustification;
        mFont->mJustification = justification;
        mFont->Draw(StringUTF8(text), x, y);
        mFont->mJustification = saved;
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
};

}  // namespace uitest
