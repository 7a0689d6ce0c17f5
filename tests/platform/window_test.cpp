// The real window under an X server: start-up, resizing, fullscreen, the OpenGL context, and the
// event pump turning synthetic SDL events into OS messages. These tests run only in the CTest that
// wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere they are skipped, so
// they never open a window on a developer's desktop.
#include "platform/os_gl.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_core.h"
#include "platform/os_events.h"
#include "platform/os_gamepad.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"

namespace
{

// A copy of a queued OS message that owns its text, so tests can keep it after the queue's memory
// is freed. hasData tells a message with empty text from one whose data pointer was null.
struct Message
{
    int type, id, a, b, c;
    std::string data;
    bool hasData;
};

// Drains the queue, taking over (and freeing) every message's text.
std::vector<Message> Drain()
{
    // GetFirstOSMessage begins the walk and GetNextOSMessage continues it until one returns false.
    // Stopping early would leave messages for the next test to find.
    std::vector<Message> out;
    OS_Core::OS_MessageData m;
    for (bool more = OS_Core::GetFirstOSMessage(&m); more; more = OS_Core::GetNextOSMessage(&m))
    {
        Message copy{m.type, m.id, m.a, m.b, m.c, "", m.data != nullptr};
        if (m.data)
        {
            // Treats the data as a zero-terminated string and copies it before the delete. The
            // array form of delete is needed because the text is a char array that passes to
            // whoever takes the message.
            copy.data = static_cast<char*>(m.data);
            delete[] static_cast<char*>(m.data);
        }
        out.push_back(copy);
    }
    return out;
}

// The messages of the given types only (the window system may add its own in between).
std::vector<Message> Only(std::vector<Message> const& all, std::vector<int> const& types)
{
    // Keeps the order of the queue, which the tests rely on when they index the result. A type
    // listed twice would return its messages twice.
    std::vector<Message> out;
    for (Message const& m : all)
        for (int type : types)
            if (m.type == type) out.push_back(m);
    return out;
}

// Keeps what the user's input causes and leaves out moves, focus changes and system notes, which
// the X server may add at any time and which would upset exact counts.
std::vector<Message> Input(std::vector<Message> const& all)
{
    return Only(
        all, {OS_Core::kTouchMove, OS_Core::kTouchStart, OS_Core::kTouchEnd, OS_Core::kDroppedFile,
              OS_Core::kKeyDown, OS_Core::kKeyUp, OS_Core::kChar, OS_Core::kSpin, OS_Core::kBack});
}

// Read anew for each event, because several tests destroy the window and make another, which may
// have a different id.
Uint32 WindowID()
{
    return SDL_GetWindowID(OS_Core::gWindow);
}

// SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
// number on error. The assertion leaves only this function on failure; the calling test goes on.
// SDL copies the event, so the parameter may go out of scope.
void Push(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Builds a key event as SDL would deliver it: the pressed state follows from the type, and the
// keycode is looked up from the scancode in the current layout. A repeat is a further key-down
// with the repeat flag set, which is how the pump tells a held key from a new press.
SDL_Event KeyEvent(Uint32 type, int scancode, Uint16 mod = 0, bool repeat = false)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.windowID = WindowID();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event TextEvent(char const* text)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowID();
    // Copies at most 31 of the array's 32 bytes. The last byte stays zero from SDL_zero, so the
    // text is terminated even when it is cut.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

// The default source 0 stands for an ordinary mouse. Passing SDL_TOUCH_MOUSEID marks the event as
// one that SDL made from a touch.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.windowID = WindowID();
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Carries the absolute position and the relative motion separately, because the pump uses the
// first normally and the second in first-person mode.
SDL_Event MotionEvent(int x, int y, int xrel = 0, int yrel = 0, Uint32 which = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowID();
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

// The whole steps and the precise amount are given separately so that they can disagree: a fine
// wheel or touchpad can report 0.25 with a whole step of 0.
SDL_Event WheelEvent(int y, float preciseY, int x = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowID();
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.preciseX = float(x);
    e.wheel.preciseY = preciseY;
    return e;
}

// The meaning of data1 and data2 depends on the kind of window event: a position for a move, a
// size for a size change, unused for focus.
SDL_Event WindowEventOf(Uint8 sub, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowID();
    e.window.event = sub;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// The coordinates are fractions of the window from 0 to 1, not pixels, as in SDL's own finger
// events.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The page the tests set: half the window's 800 x 600, so that the graphics core's multipliers
// are 2 after the window reports its size.
constexpr int kTestPageWidth = 400;
constexpr int kTestPageHeight = 300;

// The pad log's lines written while fn runs: the pump hands every event to the pad log and sends
// the reopen query on joystick changes, both of which write lines.
std::vector<std::string> PadLogDuring(std::string const& folder, std::function<void()> const& fn)
{
    // The variable is set before the first reset so that the input core starts afresh with this
    // log. The second reset has to come before the file is read, as the log is still open until
    // then. Unsetting the variable keeps later tests from writing a log.
    std::string path = folder + "/pad.log";
    setenv("QJT_PADLOG", path.c_str(), 1);
    Input_Core::ResetForTesting();
    fn();
    Input_Core::ResetForTesting();  // closes the log
    unsetenv("QJT_PADLOG");
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts lines, not occurrences: a line that contains the text twice adds one.
int CountContaining(std::vector<std::string> const& lines, char const* text)
{
    int n = 0;
    for (std::string const& line : lines)
        if (line.find(text) != std::string::npos) n++;
    return n;
}

// All the tests share one window, because making one is slow and the window system answers late.
// SetUp and TearDown therefore put the page size, the flags, the fullscreen state and the
// resolution back. A test that shuts the core down has to start it again before it ends.
class WindowTest : public ::testing::Test
{
protected:
    // Without the test display no window is made, and each test is skipped in SetUp instead.
    static void SetUpTestSuite()
    {
        if (!HaveTestDisplay()) return;
        testhome::Enter();
        OS_Core::Startup();
        Settle();
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    // Lets the window system's own start-up events arrive and throws their messages away.
    static void Settle()
    {
        // Window-system events arrive some time after the call that caused them, so a single pump
        // could miss them. Five rounds with 10 ms between them give them time to come, and the
        // drain then discards what they queued.
        for (int i = 0; i < 5; ++i)
        {
            OS_Core::Pump();
            SDL_Delay(10);
        }
        Drain();
    }
    // Storing the page size does not recompute the graphics core's multipliers; they change when
    // WindowChanged is next called. The final Settle clears messages left from the test before, so
    // that the body starts with an empty queue.
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        ASSERT_NE(OS_Core::gWindow, nullptr);
        home = testhome::Enter();
        Graphics_Core::gPageWidth = kTestPageWidth;
        Graphics_Core::gPageHeight = kTestPageHeight;
        OS_Core::gBackButtonOverride = false;
        OS_Core::gFPSMouse = false;
        OS_Core::gWantShutdown = false;
        Settle();
    }
    // GoogleTest calls this for skipped tests too, which have no window, hence the checks of
    // gWindow. The page size is restored before WindowChanged so that the multipliers are worked
    // out from it: 800 pixels over a page of 800 gives 1 again.
    void TearDown() override
    {
        Graphics_Core::gPageWidth = 800;
        Graphics_Core::gPageHeight = 600;
        Graphics_Core::WindowChanged(OS_Core::gResolutionWidth, OS_Core::gResolutionHeight,
                                     OS_Core::gFullscreen);
        OS_Core::gBackButtonOverride = false;
        OS_Core::gFPSMouse = false;
        OS_Core::gWantShutdown = false;
        // Fullscreen is left first, so the resolution check that follows sees the size the window
        // has afterwards.
        if (OS_Core::gWindow && OS_Core::gFullscreen) OS_Core::ToggleFullscreen();
        // Without a window manager, leaving fullscreen keeps the desktop's size.
        if (OS_Core::gWindow &&
            (OS_Core::gResolutionWidth != 800 || OS_Core::gResolutionHeight != 600))
            OS_Core::SetResolution(800, 600, false);
        Settle();
    }
    // Pushes the events, pumps once and returns the messages queued.
    std::vector<Message> Run(std::vector<SDL_Event> const& events)
    {
        // All events are queued before the one pump, so they are handled in order in a single
        // pass, as when input piles up during a slow frame. Messages caused by the window system
        // may be among those returned, so callers filter them.
        for (SDL_Event const& e : events) Push(e);
        OS_Core::Pump();
        return Drain();
    }
    std::string home;
};

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, StartupMakesTheWindowAndItsCursors)
{
    OS_Core::Shutdown();
    OS_Core::SetAppVersion("1.0");
    OS_Core::SetCommandLine("-level 3");
    OS_Core::Startup();
    ASSERT_NE(OS_Core::gWindow, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(OS_Core::gWindow), "");
    EXPECT_STREQ(OS_Core::GetAppName(), "");
    EXPECT_STREQ(OS_Core::GetAppVersion(), "");
    EXPECT_STREQ(OS_Core::GetCommandLine(), "");

    // The package folder is the program's folder, ending in one '/'.
    char folder[2048];
    OS_Core::GetPackageFolder(folder);
    // SDL allocates this string for the caller, so it has to be given back with SDL_free once it
    // has been compared.
    char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::string(folder), std::string(base));
    SDL_free(base);
    std::string text = folder;
    // Fatal on an empty text, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '/');
    EXPECT_EQ(text.find("//"), std::string::npos);

    // The application's name becomes the title.
    OS_Core::SetAppName("Brindlemark");
    EXPECT_STREQ(SDL_GetWindowTitle(OS_Core::gWindow), "Brindlemark");
    OS_Core::SetWindowName("Level 3");
    EXPECT_STREQ(SDL_GetWindowTitle(OS_Core::gWindow), "Level 3");
    EXPECT_STREQ(OS_Core::GetAppName(), "Brindlemark");
    Settle();

    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(OS_Core::gWindow, &minW, &minH);
    EXPECT_EQ(minW, 569);
    EXPECT_EQ(minH, 320);
    Uint32 flags = SDL_GetWindowFlags(OS_Core::gWindow);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_HIDDEN);
    // SDL delivers typed characters only while text input is active, so without this no kChar
    // message would come from typing.
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE);
    // The window's X11 id, which the page's own dialogs are made to belong to.
    EXPECT_NE(OS_Core::NativeWindowId(), 0ul);

    int w = 0, h = 0;
    OS_Core::GetResolution(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    // Slot 5 is expected to stay without a cursor, so code that uses the table has to allow for a
    // null entry there.
    for (int slot = 0; slot < 9; ++slot)
    {
        if (slot == 5)
            EXPECT_EQ(OS_Core::gCursor[slot], nullptr);
        else
            EXPECT_NE(OS_Core::gCursor[slot], nullptr)
                << "slot " << slot << " driver " << SDL_GetCurrentVideoDriver() << " error "
                << SDL_GetError();
    }
}

TEST_F(WindowTest, ResolutionBeforeStartupOnlyStoresTheSize)
{
    // With no window, SetResolution has nothing to resize and queues no message, but the stored
    // size must be the one the next Startup uses.
    OS_Core::Shutdown();
    ASSERT_EQ(OS_Core::gWindow, nullptr);
    OS_Core::SetResolution(1024, 700, false);
    int w = 0, h = 0;
    OS_Core::GetResolution(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);
    EXPECT_TRUE(Drain().empty());

    OS_Core::Startup();
    ASSERT_NE(OS_Core::gWindow, nullptr);
    // Asks SDL for the real size in pixels, since GetResolution would only repeat the stored
    // numbers.
    SDL_GetWindowSizeInPixels(OS_Core::gWindow, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);

    // Back to the size the other tests expect.
    OS_Core::Shutdown();
    // Set while there is no window, so Startup makes the new one at 800 x 600 at once and no
    // resize is needed.
    OS_Core::SetResolution(800, 600, false);
    OS_Core::Startup();
    Settle();
}

TEST_F(WindowTest, HiddenWhenAskedByTheEnvironment)
{
    OS_Core::Shutdown();
    // The variable has to be present only while Startup runs. It is removed at once so that the
    // restart further down gives a visible window.
    setenv("QJT_HIDDEN", "1", 1);
    OS_Core::Startup();
    unsetenv("QJT_HIDDEN");
    ASSERT_NE(OS_Core::gWindow, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_HIDDEN);
    // SDL drops joystick events while the program has no focus, and a hidden window does not get
    // any. The hint lets pads work all the same.
    EXPECT_STREQ(SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"), "1");
    OS_Core::Shutdown();
    OS_Core::Startup();
    Settle();
    EXPECT_FALSE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_HIDDEN);
}

// ---------------------------------------------------------------------------------------------
// Size and fullscreen
// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, SetResolutionResizesAndNotifies)
{
    // The stored size, the window and the queued note are all checked without a pump in between,
    // so SetResolution itself has to do all three before it returns.
    OS_Core::SetResolution(900, 650, false);
    EXPECT_EQ(OS_Core::gResolutionWidth, 900);
    EXPECT_EQ(OS_Core::gResolutionHeight, 650);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(OS_Core::gWindow, &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 650);
    std::vector<Message> notes = Only(Drain(), {OS_Core::kSystemNotify});
    ASSERT_GE(notes.size(), 1u);
    EXPECT_TRUE(notes[0].hasData);
    EXPECT_EQ(notes[0].data, "SYSTEMNOTIFY_RESOLUTION");

    // A size beyond the display is cut to its usable bounds (the test server is 1280 x 1024).
    OS_Core::SetResolution(5000, 4000, false);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(OS_Core::gResolutionWidth, usable.w);
    EXPECT_LE(OS_Core::gResolutionHeight, usable.h);
    EXPECT_GT(OS_Core::gResolutionWidth, 800);

    OS_Core::SetResolution(800, 600, false);
    Settle();
}

TEST_F(WindowTest, SizeChangedEventReadsThePixelSize)
{
    // The window already has this size and SetUp has let it settle, so the single note can only
    // come from the event pushed here.
    std::vector<Message> got = Run({WindowEventOf(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600)});
    std::vector<Message> notes = Only(got, {OS_Core::kSystemNotify});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].data, "SYSTEMNOTIFY_RESOLUTION");
    EXPECT_EQ(OS_Core::gResolutionWidth, 800);
    EXPECT_EQ(OS_Core::gResolutionHeight, 600);
    EXPECT_FALSE(OS_Core::IsFullscreen());
    // The graphics core was told: its multipliers follow the window's pixels.
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 2.0f);
    // 600 pixels over the test page's 300 gives 2, the same ratio as 800 over 400 for the width.
    EXPECT_EQ(Graphics_Core::gTouchHeightMultiplier, 2.0f);
}

