// Button: the engine's clickable control.
//
// A Button tracks one pressed state, draws a sprite per state (normal, pressed, hover), plays a
// sound on hover, press and release, and reports to two listeners at once: an optional callback
// and the CPU's notify target. Before each report it stores the reason in the CPU's notify code
// (mNotifyEvent): 1 press, 2 release inside, 3 moved while pressed, 7 repeat (held repeating
// buttons), 9 drag handed over. It can click from the keyboard (BindToKeyboard) and can hand a
// touch that turns into a swipe to whatever lies beneath it (pass-through), which is how buttons
// inside scrolling boxes let the box scroll.
//
// Owners configure a Button by setting its public fields after construction. A Button without
// sprites is an invisible touch area whose owner draws the face. It keeps pointers into the
// sprite array it was given, so that array must outlive it.
//
// Main thread only.
#pragma once

#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "ui/zarn_xpointer.h"

class Sound;
class Sprite;

class Button : public CPU
{
public:
    // Notify codes.
    static constexpr int kNotifyPress = 1;
    static constexpr int kNotifyRelease = 2;
    static constexpr int kNotifyMove = 3;
    static constexpr int kNotifyRepeat = 7;
    static constexpr int kNotifyDrag = 9;

    // Key modes.
    static constexpr int kKeyNone = 0;
    static constexpr int kKeySingle = 1;
    static constexpr int kKeyDouble = 8;

    Button();
    ~Button() override;

    void Update() override;
    void Draw() override;
    String WhoAreYou() override { return String("BUTTON"); }
    void DragStart(int x, int y) override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;
    void Enter() override;
    void Leave() override;

    // Two sprites: normal and pressed; three or more: normal, pressed, hover; fewer than two:
    // no sprite changes. Then the Button becomes visible and takes the normal sprite's size.
    void SetSprites(Array<Sprite>& sprites);
    // Normal and pressed sprites (no hover sprite change), then as the array form.
    void SetSprites(Sprite& normal, Sprite& pressed);
    // Origin at the point, sized to element 0, the first form; with centre the point becomes
    // the Button's centre.
    void SetSprites(ZarnPoint at, Array<Sprite>& sprites, bool centre);
    // One key with up to two modifiers (-1 for none); nothing on a touch device. The Button is
    // updated from then on and hidden until SetSprites shows it again.
    void BindToKeyboard(int key, int modifier1, int modifier2);
    // Either of two keys with up to two modifiers.
    void BindToDoubleKeyboard(int keyA, int keyB, int modifier1, int modifier2);
    // Kind 3: 1 pressed, 2 hovered, else 0. Kind 2: 1 pressed, else 0. Other kinds: 0.
    int GetDrawState(int kind);

    bool IsPressed() const { return *mPressed; }
    // Stores the code and calls the callback and the notify target (unless mSkipNotify).
    void NotifyWith(int code);

    // While set, no Button calls its callback or notify target (codes and sounds still happen).
    static bool mSkipNotify;

    XPointer<bool> mPressed;
    bool mHover = false;
    bool mTouching = false;
    bool mNotifyOnRelease = true;
    bool mNotifyOnPress = false;
    bool mNotifyOnMove = false;
    bool mNotifyOnDrag = false;
    bool mDoubleTapPress = false;
    bool mReleaseAnywhere = false;
    Sound* mHoverSound = nullptr;
    Sound* mPressSound = nullptr;
    Sound* mReleaseSound = nullptr;
    Sprite* mNormalSprite = nullptr;
    Sprite* mPressedSprite = nullptr;
    Sprite* mHoverSprite = nullptr;
    float mDrawScale = 1.0f;
    bool mPassThroughH = false;
    bool mPassThroughV = false;
    float mPassThroughDistance;
    bool mIgnoreRealEnd = true;
    int mKeyMode = kKeyNone;
    int mKeys[4] = {-1, -1, -1, -1};
    std::function<void(Button*)> mCallback;

private:
    void PassThrough();
    // Visible, at the normal sprite's size (when it has one).
    void ShowSprites();
};
