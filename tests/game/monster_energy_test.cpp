// Monster energy: eating energy blocks, the energizing table, the pellet's pulse and the sprite
// set an energy level picks.
#include <gtest/gtest.h>

#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "monster_test_support.h"

namespace
{

using gametest::LiveOfType;
using gametest::MonsterWorld;

TEST(MonsterEnergy, ARedGuyWalkingIntoAnEnergyCellGoesFromThreeToSixHitPointsAndLevelOne)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                "#######",
                "#.er..#",
                "#######",
            },
            version);
        RedGuy* r = t.Placed<RedGuy>('r');
        // The letter places both the pellet object and the energy block in the grid, and eating
        // must remove both.
        Player* pellet = t.Placed('e');
        EXPECT_EQ(pellet->typeId, kTypeMonsterEnergy);
        // It enters column 2 at x < 120 on the 18th tick and eats on the next tick's base step.
        t.Run(18);
        // At 1.125 a tick the RedGuy goes from 140 to 120.875 after 17 ticks and to 119.75 after
        // 18. It is then in the cell but has not eaten, which pins the order of base step and
        // movement.
        EXPECT_EQ(r->hitPoints, 3);
        EXPECT_EQ(t.world->GetGrid(2, 1), kBlockEnergy);
        t.Run(1);
        EXPECT_EQ(r->hitPoints, 6) << version;
        EXPECT_EQ(r->energyLevel, 1);
        EXPECT_EQ(t.world->GetGrid(2, 1), kBlockEmpty);
        EXPECT_TRUE(pellet->IsKilled());
    }
}

TEST(MonsterEnergy, AMonsterAtLevelThreeLeavesBlockAndPelletAlone)
{
    MonsterWorld t({
        "#######",
        "#.er..#",
        "#######",
    });
    RedGuy* r = t.Placed<RedGuy>('r');
    r->energyLevel = 3;
    // These are the 19 ticks after which the RedGuy of the test above has eaten. The refusal
    // belongs to the eating: Energize itself still doubles the hit points at level 3, as the table
    // below shows (24 to 48).
    t.Run(19);
    EXPECT_EQ(r->hitPoints, 3);
    EXPECT_EQ(t.world->GetGrid(2, 1), kBlockEnergy);
    EXPECT_FALSE(t.Placed('e')->IsKilled());
}

TEST(MonsterEnergy, TwoPelletsOnOneCellEnergizeTwiceAndABlockWithoutPelletEnergizesNothing)
{
    MonsterWorld t({
        "#####",
        "#e.E#",
        "#####",
    });
    // Only the position is set, so this pellet's cell is left for the eater to work out.
    MonsterEnergy* second = new MonsterEnergy;
    second->position = t.world->GridToWorld(1, 1);
    t.world->objects.Add(second);
    // The eater is not in the world's list and no tick runs, so every change comes from the direct
    // calls.
    RedGuy eater;
    eater.EatEnergyAt(1, 1);
    // One call takes both pellets: 3 to 6 to 12 hit points, and level 0 to 2.
    EXPECT_EQ(eater.hitPoints, 12);
    EXPECT_EQ(eater.energyLevel, 2);
    EXPECT_TRUE(t.Placed('e')->IsKilled());
    EXPECT_TRUE(second->IsKilled());
    // A pellet's cell row 0 means "not worked out yet": the eater worked it out.
    EXPECT_EQ(second->cell, IPoint(1, 1));
    eater.EatEnergyAt(3, 1);
    // The block goes even though no pellet was there to energize the eater. The energy comes from
    // the pellets, not from the block.
    EXPECT_EQ(t.world->GetGrid(3, 1), kBlockEmpty);
    EXPECT_EQ(eater.hitPoints, 12);
    // Outside the grid and on other codes nothing happens.
    eater.EatEnergyAt(-1, 1);
    eater.EatEnergyAt(2, 1);
    EXPECT_EQ(eater.hitPoints, 12);
}

TEST(MonsterEnergy, TheEnergizeTable)
{
    MonsterWorld t({"..."});
    struct Case
    {
        int hp;
        int level;
        int hpAfter;
        int levelAfter;
    };
    // Hit points double (a left shift); the level becomes min(level, 2) + 1 as a signed byte.
    Case const cases[] = {{3, 0, 6, 1},  {6, 1, 12, 2},  {12, 2, 24, 3}, {24, 3, 48, 3},
                          {1, 99, 2, 3}, {1, -5, 2, -4}, {-3, 0, -6, 1}, {0, 0, 0, 1}};
    for (Case const& c : cases)
    {
        // New monsters for each case keep one row's result out of the next.
        RedGuy red;
        BlueGuy blue;
        Buzzoid buzzoid;
        Drip drip;
        Player* all[] = {&red, &blue, &buzzoid, &drip};
        for (Player* p : all)
        {
            p->hitPoints = c.hp;
            p->energyLevel = static_cast<int8_t>(c.level);
            p->Energize();
            EXPECT_EQ(p->hitPoints, c.hpAfter) << p->typeId << " " << c.hp << " " << c.level;
            EXPECT_EQ(p->energyLevel, c.levelAfter) << p->typeId;
        }
    }
    // Greenguy, Phage, AcidBurner and the pellet have no energizing of their own.
    Greenguy green;
    AcidBurner burner;
    Phage phage;
    MonsterEnergy pellet;
    // For these the call must be harmless and leave both hit points and level as they were.
    Player* none[] = {&green, &burner, &phage, &pellet};
    for (Player* p : none)
    {
        int hp = p->hitPoints;
        p->Energize();
        EXPECT_EQ(p->hitPoints, hp) << p->typeId;
        EXPECT_EQ(p->energyLevel, 0) << p->typeId;
    }
}

