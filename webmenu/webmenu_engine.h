// The page's engine as the program sees it: a host of the menu page (webmenu_host.h) that also
// hands out the page's pixels and takes its input.
//
// The engine, WebKitGTK 4.1 (page_engine/webmenu_gtk.h), lives in a module of its own,
// "libbrindlemark_page.so" in the package folder, which LoadPageEngine loads the first time the
// page is opened. A run that never shows the page (every headless tool mode, a QJT_HIDDEN run)
// thus never loads WebKitGTK, GTK or the libraries under them: loading those alone costs a start
// of the program some 70 ms of CPU time. The module takes everything else it needs from the
// program itself (the program exports its symbols).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "webmenu/webmenu_host.h"

// A rectangle of the page, in page pixels.
struct PageRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class PageEngine : public WebMenuHost
{
public:
    struct Options
    {
        int width = 736;
        int height = 414;
        // The page's files; empty: WebMenuFilesFolder().
        std::string folder;
        // The page's address; empty: WebMenuPageAddress().
        std::string address;
        // Opens a refused http(s) link the user clicked; empty: OpenURL.
        std::function<void(std::string const&)> openExternally;
        // The game's window (an X11 window id) that the page's own dialogs (the file chooser of
        // a file input) belong to: kept above it, centred on it, and modal; 0: none.
        unsigned long parentWindow = 0;
    };

    // The page's size in pixels.
    virtual void Resize(int width, int height) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The page's pixels as straight (not premultiplied) RGBA, rows from the top; false while
    // there are none. serial changes whenever the page painted since the last call.
    virtual bool Pixels(std::vector<uint8_t>& rgba, uint64_t* serial = nullptr) = 0;
    virtual uint64_t PaintSerial() const = 0;

    // What the page painted since the last call: the rectangle and its pixels (straight RGBA,
    // rows of rect.width pixels from the top). The first answer after the page is shown or
    // resized is the whole page, and it waits until the page has painted since it was shown
    // (or a moment has passed without a paint), so a picture from before is never handed out.
    // False, with rect and rgba unchanged, while the page is hidden or nothing new was painted.
    virtual bool TakePainted(PageRect& rect, std::vector<uint8_t>& rgba) = 0;
    // Whether TakePainted would answer now.
    virtual bool HasPainted() const = 0;
    // Waits up to ms milliseconds for the engine's work (the web process's messages and
    // pictures, the engine's timers), running what arrives as it arrives, and ends early once
    // the page painted (PaintSerial changed). False at once when there is nothing to wait on
    // (the page is not open): the caller sleeps then.
    virtual bool Wait(int ms) = 0;

    // Input in page pixels. Buttons: 1 left, 2 middle, 3 right. The page sees the buttons held
    // as a browser shows them: a move while a button is down is a drag with that button.
    virtual void MouseMove(int x, int y) = 0;
    virtual void MouseButton(int x, int y, int button, bool down) = 0;
    // One wheel step at a point, up for dy > 0, with GDK modifier flags held (Control zooms).
    virtual void Scroll(int x, int y, int dy, unsigned modifiers = 0) = 0;
    // A key by its GDK key value (GDK_KEY_Return, ...; a Latin-1 character's is its code), with
    // GDK modifier flags held (GDK_CONTROL_MASK, ...); a key with Control types nothing.
    virtual void Key(unsigned keyval, bool down, unsigned modifiers = 0) = 0;
    // Text as the window's text input committed it, any characters at all, in one piece: the
    // page's vzdText(text) takes it when it has one, else it goes into the focused text field.
    // It reaches the page after every key sent before it.
    virtual void Text(std::string const& utf8) = 0;
};

// A new engine from the module, or null (with the reason on the console) when the module cannot
// be loaded or its engine cannot run here (no display to talk to). The module stays loaded.
PageEngine* LoadPageEngine(PageEngine::Options const& options);

// The module's one entry point: a new engine, or null when it cannot run here.
extern "C" PageEngine* BrindlemarkNewPageEngine(PageEngine::Options const* options);
using NewPageEngineFunction = PageEngine* (*)(PageEngine::Options const*);
