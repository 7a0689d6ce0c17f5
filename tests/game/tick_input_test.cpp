// The tick as a function of its input: it reads the sampled TickInput and nothing of the input
// service; what it leaves to the shell comes back as requests; the sounds it makes leave through
// the effects link, and a run whose sounds nobody hears is the same run, looks generator
// included (the sprite effects' side is in effects_link_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_input.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/items/coin.h"
#include "game/world/block_codes.h"
#include "graphics/zarn_bundle_sounds.h"
#include "kept_effects.h"
#include "shell_fake.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// An input link that hands the tick an empty sample and fails the test on every other read: the
// keys, the pads and the bindings are the shell's to sample, never the tick's.
class StrictInput : public GameShellInputLink
{
public:
    TickInput SampleTickInput() override
    {
        samples += 1;
        return TickInput();
    }
    void PadLogLine(String const& line) override { Fail("PadLogLine"); }
    int ControlKey(Control) override { return Fail("ControlKey"), -1; }
    int ControlPadButton(Control) override { return Fail("ControlPadButton"), -1; }
    String ShortKeyName(int) override { return Fail("ShortKeyName"), String(); }
    bool TouchControls() override { return Fail("TouchControls"), false; }
    bool PadInUse() override { return Fail("PadInUse"), false; }
    bool UseController() override { return Fail("UseController"), false; }
    int UpDownKey(bool) override { return Fail("UpDownKey"), -1; }

    void Fail(char const* what) { ADD_FAILURE() << "the tick read the input link's " << what; }
    int samples = 0;
};

// The sounds the simulation sends, one line each; its sprite effects are made and kept, as the
// windowed game's link does.
class EffectNotes : public gametest::KeptEffects
{
public:
    void PlaySound(Sound Bundle_Sounds::*sound, float pitch, float volume) override
    {
        std::string name = sound == &Bundle_Sounds::mSndGotCoin ? "coin" : "sound";
        notes.push_back(name + " " + std::to_string(pitch) + " " + std::to_string(volume));
    }
    void StopSound(Sound Bundle_Sounds::*) override { notes.push_back("stop"); }
    void WantAmbientVolume(AmbientSound sound, float volume) override
    {
        notes.push_back(sound == kHiss ? "hiss" : "throb");
    }
    std::vector<std::string> notes;
};

// The shell's menus, noted.
class MenuNotes : public gametest::ShellFake
{
public:
    TickInput SampleTickInput() override { return input; }
    CPU* OpenInGameMenu(World&, bool mapMode) override
    {
        notes.push_back(mapMode ? "map" : "menu");
        return &menu;
    }
    void PadLogLine(String const& line) override { notes.push_back(line.c()); }
    TickInput input;
    std::vector<std::string> notes;
    CPU menu;
};

// A replay link that supplies no bits, so the sampled keys drive the tick.
class NoReplay : public GameReplayLink
{
};

TEST(TickInput, ARecordedRunThroughTheTreeReadsNoInputService)
{
    StrictInput strict;
    Input* service = gInputPtr;
    int updates = 0;
    uint64_t hash = gametest::ScriptedRunHash([&](TextWorld& t) { updates = t.world->updateCount; },
                                              [&](TextWorld&) {
                                                  gInputPtr = nullptr;  // no input service at all
                                                  InstallGameShellInputLink(&strict);
                                              });
    InstallGameShellInputLink(nullptr);
    gInputPtr = service;
    EXPECT_EQ(hash, gametest::kPinnedScriptedRunHash);
    EXPECT_EQ(strict.samples, updates);  // one sample per update, taken before the tick
}