TEST_F(WindowTest, F11TogglesFullscreenOnceAndMakesNoKeyDown)
{
    // A toggle's result depends on the state before it, so the test insists on starting from a
    // window.
    ASSERT_FALSE(OS_Core::gFullscreen);
    std::vector<Message> got = Run({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11),
                                    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11, 0, true),
                                    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11, 0, true)});
    EXPECT_TRUE(OS_Core::gFullscreen);
    EXPECT_TRUE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(Only(got, {OS_Core::kKeyDown, OS_Core::kChar}).empty());
    EXPECT_TRUE(OS_Core::IsFullscreen());
    // The graphics core was told the fullscreen size.
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier,
              float(OS_Core::gResolutionWidth) / float(kTestPageWidth));
    EXPECT_FALSE(Only(got, {OS_Core::kSystemNotify}).empty());

    // Alt+Return toggles back; its repeat does nothing.
    got = Run({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
               KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RALT, true)});
    // If the repeat toggled as well, the two events would cancel out and the window would still be
    // fullscreen.
    EXPECT_FALSE(OS_Core::gFullscreen);
    EXPECT_FALSE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(Only(got, {OS_Core::kKeyDown}).empty());
    // The size after leaving fullscreen is reported later by the window system. The test compares
    // with the window's real size rather than 800 x 600, because the desktop's size may remain.
    Settle();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(OS_Core::gWindow, &w, &h);
    EXPECT_EQ(OS_Core::gResolutionWidth, w);
    EXPECT_EQ(OS_Core::gResolutionHeight, h);
}

