// The browser screens: framed, closable panels that show a markup box.
//
//     Browser     a box on a slowly scrolling tiled backdrop, framed as a dialog panel with a
//                 title bar and a close button; the box gets the fonts "NORMAL" (the default),
//                 "DEFAULT", "SMALL", "LARGE", "TINY", the pictures "OK_BUTTON",
//                 "CANCEL_BUTTON", "karma", "trash" and the defines "#width", "#username",
//                 "#avatar_width", "#avatar_height"
//     PZBrowser   a Browser that answers link clicks with a sound and closes on "Cancel" (when it
//                 is its box's link listener)
//     MsgBrowser  a Browser shown as a message box centred on the page, without title or close
//                 button
//
//     Browser* b = new Browser;
//     b->mTitle = "NEWS"; b->mMarkup = "<CENTER>Hello<BR><LINK CMD=close>close</LINK>";
//     b->Resize(20, 20, 500, 300); parent->AddCPU(b);     // the framework runs Initialize
//
// MyMLBox is the box they hold: an animated waiting panel while it is pending, the custom items
// "_box", "_fix", "x:LABEL", "_cb" and "_xp:A:B", a scroll bar, text boxes in the box's colours
// (see InkColor), and a "close" link that closes the screen. The art comes from the Play, Tiles and
// FunDialog sheets; a sheet that is not loaded draws nothing.
#pragma once

#include "markup/zarn_mlbox.h"

class Browser;

class MyMLBox : public MLBox
{
public:
    void Kill() override;
    void DrawOver() override;
    void DrawPending() override;
    void DrawCustom(String name, MLImage* item) override;
    bool ClickLink(String link) override;
    void Changed() override;
    void Exe(Array<String>& params) override {}

    // Clears the box and shows the waiting panel with a message.
    void GoPending(String text);
    // The colour the box's own items are drawn in on white (a text field's text, the inside of
    // the experience bar): the box's background colour made opaque when it is a dark colour that
    // shows, else the browser's dark blue. A page without a BKGCOLOR has a transparent white
    // background, which would draw white on white.
    Color InkColor() const;

    String mPendingText;
    int mPendingStart = 0;
    Browser* mBrowser = nullptr;
};

class Browser : public CPU
{
public:
    Browser();
    ~Browser() override;
    void Initialize() override;
    void Update() override;
    void Draw() override;
    void Notify(void* sender) override;
    void DrawOverlay() override;
    void Back() override;
    void TouchStart(int x, int y) override;

    // The box and the close button are members: the destructor takes them out of the child
    // list before the screen's other children are deleted.
    MyMLBox mBox;
    String mMarkup;
    String mTitle;
    float mScroll = 0.0f;
    Button mCloseButton;
    bool mCloseOnTouch = false;
    bool mShowCloseButton = true;
};

class PZBrowser : public Browser
{
public:
    void Notify(void* sender) override;
};

class MsgBrowser : public Browser
{
public:
    void Initialize() override;
    void Draw() override;
    void DrawOverlay() override {}

    String mMessage;
};

// The header a Browser without markup formats: dark blue page, side margins of 20.
extern char const* const kBrowserPendingHeader;
