/*
 * Runs a widget application without a window and feeds it input by two routes. Touches, wheel and
 * back button go straight into the application's message dispatch, while keys are kept in a shared
 * set that an injector copies into the keyboard state when the input service polls. The
 * constructor installs process-wide state (the graphics pointer, the links, the injector) and the
 * destructor takes it down again, so one test does not leak into the next. The remaining functions
 * build sprites, a font and a dialog look in memory.
 */
#include "ui/ui_test_support.h"

#include "app/zarn_input.h"
#include "platform/os_core.h"
#include "ui/zarn_dialogwidgets.h"

namespace uitest
{

namespace
{

// Reads messages until none is left and ignores their contents, so leftovers from an earlier test
// are not acted on.
void DrainMessages()
{
    OS_Core::OS_MessageData message;
    if (!OS_Core::GetFirstOSMessage(&message)) return;
    while (OS_Core::GetNextOSMessage(&message))
    {
    }
}

// Holds the scripted keys down after every keyboard poll.
class HeldKeysInjector : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override
    {
        // Only sets entries and never clears one, so keys found down by the poll itself stay down.
        // Codes index the array directly and must lie within it.
        for (int code : HeldKeys()) keys[code] = 1;
    }
};

HeldKeysInjector gHeldKeysInjector;

}  // namespace

// One set for the whole process, created on first use; that is why UIApp empties it at both ends
// of its life.
std::set<int>& HeldKeys()
{
    static std::set<int> held;
    return held;
}

// The graphics reference is bound before the link that forwards to it, and falls back to the
// recorder when no real one is given. Both links are installed before Resize and the first Step,
// which may already need them.
UIApp::UIApp(::Graphics* real) : graphics(real ? *real : rec.g), link(graphics)
{
    previous = gGraphicsPtr;
    gGraphicsPtr = &graphics;
    SetPlatformLink(&platform);
    SetGraphicsLink(&link);
    Resize(0, 0, 800, 600);
    DrainMessages();
    mCurrentTouchIDs.Reset();
    mIgnoreNextTouchEnd = false;
    HeldKeys().clear();
    mInputService.Go();
    mInputService.SetKeyInjectLink(&gHeldKeysInjector);
    // This count is static, so a test that ended in the middle of a grab would otherwise affect
    // this one.
    DialogJoystickButtonGrabber::gGrabbingCount = 0;
    Step();
}

UIApp::~UIApp()
{
    // The tree goes first, while the links still exist.
    delete mChildren;
    // Cleared so that nothing later in the teardown, the base destructor included, meets the
    // deleted tree.
    mChildren = nullptr;
    mInputService.SetKeyInjectLink(nullptr);
    mInputService.Stop();
    mBackgroundObjects.Free();
    DrainMessages();
    HeldKeys().clear();
    // The links point at members that die after this body, so they must be unset here. They become
    // null, while the graphics pointer returns to its earlier value.
    SetPlatformLink(nullptr);
    SetGraphicsLink(nullptr);
    gGraphicsPtr = previous;
    mIgnoreNextTouchEnd = false;
}

void UIApp::Step(int n)
{
    for (int i = 0; i < n; i++) ThrottleUpdate();
}

// Moves the pointer to the spot before pressing, as a real pointer would arrive there first.
void UIApp::Press(int x, int y, int button)
{
    System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, button, nullptr);
    System_ProcessMessage(OS_Core::kTouchStart, -1, x, y, button, nullptr);
}

void UIApp::Move(int x, int y)
{
    System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, -1, nullptr);
}

void UIApp::Release(int x, int y, int button)
{
    System_ProcessMessage(OS_Core::kTouchEnd, -1, x, y, button, nullptr);
}

void UIApp::Wheel(int n)
{
    // The wheel amount travels in the argument that carries x for touches.
    System_ProcessMessage(OS_Core::kSpin, 0, n, 0, 0, nullptr);
}

void UIApp::BackKey()
{
    System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
}

// Changes only the set, so the widgets see the key at a later Step. Repeating a press or releasing
// a key that is not held has no effect.
void UIApp::Key(int code, bool down)
{
    if (down)
        HeldKeys().insert(code);
    else
        HeldKeys().erase(code);
}

