// Crate buttons: pressed only by a crate resting in their column on the floor line below them,
// firing their switch id once per press.
#include <gtest/gtest.h>

#include "crate_test_support.h"

namespace
{

using cratetest::CentreX;
using cratetest::CentreY;
using cratetest::CrateWorld;

// Ticks in which the switch id 7 fired.
int RunCountingKey(CrateWorld& t, uint32_t actions, int n)
{
    int fired = 0;
    for (int i = 0; i < n; i++)
    {
        t.Tick(actions);
        if (t.world->firedThisTick.count(7)) fired += 1;
    }
    return fired;
}

TEST(CrateButton, PushedOnItPressesAndFiresOncePushedOffReleasesPushedBackFiresAgain)
{
    CrateWorld t({"##########", "#........#", "#.RC.U...#", "##########"});
    CrateButton* button = t.Placed<CrateButton>('U');
    Crate* crate = t.crate();
    int fired = 0;
    // Push until the button presses, then on for a cell's width.
    for (int i = 0; i < 60 && !button->pressed; i++)
        fired += RunCountingKey(t, World::kActionRight, 1);
    ASSERT_TRUE(button->pressed);
    EXPECT_EQ(fired, 1);
    EXPECT_GE(crate->position.x, 40.0f * 5.0f);
    fired += RunCountingKey(t, World::kActionRight, 8);
    EXPECT_TRUE(button->pressed);
    fired += RunCountingKey(t, World::kActionRight, 20);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(fired, 1);
    EXPECT_GE(crate->position.x, 40.0f * 6.0f);

    // Pushed back from the other side it presses anew and fires again.
    t.bot()->position.x = crate->Right() + 7.0f;
    for (int i = 0; i < 60 && !button->pressed; i++)
        fired += RunCountingKey(t, World::kActionLeft, 1);
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(fired, 2);
}

TEST(CrateButton, TheColumnOfTheCrateCentreDecides)
{
    CrateWorld t({"#######", "#.....#", "#..U..#", "#######"});
    CrateButton* button = t.Placed<CrateButton>('U');
    Crate* crate = t.world->AddCrate(ZarnPoint(CentreX(3), CentreY(2)));
    struct Case
    {
        float x;
        bool pressed;
    };
    Case const cases[] = {
        {CentreX(3), true},           {CentreX(3) - 20.0f, true},  // on the column's left line
        {CentreX(3) + 20.0f, false},  // on its right line: the next column's
        {CentreX(3) - 20.01f, false}, {CentreX(3) + 19.99f, true},
    };
    for (Case const& c : cases)
    {
        crate->position.x = c.x;
        EXPECT_EQ(button->Pressed(), c.pressed) << c.x;
    }
    // Off the floor line (within 0.01 counts) the button is not pressed.
    crate->position.x = CentreX(3);
    crate->position.y = CentreY(2) - 0.005f;
    EXPECT_TRUE(button->Pressed());
    crate->position.y = CentreY(2) - 0.5f;
    EXPECT_FALSE(button->Pressed());
    crate->position.y = CentreY(2);
    crate->sinkDepth = 1.0f;
    EXPECT_FALSE(button->Pressed());
    crate->sinkDepth = 0.0f;
    crate->Kill();
    EXPECT_FALSE(button->Pressed());
}

TEST(CrateButton, OverAnOpenCellOrGooItNeverPresses)
{
    for (char under : {'.', '~'})
    {
        SCOPED_TRACE(under);
        std::string floor = "###" + std::string(1, under) + "###";
        CrateWorld t({"#######", "#.....#", "#..U..#", floor, "#######"});
        CrateButton* button = t.Placed<CrateButton>('U');
        Crate* crate = t.world->AddCrate(ZarnPoint(CentreX(3), CentreY(2)));
        EXPECT_FALSE(button->Pressed());
        EXPECT_EQ(RunCountingKey(t, 0, 60), 0);
        EXPECT_FALSE(button->pressed);
        (void)crate;
    }
}

TEST(CrateButton, AFallingCratePressesOnlyWhenItRestsAndASecondCrateDoesNotFireAgain)
{
    CrateWorld t({"#######", "#..C..#", "#.....#", "#.....#", "#..U..#", "#######"});
    CrateButton* button = t.Placed<CrateButton>('U');
    Crate* first = t.crate();
    int fired = 0;
    for (int i = 0; i < 40; i++)
    {
        fired += RunCountingKey(t, 0, 1);
        if (first->Bottom() < 200.0f - 0.01f) EXPECT_FALSE(button->pressed);  // still above
    }
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(fired, 1);
    // A second crate lands on the first; the button stays pressed and fires nothing more.
    t.world->AddCrate(ZarnPoint(CentreX(3), CentreY(1)));
    fired += RunCountingKey(t, 0, 40);
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(fired, 1);
}

TEST(CrateButton, WithoutASwitchIdItShowsPressedAndFiresNothing)
{
    CrateWorld t({"#######", "#.....#", "#..U..#", "#######"});
    CrateButton* button = t.Placed<CrateButton>('U');
    button->switchId = 0;
    t.world->AddCrate(ZarnPoint(CentreX(3), CentreY(2)));
    t.Tick();
    EXPECT_TRUE(button->pressed);
    EXPECT_TRUE(t.world->firedThisTick.empty());
}

TEST(CrateButton, ASinkingCrateDoesNotPress)
{
    CrateWorld t({"#######", "#.....#", "#..U..#", "###~###", "#######"});
    t.Placed<CrateButton>('U')->switchId = 7;
    t.world->AddCrate(ZarnPoint(CentreX(3), CentreY(2)));
    EXPECT_EQ(RunCountingKey(t, 0, 60), 0);
}

}  // namespace