// ---------------------------------------------------------------------------------------------
// Keys and text
// ---------------------------------------------------------------------------------------------

// A held key is one press for Return, Escape and Tab: their repeats would confirm, go back or
// open the map again on the screen the first press led to. The arrows and the page keys
// repeat for moving through a list.
TEST_F(WindowTest, HeldReturnEscapeAndTabActOnce)
{
    // Escape makes a kBack message only with this flag on. Without it the Escape case would count
    // none instead of one.
    OS_Core::gBackButtonOverride = true;
    struct Case
    {
        int scancode;
        size_t messages;  // for the press and two repeats
    };
    Case const cases[] = {{SDL_SCANCODE_RETURN, 1}, {SDL_SCANCODE_ESCAPE, 1},
                          {SDL_SCANCODE_TAB, 1},    {SDL_SCANCODE_DOWN, 3},
                          {SDL_SCANCODE_PAGEUP, 3}, {SDL_SCANCODE_LEFT, 3}};
    for (Case const& c : cases)
    {
        // One press and two repeats go in together. Keys that act once give one message, the
        // others three.
        std::vector<Message> got = Input(
            Run({KeyEvent(SDL_KEYDOWN, c.scancode), KeyEvent(SDL_KEYDOWN, c.scancode, 0, true),
                 KeyEvent(SDL_KEYDOWN, c.scancode, 0, true)}));
        EXPECT_EQ(got.size(), c.messages) << c.scancode;
        // Releases the key before the next case, so that no key counts as held across cases. The
        // messages are not needed.
        Run({KeyEvent(SDL_KEYUP, c.scancode)});
    }
    OS_Core::gBackButtonOverride = false;
}

