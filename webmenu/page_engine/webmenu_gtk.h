// The page engine on WebKitGTK 4.1 (built into the module that webmenu_engine.h loads): the page in
// a GtkOffscreenWindow with an RGBA visual and a transparent background, whose pixels (alpha
// included) the game uploads into a texture drawn over its own frame.
//
// - Files come from the "vzd" scheme (webmenu_scheme.h).
// - The page posts through window.webkit.messageHandlers.vzd.postMessage(text). The handler
//   itself lives in an isolated script world that only the top frame gets; a small script in
//   the top frame's page world relays the page's texts to it. So a frame of another document
//   (an iframe of any origin) has no way to post, and a message is queued only while the main
//   frame shows a "vzd://app" document; any other body than a string is dropped.
// - Navigation: every navigation away from "vzd:" is refused (about: and data: frames, which
//   load nothing from outside, excepted); a refused http(s) link the user clicked opens in the
//   desktop browser through the safe OpenURL. A main frame that ends up on another address
//   anyway is sent back to the page.
// - A crashed web process: the page is loaded again from its address.
// - No pop-up window of the engine's own opens (a select's list, a context menu): they would be
//   windows outside the game's picture; the page draws a select's list itself. A file input's
//   chooser is the desktop's file dialog: it belongs to the game's window (Options::parentWindow),
//   is modal for it and opens centred on it; the page takes no input while it is open.
// - Input: SDL's mouse, wheel and keys reach the page as synthesised GDK events, carrying the
//   buttons held (so a move with a button down is a drag); committed text goes in through a
//   script, all of it at once, since WebKit takes its key events one at a time, each after the
//   web process answered the one before (one or two a game update).
// - The GTK main context runs on the main thread: the game loop pumps it once per update (Pump,
//   never blocks) and rests on it between its turns (Wait), so that a message of the web
//   process is taken when it arrives. The web process paints the next picture only once its
//   last one was taken: taken at once, an animating page keeps its own frame rate.
//   A hidden page's window stays mapped: WebKit keeps painting what the page shows, so the page
//   shown again answers with the screen it has just built (a pause screen comes up as soon as
//   the page has painted it, with no window to map and no picture to build from nothing), and
//   never with a picture from before. While a level runs the page shows its empty screen,
//   which paints nothing.
// - The picture: the window's damage events gather the painted rectangle; only that part is
//   read from the window's surface and handed on (TakePainted).
//   WebKit lays each painted part over the picture it keeps, so a part that turned transparent
//   would keep what was there; once the document lost something while the game shows through
//   the page (a mutation observer in the handler's world tells) and its painting settled, the
//   view takes a size one pixel taller and back, which makes the engine paint the whole page
//   into a new picture. The page's empty screen while a level runs lets the game through too,
//   so the picture is made anew while the page is hidden and the pause screen comes up right.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webmenu/webmenu_engine.h"

struct _GdkWindow;
struct _GtkWidget;

class WebKitMenuHost : public PageEngine
{
public:
    explicit WebKitMenuHost(Options options);
    ~WebKitMenuHost() override;

    // Whether GTK can run here (a display to talk to).
    static bool Available();

    void Open() override;
    void Show(bool show) override;
    void Call(std::string const& fn, std::string const& argument, bool show) override;
    void Snapshot(std::function<void(std::string const&)> done) override;
    void Pump() override;

    // The page's keys and typed text come through the game's window (SDL), so SDL's text input
    // stays on also while the page is shown: without it no character would reach the page.
    void SetTextInput(bool on) override;

    void Resize(int width, int height) override;
    int Width() const override { return mOptions.width; }
    int Height() const override { return mOptions.height; }
    bool Pixels(std::vector<uint8_t>& rgba, uint64_t* serial = nullptr) override;
    uint64_t PaintSerial() const override { return mPaintSerial; }
    bool TakePainted(PageRect& rect, std::vector<uint8_t>& rgba) override;
    bool HasPainted() const override;
    bool Wait(int ms) override;
    void MouseMove(int x, int y) override;
    void MouseButton(int x, int y, int button, bool down) override;
    void Scroll(int x, int y, int dy, unsigned modifiers = 0) override;
    void Key(unsigned keyval, bool down, unsigned modifiers = 0) override;
    void Text(std::string const& utf8) override;

    // The main frame's address ("" before a load), whether the page finished loading, how many
    // navigations were refused, and ends the web process (tests of the crash reload).
    std::string Uri() const;
    bool Loaded() const { return mLoaded; }
    int Refused() const { return mRefused; }
    void CrashWebProcess();
    int Reloads() const { return mReloads; }
    // The file chooser while one is open (a GtkDialog), else null.
    _GtkWidget* FileChooser() const;

    struct Gtk;

private:
    Options mOptions;
    std::unique_ptr<Gtk> mGtk;
    bool mLoaded = false;
    int mRefused = 0;
    int mReloads = 0;
    uint64_t mPaintSerial = 0;
    // The part of the page painted since the last TakePainted (empty: width 0), whether the
    // next answer is the whole page (after a show or a resize), whether the page painted since
    // it was last shown, and when that was (g_get_monotonic_time, us).
    PageRect mDamage;
    bool mWholeNext = true;
    bool mPaintedSinceShow = false;
    int64_t mShownAt = 0;
    // When the page last painted (us), whether its document changed since its picture was last
    // made anew (since when, us), and the remaking under way: the step, since when (us).
    int64_t mLastPaintAt = 0;
    bool mRemakeDue = false;
    int64_t mRemakeDueAt = 0;
    int64_t mLastChangeAt = 0;
    enum class RemakeStep
    {
        kNone,
        kGrown,
        kBack
    };
    RemakeStep mRemakeStep = RemakeStep::kNone;
    int64_t mRemakeAt = 0;
    void RemakePictureWhenDue();
    // A step of the remaking answered ("grown:" or "back:" and the height the page was laid out
    // for), or the document changed ("").
    void RemakeStepDone(std::string const& what);
    // The page answers what once its next frame is painted.
    void AnswerAfterPaint(char const* what);
    // The remaking ended: the window's picture is taken whole next.
    void RemadeWhole();
    void SetWindowSize(int width, int height);

    // Copies a rectangle of the page's window (clipped to the page) into rgba as straight RGBA;
    // false when the window has no picture.
    bool CopyRect(PageRect& rect, std::vector<uint8_t>& rgba);
    std::string mAddress;
    // The mouse buttons held on the page (GDK_BUTTON1_MASK ...), as the page's events carry them.
    unsigned mButtons = 0;
    // Key presses sent to the current document (typed text waits until the page saw them).
    long long mKeysSent = 0;

    // The game's window as a GdkWindow (a new reference), or null without one.
    _GdkWindow* GameWindow() const;
    // Moves the open file chooser to the middle of the game's window, inside the screen; with
    // fit, first gives it about the game window's size.
    void PlaceChooser(bool fit);

    friend struct GtkCallbacks;
};
