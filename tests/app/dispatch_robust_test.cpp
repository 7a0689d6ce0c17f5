// Hostile OS message streams through the dispatch: any type, any coordinates and ids, touch ends
// without starts, CPUs killed and deleted while they hold touches and focus.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app_test_support.h"

namespace
{

// Replaces Reboot with a counter, so a request for one during the random run does not carry out a
// real restart.
class RobustApp : public apptest::TestApp
{
public:
    void Reboot() override { reboots++; }
    int reboots = 0;
};

// Gives each text message its own new[] block, terminator included, because the dispatch frees the
// text it is handed. A string literal must not be posted in its place.
char* HeapText(char const* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

TEST(DispatchRobustTest, RandomMessageStreamsKeepTheTreeAndFocusConsistent)
{
    testhome::Enter();
    RobustApp app;
    // The fixed seed repeats the same stream on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> type(0, 24);
    std::uniform_int_distribution<int> coord(-2000, 2000);
    std::uniform_int_distribution<int> id(-3, 6);
    std::uniform_int_distribution<int> button(-3, 3);
    for (int round = 0; round < 200; round++)
    {
        // The different divisors mix the properties: round 0 sets them all, while round 21 gives a
        // centred CPU without keyboard or spin focus.
        if (round % 7 == 0)
        {
            auto* cpu = new apptest::LogCPU("c", static_cast<float>(coord(rng) % 400),
                                            static_cast<float>(coord(rng) % 300), 200, 200);
            if (round % 3 == 0) cpu->SetFlag(CPU::kCentered, true);
            if (round % 5 == 0) cpu->FocusKeyboard(true);
            cpu->FocusSpins(round % 2 == 0);
            cpu->FocusBackButton(true);
            app.AddCPU(cpu);
            if (round % 4 == 0) app.IsolateCPU(cpu, round % 8 == 0);
        }
        // The first child may hold a touch, a focus or the isolation at this moment, which is the
        // situation the run is after.
        if (round % 11 == 0 && app.mChildren && app.mChildren->GetCount() > 0)
            app.mChildren->GetCPU(0)->Kill();
        for (int m = 0; m < 20; m++)
        {
            int t = type(rng);
            void* data = nullptr;
            if (t == OS_Core::kDroppedFile) data = HeapText("dropped");
            if (t == OS_Core::kSystemNotify) data = HeapText("SYSTEMNOTIFY_RESOLUTION");
            if (t == OS_Core::kMultitasking && m % 2) continue;  // keep saving rare
            OS_Core::PushOSMessage(t, id(rng), coord(rng), coord(rng), button(rng), data);
        }
        app.System_Process();
        app.ThrottleUpdate();
        app.Render();
        if (round % 9 == 0) app.ForceTouchEnd(round % 2 == 0, ZarnPoint(1, 1));
        // Random ends often have no matching start, yet the counter must not drop below zero.
        EXPECT_GE(app.mTouchesDown, 0);
    }
    // With the children gone, a focus, list or touch entry that still named one of them would be a
    // dangling pointer, so each of these places must be empty.
    app.mChildren->Free();
    EXPECT_EQ(app.mKeyboardFocus, nullptr);
    EXPECT_TRUE(app.mBackButtonList.IsEmpty());
    EXPECT_TRUE(app.mSpinStack.IsStackEmpty());
    EXPECT_EQ(app.GetFocusTouches(0), nullptr);
    EXPECT_TRUE(app.mTimesliceList.IsEmpty());
}

}  // namespace