TEST(TickInput, TheMenuAndMapKeysComeOutAsRequestsCarriedOutAfterTheTick)
{
    MenuNotes shell;
    NoReplay none;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"#R#"});
        InstallGameReplayLink(&none);
        TickInput input;
        input.menu = true;
        input.map = true;
        TickRequests requests = t.world->Tick(input);
        EXPECT_TRUE(requests.back);
        EXPECT_TRUE(requests.openMap);
        EXPECT_TRUE(shell.notes.empty());  // the tick opened nothing itself
        EXPECT_FALSE(t.world->paused);
        t.world->CarryOut(requests);
        std::vector<std::string> expected = {"menu", "WORLD pause=1", "map", "WORLD pause=1"};
        EXPECT_EQ(shell.notes, expected);
        EXPECT_TRUE(t.world->paused);
        EXPECT_EQ(t.world->menuHook, &shell.menu);

        // Through the tree: the request is carried out within the same update.
        t.world->Pause(false);
        t.world->menuHook = nullptr;
        shell.notes.clear();
        shell.input = TickInput();
        shell.input.menu = true;
        t.Tick();
        EXPECT_EQ(shell.notes.front(), "menu");
        EXPECT_TRUE(t.world->paused);

        // Bits a replay supplies leave the menu and map keys unread; so do the touch controls.
        t.world->Pause(false);
        t.world->menuHook = nullptr;
        InstallGameReplayLink(&t.replay);
        EXPECT_FALSE(t.world->Tick(input).Any());
        InstallGameReplayLink(&none);
        input.touchControls = true;
        EXPECT_FALSE(t.world->Tick(input).Any());
        InstallGameReplayLink(&t.replay);
    }
    gametest::InstallShellFake(nullptr);
}

// The tick's clock is the update count the sample brings, not one it reads from the application:
// a zoing block's timer goes 16 counts after its stamp.
TEST(TickInput, TheUpdateCountComesWithTheSample)
{
    MenuNotes shell;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"#R#"});
        t.world->zoingTimers.Add(SmartPointer<ZoingTimer>(new ZoingTimer{IPoint(1, 0), 1000}));
        for (int count : {1010, 1015})
        {
            shell.input.appUpdates = count;
            t.Tick();
            EXPECT_EQ(t.world->tickInput.appUpdates, count);
            EXPECT_EQ(t.world->zoingTimers.GetCount(), 1) << count;
        }
        shell.input.appUpdates = 1016;
        t.Tick();
        EXPECT_EQ(t.world->zoingTimers.GetCount(), 0);
    }
    gametest::InstallShellFake(nullptr);
}

TEST(TickInput, ATickThatTakesACoinSendsOneSoundAndTheNullLinkIsSilent)
{
    EffectNotes effects;
    InstallGameEffectsLink(&effects);
    {
        TextWorld t({"#R.#", "####"});
        auto* coin = new Coin;
        coin->position = t.robot->position;
        t.world->objects.Add(coin);
        t.Tick();
        std::vector<std::string> expected = {"coin 1.000000 1.000000"};
        EXPECT_EQ(effects.notes, expected);
        t.Run(5);  // the rising coin makes no more
        EXPECT_EQ(effects.notes, expected);
    }
    InstallGameEffectsLink(nullptr);
    // The null link takes the same call and plays nothing.
    GameEffects().PlaySound(&Bundle_Sounds::mSndGotCoin, 1.0f, 1.0f);
    GameEffects().StopSound(&Bundle_Sounds::mSndGotCoin);
    GameEffects().WantAmbientVolume(GameEffectsLink::kHiss, 1.0f);
    EXPECT_EQ(effects.notes.size(), 1u);
}

// A goo sink's bubbles popping at the goo's top make sounds at random pitches: with the sounds
// noted and with them unheard the world and the looks generator end the same, so nothing about a
// picture depends on who listens.
TEST(TickInput, TheRunIsTheSameWithAndWithoutTheEffectsLink)
{
    struct Outcome
    {
        uint64_t hash = 0;
        uint32_t looks = 0;
    };
    auto run = [](GameEffectsLink* link) {
        InstallGameEffectsLink(link);
        TextWorld t({
            "#.......#",
            "#R.~~~..#",
            "#########",
        });
        gRandom.Seed(1234);
        ZarnPoint goo = t.world->GridToWorld(4, 1);
        t.world->frontEffects.Add(new Anim_GooSinkRedguy(goo, IPoint(4, 1)));
        t.Run(60);
        Outcome outcome;
        outcome.hash = gametest::StateHash(*t.world);
        outcome.looks = static_cast<uint32_t>(gRandom.Get(1 << 30));
        InstallGameEffectsLink(nullptr);
        return outcome;
    };
    EffectNotes effects;
    gametest::KeptEffects unheard;
    Outcome heard = run(&effects);
    Outcome silent = run(&unheard);
    EXPECT_FALSE(effects.notes.empty());
    for (std::string const& note : effects.notes) EXPECT_EQ(note.rfind("sound ", 0), 0u) << note;
    EXPECT_EQ(heard.hash, silent.hash);
    EXPECT_EQ(heard.looks, silent.looks);
}