TEST(MonsterEnergy, AnAcidDropRaisesItselfWithoutCapAndItsDripWhileTheDripIsBelowThree)
{
    MonsterWorld t({"..."});
    Drip* drip = new Drip;
    t.world->objects.Add(drip);
    Acid* acid = new Acid;
    acid->owner = drip;
    t.world->objects.Add(acid);
    acid->Energize();
    EXPECT_EQ(acid->energyLevel, 1);
    // The drop gains a level but its hit points are not doubled, since doubling could not give an
    // odd number.
    EXPECT_EQ(acid->hitPoints, 1);
    EXPECT_EQ(drip->energyLevel, 1);
    // The drip is energized by the usual rule, so its hit points double to 8.
    EXPECT_EQ(drip->hitPoints, 8);
    // At level 3 the drip takes no more, while the drop goes from 5 to 6, past the limit that
    // holds for the others.
    drip->energyLevel = 3;
    acid->energyLevel = 5;
    acid->Energize();
    EXPECT_EQ(acid->energyLevel, 6);
    EXPECT_EQ(drip->hitPoints, 8);
    // A drop without a drip must still raise itself and must not follow the null link.
    acid->owner = nullptr;
    acid->Energize();
    EXPECT_EQ(acid->energyLevel, 7);
}

TEST(MonsterEnergy, ThePelletPulseRepeatsEveryTwentyFiveUpdatesAndNeverExceeds1192)
{
    float largest = 0.0f;
    // Negative counts are included because a plain remainder would be negative there and bring the
    // scale below 1.
    for (int count = -100; count < 2000; count++)
    {
        float s = MonsterEnergy::PulseScale(count);
        EXPECT_GE(s, 1.0f);
        EXPECT_LE(s, 1.192f);
        // The scale is 1 plus 0.008 for each unit of 3 x count mod 25. Adding 25 to the count adds
        // 75 to the product, which leaves the remainder unchanged.
        EXPECT_EQ(s, MonsterEnergy::PulseScale(count + 25));
        largest = std::max(largest, s);
    }
    // 3 and 25 share no factor, so every remainder from 0 to 24 turns up and the largest is
    // reached: 1 + 24 x 0.008 = 1.192.
    EXPECT_EQ(largest, 1.192f);
    EXPECT_EQ(MonsterEnergy::PulseScale(0), 1.0f);
    EXPECT_EQ(MonsterEnergy::PulseScale(8), 1.192f);  // 3 x 8 = 24
    EXPECT_EQ(MonsterEnergy::PulseScale(9), 1.016f);  // 27 mod 25 = 2
    // Three times either extreme does not fit in 32 bits, yet the scale must stay within its
    // bounds.
    EXPECT_LE(MonsterEnergy::PulseScale(INT32_MAX), 1.192f);
    EXPECT_GE(MonsterEnergy::PulseScale(INT32_MIN), 1.0f);
}

TEST(MonsterEnergy, AnEnergyLevelReadFromAFileIsClampedWhereItPicksASpriteSet)
{
    struct Case
    {
        int level;
        int set;
    };
    Case const cases[] = {{-128, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {127, 3}};
    for (Case const& c : cases) EXPECT_EQ(EnergySet(c.level), c.set) << c.level;

    // This has to come before the bundle below is constructed, since from then on the lookup finds
    // its sets.
    EXPECT_EQ(RedGuySprites(0), nullptr);  // nothing before the sheet exists
    Bundle_Play play;
    EXPECT_EQ(RedGuySprites(99), &play.mRedGuy3);
    EXPECT_EQ(RedGuySprites(-7), &play.mRedGuy);
    EXPECT_EQ(BlueGuySprites(4), &play.mBlueGuy3);
    EXPECT_EQ(DripSprites(100), &play.mDrip3);
    EXPECT_EQ(BuzzoidSprites(-2), &play.mBuzzoid);
    // A frame index outside a set picks nothing and never grows the set.
    int size = play.mRedGuy.Size();
    // The size itself is the first index past the end, so this catches a bound that is off by one.
    EXPECT_EQ(Frame(&play.mRedGuy, size), nullptr);
    EXPECT_EQ(Frame(&play.mRedGuy, -1), nullptr);
    EXPECT_EQ(Frame(&play.mRedGuy, 1000000), nullptr);
    EXPECT_EQ(play.mRedGuy.Size(), size);
}

}  // namespace