void UIApp::DrawFrame()
{
    rec.core.Clear();
    Render();
    // Pushes out draws still waiting in the buffer, so that the log holds the complete frame.
    graphics.FlushDrawBuffer();
}

void MakeFont(Font& font)
{
    // Static, so the glyph outlives every font built from it.
    static Sprite glyph;
    MakeSprite(glyph, 40, 8, 10);
    for (int c = 33; c < 127; c++) font.ManualLoad(c, glyph, ZarnPoint(), 10.0f);
    // These code points take two, two, three and four bytes in UTF-8, so texts can exercise each
    // multi-byte length.
    for (int c : {0xE9, 0xFC, 0x20AC, 0x1F600}) font.ManualLoad(c, glyph, ZarnPoint(), 10.0f);
    // The space gets an advance but no sprite: "a b" measures 30 units and draws two glyphs.
    font.CreateCharacter(32)->mAdvance = 10.0f;
    font.mLineHeight = 12.0f;
}

void MakeSprite(Sprite& s, int texture, int w, int h)
{
    s.mLoaded = true;
    s.mTexture = texture;
    s.mWidth = w;
    s.mHeight = h;
    float hw = static_cast<float>(w) / 2.0f;
    float hh = static_cast<float>(h) / 2.0f;
    // The quad is centred on the origin, with corners in the order top left, top right, bottom
    // left, bottom right: a 96 by 96 sprite spans -48 to 48. The UVs below use the same order and
    // cover the whole texture.
    s.mQuad = QuadT<ZarnPoint>(ZarnPoint(-hw, -hh), ZarnPoint(hw, -hh), ZarnPoint(-hw, hh),
                               ZarnPoint(hw, hh));
    s.mUV = QuadT<ZarnPoint>(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    s.mQuadSize = ZarnPoint(static_cast<float>(w), static_cast<float>(h));
    s.mFrame = ZarnRect(-hw, -hh, static_cast<float>(w), static_cast<float>(h));
    s.mBounds = s.mFrame;
}

// Texture ids 1 to 15 are distinct and differ from the font glyph's 40, so a recorded draw can be
// traced to its sprite.
TestDialogBundle::TestDialogBundle()
{
    MakeSprite(mFrame, 1, 96, 96);
    MakeSprite(mNextArrow, 2, 32, 32);
    MakeSprite(mGroupBox, 3, 48, 48);
    MakeSprite(mRowLine, 4, 8, 4);
    MakeSprite(mKeyCap, 5, 64, 40);
    MakeSprite(mSliderKnob, 6, 64, 16);
    MakeSprite(mButtonFace, 7, 120, 40);
    MakeSprite(mBackArrow.Element(0), 8, 50, 50);
    MakeSprite(mBackArrow.Element(1), 9, 50, 50);
    MakeSprite(mCheckbox.Element(0), 10, 32, 32);
    MakeSprite(mCheckbox.Element(1), 11, 32, 32);
    MakeSprite(mDoneButton.Element(0), 12, 100, 44);
    MakeSprite(mDoneButton.Element(1), 13, 100, 44);
    MakeSprite(mSliderParts.Element(0), 14, 28, 28);
    MakeSprite(mSliderParts.Element(1), 15, 28, 28);
    mContentInsets = AABBRect(46.0f, 96.0f, -92.0f, -134.0f);
    mColor3 = Color(0.784314f, 1.0f, 0.784314f, 1.0f);
    mHeaderColor = Color(255.0f, 255.0f, 255.0f, 1.0f);
    mKeyTextOffset = ZarnPoint(0.0f, 1.0f);
    mFrameAllCorners = true;
    mMargin = ZarnPoint(10.0f, 10.0f);
    mSpacing = 14.0f;
    mDoneOffset = ZarnPoint(20.0f, 0.0f);
    mTitleOffset = ZarnPoint(0.0f, 5.0f);
    mBackOffset = ZarnPoint(20.0f, 5.0f);
}

}  // namespace uitest