// Presses waiting while the program was busy starting its next screen are dropped; their
// releases stay, so nothing is left down.
TEST_F(WindowTest, DroppingWaitingPressesKeepsTheReleases)
{
    // The typed character belongs to the waiting press and must go with it; only the release may
    // survive.
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    Push(TextEvent("a"));
    Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN));
    OS_Core::DropWaitingPresses();
    // Pumps without pushing anything, so what comes out is what DropWaitingPresses left in SDL's
    // queue.
    std::vector<Message> got = Input(Run({}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, OS_Core::kKeyUp);
    // Presses after it reach the program as ever.
    got = Input(Run({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN)}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, OS_Core::kKeyDown);
    Run({KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)});
}

TEST_F(WindowTest, KeyDownRules)
{
    struct Case
    {
        int scancode;
        Uint16 mod;
        bool back;
        std::vector<std::pair<int, int>> messages;  // type, a
    };
    // Return sends 13 and Backspace a character 8, while Tab, the arrows and the other moving keys
    // send their SDL scancodes, such as 79 for Right. Ctrl and the GUI key count alike: C and V
    // have codes of their own, and other letters add their character to kKeyControlLetter, upper
    // case with Shift. A plain letter sends nothing here because it arrives as text input.
    Case const cases[] = {
        {SDL_SCANCODE_RETURN, 0, false, {{OS_Core::kKeyDown, 13}}},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, false, {{OS_Core::kKeyDown, 13}}},
        {SDL_SCANCODE_BACKSPACE, 0, false, {{OS_Core::kChar, 8}}},
        {SDL_SCANCODE_TAB, 0, false, {{OS_Core::kKeyDown, 43}}},
        {SDL_SCANCODE_HOME, 0, false, {{OS_Core::kKeyDown, 74}}},
        {SDL_SCANCODE_PAGEUP, 0, false, {{OS_Core::kKeyDown, 75}}},
        {SDL_SCANCODE_DELETE, 0, false, {{OS_Core::kKeyDown, 76}}},
        {SDL_SCANCODE_END, 0, false, {{OS_Core::kKeyDown, 77}}},
        {SDL_SCANCODE_PAGEDOWN, 0, false, {{OS_Core::kKeyDown, 78}}},
        {SDL_SCANCODE_RIGHT, 0, false, {{OS_Core::kKeyDown, 79}}},
        {SDL_SCANCODE_LEFT, KMOD_SHIFT, false, {{OS_Core::kKeyDown, 80}}},
        {SDL_SCANCODE_DOWN, 0, false, {{OS_Core::kKeyDown, 81}}},
        {SDL_SCANCODE_UP, 0, false, {{OS_Core::kKeyDown, 82}}},
        {SDL_SCANCODE_C, KMOD_LCTRL, false, {{OS_Core::kKeyDown, 65538}}},
        {SDL_SCANCODE_C, KMOD_RGUI, false, {{OS_Core::kKeyDown, 65538}}},
        {SDL_SCANCODE_V, KMOD_RCTRL, false, {{OS_Core::kKeyDown, 65537}}},
        {SDL_SCANCODE_V, KMOD_LGUI, false, {{OS_Core::kKeyDown, 65537}}},
        {SDL_SCANCODE_C, 0, false, {}},
        {SDL_SCANCODE_A, 0, false, {}},
        // The other letters with Ctrl reach the page's shortcuts (undo, redo, save, select all).
        {SDL_SCANCODE_A,
         KMOD_LCTRL,
         false,
         {{OS_Core::kKeyDown, OS_Core::kKeyControlLetter + 'a'}}},
        {SDL_SCANCODE_Z,
         KMOD_LCTRL,
         false,
         {{OS_Core::kKeyDown, OS_Core::kKeyControlLetter + 'z'}}},
        {SDL_SCANCODE_Z,
         KMOD_LCTRL | KMOD_LSHIFT,
         false,
         {{OS_Core::kKeyDown, OS_Core::kKeyControlLetter + 'Z'}}},
        {SDL_SCANCODE_Y,
         KMOD_RCTRL,
         false,
         {{OS_Core::kKeyDown, OS_Core::kKeyControlLetter + 'y'}}},
        {SDL_SCANCODE_S, KMOD_LGUI, false, {{OS_Core::kKeyDown, OS_Core::kKeyControlLetter + 's'}}},
        {SDL_SCANCODE_1, KMOD_LCTRL, false, {}},
        {SDL_SCANCODE_ESCAPE, 0, false, {}},
        {SDL_SCANCODE_ESCAPE, 0, true, {{OS_Core::kBack, 0}}},
        {SDL_SCANCODE_SPACE, 0, false, {}},
        {SDL_SCANCODE_INSERT, 0, false, {}},
    };
    for (Case const& test : cases)
    {
        // Set for each case, since the same Escape press gives nothing with the flag off and kBack
        // with it on.
        OS_Core::gBackButtonOverride = test.back;
        std::vector<Message> got = Only(Run({KeyEvent(SDL_KEYDOWN, test.scancode, test.mod)}),
                                        {OS_Core::kKeyDown, OS_Core::kChar, OS_Core::kBack});
        // Fatal, because the loop below reads the expected list with the indexes of the received
        // one.
        ASSERT_EQ(got.size(), test.messages.size()) << "scancode " << test.scancode;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].type, test.messages[i].first) << "scancode " << test.scancode;
            EXPECT_EQ(got[i].a, test.messages[i].second) << "scancode " << test.scancode;
            EXPECT_FALSE(got[i].hasData);
        }
    }
}

