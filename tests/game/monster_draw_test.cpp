// The monsters' drawing through a recording graphics core: which sprites each draws, from the set
// of which energy level, in which mode; drawing leaves the simulation alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_bundle_visit.h"
#include "graphics/zarn_graphics.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_sprite.h"
#include "monster_test_support.h"
#include "stand_in_sprites.h"

namespace
{

using gametest::MonsterWorld;

using Quad = RecordedQuad;

// Every sprite of the play and tile sheets a 10 x 10 quad on a texture of its own.
class MonsterDrawTest : public ::testing::Test
{
protected:
    // The world must exist before the tests add monsters to it. The map's robot gives the world
    // its usual player, and the tests place the monsters by hand.
    MonsterDrawTest()
        : t({
              "##########",
              "#........#",
              "#R.......#",
              "##########",
          })
    {
        // Graphics is given pointers to core and settings, so both are declared before it and
        // outlive it.
        graphics = std::make_unique<Graphics>(&core, &settings);
        previous = gGraphicsPtr;
        // The drawing code reaches its graphics through this global. The old pointer is kept so
        // that the destructor can put it back before the members, and this Graphics with them, are
        // destroyed.
        gGraphicsPtr = graphics.get();
        Array<Sprite>* sets[] = {
            &play.mRedGuy,   &play.mRedGuy1,  &play.mRedGuy2,  &play.mRedGuy3,      &play.mBlueGuy0,
            &play.mBlueGuy1, &play.mBlueGuy2, &play.mBlueGuy3, &play.mBlueGuyBlink, &play.mDrip,
            &play.mDrip1,    &play.mDrip2,    &play.mDrip3,    &play.mBuzzoid,      &play.mBuzzoid1,
            &play.mBuzzoid2, &play.mBuzzoid3, &play.mPhage};
        // The sizes run parallel to the sets above: four red sets of 6, four blue sets and the
        // blink of 4, four drip sets of 5, four buzzoid sets and the phage of 2. A new set needs
        // an entry in both arrays and a higher count in the loop.
        int const sizes[] = {6, 6, 6, 6, 4, 4, 4, 4, 4, 5, 5, 5, 5, 2, 2, 2, 2, 2};
        for (int i = 0; i < 18; i++) sets[i]->GuaranteeSize(sizes[i], false);
        // The pellet is drawn with block sprite 73, so the set needs at least 74 entries.
        tiles.mBlocks.GuaranteeSize(74, false);
        int texture = 100;
        // The sets are sized first so that their sprites exist when they are given textures and
        // names. Both calls share the texture number and the map, which leads from a recorded quad
        // back to its sprite.
        gametest::StandInSprites(play, texture, names);
        gametest::StandInSprites(tiles, texture, names);
    }
    ~MonsterDrawTest() override { gGraphicsPtr = previous; }

    Player* Add(Player* p, ZarnPoint at)
    {
        p->position = at;
        // The cell is worked out here because the object is placed by hand, not from the map.
        p->cell = World::WorldToGrid(at);
        t.world->objects.Add(p);
        return p;
    }

    // The sprites of one Draw, by name, in order; white ones marked with a "*".
    std::vector<std::string> Drawn(Player* p)
    {
        core.Clear();
        p->Draw();
        // Quads wait in the draw buffer, so without the flush the core would have recorded nothing
        // yet. The clear above keeps the quads of an earlier Draw out of the result.
        graphics->FlushDrawBuffer();
        std::vector<std::string> out;
        // A texture without a name gives an empty string, which then fails the comparison with the
        // expected names.
        for (Quad const& q : core.Quads()) out.push_back(names[q.texture] + (q.white ? "*" : ""));
        return out;
    }
    using Names = std::vector<std::string>;

