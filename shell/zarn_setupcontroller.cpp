// The pause menu's built-in settings menu.
#include "shell/zarn_setupcontroller.h"

#include <cmath>
#include <cstdint>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_touchedit.h"

int gCanDefault = 1;

// Indexed by the ControlGadget control numbers, so the order must stay that of kJoypad to
// kRocketUp. Entry 4, for example, puts rocket-up at (445, 216), 70 units above jump at (445,
// 286).
ZarnPoint const SetupController::kDefaultCentres[5] = {
    {97.5f, 285.0f}, {445.0f, 286.0f}, {375.0f, 286.0f}, {305.0f, 286.0f}, {445.0f, 216.0f}};

namespace
{

bool InRect(float x, float y, float rx, float ry, float rw, float rh)
{
    // The left and top edges count as inside, the right and bottom ones do not, so neighbouring
    // icons share no point: x = 141 belongs to the icon starting at 141, not to the one spanning
    // 41 to 141.
    return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

void SetupcontrollerPlaySelect(float pitch)
{
    if (gSounds) gSounds->mSndSelect.PlayPitched(pitch, 1.0f);
}

}  // namespace

SetupController::SetupController()
{
    mPressed = false;
    mDragging = false;
    mVerticalOffset = 0.0f;
    CheckDefaulty();
}

SetupController::~SetupController()
{
    // The sliders are members and die with this object, so the owner must not keep them as
    // children. The parent test covers a menu destroyed while level 1 is still open.
    if (mOwner)
    {
        if (mSoundSlider.mParent == mOwner) mOwner->RemoveCPU(&mSoundSlider);
        if (mMusicSlider.mParent == mOwner) mOwner->RemoveCPU(&mMusicSlider);
    }
}

void SetupController::Go()
{
    // The sum is unsigned and Notify casts it back, so it may wrap. With a tick of 5000 the limit
    // is 5100, and the first preview can sound at 5101.
    mSoundPreviewTime = static_cast<int>((gAppPtr ? gAppPtr->Tick() : 0u) + 100u);
    mMenuLevel = 0;
    if (gAudioPtr)
    {
        mSoundSlider.SetValue(gAudioPtr->GetSoundVolume());
        mMusicSlider.SetValue(gAudioPtr->GetMusicVolume());
    }
    // Both sliders can share one target because Notify tells them apart by the sender's address.
    mSoundSlider.mNotifyTarget = this;
    mMusicSlider.mNotifyTarget = this;
}

void SetupController::CheckDefaulty()
{
    gCanDefault = 0;
    for (int c = 0; c < 5; c++)
    {
        // Without an application object there are no positions, so nothing is compared and the
        // flag stays 0.
        ZarnPoint* p = ControlGadget::Position(c);
        if (!p) continue;
        float dx = p->x - kDefaultCentres[c].x;
        float dy = p->y - kDefaultCentres[c].y;
        // This is the straight-line distance: 0.3 off on both axes gives about 0.42 and still
        // counts as default, while 0.4 on both gives about 0.57 and does not.
        if (std::sqrt(dx * dx + dy * dy) > 0.5f) gCanDefault = 1;
    }
}

void SetupController::Notify(void* sender)
{
    if (sender == &mSoundSlider)
    {
        float value = mSoundSlider.ValueAt(mSoundSlider.mNormalized);
        if (gAudioPtr) gAudioPtr->SetSoundVolume(value);
        uint32_t now = gAppPtr ? gAppPtr->Tick() : 0;
        // Compared as a difference, so that the millisecond tick may wrap around.
        if (static_cast<int32_t>(now - static_cast<uint32_t>(mSoundPreviewTime)) > 0)
        {
            if (gSounds) gSounds->mSndLaser.Play(1.0f);
            // The next wait runs from this preview, not from the old limit: one played at 5130
            // holds back the next until after 5230. The volume itself is set at every
            // notification.
            mSoundPreviewTime = static_cast<int>(now + 100u);
        }
    }
    else if (sender == &mMusicSlider)
    {
        float value = mMusicSlider.ValueAt(mMusicSlider.mNormalized);
        if (gAudioPtr) gAudioPtr->SetMusicVolume(value);
    }
}

void SetupController::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !gBundle_Play) return;
    // The shift is undone at the end of Draw, so any early return belongs above this line.
    g->Translate(0.0f, mVerticalOffset);
    DrawMenuText(gBundle_Play->mFontMenuBack, gBundle_Play->mFontMenu, String("DONE"),
                 SafeArea().w / 2.0f, 212.0f, kJustifyCentre);
    if (mMenuLevel == 3) DrawMenuLevel3();
    g->Translate(0.0f, -mVerticalOffset);
}