TEST(TickInput, ThePadLookMovesTheLookOffsetWithinTheSafeAreaElseItEasesBack)
{
    struct Wide : public gametest::ShellFake
    {
        ZarnRect SafeArea() override { return ZarnRect(0, 0, 400, 320); }
    } shell;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"#R#"});
        World& world = *t.world;
        world.zoom = 1.0f;
        world.camera = t.robot->position;
        world.cameraOffset = ZarnPoint();
        TickInput look;
        look.padLooking = true;
        look.padLook = ZarnPoint(-1.0f, 0.5f);
        world.UpdatePadLook(look);
        EXPECT_FLOAT_EQ(world.lookOffset.x, 7.0f);
        EXPECT_FLOAT_EQ(world.lookOffset.y, -3.5f);
        for (int i = 0; i < 100; i++) world.UpdatePadLook(look);
        EXPECT_FLOAT_EQ(world.lookOffset.x, 176.0f);  // half the safe width less 24
        EXPECT_FLOAT_EQ(world.lookOffset.y, -136.0f);
        world.UpdatePadLook(TickInput());
        EXPECT_FLOAT_EQ(world.lookOffset.x, 176.0f * 0.9f);
    }
    gametest::InstallShellFake(nullptr);
}

TEST(TickInput, ThePlayersZoomClampsAtPointEightAndOne)
{
    TextWorld t({"R"});
    World& world = *t.world;
    struct Case
    {
        float from, d, to;
    };
    Case const cases[] = {{0.9f, 0.1f, 1.0f},
                          {1.0f, 0.1f, 1.0f},
                          {0.85f, -0.1f, 0.8f},
                          {1.2f, -0.1f, 1.0f},
                          {0.9f, 0.05f, 0.95f}};
    for (Case const& c : cases)
    {
        world.zoom = c.from;
        world.zoomAnimating = true;
        world.ZoomPlay(c.d);
        EXPECT_FLOAT_EQ(world.zoom, c.to) << c.from << " + " << c.d;
        EXPECT_TRUE(world.zoomAnimating);  // unlike ChangeZoom, the start animation goes on
    }
}

TEST(TickInput, ARedGuySinksIntoGooLikeTheOtherFigures)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({
        "#.....#",
        "#R.~~.#",
        "#######",
    });
    World& world = *t.world;
    ZarnPoint goo = world.GridToWorld(3, 1);
    Anim_GooSinkRedguy sink(ZarnPoint(goo.x - 30.0f, goo.y), IPoint(3, 1));
    Anim_GooSink robotSink(ZarnPoint(goo.x - 30.0f, goo.y), IPoint(3, 1));
    // The goo's left side is not goo: the figure is held inside the cell, as the robot's is.
    EXPECT_FLOAT_EQ(sink.position.x, robotSink.position.x);
    EXPECT_FLOAT_EQ(sink.leftLimit, robotSink.leftLimit);
    EXPECT_FLOAT_EQ(sink.rightLimit, robotSink.rightLimit);
    EXPECT_FLOAT_EQ(sink.bottomLine, robotSink.bottomLine);
    EXPECT_EQ(sink.figure.typeId, kTypeRedGuy);
    int bubbles = world.frontEffects.GetCount();
    float y = sink.position.y;
    sink.Update();
    EXPECT_FLOAT_EQ(sink.position.y, y + 1.0f);
    EXPECT_FLOAT_EQ(sink.sinkSpeed, 1.05f);
    EXPECT_EQ(world.frontEffects.GetCount(), bubbles + 4);  // four bubbles a tick
    while (!sink.IsKilled()) sink.Update();
    EXPECT_GT(sink.position.y, sink.bottomLine);
    sink.Draw();  // nothing to draw on without a graphics core, and nothing breaks
}

}  // namespace
