// The one headless application set-up, shared by the tool modes that run without a display (the
// replay verifier, the solution player, the physics scenarios, the level player) and by the
// tests and benchmarks that run an application in-process:
//
//   HeadlessPlatform  no window: nothing to pump, a clock that moves only when told (or by the
//                     time slept, when sleepAdvances is set), a quit flag
//   HeadlessPage      a page of a fixed size on which nothing is drawn
//   HeadlessLinks     puts a platform, a drawing link and the null audio link on an application
//                     (its own, or the caller's where given), and takes them off again after the
//                     application's tree is deleted
//
// A tool mode's headless application also reads no keyboard and no pad (Input::SetPlatformInput):
// what its input service holds comes from its key injection alone.
#pragma once

#include <cstdint>

#include "app/zarn_app_links.h"

class App;

class HeadlessPlatform : public AppPlatformLink
{
public:
    void Pump() override { pumps++; }
    bool WantShutdown() override { return quit; }
    void RequestShutdown() override { quit = true; }
    void Sleep(int ms) override
    {
        if (sleepAdvances) now += static_cast<uint32_t>(ms);
    }
    uint32_t FrameTick() override { return now; }

    uint32_t now = 100000;
    bool quit = false;
    bool sleepAdvances = false;
    int pumps = 0;
};

class HeadlessPage : public AppGraphicsLink
{
public:
    HeadlessPage(int width, int height) : width(width), height(height) {}
    int PageWidth() override { return width; }
    int PageHeight() override { return height; }
    float ReservedMarginX() override { return marginX; }
    float ReservedMarginY() override { return marginY; }

    int width;
    int height;
    float marginX = 0.0f;
    float marginY = 0.0f;
};

class HeadlessLinks
{
public:
    // A page of width x height units.
    HeadlessLinks(int pageWidth, int pageHeight) : page(pageWidth, pageHeight) {}
    ~HeadlessLinks();
    HeadlessLinks(HeadlessLinks const&) = delete;
    HeadlessLinks& operator=(HeadlessLinks const&) = delete;

    // Installs the links on the application: the given platform and drawing links, or this
    // object's own where null, and the audio link given, else the null one. The schedule starts
    // at the platform's clock and the application covers the drawing link's page. With run set
    // the application runs headless itself, as the tool modes do: its loop runs one update per
    // turn from the first and draws nothing (App::mHeadless), and its input service reads no
    // platform input (Input::SetPlatformInput). Tests that drive the application step by step
    // leave both as they are.
    void Install(App& app, AppPlatformLink* platform = nullptr, AppGraphicsLink* graphics = nullptr,
                 AppAudioLink* audio = nullptr, bool run = false);
    // Deletes the application's tree and background objects while the links still exist, then
    // puts the application's base links back. Nothing when not installed.
    void Remove();

    HeadlessPlatform platform;
    HeadlessPage page;

private:
    App* mApp = nullptr;
    bool mRun = false;
};
