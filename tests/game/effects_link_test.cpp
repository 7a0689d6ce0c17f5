// Sprite effects leave the simulation through the effects link: each effect a tick makes is
// handed to the link for the list it belongs to, in the order made; the null link (a headless
// run) makes none, and the world ends the same with or without them, whatever the looks
// generator draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/bosses/energy_bolt.h"
#include "game/effects/anim_effect.h"
#include "game/effects/bubbler.h"
#include "kept_effects.h"
#include "robot_test_support.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// Keeps the effects, as the windowed game does, and notes each one handed over with its list.
class EffectLog : public gametest::KeptEffects
{
public:
    struct Entry
    {
        ObjectManager* list = nullptr;
        Object* effect = nullptr;
    };
    void AddEffect(ObjectManager& list, Object* effect) override
    {
        added.push_back({&list, effect});
        KeptEffects::AddEffect(list, effect);
    }
    std::vector<Entry> added;
};

// The null link's answers, failing the test should an effect be handed over all the same.
class NoEffects : public GameEffectsLink
{
public:
    void AddEffect(ObjectManager& list, Object* effect) override
    {
        ADD_FAILURE() << "an effect was made although the link makes none";
        GameEffectsLink::AddEffect(list, effect);
    }
};

// A world in which the tick makes effects: its rows, what is placed before the first tick, the
// action bits of every tick, the list its first effect belongs to, and whether that effect is of
// the expected kind.
struct Case
{
    char const* name;
    std::vector<std::string> rows;
    std::function<void(TextWorld&)> place;
    uint32_t actions;
    std::function<ObjectManager&(TextWorld&)> list;
    std::function<bool(Object*)> kind;
};

std::vector<Case> const& Cases()
{
    static std::vector<Case> const cases = {
        {"an energy bolt bursting on a wall",
         {"......#", "#######"},
         [](TextWorld& t) {
             auto* bolt = new EnergyBolt;
             bolt->position = t.world->GridToWorld(4, 0);
             bolt->velocity = ZarnPoint(12.0f, 0.0f);
             t.world->objects.Add(bolt);
         },
         0,
         [](TextWorld& t) -> ObjectManager& { return t.world->frontEffects; },
         [](Object* e) { return dynamic_cast<Anim_ExplodePop*>(e) != nullptr; }},
        {"a bubbler under goo",  // the world's ambient step updates it
         {"..~~..", "######"},
         [](TextWorld& t) {
             auto* bubbler = new Bubbler;
             bubbler->position = t.world->GridToWorld(2, 1);
             bubbler->area =
                 ZarnRect(bubbler->position.x - 20.0f, bubbler->position.y - 80.0f, 40.0f, 80.0f);
             bubbler->countdown = 2;  // the active rectangle is set by the first tick
             t.world->GetSuperGrid(0, 0)->Add(bubbler);  // where the level reader puts it
         },
         0,
         [](TextWorld& t) -> ObjectManager& { return t.world->frontEffects; },
         [](Object* e) { return dynamic_cast<Anim_Bubble*>(e) != nullptr; }},
        {"the robot landing hard",
         {"...", "...", "...", "...", "...", "###"},
         [](TextWorld& t) { robottest::PlaceRobot(t, 1, 4)->position.y -= 150.0f; },
         0,
         [](TextWorld& t) -> ObjectManager& { return t.world->frontEffects; },
         [](Object* e) { return dynamic_cast<Anim_Sprite*>(e) != nullptr; }},
        {"the robot walking",
         {"..........", "##########"},
         [](TextWorld& t) { robottest::PlaceRobot(t, 1, 0); },
         World::kActionRight,
         [](TextWorld& t) -> ObjectManager& { return t.world->robot->effects; },
         [](Object* e) { return dynamic_cast<Anim_Sprite*>(e) != nullptr; }},
    };
    return cases;
}

constexpr int kTicks = 40;

}  // namespace

TEST(EffectsLink, TheFirstEffectATickMakesIsHandedToTheLinkForItsList)
{
    for (Case const& c : Cases())
    {
        SCOPED_TRACE(c.name);
        EffectLog log;
        InstallGameEffectsLink(&log);
        {
            TextWorld t(c.rows);
            c.place(t);
            int ticks = 0;
            while (log.added.empty() && ticks < kTicks)
            {
                t.Tick(c.actions);
                ticks++;
            }
            ASSERT_FALSE(log.added.empty()) << "no effect within " << kTicks << " ticks";
            EffectLog::Entry first = log.added.front();
            ObjectManager& list = c.list(t);
            EXPECT_EQ(first.list, &list);
            EXPECT_TRUE(c.kind(first.effect));
            // The list holds what was handed over for it, in the order handed over.
            std::vector<Object*> handed;
            for (EffectLog::Entry const& e : log.added)
                if (e.list == &list) handed.push_back(e.effect);
            std::vector<Object*> held;
            for (int i = 0; i < list.GetCount(); i++) held.push_back(list[i]);
            EXPECT_EQ(held, handed);
        }
        InstallGameEffectsLink(nullptr);
    }
}

// The same worlds run with their effects kept and with none made, the looks generator seeded
// differently: the simulation ends in the same state, and without the effects no list holds one
// and no pooled particle is alive.
TEST(EffectsLink, WithoutEffectsTheWorldEndsTheSameWhateverTheLooksGeneratorDraws)
{
    for (Case const& c : Cases())
    {
        SCOPED_TRACE(c.name);
        auto run = [&](GameEffectsLink* link, int looksSeed, int& effects) {
            InstallGameEffectsLink(link);
            TextWorld t(c.rows);
            gRandom.Seed(looksSeed);
            c.place(t);
            for (int i = 0; i < kTicks; i++) t.Tick(c.actions);
            World& w = *t.world;
            effects = w.frontEffects.GetCount() + w.midEffects.GetCount() +
                      w.backEffects.GetCount() + (w.robot ? w.robot->effects.GetCount() : 0) +
                      Anim_Particle::Count();
            uint64_t hash = gametest::StateHash(w);
            InstallGameEffectsLink(nullptr);
            return hash;
        };
        EffectLog kept;
        NoEffects none;
        int withEffects = 0;
        int without = 0;
        int nullLink = 0;
        uint64_t shown = run(&kept, 7, withEffects);
        EXPECT_FALSE(kept.added.empty());
        EXPECT_EQ(run(&none, 123457, without), shown);
        EXPECT_EQ(without, 0);
        EXPECT_EQ(run(nullptr, 99, nullLink), shown);
        EXPECT_EQ(nullLink, 0);
    }
}

// The pinned scripted run gives its pinned hash with effects kept, and with none made and the
// looks generator seeded otherwise (its objects' looks draw from it all the same).
TEST(EffectsLink, ThePinnedRunIsTheSameWithAndWithoutEffects)
{
    EffectLog kept;
    InstallGameEffectsLink(&kept);
    EXPECT_EQ(gametest::ScriptedRunHash(), gametest::kPinnedScriptedRunHash);
    NoEffects none;
    InstallGameEffectsLink(&none);
    EXPECT_EQ(gametest::ScriptedRunHash({}, [](TextWorld&) { gRandom.Seed(424242); }),
              gametest::kPinnedScriptedRunHash);
    InstallGameEffectsLink(nullptr);
}
