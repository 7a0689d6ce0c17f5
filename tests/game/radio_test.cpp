// Radios: the level text of their cell through the shell's filter, shown on each arrival and
// fetched until found, silent without a text, the switch id, and the rings.
#include <gtest/gtest.h>

#include "goal_test_support.h"
#include "shell_fake.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

// Marks every text the radio hands to the shell for display.
class MarkingShell : public gametest::ShellFake
{
public:
    String FilterText(String const& text) override
    {
        calls++;
        return String("<") + text + ">";
    }
    int calls = 0;
};

std::vector<std::string> const kRadioRows = {
    "#r.........#",
    "#....Y.....#",
    "############",
};

void AddRadioText(World& world, IPoint cell, char const* text)
{
    auto* entry = new World::RadioText;
    entry->cell = cell;
    entry->text = text;
    world.radioTexts.Add(SmartPointer<World::RadioText>(entry));
}

TEST(RadioTest, ShowsItsCellsTextThroughTheShellsFilterOnEachArrival)
{
    MarkingShell shell;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t(kRadioRows, 2, GoalLegend());
        Radio* radio = t.Placed<Radio>('Y');
        ASSERT_EQ(radio->cell, IPoint(5, 1));
        AddRadioText(*t.world, IPoint(4, 1), "Not this one");
        AddRadioText(*t.world, IPoint(5, 1), "Find the cat");
        AddRadioText(*t.world, IPoint(5, 1), "Not the second one");
        t.Tick();
        EXPECT_EQ(shell.calls, 0);
        t.robot->position = radio->position;
        t.Tick();
        EXPECT_STREQ(t.world->messageText.c(), "");
        EXPECT_STREQ(t.world->messageSubtext.c(), "<Find the cat>");
        EXPECT_STREQ(radio->radioText.c(), "Find the cat");
        // Staying in reach shows nothing more.
        t.world->messageSubtext = "";
        t.Run(5);
        EXPECT_EQ(shell.calls, 1);
        // The text is kept: once the world's list is gone, a new arrival still shows it.
        t.world->radioTexts = PointerList<SmartPointer<World::RadioText>>();
        t.robot->position = ZarnPoint(60, 60);
        t.Tick();
        t.robot->position = radio->position;
        t.Tick();
        EXPECT_EQ(shell.calls, 2);
        EXPECT_STREQ(t.world->messageSubtext.c(), "<Find the cat>");
    }
    gametest::InstallShellFake(nullptr);
}

TEST(RadioTest, WithoutATextItStaysSilentButFiresItsSwitchId)
{
    MarkingShell shell;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t(kRadioRows, 2, GoalLegend());
        Radio* radio = t.Placed<Radio>('Y');
        radio->switchId = 33;
        t.world->BeltsFor(33, true);
        t.robot->position = radio->position;
        t.Tick();
        EXPECT_EQ(shell.calls, 0);
        EXPECT_EQ(t.world->messageTime, 0.0f);
        EXPECT_EQ(t.world->firedThisTick.count(33), 1u);
        EXPECT_EQ(t.world->BeltsFor(33, false)->targetSpeed, -0.5f);
        // A text that turns up later is fetched on the next arrival.
        AddRadioText(*t.world, radio->cell, "Now I speak");
        t.robot->position = ZarnPoint(60, 60);
        t.Tick();
        t.robot->position = radio->position;
        t.Tick();
        EXPECT_STREQ(t.world->messageSubtext.c(), "<Now I speak>");
    }
    gametest::InstallShellFake(nullptr);
}

TEST(RadioTest, WithoutAShellTheTextIsShownAsItIs)
{
    TextWorld t(kRadioRows, 2, GoalLegend());
    Radio* radio = t.Placed<Radio>('Y');
    AddRadioText(*t.world, radio->cell, "Hello cat");
    t.robot->position = radio->position;
    t.Tick();
    EXPECT_STREQ(t.world->messageSubtext.c(), "Hello cat");
}

TEST(RadioTest, RingsStartEveryThirtyToThirtyNineTicksAndLiveSeventyOne)
{
    TextWorld t(kRadioRows, 2, GoalLegend());
    Radio* radio = t.Placed<Radio>('Y');
    std::vector<int> births;
    for (int tick = 0; tick < 400; tick++)
    {
        t.Tick();
        // A ring is appended after the others grow: the newest is at 0.25 on its birth tick only.
        if (!radio->waves.empty() && radio->waves.back().scale == 0.25f) births.push_back(tick);
        for (Radio::Wave const& wave : radio->waves)
        {
            ASSERT_LE(wave.scale, 2.0f);
            ASSERT_GE(wave.angle, -5.0f);
            ASSERT_LE(wave.angle, 5.0f);
        }
    }
    ASSERT_FALSE(births.empty());
    EXPECT_EQ(births.front(), 0);
    for (size_t i = 1; i < births.size(); i++)
    {
        EXPECT_GE(births[i] - births[i - 1], 30) << i;
        EXPECT_LE(births[i] - births[i - 1], 39) << i;
    }
    // A ring born on tick b is last seen on tick b + 70.
    TextWorld u(kRadioRows, 2, GoalLegend());
    Radio* other = u.Placed<Radio>('Y');
    u.Tick();
    ASSERT_EQ(other->waves.size(), 1u);
    other->waveTimer = 1000;  // no second ring
    u.Run(69);
    ASSERT_EQ(other->waves.size(), 1u);
    u.Tick();
    EXPECT_EQ(other->waves.size(), 1u);
    u.Tick();
    EXPECT_TRUE(other->waves.empty());
}

}  // namespace
