// The web menu host on WebKitGTK 4.1: the page in a GtkOffscreenWindow with an RGBA visual and a
// transparent background, whose pixels (alpha included) the game uploads into a texture drawn
// over its own frame.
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
// - Input: SDL's mouse, wheel, keys and text reach the page as synthesised GDK events.
// - The GTK main context is pumped from the game loop on the main thread (Pump, never blocks).
//   While the page is hidden its window is unmapped, so WebKit does not paint it and the game
//   pays for the pump alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webmenu/webmenu_host.h"

class WebKitMenuHost : public WebMenuHost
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
    };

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

    // The page's size in pixels.
    void Resize(int width, int height);
    int Width() const { return mOptions.width; }
    int Height() const { return mOptions.height; }

    // The page's pixels as straight (not premultiplied) RGBA, rows from the top; false while
    // there are none. serial changes whenever the page painted since the last call.
    bool Pixels(std::vector<uint8_t>& rgba, uint64_t* serial = nullptr);
    uint64_t PaintSerial() const { return mPaintSerial; }

    // Input in page pixels. Buttons: 1 left, 2 middle, 3 right.
    void MouseMove(int x, int y);
    void MouseButton(int x, int y, int button, bool down);
    void Scroll(int x, int y, int dy);
    // A key by its GDK key value (GDK_KEY_Return, ...), with GDK modifier flags held
    // (GDK_CONTROL_MASK, ...); a key with Control types nothing.
    void Key(unsigned keyval, bool down, unsigned modifiers = 0);
    // Typed text, one key press and release per character.
    void Text(std::string const& utf8);

    // The main frame's address ("" before a load), whether the page finished loading, how many
    // navigations were refused, and ends the web process (tests of the crash reload).
    std::string Uri() const;
    bool Loaded() const { return mLoaded; }
    int Refused() const { return mRefused; }
    void CrashWebProcess();
    int Reloads() const { return mReloads; }

    struct Gtk;

private:
    Options mOptions;
    std::unique_ptr<Gtk> mGtk;
    bool mLoaded = false;
    int mRefused = 0;
    int mReloads = 0;
    uint64_t mPaintSerial = 0;
    std::string mAddress;

    friend struct GtkCallbacks;
};
