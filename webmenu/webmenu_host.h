// The web menu host: the only code that touches the embedded web view.
//
// The menu page runs in a web view over the game window. The bridge and the game events reach
// it only through the seven WebMenu_* functions below (all on the main thread). They forward to
// the installed host: the WebKitGTK page engine (webmenu_engine.h) in the program, or the null
// host, the base class here, which shows no page at all: its queue is empty unless a test injects
// messages, calls and shows do nothing but keep track of visibility, and a snapshot delivers
// empty bytes later (at the next WebMenu_Pump), never inside the call that asked for it.
// Headless tests and QJT_HIDDEN runs use the null host.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class WebMenuHost
{
public:
    virtual ~WebMenuHost() = default;

    // Creates and loads the page once; later calls change nothing.
    virtual void Open();
    // Hides (false) or shows (true) the page; SDL text input goes on while the page is hidden.
    virtual void Show(bool show);
    // Evaluates fn + "(" + argument + ");0" in the page; with show, shows the page once the
    // evaluation has completed (also when it failed). Nothing before Open.
    virtual void Call(std::string const& fn, std::string const& argument, bool show);
    // Moves the oldest queued page message into out; false when none waits.
    virtual bool Poll(std::string& out);
    // A PNG picture of what the page shows, delivered later on the main thread (empty bytes
    // when no picture could be made). Nothing at all before Open.
    virtual void Snapshot(std::function<void(std::string const&)> done);
    // Runs the host's pending work (window-system events, finished calls and pictures); the
    // game loop calls it once per update. Never blocks.
    virtual void Pump();

    // Whether Open has run, and whether the page is shown.
    bool IsOpen() const { return mOpen; }
    bool IsVisible() const { return mVisible; }

    // Queues a page message as the page's script-message handler would (tests of the bridge,
    // and the real host's handler).
    void Queue(std::string message)
    {
        mMessages.push_back(std::move(message));
        mSpoken = true;
    }
    // Whether the page has sent a message since the host was made: its script runs and builds
    // its screens.
    bool HasSpoken() const { return mSpoken; }

protected:
    // Stops or starts SDL text input on the game window (the platform's, when a window exists).
    virtual void SetTextInput(bool on);

    bool mOpen = false;
    bool mVisible = false;
    bool mSpoken = false;
    std::deque<std::string> mMessages;
    // Completions waiting for the next Pump (the null host's snapshots).
    std::vector<std::function<void()>> mLater;
};

// The installed host, or the process's null host when none is installed.
WebMenuHost& WebMenuHostInstalled();
// Installs a host (nullptr puts the null host back); the caller keeps ownership.
void InstallWebMenuHost(WebMenuHost* host);

// The seven operations of the host, on the installed host.
void WebMenu_Open();
void WebMenu_Show(bool show);
void WebMenu_Call(std::string const& fn, std::string const& argument, bool show);
bool WebMenu_Poll(std::string* out);
void WebMenu_Snapshot(std::function<void(std::string const&)> done);
// Standard base64 with "=" padding and no line breaks.
std::string WebMenu_Base64Encode(std::string const& bytes);
// The decoded bytes; empty for text that is not strict base64 of the standard alphabet (any
// other character, blanks and line breaks included, or wrong padding).
std::string WebMenu_Base64Decode(std::string const& text);
// Runs the installed host's pending work; called from the game loop.
void WebMenu_Pump();
