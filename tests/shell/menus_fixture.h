// Test helpers for the shell's menus: the application object on the recording graphics core
// with a 569 by 320 page, its input service running on the widget tests' scripted keyboard and
// the gamepad injection installed after it (as the program installs it at the end of its
// start-up), touches and the back button sent through the dispatch, and SDL2 virtual pads.
#pragma once

#include <gtest/gtest.h>

#include "app/zarn_input.h"
#include "engine/zarn_math.h"
#include "platform/gamepad_test_support.h"
#include "platform/os_core.h"
#include "shell/zarn_padinject.h"
#include "shell_fixture.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_dialogwidgets.h"

namespace menutest
{

// The scripted keys first, then the pad injection, as the real keyboard then the hook.
class ScriptedThenPads : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override
    {
        for (int code : uitest::HeldKeys()) keys[code] = 1;
        if (pads) InjectControllerKeys(keys);
    }
    bool pads = true;
};

class MenuTest : public ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        gMath.Go();
        padtest::StopPadLog();
        link = std::make_unique<uitest::ForwardGraphics>(recorded->g);
        app->SetPlatformLink(&platform);
        app->SetGraphicsLink(link.get());
        recorded->g.SetPageSize(569, 320);
        app->Resize(0, 0, 569, 320);
        Drain();
        app->mCurrentTouchIDs.Reset();
        app->mIgnoreNextTouchEnd = false;
        uitest::HeldKeys().clear();
        app->ResetPadControls();
        ResetControllerInjection();
        DialogJoystickButtonGrabber::gGrabbingCount = 0;
        app->mInputService.Go();
        app->mInputService.SetKeyInjectLink(&injector);
        Step();
    }
    void TearDown() override
    {
        delete app->mChildren;
        app->mChildren = nullptr;
        app->mInputService.SetKeyInjectLink(nullptr);
        app->mInputService.Stop();
        Drain();
        uitest::HeldKeys().clear();
        ResetControllerInjection();
        padtest::StopPadLog();
        app->SetPlatformLink(nullptr);
        app->SetGraphicsLink(nullptr);
        ShellAppTest::TearDown();
    }
    static void Drain()
    {
        OS_Core::OS_MessageData message;
        if (!OS_Core::GetFirstOSMessage(&message)) return;
        while (OS_Core::GetNextOSMessage(&message))
        {
        }
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; i++) app->ThrottleUpdate();
    }
    void Press(int x, int y, int button = -1)
    {
        app->System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, button, nullptr);
        app->System_ProcessMessage(OS_Core::kTouchStart, -1, x, y, button, nullptr);
    }
    void Move(int x, int y)
    {
        app->System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, -1, nullptr);
    }
    void Release(int x, int y, int button = -1)
    {
        app->System_ProcessMessage(OS_Core::kTouchEnd, -1, x, y, button, nullptr);
    }
    void Tap(int x, int y, int button = -1)
    {
        Press(x, y, button);
        Release(x, y, button);
    }
    void BackKey() { app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr); }
    void Key(int code, bool down)
    {
        if (down)
            uitest::HeldKeys().insert(code);
        else
            uitest::HeldKeys().erase(code);
    }
    // The key record the injection saw in the last update.
    char const* Keys() { return app->mInputService.keys[app->mInputService.current]; }
    // The application's last child, or null.
    CPU* Top()
    {
        if (!app->mChildren || app->mChildren->GetCount() == 0) return nullptr;
        return app->mChildren->GetCPU(app->mChildren->GetCount() - 1);
    }
    void DrawFrame()
    {
        recorded->core.Clear();
        app->Render();
        recorded->g.FlushDrawBuffer();
    }

    HeadlessPlatform platform;
    std::unique_ptr<uitest::ForwardGraphics> link;
    ScriptedThenPads injector;
};

// A virtual gamepad (SDL's controller layout) with its stick and buttons; a stick value is
// -1 to 1 (y positive downwards).
inline void SetStick(padtest::VirtualPad& pad, float x, float y)
{
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int>(x * 32767.0f));
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<int>(y * 32767.0f));
}

}  // namespace menutest