TEST_F(WindowTest, EveryKeyReleaseSendsItsKeycode)
{
    // Releases are not filtered as presses are: F11 and Shift are reported too, and no press has
    // to come first. The number sent is the keycode, not the scancode that most of the special
    // keys send when pressed.
    std::vector<Message> got =
        Input(Run({KeyEvent(SDL_KEYUP, SDL_SCANCODE_A), KeyEvent(SDL_KEYUP, SDL_SCANCODE_F11),
                   KeyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT)}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, OS_Core::kKeyUp);
    EXPECT_EQ(got[0].a, SDLK_a);
    EXPECT_EQ(got[1].a, SDLK_F11);
    EXPECT_EQ(got[2].a, SDLK_LSHIFT);
}

TEST_F(WindowTest, TextInputQueuesOneCharPerCharacter)
{
    struct Case
    {
        char const* text;
        bool back;
        std::vector<int> chars;  // -1 stands for Back
    };
    // The pump decodes UTF-8 into one message per code point: C3 A9 gives (3 * 64) + 0x29 = 0xE9.
    // Invalid or incomplete sequences and control characters are dropped without losing valid
    // characters after them, while 127 passes. Literals such as "\xff" "a" are split because the
    // compiler would otherwise read the a as another hex digit.
    Case const cases[] = {
        {"a", false, {'a'}},
        {"ab", false, {'a', 'b'}},
        {" ~\x7f", false, {' ', '~', 127}},
        {"\xc3\xa9", false, {0xE9}},             // é, two bytes
        {"\xe2\x82\xac", false, {0x20AC}},       // €, three bytes
        {"\xf0\x9f\x98\x80", false, {0x1F600}},  // an emoji, four bytes
        {"x\xc3\xa9y\xe2\x82\xac", false, {'x', 0xE9, 'y', 0x20AC}},
        {"\t\n", false, {}},  // control characters
        {"\xff"
         "a\x80"
         "b",
         false,
         {'a', 'b'}},  // stray bytes are skipped
        {"\xc3"
         "a",
         false,
         {'a'}},                      // cut-off sequence
        {"\xc0\xaf", false, {}},      // overlong form
        {"\xed\xa0\x80", false, {}},  // surrogate
        {"\x1b", false, {}},
        {"\x1b"
         "q",
         true,
         {-1, 'q'}},
    };
    for (Case const& test : cases)
    {
        OS_Core::gBackButtonOverride = test.back;
        std::vector<Message> got = Input(Run({TextEvent(test.text)}));
        ASSERT_EQ(got.size(), test.chars.size()) << "text " << test.text;
        for (size_t i = 0; i < got.size(); ++i)
        {
            // An escape character inside the text becomes kBack when the override is on, and the
            // rest of the text still follows as characters.
            if (test.chars[i] == -1)
            {
                EXPECT_EQ(got[i].type, OS_Core::kBack);
                continue;
            }
            EXPECT_EQ(got[i].type, OS_Core::kChar);
            EXPECT_EQ(got[i].a, test.chars[i]);
        }
    }
}

