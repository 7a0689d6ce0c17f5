// The on-screen message: its texts, time and offset, the action messages by control scheme, the
// gamepad button names and the radio texts.
#include <gtest/gtest.h>

#include <string>

#include "app/zarn_input.h"
#include "game/game_links.h"
#include "game/text_world_support.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/zarn_sprite.h"

namespace
{

using gametest::TextWorld;

TEST(WorldMessages, AddMessageSetsTextsTimeAndOffset)
{
    TextWorld t({"R"});
    World& world = *t.world;
    world.AddMessage(String("A TEXT"), String("A TITLE"), 0);
    EXPECT_STREQ(world.messageText.c(), "A TEXT");
    EXPECT_STREQ(world.messageSubtext.c(), "A TITLE");
    EXPECT_EQ(world.messageTime, 27.0f);
    EXPECT_EQ(gMessageYMod, 0.0f);
    // An empty text raises the title 40 units; the time is the argument plus 27.
    world.AddMessage(String(""), String("JUMP ADDON"), 8);
    EXPECT_EQ(gMessageYMod, -40.0f);
    EXPECT_EQ(world.messageTime, 35.0f);
    // 108 ticks for time 0, the tick taking 0.25 a tick.
    world.AddMessage(String("X"), String("Y"), 0);
    t.Run(107);
    EXPECT_GT(world.messageTime, 0.0f);
    t.Run(1);
    EXPECT_EQ(world.messageTime, 0.0f);
}

TEST(WorldMessages, ActionMessageByControlScheme)
{
    TextWorld t({"R"});
    World& world = *t.world;
    TickInput& controls = world.tickInput;  // the control scheme the tick sampled
    Sprite icon;

    // Keyboard: the key's short name in quotes.
    world.AddActionMessage(String("JUMP"), icon, 44, 0, String("T"), String("JUMP ADDON"));
    std::string text = world.messageText.c();
    EXPECT_EQ(text.rfind("PRESS '", 0), 0u) << text;
    EXPECT_NE(text.find("' TO JUMP!"), std::string::npos) << text;
    EXPECT_STREQ(world.messageSubtext.c(), "JUMP ADDON");
    EXPECT_EQ(world.messageIcon, nullptr);

    // Gamepad: the button's name without quotes.
    controls.padInUse = true;
    world.AddActionMessage(String("SHOOT"), icon, 44, 2, String("T"), String("GUN"));
    EXPECT_STREQ(world.messageText.c(), "PRESS SQUARE TO SHOOT!");
    EXPECT_EQ(world.messageIcon, nullptr);

    // Touch: the icon stands in the gap of "TOUCH", three spaces, "TO".
    controls.touchControls = true;
    world.AddActionMessage(String("JUMP"), icon, 44, 2, String("T"), String("JUMP ADDON"));
    EXPECT_STREQ(world.messageText.c(), "TOUCH   TO JUMP!");
    EXPECT_EQ(world.messageIcon, &icon);

    // Touch while a replay is viewed: the plain explanation.
    struct Viewing : public gametest::ScriptedReplay
    {
        bool ReplayViewing() override { return true; }
    } viewing;
    InstallGameReplayLink(&viewing);
    world.AddActionMessage(String("JUMP"), icon, 44, 2, String("PLAIN"), String("JUMP ADDON"));
    EXPECT_STREQ(world.messageText.c(), "PLAIN");
    EXPECT_EQ(world.messageIcon, nullptr);
    InstallGameReplayLink(&t.replay);
}

TEST(WorldMessages, PadButtonNames)
{
    struct Case
    {
        int button;
        char const* name;
    } cases[] = {{-1, "NONE"},      {-50, "NONE"},     {0, "CROSS"},      {3, "TRIANGLE"},
                 {5, "PS"},         {10, "R1"},        {11, "D-PAD UP"},  {14, "D-PAD RIGHT"},
                 {15, "BUTTON 15"}, {17, "BUTTON 17"}, {19, "BUTTON 19"}, {20, "TOUCHPAD"},
                 {21, "L2"},        {22, "R2"},        {23, "BUTTON 23"}, {400, "BUTTON 400"}};
    for (Case const& c : cases) EXPECT_STREQ(PadButtonName(c.button).c(), c.name) << c.button;
}

TEST(WorldMessages, RadioMessageIsTheFirstEntryAtTheCell)
{
    TextWorld t({"R"});
    World& world = *t.world;
    EXPECT_EQ(world.GetRadioMessage(IPoint(1, 1)).Len(), 0);
    auto add = [&](int x, int y, char const* text) {
        World::RadioText* r = new World::RadioText;
        r->cell = IPoint(x, y);
        r->text = String(text);
        world.radioTexts.Add(SmartPointer<World::RadioText>(r));
    };
    add(2, 1, "OTHER");
    add(1, 2, "SWAPPED");
    add(1, 1, "FIRST");
    add(1, 1, "SECOND");
    EXPECT_STREQ(world.GetRadioMessage(IPoint(1, 1)).c(), "FIRST");
    EXPECT_EQ(world.GetRadioMessage(IPoint(9, 9)).Len(), 0);
}

TEST(WorldMessages, GoalLostForcesItsMessageEveryFrame)
{
    TextWorld t({"R"});
    World& world = *t.world;
    world.goalLost = true;
    world.AddMessage(String("SOMETHING"), String("ELSE"), 0);
    world.Draw();  // no graphics here: the message state is still forced
    EXPECT_STREQ(world.messageText.c(), "NO MORE ZIBBLE");
    EXPECT_STREQ(world.messageSubtext.c(), "ROBOT IS SAD");
    EXPECT_EQ(world.messageTime, 1.0f);
}

}  // namespace
