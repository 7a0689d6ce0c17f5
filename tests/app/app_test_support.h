// Test helpers for the application framework: a headless application whose platform link runs on
// a scripted clock, a drawing link that records the calls made on it, and a CPU that logs its
// hooks.
#pragma once

#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_cpu.h"
#include "app/zarn_headless.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"

namespace apptest
{

// One shared record of what happened, in order.
std::vector<std::string>& Log();
void Note(std::string const& line);

// The shared headless platform (a clock that only moves when told, or slept on with
// sleepAdvances), recording the sleeps asked of it.
class FakePlatform : public HeadlessPlatform
{
public:
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        HeadlessPlatform::Sleep(ms);
    }
    std::vector<int> sleeps;
};

// A page of 800 by 600 units; records the drawing calls that matter to the tree.
class FakeGraphics : public HeadlessPage
{
public:
    FakeGraphics() : HeadlessPage(800, 600) {}
    void BeginRender() override { frames++; }
    void Translate(float x, float y) override
    {
        translate.x += x;
        translate.y += y;
    }
    void PushTranslate() override { stack.push_back(translate); }
    void PopTranslate() override
    {
        translate = stack.back();
        stack.pop_back();
    }
    ZarnPoint GetTranslate() override { return translate; }
    void SetTranslate(ZarnPoint p) override { translate = p; }
    ZarnPoint GetBaseTranslate() override { return base; }
    void SetBaseTranslate(ZarnPoint p) override { base = p; }
    void Multitasking(bool active) override { Note(active ? "gfx:active" : "gfx:inactive"); }

    int frames = 0;
    ZarnPoint translate;
    ZarnPoint base;
    std::vector<ZarnPoint> stack;
};

class FakeAudio : public AppAudioLink
{
public:
    void Pause(bool pause) override { paused = pause; }
    void Multitasking(bool active) override { Note(active ? "audio:active" : "audio:inactive"); }
    bool paused = false;
};

// Empties the OS message queue.
void DrainMessages();

// The application of a test, on the shared headless links with fakes that record: its page is
// 800 by 600.
class TestApp : public App
{
public:
    TestApp();
    ~TestApp() override;

    FakePlatform platform;
    FakeGraphics graphics;
    FakeAudio audio;
    HeadlessLinks links{800, 600};
};

// A CPU that logs its hooks as "<name>:<hook> x,y".
class LogCPU : public CPU
{
public:
    explicit LogCPU(std::string name, float x = 0, float y = 0, float w = 0, float h = 0);
    void Initialize() override { Note(name + ":init"); }
    void Update() override { Note(name + ":update"); }
    void Draw() override;
    void DrawOverlay() override { Note(name + ":overlay"); }
    void TouchStart(int x, int y) override { Point("touchstart", x, y); }
    void TouchMove(int x, int y) override { Point("touchmove", x, y); }
    void TouchEnd(int x, int y) override { Point("touchend", x, y); }
    void DragStart(int x, int y) override { Point("dragstart", x, y); }
    void Drag(int x, int y) override { Point("drag", x, y); }
    void DragEnd(int x, int y) override { Point("dragend", x, y); }
    void Spin(int n) override { Note(name + ":spin " + std::to_string(n)); }
    void KeyDown(int k) override { Note(name + ":keydown " + std::to_string(k)); }
    void KeyUp(int k) override { Note(name + ":keyup " + std::to_string(k)); }
    void Char(int c) override { Note(name + ":char " + std::to_string(c)); }
    void Enter() override { Note(name + ":enter"); }
    void Leave() override { Note(name + ":leave"); }
    void Back() override { Note(name + ":back"); }
    void Multitasking(bool active) override { Note(name + (active ? ":active" : ":inactive")); }
    void GotKeyboardFocus() override { Note(name + ":gotkeys"); }
    void LostKeyboardFocus() override { Note(name + ":lostkeys"); }
    void Notify(void* data) override { Note(name + ":notify"); }
    ~LogCPU() override;

    void Point(char const* hook, int x, int y);
    std::string name;
    bool* deleted = nullptr;
};

}  // namespace apptest