TEST_F(WindowTest, LongestTextEventKeepsEveryCharacter)
{
    // 31 bytes fill SDL2's text array: ten three-byte characters and one letter.
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\xe2\x82\xac";
    // The letter is the 31st byte, right before the terminator, so it would be the first to go if
    // the copy or the decoder stopped one byte short.
    text += "z";
    std::vector<Message> got = Input(Run({TextEvent(text.c_str())}));
    ASSERT_EQ(got.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i].a, 0x20AC);
    EXPECT_EQ(got[10].a, 'z');
}

// ---------------------------------------------------------------------------------------------
// Mouse, wheel and fingers
// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, PressDragReleaseShareOneTouchId)
{
    // Each press of a main button takes the next id, so the ids are checked against the value
    // before the test rather than fixed numbers.
    int n = OS_Core::gTouchHash;
    std::vector<Message> got =
        Input(Run({ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), MotionEvent(15, 25),
                   MotionEvent(30, 40), ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41),
                   MotionEvent(50, 60)}));
    ASSERT_EQ(got.size(), 5u);
    int const types[] = {OS_Core::kTouchStart, OS_Core::kTouchMove, OS_Core::kTouchMove,
                         OS_Core::kTouchEnd, OS_Core::kTouchMove};
    // The expected positions equal the pushed ones, since SetUp stores the test page without
    // calling WindowChanged, so the factor of 2 is not in force here.
    int const xs[] = {10, 15, 30, 31, 50};
    int const ys[] = {20, 25, 40, 41, 60};
    // A press or release carries the SDL button number minus 2: left is 1 - 2 = -1, middle 0 and
    // right 1. Moves carry 0. The last move comes after the release and still has the id of the
    // finished press.
    int const cs[] = {-1, 0, 0, -1, 0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(got[i].type, types[i]) << i;
        EXPECT_EQ(got[i].id, n + 1) << i;
        EXPECT_EQ(got[i].a, xs[i]) << i;
        EXPECT_EQ(got[i].b, ys[i]) << i;
        EXPECT_EQ(got[i].c, cs[i]) << i;
    }
    EXPECT_FALSE(OS_Core::gXMouseButton[0]);

    // The next press, with the middle and then the right button.
    got = Input(Run({ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2),
                     ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2),
                     ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 4)}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, n + 2);
    EXPECT_EQ(got[0].c, 0);
    EXPECT_EQ(got[1].type, OS_Core::kTouchEnd);
    EXPECT_EQ(got[1].id, n + 2);
    EXPECT_EQ(got[2].id, n + 3);
    EXPECT_EQ(got[2].c, 1);
    // The state table is indexed by the SDL button number minus 1, so right, button 3, is entry 2.
    // The release below keeps the button from staying down for later tests.
    EXPECT_TRUE(OS_Core::gXMouseButton[2]);
    Run({ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4)});
    EXPECT_FALSE(OS_Core::gXMouseButton[2]);
}