    MonsterWorld t;
    RecordingCore core;
    GraphicsSettingsLink settings;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
    Bundle_Play play;
    Bundle_Tiles tiles;
    std::map<int, std::string> names;
};

TEST_F(MonsterDrawTest, EachMonsterDrawsItsSpritesFromTheSetOfItsClampedEnergyLevel)
{
    RedGuy* red = static_cast<RedGuy*>(Add(new RedGuy, ZarnPoint(100, 60)));
    EXPECT_EQ(Drawn(red), (Names{"mRedGuy[2]", "mRedGuy[3]", "mRedGuy[4]", "mRedGuy[5]",
                                 "mRedGuy[0]", "mRedGuy[1]"}));
    red->energyLevel = 100;  // as a damaged file could give
    // Level 100 is held to the last set, 3, and level -100 below to set 0.
    EXPECT_EQ(Drawn(red)[0], "mRedGuy3[2]");
    red->energyLevel = -100;
    EXPECT_EQ(Drawn(red)[0], "mRedGuy[2]");
    red->flash = 0.5f;  // a hit: the body again in white
    Names flashed = Drawn(red);
    // The six sprites are drawn once as usual and once more in white, so index 6 is the first
    // white one.
    ASSERT_EQ(flashed.size(), 12u);
    EXPECT_EQ(flashed[6], "mRedGuy[2]*");

    BlueGuy* blue = static_cast<BlueGuy*>(Add(new BlueGuy, ZarnPoint(140, 60)));
    // The fraction of the wing phase is dropped: 2.5 picks frame 2, and the buzzoid's 1.2 below
    // picks frame 1.
    blue->wingPhase = 2.5f;
    blue->energyLevel = 2;
    EXPECT_EQ(Drawn(blue), (Names{"mBlueGuy2[2]", "mEye"}));
    // While the timer runs, a blink frame takes the place of the eye; 4 picks frame 3, the last of
    // the set.
    blue->blinkTimer = 4;
    blue->energyLevel = 7;
    EXPECT_EQ(Drawn(blue), (Names{"mBlueGuy3[2]", "mBlueGuyBlink[3]"}));

    Drip* drip = static_cast<Drip*>(Add(new Drip, ZarnPoint(180, 60)));
    drip->dripFrame = 4.0f;
    drip->energyLevel = 1;
    EXPECT_EQ(Drawn(drip), Names{"mDrip1[4]"});
    drip->dripFrame = 1000.0f;  // a frame outside the set draws nothing and grows nothing
    EXPECT_TRUE(Drawn(drip).empty());
    EXPECT_EQ(play.mDrip1.Size(), 5);

    Buzzoid* buzzoid = static_cast<Buzzoid*>(Add(new Buzzoid, ZarnPoint(220, 60)));
    buzzoid->wingPhase = 1.2f;
    buzzoid->energyLevel = 3;
    EXPECT_EQ(Drawn(buzzoid), Names{"mBuzzoid3[1]"});
    buzzoid->flash = 1.0f;
    // The white copy comes from the plain set even at level 3, while the body keeps the set of its
    // level.
    EXPECT_EQ(Drawn(buzzoid), (Names{"mBuzzoid3[1]", "mBuzzoid[1]*"}));

    Phage* phage = static_cast<Phage*>(Add(new Phage, ZarnPoint(260, 60)));
    phage->mouth = 0;
    EXPECT_EQ(Drawn(phage), Names{"mPhage[0]"});

    Player* pellet = Add(new MonsterEnergy, ZarnPoint(300, 60));
    EXPECT_EQ(Drawn(pellet), Names{"mBlocks[73]"});

    Acid* acid = static_cast<Acid*>(Add(new Acid, ZarnPoint(300, 20)));
    EXPECT_EQ(Drawn(acid), Names{"mAcid"});

    AcidBurner* burner = static_cast<AcidBurner*>(Add(new AcidBurner, ZarnPoint(60, 20)));
    burner->heat = 0.5f;
    EXPECT_EQ(Drawn(burner), (Names{"mAcidBurnerGlow", "mAcidBurnerGlow"}));
    // The heat is still 0.5 here, so done decides which sprite is drawn, whatever the heat.
    burner->done = true;
    EXPECT_EQ(Drawn(burner), Names{"mAcidBurner"});

    Greenguy* green = static_cast<Greenguy*>(Add(new Greenguy, ZarnPoint(340, 60)));
    EXPECT_EQ(Drawn(green), (Names{"mGreenguyHead", "mGreenguyMark", "mGreenguyBase"}));
}

TEST_F(MonsterDrawTest, DrawingAWorldOfMonstersLeavesTheSimulationAlone)
{
    Add(new RedGuy, ZarnPoint(100, 60));
    Add(new BlueGuy, ZarnPoint(140, 60));
    Add(new Drip, ZarnPoint(180, 60));
    Add(new Buzzoid, ZarnPoint(220, 60));
    Add(new Phage, ZarnPoint(260, 60));
    Add(new Greenguy, ZarnPoint(300, 60));
    // Thirty ticks bring the monsters out of their starting state before they are drawn.
    t.Run(30);
    for (int i = 0; i < t.world->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(t.world->objects[i]);
        if (p->typeId != kTypeRobot) p->Ouch(0);  // dying ones shake as they draw
    }
    // The hash is taken after the hits, so only what the drawing changes could make it differ.
    uint64_t before = gametest::StateHash(*t.world);
    for (int frame = 0; frame < 5; frame++)
    {
        t.world->drawRect = t.world->viewRect;
        t.world->objects.DrawConditionally();
        graphics->FlushDrawBuffer();
    }
    // If nothing had been drawn, an unchanged hash would prove nothing.
    EXPECT_FALSE(core.Quads().empty());
    EXPECT_EQ(gametest::StateHash(*t.world), before);
}

}  // namespace
