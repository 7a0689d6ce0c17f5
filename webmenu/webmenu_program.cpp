// The web menu in the running program.
#include "webmenu/webmenu_program.h"

// GDK's key values and modifier flags only (macros and enumerations, nothing that is linked):
// GDK itself is the page engine module's.
#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include "app/zarn_app.h"
#include "app/zarn_cpu.h"
#include "app/zarn_input.h"
#include "engine/zarn_gamelog.h"
#include "graphics/zarn_graphics.h"
#include "platform/os_events.h"
#include "platform/os_window.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_engine.h"
#include "webmenu/webmenu_overlay.h"
#include "webmenu/webmenu_scheme.h"

#include <unistd.h>
#include <string>

namespace
{
// The GDK key value of a key code the platform sends for a key the page needs beyond typed
// characters (Return as 13, the others as their SDL scancodes); 0 for none.
unsigned KeyvalOf(int scancode)
{
    switch (scancode)
    {
    case 13:
    case 40: return GDK_KEY_Return;
    case 41: return GDK_KEY_Escape;
    case 42: return GDK_KEY_BackSpace;
    case 43: return GDK_KEY_Tab;
    case 74: return GDK_KEY_Home;
    case 75: return GDK_KEY_Page_Up;
    case 76: return GDK_KEY_Delete;
    case 77: return GDK_KEY_End;
    case 78: return GDK_KEY_Page_Down;
    case 79: return GDK_KEY_Right;
    case 80: return GDK_KEY_Left;
    case 81: return GDK_KEY_Down;
    case 82: return GDK_KEY_Up;
    default: return 0;
    }
}

// The platform's codes for Ctrl (or the command key) with V, with C, and with another letter
// (kKeyControlLetter plus the letter, uppercase with Shift).
constexpr int kKeyPaste = 65537;
constexpr int kKeyCopy = 65538;

// The letter of a Ctrl+letter key code, or 0 for another code.
int ControlLetterOf(int key)
{
    if (key == kKeyPaste) return 'v';
    if (key == kKeyCopy) return 'c';
    int letter = key - OS_Core::kKeyControlLetter;
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

// The UTF-8 bytes of a character code (codes past U+10FFFF, and surrogates, give U+FFFD).
std::string Utf8Of(int c)
{
    unsigned u = static_cast<unsigned>(c);
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
    std::string out;
    if (u < 0x80)
        out += static_cast<char>(u);
    else if (u < 0x800)
        out += {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    else if (u < 0x10000)
        out += {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                static_cast<char>(0x80 | (u & 0x3F))};
    else
        out += {static_cast<char>(0xF0 | (u >> 18)), static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((u >> 6) & 0x3F)), static_cast<char>(0x80 | (u & 0x3F))};
    return out;
}

// SDL scancodes of the modifier keys, as the input service keeps them.
constexpr int kScanLeftControl = 224;
constexpr int kScanLeftShift = 225;
constexpr int kScanRightControl = 228;
constexpr int kScanRightShift = 229;

// The page's view: a CPU over the whole page.
class WebMenuView : public CPU
{
public:
    WebMenuView(PageEngine& host, bool startUp) : mHost(host), mOverlay(host), mPageSeen(!startUp)
    {
    }

    void Update() override
    {
        if (gGraphicsPtr)
        {
            PageView view = CurrentView();
            int w = view.pixelWidth, h = view.pixelHeight;
            if (w > 0 && h > 0 && (w != mHost.Width() || h != mHost.Height())) mHost.Resize(w, h);
            Size(view.width, view.height);
        }
        // The text typed this update goes in as one piece.
        SendText();
        mHost.Pump();
        // A run that draws no frames (fast mode) shows no picture: there the page counts as
        // shown once its script talks to the game.
        if (!mPageSeen && gAppPtr && gAppPtr->mFastMode && mHost.HasSpoken()) mPageSeen = true;
        // Touches reach the game while the page is hidden.
        if (mHost.IsVisible())
            mCPUFlags |= kTouchable;
        else
            mCPUFlags &= (uint16_t)~kTouchable;
        if (FrameUnchanged()) gAppPtr->HoldFrame();
    }
    void Draw() override
    {
        if (gGraphicsPtr)
        {
            PageView view = CurrentView();
            mOverlay.Draw(ZarnRect(0, 0, view.width, view.height));
            // A picture from before the page's script ran is its empty background.
            if (mOverlay.HasPicture() && mHost.HasSpoken()) mPageSeen = true;
        }
    }
    // At start-up, until the page has shown its first picture since its script began to talk to
    // the game, the window still shows the game's loading screen (or the control picker's
    // choice, or the page's empty background): the view stands for that screen.
    // Escape quits as it does there; every other press is taken and goes nowhere, since the player
    // cannot see the page that would act on it (a Return would open its level list unseen).
    bool Starting() const { return !mPageSeen && mHost.IsVisible(); }
    void TouchStart(int x, int y) override
    {
        mPressed = mHost.IsVisible() && !Starting();
        Mouse(x, y, 1);
    }
    void TouchMove(int x, int y) override { Mouse(x, y, 0); }
    void TouchEnd(int x, int y) override
    {
        mPressed = false;
        Mouse(x, y, -1);
    }
    // A press began on the shown page and has not ended.
    bool Pressed() const { return mPressed; }
    // The wheel, at the pointer, with Control (zoom in the editor) and Shift as held.
    void Spin(int n) override
    {
        if (!mHost.IsVisible() || Starting() || n == 0) return;
        unsigned modifiers = 0;
        if (gInputPtr &&
            (gInputPtr->KeyState(kScanLeftControl) || gInputPtr->KeyState(kScanRightControl)))
            modifiers |= GDK_CONTROL_MASK;
        if (gInputPtr &&
            (gInputPtr->KeyState(kScanLeftShift) || gInputPtr->KeyState(kScanRightShift)))
            modifiers |= GDK_SHIFT_MASK;
        mHost.Scroll(mPointerX, mPointerY, n, modifiers);
    }
    // Each key-down reaches the page as a whole press (a held key repeats its key-downs): the
    // platform's key-ups carry other codes than its key-downs.
    // Ctrl+letter reaches it as that key with the control modifier (the page's editor shortcuts,
    // select all, copy and paste in its text fields).
    void KeyDown(int key) override
    {
        if (!mHost.IsVisible() || Starting()) return;
        if (int letter = ControlLetterOf(key))
        {
            unsigned modifiers = GDK_CONTROL_MASK;
            if (letter >= 'A' && letter <= 'Z') modifiers |= GDK_SHIFT_MASK;
            // A Latin-1 character's GDK key value is its code.
            Tap(static_cast<unsigned>(letter), modifiers);
        }
        else if (unsigned k = KeyvalOf(key))
            Tap(k);
    }
    // Escape arrives as the back key.
    void Back() override
    {
        if (Starting())
        {
            if (gAppPtr) gAppPtr->Quit();
        }
        else if (mHost.IsVisible())
            Tap(GDK_KEY_Escape);
    }
    // Typed characters are the window's committed text input, whatever key made them (a
    // keyboard mapping's letters, an input method's words); they gather over the update and go
    // to the page together.
    void Char(int c) override
    {
        if (!mHost.IsVisible() || Starting()) return;
        // Backspace arrives as the character 8.
        if (c == 8) Tap(GDK_KEY_BackSpace);
        if (c < 32 || c == 127) return;
        mText += Utf8Of(c);
    }

private:
    // Whether the window's last frame still shows what a new one would: the page is in front of
    // everything, painted nothing new, and nothing under it moves (the menu, or a level the page
    // paused or won, whose world stands still).
    bool FrameUnchanged() const
    {
        App* app = gAppPtr;
        if (!app || !mHost.IsVisible() || mHost.HasPainted() || app->mIsolation) return false;
        if (gWebMenuState != MenuState::kMenu && gWebMenuState != MenuState::kPaused &&
            gWebMenuState != MenuState::kWonScreen)
            return false;
        int count = app->mChildren ? app->mChildren->GetCount() : 0;
        return count > 0 && app->mChildren->GetCPU(count - 1) == this;
    }

    // The page is shown where the application's own screens are: the page less its margins.
    static PageView CurrentView()
    {
        ZarnPoint margin = gGraphicsPtr->GetReservedMargins();
        return PageViewFor(gGraphicsPtr->GetResolutionWidth(), gGraphicsPtr->GetResolutionHeight(),
                           gGraphicsPtr->GetPageWidth(), gGraphicsPtr->GetPageHeight(), margin.x,
                           margin.y);
    }

    // A key goes after the text typed before it.
    void Tap(unsigned keyval, unsigned modifiers = 0)
    {
        SendText();
        mHost.Key(keyval, true, modifiers);
        mHost.Key(keyval, false, modifiers);
    }
    void SendText()
    {
        if (mText.empty()) return;
        if (mHost.IsVisible()) mHost.Text(mText);
        mText.clear();
    }
    void Mouse(int x, int y, int press)
    {
        if (!mHost.IsVisible() || Starting() || !gGraphicsPtr) return;
        PageView view = CurrentView();
        if (view.width <= 0.0f || view.height <= 0.0f) return;
        int px = static_cast<int>(static_cast<float>(x) * static_cast<float>(mHost.Width()) /
                                  view.width);
        int py = static_cast<int>(static_cast<float>(y) * static_cast<float>(mHost.Height()) /
                                  view.height);
        mPointerX = px;
        mPointerY = py;
        mHost.MouseMove(px, py);
        if (press)
            mHost.MouseButton(px, py, PageMouseButton(gAppPtr ? gAppPtr->mTouchButton : -1),
                              press > 0);
    }

    PageEngine& mHost;
    WebMenuOverlay mOverlay;
    std::string mText;
    bool mPressed = false;
    // The page has shown a picture since the view was made (or the view was not made at
    // start-up).
    bool mPageSeen = true;
    int mPointerX = 0;
    int mPointerY = 0;
};

// The page's view while it exists (hooked: null once the view is gone, as at the end of the
// program, when the application's screens are deleted before its background objects).
CPU* gPageView = nullptr;

// Runs before the application's pass over its children, each update: keeps the view in front
// of a running level and at the keyboard while the page is shown.
class PageInFront : public Object
{
public:
    explicit PageInFront(WebMenuHost& host) : mHost(host) {}
    void Update() override
    {
        if (!gPageView)
        {
            Kill();
            return;
        }
        bool shown = mHost.IsVisible();
        KeepPageInFront(*gPageView, shown, mShown);
        mShown = shown;
    }

private:
    WebMenuHost& mHost;
    bool mShown = false;
};

// The page's engine started while the game loads, until the view takes it over.
PageEngine* gPreparedHost = nullptr;

// The loop rests on the page's engine once it runs: the web process's messages are taken as
// they come (it paints its next picture only once the last one was taken), and a picture that
// came between two updates is drawn at once.
class RestOnThePage : public AppRestLink
{
public:
    void Rest(AppPlatformLink& platform, int ms) override
    {
        if (!mHost || !mHost->Wait(ms)) platform.Sleep(ms);
    }
    // Once per picture the shown page's view has not drawn yet.
    bool HasNewPicture() override
    {
        if (!mHost || !gPageView || !mHost->IsVisible() || !mHost->HasPainted()) return false;
        if (mHost->PaintSerial() == mDrawnSerial) return false;
        mDrawnSerial = mHost->PaintSerial();
        return true;
    }
    void RestOn(PageEngine* host) { mHost = host; }

private:
    PageEngine* mHost = nullptr;
    uint64_t mDrawnSerial = 0;
};
RestOnThePage gRestOnThePage;

void RestOnPageEngine(PageEngine* host)
{
    if (!gAppPtr || !host) return;
    gRestOnThePage.RestOn(host);
    gAppPtr->SetRestLink(&gRestOnThePage);
}

// Runs the prepared engine's pending work (the web process's start, the page's loading) each
// update until the page's view exists and does it.
class PreparedPagePump : public Object
{
public:
    void Update() override
    {
        if (!gPreparedHost || gPageView)
        {
            Kill();
            return;
        }
        gPreparedHost->Pump();
    }
};

PageEngine::Options PageOptions()
{
    PageEngine::Options options;
    if (gGraphicsPtr && gGraphicsPtr->GetResolutionWidth() > 0)
    {
        options.width = gGraphicsPtr->GetResolutionWidth();
        options.height = gGraphicsPtr->GetResolutionHeight();
    }
    options.parentWindow = OS_Core::NativeWindowId();
    return options;
}

// The shell's questions to the web menu.
class WebMenuShellLink : public ShellWebMenuLink
{
public:
    // On unless QJT_HIDDEN is set, and only when the menu page is installed: without its page
    // the game opens its own level list instead of an empty view.
    bool WebMenuOn() override { return ::WebMenuOn() && MenuPageInstalled(); }
    void PrepareWebMenu() override { PrepareWebMenuInProgram(); }
    void StartWebMenu() override { StartWebMenuInProgram(); }
    void WebMenuLeftLevel() override { ::WebMenuLeftLevel(); }
    // The settings dialog the page opened is done: closed, and the page shown again (the null
    // link would only close it and leave the page hidden).
    void WebMenuControlsDone() override { ::WebMenuControlsDone(); }
};
WebMenuShellLink gShellLink;
}  // namespace

bool PageViewHoldsTouch()
{
    App* app = gAppPtr;
    if (!app || !gPageView || app->mTouchesDown <= 0) return false;
    return static_cast<WebMenuView*>(gPageView)->Pressed();
}

bool PageViewStarting()
{
    return gPageView && !gPageView->IsKilled() && static_cast<WebMenuView*>(gPageView)->Starting();
}

int PageMouseButton(int touchButton)
{
    switch (touchButton)
    {
    case 0: return 2;
    case 1: return 3;
    default: return 1;
    }
}

CPU* NewPageView(PageEngine& host, bool startUp)
{
    return new WebMenuView(host, startUp);
}

void KeepPageInFront(CPU& view, bool shown, bool shownBefore)
{
    App* app = gAppPtr;
    if (!app) return;
    if (!shown)
    {
        if (app->mKeyboardFocus == &view) app->FocusKeyboard(nullptr);
        view.FocusBackButton(false);
        return;
    }
    // A view that is not (or no longer) one of the application's screens takes nothing.
    int at = -1;
    for (int i = 0; app->mChildren && i < app->mChildren->GetCount(); ++i)
        if (app->mChildren->GetCPU(i) == &view) at = i;
    if (at < 0 || view.IsKilled()) return;
    if (!shownBefore)
    {
        // One place up at a time, so the screens it passes keep their order among themselves.
        CPUManager& children = *app->mChildren;
        for (int i = at; i + 1 < children.GetCount(); ++i) children.Swap(i, i + 1);
    }
    if (!shownBefore) view.FocusBackButton(true);
    if (!shownBefore || !app->mKeyboardFocus) app->FocusKeyboard(&view);
}

bool MenuPageInstalled()
{
    std::string index = WebMenuFilesFolder() + "/index.html";
    return access(index.c_str(), R_OK) == 0;
}

void InstallWebMenuLinks()
{
    InstallShellWebMenuLink(&gShellLink);
}

void PrepareWebMenuInProgram()
{
    if (!WebMenuOn() || !MenuPageInstalled() || gPreparedHost || gWebMenuBridge || !gAppPtr) return;
    GameLog("Menu page: starting its engine");
    gPreparedHost = LoadPageEngine(PageOptions());
    if (!gPreparedHost) return;
    // The web process starts and the page loads while the game goes on loading.
    gPreparedHost->Open();
    RestOnPageEngine(gPreparedHost);
    gAppPtr->mBackgroundObjects.Add(new PreparedPagePump());
    GameLog("Menu page: engine started, the page is loading");
}

void StartWebMenuInProgram()
{
    if (!WebMenuOn() || gWebMenuBridge) return;
    // Made once for the rest of the process, like the view (while the game loaded, as a rule).
    PageEngine* host = gPreparedHost;
    gPreparedHost = nullptr;
    if (!host && gAppPtr) host = LoadPageEngine(PageOptions());
    if (host)
    {
        InstallWebMenuHost(host);
        RestOnPageEngine(host);
        CPU* view = NewPageView(*host, true);
        view->HookTo(&gPageView);
        gAppPtr->AddCPU(view);
        // It takes the keys from the loading screen at once: a press of the next update (an
        // Escape made while the loading ended) finds it there.
        view->FocusKeyboard(true);
        view->FocusBackButton(true);
        gAppPtr->mBackgroundObjects.Add(new PageInFront(*host));
    }
    StartWebMenu();
}