TEST_F(WindowTest, ExtraButtonsAreStoredWithoutMessages)
{
    // The extra buttons change only the state table. As they start no touch, they must not use up
    // an id either.
    int n = OS_Core::gTouchHash;
    std::vector<Message> got = Input(Run({ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5),
                                          ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 5, 5)}));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(OS_Core::gXMouseButton[3]);
    EXPECT_TRUE(OS_Core::gXMouseButton[4]);
    EXPECT_EQ(OS_Core::gTouchHash, n);
    got = Input(Run({ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 5, 5),
                     ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 5, 5)}));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(OS_Core::gXMouseButton[3]);
    EXPECT_FALSE(OS_Core::gXMouseButton[4]);
}

TEST_F(WindowTest, MouseEventsMadeFromTouchesAreIgnored)
{
    // SDL also sends mouse events for touches. The pump already turns finger events into touches,
    // so taking these as well would report each touch twice.
    int n = OS_Core::gTouchHash;
    std::vector<Message> got =
        Input(Run({ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID),
                   MotionEvent(6, 6, 1, 1, SDL_TOUCH_MOUSEID),
                   ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 6, 6, SDL_TOUCH_MOUSEID)}));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(OS_Core::gTouchHash, n);
}

TEST_F(WindowTest, PositionsGoThroughThePageConversion)
{
    // The window reports 800 x 600 pixels over the test's page of 400 x 300: two pixels a unit.
    Graphics_Core::WindowChanged(800, 600, false);
    std::vector<Message> got = Input(Run({MotionEvent(101, 51)}));
    // 101 / 2 = 50.5 and 51 / 2 = 25.5; the fractions are cut off, giving 50 and 25.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].a, 50);
    EXPECT_EQ(got[0].b, 25);

    // First-person mode hands over the relative motion, unscaled.
    OS_Core::gFPSMouse = true;
    got = Input(Run({MotionEvent(101, 51, -7, 9)}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].a, -7);
    EXPECT_EQ(got[0].b, 9);
}

TEST_F(WindowTest, WheelSendsSpinSteps)
{
    // Only the direction counts: one step and three steps down give 20 and -20. An event without
    // vertical motion gives nothing, even with sideways motion, while the precise 0.25 still makes
    // a full 20 although its whole step is 0.
    std::vector<Message> got =
        Input(Run({WheelEvent(1, 1.0f), WheelEvent(-3, -3.0f), WheelEvent(0, 0.0f),
                   WheelEvent(0, 0.0f, 2), WheelEvent(0, 0.25f)}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, OS_Core::kSpin);
    EXPECT_EQ(got[0].a, 20);
    EXPECT_EQ(got[1].a, -20);
    EXPECT_EQ(got[2].a, 20);
}

TEST_F(WindowTest, FingersBecomeTouches)
{
    // The id is wider than 32 bits on purpose. A message holds an int, so only the low 32 bits
    // remain and 77 is expected on all three messages.
    SDL_FingerID finger = (SDL_FingerID(3) << 32) | 77;
    std::vector<Message> got = Input(Run({FingerEvent(SDL_FINGERDOWN, finger, 0.5f, 0.25f),
                                          FingerEvent(SDL_FINGERMOTION, finger, 0.75f, 0.5f),
                                          FingerEvent(SDL_FINGERUP, finger, 0.1f, 1.0f)}));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, OS_Core::kTouchStart);
    EXPECT_EQ(got[0].c, -1);
    int w = OS_Core::gResolutionWidth, h = OS_Core::gResolutionHeight;
    // Fractions are scaled by the window's size and cut to whole numbers: in a window of 800 x
    // 600, 0.5 and 0.25 become 400 and 150. A fraction of 1.0 gives the full height, one past the
    // last row of pixels, so receivers have to accept that value.
    EXPECT_EQ(got[0].a, int(float(w) * 0.5f));
    EXPECT_EQ(got[0].b, int(float(h) * 0.25f));
    EXPECT_EQ(got[1].type, OS_Core::kTouchMove);
    EXPECT_EQ(got[1].c, 0);
    EXPECT_EQ(got[1].a, int(float(w) * 0.75f));
    EXPECT_EQ(got[1].b, int(float(h) * 0.5f));
    EXPECT_EQ(got[2].type, OS_Core::kTouchEnd);
    EXPECT_EQ(got[2].c, -1);
    EXPECT_EQ(got[2].a, int(float(w) * 0.1f));
    EXPECT_EQ(got[2].b, h);
    for (Message const& m : got) EXPECT_EQ(m.id, 77);
}