// Relies on Draw having checked gBundle_Play and applied the vertical offset; it tests neither
// itself.
void SetupController::DrawMenuLevel3()
{
    Bundle_Play& play = *gBundle_Play;
    struct Line
    {
        char const* text;
        float x;
        float y;
        int justification;  // -1: the font's own
    };
    Line const lines[] = {
        {"ABOUT BRINDLEMARK", SafeArea().w / 2.0f, 10.0f, kJustifyCentre},
        {"BRINDLEMARK BY", 240.0f, 40.0f, kJustifyCentre},
        {"THE TINDREL CREW", 240.0f, 55.0f, kJustifyCentre},
        {"MUSIC BY", 50.0f, 80.0f, -1},
        {"THE TINDREL CREW", 50.0f, 95.0f, -1},
        {"SPECIAL THANKS TO", 430.0f, 80.0f, kJustifyRight},
        {"ZARNWORKS", 430.0f, 95.0f, kJustifyRight},
        {"CONTACT", 240.0f, 130.0f, kJustifyCentre},
        {"brindlemark@tindrel.example", 240.0f, 145.0f, kJustifyCentre},
    };
    // Draws every line in one font. A negative justification is replaced by that of the font
    // passed in, so the outline and the face each follow their own.
    auto pass = [&](Font& font) {
        for (Line const& line : lines)
            DrawFontText(font, String(line.text), line.x, line.y,
                         line.justification < 0 ? font.mJustification : line.justification);
    };
    // The whole outline pass comes first, so that no outline covers the white face of a
    // neighbouring line.
    SetMenuOutlineColor();
    pass(play.mFontMenuBack);
    SetMenuWhite();
    pass(play.mFontMenu);
}

void SetupController::MouseDown(int x, int y, int button)
{
    if (mMenuLevel > 4) return;
    float px = static_cast<float>(x);
    // Takes the drawing offset out again, so the rectangles below are in unshifted menu units.
    // With an offset of 28, a touch at y = 240 is tested as 212 and falls in the DONE band, 208 to
    // 276.
    float py = static_cast<float>(y - static_cast<int>(mVerticalOffset));
    bool done = InRect(px, py, 175.0f, 208.0f, 131.0f, 68.0f);
    switch (mMenuLevel)
    {
    case 0:
        if (done)
        {
            // After this call the branch uses no member of the menu, only the application. Keep it
            // so, since the owner may react by closing the menu.
            if (mOwner) mOwner->Notify(this);
            if (MyApp* app = ShellApp()) app->SaveGameData();
            return;
        }
        // The four icons stand side by side, each 100 units wide. The second one only plays the
        // sound and leaves the level at 0.
        if (InRect(px, py, 41.0f, 66.0f, 100.0f, 100.0f))
        {
            mMenuLevel = 1;
            // The sliders become children of the owner, not of this menu. Each way out of level 1
            // has to remove them again: DONE below, or the destructor.
            if (mOwner)
            {
                mOwner->AddCPU(&mSoundSlider);
                mOwner->AddCPU(&mMusicSlider);
            }
            SetupcontrollerPlaySelect(1.35f);
        }
        else if (InRect(px, py, 141.0f, 66.0f, 100.0f, 100.0f))
            SetupcontrollerPlaySelect(1.35f);
        else if (InRect(px, py, 241.0f, 66.0f, 100.0f, 100.0f))
        {
            mMenuLevel = 3;
            SetupcontrollerPlaySelect(1.35f);
        }
        else if (InRect(px, py, 341.0f, 66.0f, 100.0f, 100.0f))
        {
            mMenuLevel = 4;
            SetupcontrollerPlaySelect(1.35f);
        }
        break;
    case 1:
        if (done)
        {
            if (mOwner)
            {
                mOwner->RemoveCPU(&mSoundSlider);
                mOwner->RemoveCPU(&mMusicSlider);
            }
            mMenuLevel = 0;
            SetupcontrollerPlaySelect(1.0f);
        }
        break;
    case 3:
        if (done)
        {
            mMenuLevel = 0;
            SetupcontrollerPlaySelect(1.0f);
        }
        break;
    case 4:
        if (done)
        {
            mMenuLevel = 0;
            SetupcontrollerPlaySelect(1.0f);
        }
        else if (InRect(px, py, 65.0f, 73.0f, 93.0f, 94.0f))
        {
            // When the layout already matches its default, the touch does nothing and makes no
            // sound.
            if (gCanDefault != 0)
            {
                SetupcontrollerPlaySelect(1.6f);
                for (int c = 0; c < 5; c++)
                    if (ZarnPoint* p = ControlGadget::Position(c)) *p = kDefaultCentres[c];
                // Every control now sits on its default centre, so the flag can be cleared without
                // another CheckDefaulty.
                gCanDefault = 0;
            }
        }
        else if (InRect(px, py, 322.0f, 72.0f, 93.0f, 94.0f))
        {
            SetupcontrollerPlaySelect(1.6f);
            // No pointer is kept here: the editor is handed to the application and ends itself
            // through Kill when the player finishes.
            if (gAppPtr) gAppPtr->AddCPU(new ControlGadget);
        }
        break;
    default: break;
    }
}
