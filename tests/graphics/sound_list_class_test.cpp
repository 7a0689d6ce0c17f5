// The generated sound list class: its members, their kinds and order as the game's sound list
// gives them, its global, and what Stop and SetVolume reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "app/zarn_audio.h"
#include "graphics/sound_list_expected.h"
#include "graphics/zarn_bundle_sounds.h"

using soundlisttest::kExpectedSounds;

namespace
{

// Every member in declaration order, written out by hand: naming a member that the class lacks,
// or giving it the wrong kind, fails to compile.
#define BUNDLE_SOUNDS_MEMBERS(X)        \
    X(mSndClick, Sound)                 \
    X(mSndAlert, Sound)                 \
    X(mSndAlienHit, Sound)              \
    X(mSndBell, Sound)                  \
    X(mSndBoom, Sound)                  \
    X(mSndBossShoot, Sound)             \
    X(mSndComputerDoor, Sound)          \
    X(mSndComputron, Sound)             \
    X(mSndCrateThudHard, Sound)         \
    X(mSndCrateThudSoft, Sound)         \
    X(mSndCritterScreech, Sound)        \
    X(mSndCrumble, Sound)               \
    X(mSndCrystal, Sound)               \
    X(mSndDie, Sound)                   \
    X(mSndDrip, Sound)                  \
    X(mSndDripHelm, Sound)              \
    X(mSndEvaporate, Sound)             \
    X(mSndExplodeCrate, Sound)          \
    X(mSndGooped, Sound)                \
    X(mSndGotCoin, Sound)               \
    X(mSndHappyComputer, Sound)         \
    X(mSndHitHelmet, Sound)             \
    X(mSndJump, Sound)                  \
    X(mSndKillBoss, Sound)              \
    X(mSndLaser, Sound)                 \
    X(mSndLaserHit, Sound)              \
    X(mSndLaserOuch, Sound)             \
    X(mSndMenu, Sound)                  \
    X(mSndModem, Sound)                 \
    X(mSndOpenDoor, Sound)              \
    X(mSndPhageNibble, Sound)           \
    X(mSndPhageStop, Sound)             \
    X(mSndPlateClack, Sound)            \
    X(mSndPlink, Sound)                 \
    X(mSndPlop, Sound)                  \
    X(mSndPowerup, Sound)               \
    X(mSndRadio, Sound)                 \
    X(mSndRedPop, Sound)                \
    X(mSndRedPopEmerge, Sound)          \
    X(mSndRobotOuch, Sound)             \
    X(mSndRocket, Sound)                \
    X(mSndSelect, Sound)                \
    X(mSndSwitch, Sound)                \
    X(mSndTelematicOn, Sound)           \
    X(mSndTeleport, Sound)              \
    X(mSndTeleSizzle, Sound)            \
    X(mSndVelcro, Sound)                \
    X(mSndWake, Sound)                  \
    X(mSndWin, Sound)                   \
    X(mSndZoing, Sound)                 \
    X(mMusicEraser, SoundStream)        \
    X(mMusicGameplay1, SoundStream)     \
    X(mMusicGameplay2, SoundStream)     \
    X(mMusicGameplay3, SoundStream)     \
    X(mMusicTitle, SoundStream)         \
    X(mMusicYouCanLevelUp, SoundStream) \
    X(mLoopHiss, SoundLoop)             \
    X(mLoopReportAbuse, SoundLoop)      \
    X(mLoopThrob, SoundLoop)            \
    X(mSndBubble1, Sound)               \
    X(mSndBubble2, Sound)               \
    X(mSndScratch, Sound)               \
    X(mSndScratch2, Sound)

// A headless application whose asset loader only queues (it is never started).
struct QueueingApp
{
    // The constructor body runs after both members are built, so the application gets the address
    // of a finished loader.
    QueueingApp() { app.mAssetLoader = &loader; }
    // The destructor body runs before the members are destroyed. They go in reverse order, loader
    // first, so without this line the application would hold a dangling loader pointer while it is
    // torn down itself.
    ~QueueingApp() { app.mAssetLoader = nullptr; }
    App app;
    AssetLoader loader;
};

// One member of a list under test, recorded in two forms: an integer address for the layout sums,
// and a plain pointer to compare with what the loader and mSoundList hold.
struct MemberSeen
{
    char const* name;
    uintptr_t address;
    size_t size;
    // Points into the list itself and owns nothing, so a record must not outlive the list it was
    // taken from.
    void* target;
};

// Expands the macro list into one record per member. Entry i therefore follows the order of the
// macro, which the tests pair with kExpectedSounds[i]; a member added to the class needs a row in
// both.
std::vector<MemberSeen> MembersOf(Bundle_Sounds& list)
{
    std::vector<MemberSeen> seen;
// The kind is checked while compiling, which also makes the later casts from target back to
// SoundLoop valid. The name is turned into text so that it can be compared with the table at run
// time.
#define SEE_MEMBER(name, kind)                                                                \
    static_assert(std::is_same_v<decltype(Bundle_Sounds::name), kind>, #name " is a " #kind); \
    seen.push_back({#name, reinterpret_cast<uintptr_t>(&list.name), sizeof(kind), &list.name});
    BUNDLE_SOUNDS_MEMBERS(SEE_MEMBER)
#undef SEE_MEMBER
    return seen;
}

}  // namespace

// Walks the members and checks that each starts where the one before it ends, so a swapped, extra
// or padded member shows up as an address that does not match.
TEST(BundleSounds, HasTheSoundListsMembersInOrder)
{
    Bundle_Sounds list;
    std::vector<MemberSeen> seen = MembersOf(list);
    // This has to stop the test on failure, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(seen.size(), std::size(kExpectedSounds));
    uintptr_t const base = reinterpret_cast<uintptr_t>(&list);
    // mSoundList comes first, then the members one after the other with nothing between them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&list.mSoundList), base);
    uintptr_t next = base + sizeof(list.mSoundList);
    for (size_t i = 0; i < seen.size(); i++)
    {
        SCOPED_TRACE(kExpectedSounds[i].member);
        EXPECT_STREQ(seen[i].name, kExpectedSounds[i].member);
        EXPECT_EQ(seen[i].address, next);
        // Continues from the address found, not the one expected, so a single gap is reported at
        // one member and does not spoil all those after it.
        next = seen[i].address + seen[i].size;
    }
    // Nothing after the last member.
    EXPECT_EQ(next, base + sizeof(Bundle_Sounds));
}

TEST(BundleSounds, TheConstructorSetsTheGlobalAndTheDestructorClearsIt)
{
    {
        // The inner block ends the list's life early, so that the global can be looked at after
        // the destructor has run.
        Bundle_Sounds list;
        EXPECT_EQ(gSounds, &list);
        // Construction alone lists no sounds; in these tests the list is filled by Load.
        EXPECT_EQ(list.mSoundList.GetCount(), 0);
    }
    EXPECT_EQ(gSounds, nullptr);
}

// Load is expected to queue one asset per member in declaration order, and to fill mSoundList in
// the same pass.
TEST(BundleSounds, LoadQueuesEveryMemberWithItsAssetNameAndStatusText)
{
    // Declared before the list so that the loader exists when Load queues into it, and is
    // destroyed after the list.
    QueueingApp host;
    Bundle_Sounds list;
    list.Load(String("Loading sounds..."));
    std::vector<MemberSeen> seen = MembersOf(list);

    ASSERT_EQ(host.loader.mAssets.size(), std::size(kExpectedSounds));
    for (size_t i = 0; i < seen.size(); i++)
    {
        auto const& want = kExpectedSounds[i];
        SCOPED_TRACE(want.member);
        AssetLoader::Asset const& asset = *host.loader.mAssets[i];
        // Maps the table's kind to the loader's constant. Whatever is neither Sound nor
        // SoundStream counts as a loop, so a new kind would need its own branch here.
        int const kind = want.kind == soundlisttest::Kind::Sound         ? AssetLoader::kSound
                         : want.kind == soundlisttest::Kind::SoundStream ? AssetLoader::kStream
                                                                         : AssetLoader::kLoop;
        EXPECT_EQ(asset.mKind, kind);
        // For a loop this is the SoundLoop member itself, whereas mSoundList below holds the Sound
        // inside it.
        EXPECT_EQ(asset.mTarget, seen[i].target);
        EXPECT_STREQ(asset.mName.c(), want.assetName);
        EXPECT_STREQ(asset.mStatus.c(), "Loading sounds...");
        EXPECT_EQ(asset.mOrder, 0);  // one stage: they all load at once
    }

    // The 50 effects, the three loops' own sounds and the four variant sounds, in order; the
    // streams are not listed.
    std::vector<void*> listed;
    // Builds the expected contents of mSoundList from the table: 54 plain sounds and 3 loops make
    // 57 of the 63 members, with the 6 streams left out.
    for (size_t i = 0; i < seen.size(); i++)
    {
        if (kExpectedSounds[i].kind == soundlisttest::Kind::Sound) listed.push_back(seen[i].target);
        if (kExpectedSounds[i].kind == soundlisttest::Kind::SoundLoop)
            listed.push_back(&static_cast<SoundLoop*>(seen[i].target)->mSound);
    }
    // Stops here if the count differs, since the next loop reads 57 entries from both sides.
    ASSERT_EQ(list.mSoundList.GetCount(), 57);
    for (int i = 0; i < 57; i++)
        EXPECT_EQ(list.mSoundList.Get(i), listed[static_cast<size_t>(i)]) << i;
}

TEST(BundleSounds, SetVolumeReachesEveryListedSoundAndStopIsSafeBeforeLoading)
{
    QueueingApp host;
    Bundle_Sounds list;
    list.Load(String("Loading sounds..."));
    // 0.25 is exact in binary floating point, so the comparisons below can ask for equality
    // without a tolerance.
    list.SetVolume(0.25f);
    for (int i = 0; i < list.mSoundList.GetCount(); i++)
        EXPECT_EQ(static_cast<Sound*>(list.mSoundList.Get(i))->mClipVolume, 0.25f) << i;
    // Checks one loop by name as well, to show that its inner sound is reached through the list.
    EXPECT_EQ(list.mLoopHiss.mSound.mClipVolume, 0.25f);
    // Nothing is loaded yet: stopping finds no voices and does nothing.
    list.Stop();
    EXPECT_EQ(list.mSndClick.mVoices.GetCount(), 0);
}