// ---------------------------------------------------------------------------------------------
// Window, focus, quit, drops and pads
// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, WindowEventsBecomeMessages)
{
    std::vector<Message> got;
    // The events run inside the log capture, and got is filled by reference, so both the messages
    // and the log lines can be checked afterwards.
    std::vector<std::string> log = PadLogDuring(home, [&] {
        got = Run({WindowEventOf(SDL_WINDOWEVENT_MOVED, 10, 10),
                   WindowEventOf(SDL_WINDOWEVENT_FOCUS_LOST),
                   WindowEventOf(SDL_WINDOWEVENT_FOCUS_GAINED),
                   WindowEventOf(SDL_WINDOWEVENT_EXPOSED)});
    });
    std::vector<Message> mine =
        Only(got, {OS_Core::kWindowMoved, OS_Core::kMultitasking, OS_Core::kSystemNotify});
    // Four events make three messages: the exposure adds none of the filtered types. Losing the
    // focus gives kMultitasking with 0 and gaining it gives 1.
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[0].type, OS_Core::kWindowMoved);
    EXPECT_EQ(mine[1].type, OS_Core::kMultitasking);
    EXPECT_EQ(mine[1].a, 0);
    EXPECT_EQ(mine[2].type, OS_Core::kMultitasking);
    EXPECT_EQ(mine[2].a, 1);
    // Every event went past the pad log first.
    EXPECT_EQ(CountContaining(log, "EVENT WINDOW FOCUS_LOST"), 1);
    EXPECT_EQ(CountContaining(log, "EVENT WINDOW FOCUS_GAINED"), 1);
}

TEST_F(WindowTest, QuitOnlySetsTheFlag)
{
    EXPECT_FALSE(OS_Core::WantShutdown());
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    std::vector<Message> got = Input(Run({quit}));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(OS_Core::WantShutdown());

    // The flag stays set until someone clears it, so it is reset before the second way of asking
    // is tried.
    OS_Core::gWantShutdown = false;
    OS_Core::RequestShutdown();
    // RequestShutdown only queues the wish. The flag changes when the pump handles it, so a caller
    // that never pumps would not see it.
    EXPECT_FALSE(OS_Core::WantShutdown());
    OS_Core::Pump();
    EXPECT_TRUE(OS_Core::WantShutdown());
    Drain();
}

TEST_F(WindowTest, DroppedFileCarriesACopyOfThePath)
{
    std::string path = home + "/level one.txt";
    SDL_Event drop;
    SDL_zero(drop);
    drop.type = SDL_DROPFILE;
    // SDL passes the string of a drop event to its receiver, who frees it with SDL_free. A pushed
    // event therefore needs memory from SDL's own allocator, not a pointer into a std::string.
    drop.drop.file = SDL_strdup(path.c_str());
    drop.drop.windowID = WindowID();
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_DROPTEXT;
    text.drop.file = SDL_strdup("just text");
    std::vector<Message> got = Input(Run({drop, text}));
    // The dropped text makes no message, so one message remains for the two events. Its text is a
    // separate array, which Drain frees with delete[].
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, OS_Core::kDroppedFile);
    ASSERT_TRUE(got[0].hasData);
    EXPECT_EQ(got[0].data, path);
}

TEST_F(WindowTest, JoystickChangesAskForTheControllers)
{
    SDL_Event added;
    SDL_zero(added);
    added.type = SDL_JOYDEVICEADDED;
    // Copies the zeroed event and changes only its type.
    SDL_Event removed = added;
    removed.type = SDL_JOYDEVICEREMOVED;
    std::vector<std::string> log = PadLogDuring(home, [&] { Run({added, removed}); });
    // One line for each event: adding and removing a pad both make the pump ask for the
    // controllers again.
    EXPECT_EQ(CountContaining(log, "REHUPCONTROLLERS joysticks="), 2);
}

// ---------------------------------------------------------------------------------------------
// OpenGL
// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, OpenGLCoreContextDrawsAndSwaps)
{
    // Fatal, since the gl calls below need a current context and loaded entry points.
    ASSERT_TRUE(OS_Core::CreateGLContext());
    ASSERT_NE(OS_Core::GetGLContext(), nullptr);
    EXPECT_TRUE(OS_Core::GLEntryPointsLoaded());
    void* first = OS_Core::GetGLContext();
    EXPECT_TRUE(OS_Core::CreateGLContext());
    EXPECT_EQ(OS_Core::GetGLContext(), first);  // made once and kept

    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Puts the version into one number, so 3.2 becomes 32 and 4.1 becomes 41, and a higher major
    // version passes whatever its minor version is.
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    // A real draw: clear the back buffer and read it back.
    glViewport(0, 0, OS_Core::gResolutionWidth, OS_Core::gResolutionHeight);
    // Red and blue full with green at zero is a colour that an untouched black or white buffer
    // would not show.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, because the content of the back buffer is undefined afterwards. The
    // four bytes match one RGBA pixel.
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    OS_Core::SwapWindow();
    // The check before the swap has already read and cleared earlier errors, so an error here
    // would come from the swap.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
